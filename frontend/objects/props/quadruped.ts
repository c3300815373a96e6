// `Quadruped`: a walking figure drawn as a skeleton (dog, human, cat,
// giraffe, horse). The bones hang on a joint chain: hips, spine, shoulders,
// neck and head, tail, and four limbs of four bones each. Every step moves
// the gait phase on; the pose for a phase comes from the gait keyframes,
// and the figure is lifted so that its lowest foot stands on z = 0. Each bone
// is a moving part placed by the phase, so walking rebuilds nothing.
//
// Frames: the figure faces +x with its left side towards +y. Inside the chain
// a bone runs along its frame's z and bends about its frame's x (the figure's
// left-right axis). Limb angles are read "forward": positive turns a hanging
// bone towards the front. The species table gives the hind limbs of
// four-legged figures the other way round (their knee and hock bend against
// an upright figure's), so their angles change sign with uprightness.
import { Mat4 } from "../../platform/core/mat4";
import { scaleMatrix } from "../../document/elements/pose_matrix";
import { Joint, JointChain, type JointNode } from "../../document/elements/animation";
import type { Rgba } from "../../document/syntax/attribute_texts";
import type { Material } from "../../render/materials/material";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { frustum, sphere } from "../builders/revolved_solids";
import { declare, type KindDescriptor, type ParameterDeclaration } from "../framework/parameter_declaration";
import { ParameterView } from "../framework/parameter_view";
import { ParameterSet } from "../../document/properties/parameter_set";
import type { MovingPart, MovingStructure, ParametricType, PlanShape } from "../framework/parametric_type";
import { circleOutline } from "../trackside/plan_outlines";
import { band } from "../types/plan_outlines";
import { GAITS, limbOffsets, type Gait } from "./quadruped_gaits";

export const QUADRUPED_TYPE = "Quadruped";
/** Run-time state: the gait phase, in cycles (0..1). */
const PHASE = "gaitPhase";
/** A gallop runs through its cycle this much faster. */
const GALLOP_PACE = 1.8;
/** The extra bend of the fore limbs' second joints while galloping, degrees times uprightness (an upright figure runs with bent arms). */
const GALLOP_ELBOW = 70;
/** Bones thin by this factor with each level of depth in the chain. */
const THINNING = 0.82;
const SEGMENTS = 8;
const SPHERE_STEPS = 4;
const DEG = Math.PI / 180;
/** Joints may turn a whole half turn either way. */
const LIMITS = { maxLength: Number.MAX_VALUE, maxPitch: Math.PI, maxYaw: Math.PI };

type Kind = "dog" | "human" | "cat" | "giraffe" | "horse";
const KINDS: readonly (readonly [Kind, string])[] = [
  ["dog", "Dog"],
  ["human", "Human"],
  ["cat", "Cat"],
  ["giraffe", "Giraffe"],
  ["horse", "Horse"],
];

/** The species table: each row's declaration and its defaults in kind order (dog, human, cat, giraffe, horse). */
type Row = readonly [(value: number) => ParameterDeclaration, readonly [number, number, number, number, number]];
const length = (name: string, label: string, min: number, max: number) => (value: number) => declare.length(name, label, value, { min, max });
const angle = (name: string, label: string, details = false) => (value: number) => declare.angle(name, label, value, { min: -150, max: 150, ...(details ? { details } : {}) });
const SPECIES: readonly Row[] = [
  [length("spineLength", "Spine length", 5, 10000), [550, 600, 300, 1600, 1300]],
  [length("neckLength", "Neck length", 5, 5000), [180, 130, 70, 2200, 750]],
  [length("femurLength", "Thigh length", 5, 5000), [180, 450, 100, 800, 400]],
  [length("tibiaLength", "Shank length", 5, 5000), [190, 430, 110, 850, 420]],
  [length("metatarsusLength", "Hind foot length", 5, 5000), [130, 100, 80, 750, 320]],
  [length("hindPhalanxLength", "Hind toe length", 5, 5000), [50, 70, 30, 120, 200]],
  [length("humerusLength", "Upper arm length", 5, 5000), [160, 320, 90, 850, 300]],
  [length("radiusLength", "Forearm length", 5, 5000), [170, 270, 90, 950, 360]],
  [length("metacarpusLength", "Fore foot length", 5, 5000), [100, 90, 50, 800, 280]],
  [length("forePhalanxLength", "Fore toe length", 5, 5000), [40, 80, 20, 120, 180]],
  [angle("femurRestAngle", "Thigh angle", true), [-32, 0, -36, -20, -28]],
  [angle("tibiaRestAngle", "Shank angle", true), [52, 0, 58, 34, 48]],
  [angle("metatarsusRestAngle", "Hind foot angle", true), [-58, 90, -62, -22, -32]],
  [angle("hindPhalanxRestAngle", "Hind toe angle", true), [46, 0, 48, 10, 14]],
  [angle("humerusRestAngle", "Upper arm angle", true), [-28, 0, -30, -14, -22]],
  [angle("radiusRestAngle", "Forearm angle", true), [30, 0, 34, 12, 18]],
  [angle("metacarpusRestAngle", "Fore foot angle", true), [-12, 0, -14, -4, -4]],
  [angle("forePhalanxRestAngle", "Fore toe angle", true), [18, 18, 20, 6, 6]],
  [angle("neckAngle", "Neck angle"), [-40, 0, -32, -68, -55]],
  [angle("headAngle", "Head angle"), [42, 0, 34, 58, 48]],
  [angle("tailAngle", "Tail angle"), [35, 0, 55, 12, 25]],
  [length("earLength", "Ear length", 0, 1000), [80, 0, 50, 180, 130]],
  [length("tailLength", "Tail length", 0, 3000), [300, 0, 280, 900, 650]],
  [length("shoulderWidth", "Shoulder width", 5, 3000), [180, 380, 90, 550, 450]],
  [length("hipWidth", "Hip width", 5, 3000), [180, 320, 90, 500, 500]],
  [length("limbThickness", "Limb thickness", 5, 1000), [55, 85, 30, 130, 100]],
  [length("headLength", "Head length", 5, 2000), [150, 230, 80, 450, 260]],
  [length("headWidth", "Head width", 5, 2000), [120, 190, 70, 240, 200]],
  [length("muzzleLength", "Muzzle length", 0, 1000), [90, 0, 25, 280, 300]],
  [(value) => declare.scalar("uprightness", "Uprightness", value, { min: 0, max: 1, role: "percent" }), [0, 1, 0, 0, 0]],
  [(value) => declare.angle("strideAngle", "Stride angle", value, { min: 0, max: 80 }), [22.5, 25, 24, 26, 30]],
  [(value) => declare.angle("kneeAngle", "Knee bend", value, { min: -80, max: 80 }), [18, -20, 20, 20, 22.5]],
  [(value) => declare.angle("elbowAngle", "Elbow bend", value, { min: -80, max: 80 }), [18, 22, 20, 18, 20]],
];

const plain = (r: number, g: number, b: number) => ({ color: { r, g, b, a: 1 }, metalness: 0, roughness: 0.9 });
const BROWN = plain(0.45, 0.33, 0.22);
const DARK_BROWN = plain(0.34, 0.24, 0.16);
const CLOTHES = plain(0.3, 0.36, 0.46);
const MATERIALS: Readonly<Record<Kind, readonly [ReturnType<typeof plain>, ReturnType<typeof plain>, ReturnType<typeof plain>]>> = {
  dog: [BROWN, DARK_BROWN, BROWN],
  human: [CLOTHES, CLOTHES, plain(0.8, 0.62, 0.48)],
  cat: [BROWN, BROWN, BROWN],
  giraffe: [BROWN, DARK_BROWN, BROWN],
  horse: [BROWN, DARK_BROWN, BROWN],
};

function declarations(kind: Kind, index: number): ParameterDeclaration[] {
  const [body, limb, head] = MATERIALS[kind];
  return [
    ...SPECIES.map(([make, defaults]) => make(defaults[index]!)),
    declare.material("bodyMaterial", "Body material", body, { role: "fillcolor" }),
    declare.material("limbMaterial", "Limb material", limb),
    declare.material("headMaterial", "Head material", head),
    declare.choice("gait", "Gait", GAITS, "walk"),
    declare.scalar("cycleSeconds", "Step cycle (s)", 1, { min: 0.1, max: 10 }),
  ];
}

const KIND_DESCRIPTORS: readonly KindDescriptor[] = KINDS.map(([id, label], index) => ({ id, label, declarations: declarations(id, index) }));

/** Limb names by index: hind left, hind right, fore left, fore right. */
const LIMBS = ["hindLeft", "hindRight", "foreLeft", "foreRight"] as const;
const HIND_BONES = ["femur", "tibia", "metatarsus", "hindPhalanx"] as const;
const FORE_BONES = ["humerus", "radius", "metacarpus", "forePhalanx"] as const;

/** What a bone is drawn with: its material part and its depth in the chain. */
type Part = "body" | "limb" | "head";
interface Bone {
  name: string;
  joint: Joint;
  part: Part;
  depth: number;
  /** A sphere closes its far end (the feet, so that they stand on the ground with their round). */
  tip?: boolean;
}

/** The figure's chain with its bones and what each step sets on them. */
interface Skeleton {
  chain: JointChain;
  /** The hips, which carry the body and head unchanged by any gait. */
  root: Joint;
  bones: Bone[];
  /** Sets every joint for the phase. */
  pose(phase: number): void;
  /** The bones of the feet: each limb's third and fourth. */
  feet: Bone[];
}

function figureOf(view: ParameterView, gait = view.choice("gait") as Gait) {
  const f = (name: string) => view.boundedFloat(name);
  const u = Math.min(1, Math.max(0, f("uprightness")));
  return {
    u,
    f,
    gait,
    thickness: f("limbThickness"),
    hind: HIND_BONES.map((bone) => ({ length: f(`${bone}Length`), rest: f(`${bone}RestAngle`) })),
    fore: FORE_BONES.map((bone) => ({ length: f(`${bone}Length`), rest: f(`${bone}RestAngle`) })),
  };
}
type Figure = ReturnType<typeof figureOf>;

/** The sign that turns the table's hind-limb angles into forward angles: -1 four-legged, +1 upright. */
const hindSign = (u: number) => 2 * u - 1;

/** How far a limb reaches down at rest: its bones hanging at their cumulative forward angles. */
function restReach(bones: readonly { length: number }[], forwardAngles: readonly number[]): number {
  let sum = 0;
  let reach = 0;
  bones.forEach((bone, i) => {
    sum += forwardAngles[i]!;
    reach += bone.length * Math.cos(sum * DEG);
  });
  return reach;
}

/** The rest forward angles of the limbs: the hind ones by the uprightness sign, the fore limbs' upper joint scaled by 1 - uprightness. */
function restAngles(figure: Figure): { hind: number[]; fore: number[] } {
  const sign = hindSign(figure.u);
  return {
    hind: figure.hind.map((bone) => sign * bone.rest),
    fore: figure.fore.map((bone, i) => (i === 0 ? (1 - figure.u) * bone.rest : bone.rest)),
  };
}

/**
 * The chain: a root at the hips (z up, x the figure's left), the spine turned
 * forward by the first body joint, the shoulders turned back upright by the
 * second (lowered or raised so that a four-legged figure's fore feet reach as
 * far down as its hind feet), the neck from the shoulders, the tail from the
 * hips, and the limbs hanging from the ends of the hip and shoulder girdles.
 */
function skeletonOf(figure: Figure): Skeleton {
  const { u, f } = figure;
  const bones: Bone[] = [];
  const joints = new Map<string, Joint>();
  const node = (name: string, base: Mat4, boneLength: number, children: JointNode[] = [], part?: Part, depth = 0, tip = false): JointNode => {
    const joint = new Joint(base, LIMITS);
    joint.length = boneLength;
    joints.set(name, joint);
    if (part !== undefined && boneLength > 0) bones.push({ name, joint, part, depth, ...(tip ? { tip } : {}) });
    return { name, joint, children };
  };
  const spineLength = f("spineLength");
  const rest = restAngles(figure);
  // A four-legged figure's shoulders drop by the difference of the limbs' reach, so that all four feet stand together.
  const drop = (1 - u) * (restReach(figure.hind, rest.hind) - restReach(figure.fore, rest.fore));
  // A limb hangs down (z turned to -z) from a girdle end; its bones follow each other.
  const limb = (name: string, side: number, halfWidth: number, bones: Figure["hind"]): JointNode => {
    let child: JointNode | undefined;
    for (let i = bones.length - 1; i >= 0; i--) {
      const base = i === 0 ? Mat4.translation(side * halfWidth, 0, 0).multiply(Mat4.rotationX(Math.PI)) : Mat4.identity();
      child = node(`${name}.${i}`, base, bones[i]!.length, child === undefined ? [] : [child], "limb", i + 1, i === bones.length - 1);
    }
    return child!;
  };
  // Girdles run from the middle out to either side (z turned to ±x of the chain frame, x being the figure's left).
  const girdle = (name: string, width: number) => [1, -1].map((side) => node(`${name}.${side}`, Mat4.rotationY((side * Math.PI) / 2), width / 2, [], "body", 0, true));
  const hipWidth = f("hipWidth");
  const shoulderWidth = f("shoulderWidth");
  const head = node("head", Mat4.identity(), f("headLength"), [], "head", 2);
  const neck = node("neck", Mat4.rotationX(90 * (1 - u) * DEG), f("neckLength"), [head], "body", 1);
  const shoulders = node("shoulders", Mat4.translation(0, 0, -drop), 0, [
    ...girdle("shoulderGirdle", shoulderWidth),
    limb(LIMBS[2], 1, shoulderWidth / 2, figure.fore),
    limb(LIMBS[3], -1, shoulderWidth / 2, figure.fore),
    neck,
  ]);
  // The withers bridge the drop: down from the spine's end (or up, for fore limbs longer than the hind ones).
  const withers = node("withers", drop >= 0 ? Mat4.rotationX(Math.PI) : Mat4.identity(), Math.abs(drop), [], "body", 0);
  const chest = node("chest", Mat4.identity(), 0, [shoulders, withers]);
  const spine = node("spine", Mat4.identity(), spineLength, [chest], "body", 0);
  const tail = node("tail", Mat4.rotationX(90 * (1 - u) * DEG).multiply(Mat4.rotationX(Math.PI)), f("tailLength"), [], "body", 1);
  // The root faces the chain frame's -y backwards: z up, x to the figure's left; the hips sit half a spine behind the middle.
  const root = node("hips", Mat4.translation((-spineLength / 2) * (1 - u), 0, 0).multiply(Mat4.rotationZ(Math.PI / 2)), 0, [
    spine,
    tail,
    ...girdle("hipGirdle", hipWidth),
    limb(LIMBS[0], 1, hipWidth / 2, figure.hind),
    limb(LIMBS[1], -1, hipWidth / 2, figure.hind),
  ]);
  const joint = (name: string) => joints.get(name)!;
  // The two body joints: the spine turned forward, the shoulders back upright.
  joint("spine").pitch = 90 * (1 - u) * DEG;
  joint("chest").pitch = -90 * (1 - u) * DEG;
  joint("neck").pitch = f("neckAngle") * DEG;
  joint("head").pitch = f("headAngle") * DEG;
  joint("tail").pitch = f("tailAngle") * DEG;
  const sign = hindSign(u);
  const stride = f("strideAngle");
  const knee = f("kneeAngle");
  const elbow = f("elbowAngle");
  const gallopElbow = figure.gait === "gallop" ? GALLOP_ELBOW * u : 0;
  const limbJoints = LIMBS.map((name) => [0, 1, 2, 3].map((i) => joint(`${name}.${i}`)));
  const pose = (phase: number) => {
    limbJoints.forEach((joints, l) => {
      const [swing, ...bends] = limbOffsets(figure.gait, l, phase, u);
      const hind = l < 2;
      // A hanging bone turns forward against its pitch (its frame's -y is the figure's front).
      joints.forEach((limbJoint, i) => {
        const forward = hind
          ? i === 0
            ? rest.hind[0]! + stride * swing
            : sign * (figure.hind[i]!.rest + knee * bends[i - 1]!)
          : i === 0
            ? rest.fore[0]! + stride * swing
            : rest.fore[i]! + elbow * bends[i - 1]! + (i === 1 ? gallopElbow : 0);
        limbJoint.pitch = -forward * DEG;
      });
    });
  };
  const feet = bones.filter((bone) => bone.part === "limb" && bone.depth >= 3);
  return { chain: new JointChain(root), root: root.joint!, bones, pose, feet };
}

/** A foot bone's mesh corners in its own frame, x y z after each other: the figure stands on the lowest of them. */
interface FootPoints {
  joint: Joint;
  points: Float64Array;
}

function footPoints(bone: Bone, meshes: readonly TriMesh[]): FootPoints {
  const count = meshes.reduce((sum, mesh) => sum + mesh.vertexCount, 0);
  const points = new Float64Array(3 * count);
  let at = 0;
  for (const mesh of meshes) {
    for (let i = 0; i < mesh.vertexCount; i++, at += 3) {
      const p = mesh.position(i);
      points[at] = p.x;
      points[at + 1] = p.y;
      points[at + 2] = p.z;
    }
  }
  return { joint: bone.joint, points };
}

/** The lowest height of the points under the frame. */
function lowestUnder(frame: Mat4, points: Float64Array): number {
  const m = frame.m;
  let lowest = Infinity;
  for (let i = 0; i < points.length; i += 3) lowest = Math.min(lowest, m[2]! * points[i]! + m[6]! * points[i + 1]! + m[10]! * points[i + 2]! + m[14]!);
  return lowest;
}

/** Each bone's frame (where it starts, z along it) for a phase, lifted so that the lowest foot rests on z = 0; the same map for the same phase. */
function posedFrames(skeleton: Skeleton, feet: readonly FootPoints[]): (phase: number) => Map<Joint, Mat4> {
  let cached: { phase: number; frames: Map<Joint, Mat4> } | undefined;
  return (phase) => {
    if (cached?.phase === phase) return cached.frames;
    skeleton.pose(phase);
    const frames = new Map<Joint, Mat4>();
    skeleton.chain.walk((node, rotated) => frames.set(node.joint!, rotated));
    let lowest = Infinity;
    for (const foot of feet) lowest = Math.min(lowest, lowestUnder(frames.get(foot.joint)!, foot.points));
    if (Number.isFinite(lowest)) {
      const lift = Mat4.translation(0, 0, -lowest);
      for (const [joint, frame] of frames) frames.set(joint, lift.multiply(frame));
    }
    cached = { phase, frames };
    return frames;
  };
}

/** A bone's radius at its joint: half the limb thickness, thinner by 0.82 for each level of depth. */
const boneRadius = (thickness: number) => (bone: Bone) => (thickness / 2) * THINNING ** bone.depth;

/** The head along its bone: a skull stretched along it, the muzzle ahead of it (a little below its axis), and the ears leaning back from its top. */
function headMeshes(view: ParameterView, material: Material): TriMesh[] {
  const headLength = view.boundedFloat("headLength");
  const headWidth = view.boundedFloat("headWidth");
  const muzzle = view.boundedFloat("muzzleLength");
  const ear = view.boundedFloat("earLength");
  const meshes = [sphere(0.5, SPHERE_STEPS + 1, 2 * SEGMENTS, material).transformed(Mat4.translation(0, 0, headLength / 2).multiply(scaleMatrix(headWidth, 0.85 * headWidth, headLength)))];
  if (muzzle > 0) meshes.push(frustum(0.3 * headWidth, muzzle + 0.3 * headLength, 0.18 * headWidth, SEGMENTS, material).transformed(Mat4.translation(0, -0.12 * headWidth, 0.6 * headLength)));
  if (ear > 0) {
    for (const side of [1, -1]) {
      meshes.push(frustum(0.22 * ear, ear + 0.2 * headWidth, 0, SEGMENTS, material).transformed(Mat4.translation(side * 0.28 * headWidth, 0.2 * headWidth, 0.3 * headLength).multiply(Mat4.rotationX(-110 * DEG))));
    }
  }
  return meshes;
}

/** A bone in its own frame: a sphere at the joint and a cylinder along it tapering to the next depth's radius (and a sphere at a foot's end). */
function boneMeshes(bone: Bone, radius: number, material: Material): TriMesh[] {
  const length = bone.joint.length;
  const meshes = [sphere(radius, SPHERE_STEPS, SEGMENTS, material), frustum(radius, length, radius * THINNING, SEGMENTS, material)];
  if (bone.tip === true) meshes.push(sphere(radius * THINNING, SPHERE_STEPS, SEGMENTS, material).transformed(Mat4.translation(0, 0, length)));
  return meshes;
}

const PART_MATERIALS: Readonly<Record<Part, string>> = { body: "bodyMaterial", limb: "limbMaterial", head: "headMaterial" };

/**
 * The figure's bones as moving parts placed by the phase: body and head are one
 * part riding on the hips (only the limbs bend with the gait), each limb bone
 * a part of its own. The meshes are the same in every gait; each placement
 * poses the skeleton of the gait `gait` answers at that moment.
 */
function figureParts(view: ParameterView, gait: () => Gait): MovingPart[] {
  const skeletons = new Map<Gait, { skeleton: Skeleton; frames: (phase: number) => Map<Joint, Mat4> }>();
  const figure = figureOf(view);
  const first = skeletonOf(figure);
  const radius = boneRadius(figure.thickness);
  const meshes = first.bones.map((bone) => {
    const material = view.material(PART_MATERIALS[bone.part]);
    return bone.part === "head" ? headMeshes(view, material) : boneMeshes(bone, radius(bone), material);
  });
  const posed = (wanted: Gait) => {
    let entry = skeletons.get(wanted);
    if (entry === undefined) {
      const skeleton = wanted === figure.gait ? first : skeletonOf(figureOf(view, wanted));
      const feet = skeleton.feet.map((bone) => footPoints(bone, meshes[skeleton.bones.indexOf(bone)]!));
      skeletons.set(wanted, (entry = { skeleton, frames: posedFrames(skeleton, feet) }));
    }
    return entry;
  };
  const rest = posed(figure.gait).frames(0);
  const toHips = rest.get(first.root)!.inverse() ?? Mat4.identity();
  const body = first.bones.flatMap((bone, i) => (bone.part === "limb" ? [] : meshes[i]!.map((mesh) => mesh.transformed(toHips.multiply(rest.get(bone.joint)!)))));
  const frameOf = (index: number | "root", phase: number) => {
    const { skeleton, frames } = posed(gait());
    return frames(phase).get(index === "root" ? skeleton.root : skeleton.bones[index]!.joint)!;
  };
  const moving: MovingPart[] = [{ label: `${QUADRUPED_TYPE}/frame.body`, meshes: body, placement: (phase) => frameOf("root", phase) }];
  first.bones.forEach((bone, i) => {
    if (bone.part === "limb") moving.push({ label: `${QUADRUPED_TYPE}/frame.limb`, meshes: meshes[i]!, placement: (phase) => frameOf(i, phase) });
  });
  return moving;
}

function buildMoving(view: ParameterView): MovingStructure {
  const gait = view.choice("gait") as Gait;
  return { fixed: [], moving: figureParts(view, () => gait) };
}

/** A kind's figure at its own size (its default parameters) and its height standing. */
export function walkingFigure(kind: string, gait: () => Gait): { moving: MovingPart[]; height: number } {
  const descriptor = KIND_DESCRIPTORS.find((candidate) => candidate.id === kind) ?? KIND_DESCRIPTORS[0]!;
  // The height is measured standing, whatever the gait then asks for.
  let measuring = true;
  const moving = figureParts(new ParameterView(descriptor.declarations, new ParameterSet()), () => (measuring ? "stand" : gait()));
  let height = 0;
  for (const part of moving) for (const mesh of part.meshes) height = Math.max(height, mesh.transformed(part.placement(0)).bounds().upper.z);
  measuring = false;
  return { moving, height };
}

/** The phase in cycles, 0 until the first step. */
function phaseOf(view: ParameterView): number {
  const phase = view.runtime.get(PHASE) ?? 0;
  return Number.isFinite(phase) ? phase : 0;
}

/** Moves the phase on by dt / cycleSeconds (1.8 times that while galloping); a standing figure keeps its pose. */
function advance(view: ParameterView, milliseconds: number): boolean {
  const gait = view.choice("gait") as Gait;
  if (gait === "stand") return false;
  const seconds = Math.max(0, Number.isFinite(milliseconds) ? milliseconds : 0) / 1000;
  if (seconds === 0) return false;
  const pace = gait === "gallop" ? GALLOP_PACE : 1;
  const phase = (phaseOf(view) + (seconds / view.boundedFloat("cycleSeconds")) * pace) % 1;
  view.runtime.set(PHASE, phase);
  return true;
}

const colourOf = (view: ParameterView, name: string): Rgba => ({ ...view.material(name).color, a: 1 });

/** Seen from above at rest: each bone as a band of its width, the head as a band of its width along its length. */
function planShapes(view: ParameterView): PlanShape[] {
  const figure = figureOf(view);
  const skeleton = skeletonOf(figure);
  const radius = boneRadius(figure.thickness);
  const frames = posedFrames(skeleton, [])(0);
  const origin = { x: 0, y: 0, z: 0 };
  const shapes: PlanShape[] = [];
  for (const bone of skeleton.bones) {
    const frame = frames.get(bone.joint)!;
    const from = frame.applyToPoint(origin);
    const to = frame.applyToPoint({ x: 0, y: 0, z: bone.joint.length });
    const color = colourOf(view, PART_MATERIALS[bone.part]);
    const width = bone.part === "head" ? view.boundedFloat("headWidth") : 2 * radius(bone);
    // A bone seen end on (a person's head, a hanging arm) shows as a disc of its width.
    if (Math.hypot(to.x - from.x, to.y - from.y) < width) shapes.push({ points: circleOutline((from.x + to.x) / 2, (from.y + to.y) / 2, width / 2), color });
    else shapes.push({ points: band(from, to, width), color });
  }
  return shapes;
}

/** The figure is the same on both sides: a mirror only reflects it across its middle (y). */
function mirrorFix(): Mat4 {
  return scaleMatrix(1, -1, 1);
}

export const QUADRUPED: ParametricType = {
  typeName: QUADRUPED_TYPE,
  kinds: KIND_DESCRIPTORS,
  animated: (view) => view.choice("gait") !== "stand",
  buildParts: () => [],
  buildMoving,
  openingFraction: phaseOf,
  advance,
  stateKey: (view) => (view.choice("gait") === "stand" ? "" : phaseOf(view).toFixed(4)),
  planShapes,
  planStill: true,
  mirrorFix,
};
