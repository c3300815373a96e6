// `ParamAwning`: a striped fabric awning rolled out from its cassette on the
// wall (y = 0, the awning in front of it at negative y) down the pitch, with
// a front bar, a valance hanging from it and straight or folding arms. The
// cassette is fixed; the fabric, front bar, valance and arms are moving parts
// placed by `extended`, so running the awning out and in never rebuilds it.
import { Mat4 } from "../../platform/core/mat4";
import type { Ray } from "../../platform/core/geometry3";
import { Vec3 } from "../../platform/core/vec3";
import { rayBoxEntry } from "../../platform/core/box_tree";
import { reflectionAcrossX } from "../../document/elements/pose_matrix";
import type { Material } from "../../render/materials/material";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { boxFromRanges } from "../builders/box_forms";
import { lyingCylinder } from "../builders/revolved_solids";
import { declare, parameterHandle, type ParameterDeclaration, type ParameterHandle } from "../framework/parameter_declaration";
import type { ParameterView } from "../framework/parameter_view";
import type { MovingPart, MovingStructure, ParametricType, PlanShape } from "../framework/parametric_type";
import { startToggle, toggledParameterHooks } from "./toggle_motion";
import { DARK_GREY, LIGHT_GREY, MID_GREY, rectangle } from "./plan_outlines";

export const AWNING_TYPE = "ParamAwning";
const TUBE_SEGMENTS = 16;
/** A valance other than "straight" has six pieces per scallop. */
export const PIECES_PER_SCALLOP = 6;
/** A run shorter than this (mm) stands for none: the rolled fabric stays a thin closed body inside the tube. */
const SHORTEST_RUN = 1;

const DECLARATIONS: readonly ParameterDeclaration[] = [
  declare.choice("cassetteStyle", "Cassette", ["none", "hood", "full"], "hood"),
  declare.choice("armStyle", "Arm type", ["none", "straight", "folding"], "folding"),
  declare.choice("valanceStyle", "Valance", ["none", "straight", "scalloped", "zigzag"], "scalloped"),
  declare.length("sizeX", "Width", 3000, { min: 300, max: 20000 }),
  declare.length("projection", "Projection", 2000, { min: 200, max: 8000 }),
  declare.angle("pitch", "Pitch", 14, { min: 0, max: 45, step: 1 }),
  declare.scalar("extended", "Extended", 1, { min: 0, max: 1, role: "percent" }),
  declare.int("stripeCount", "Stripe count", 7, { min: 1, max: 40 }),
  declare.length("valanceDrop", "Valance drop", 220, { min: 0, max: 1500 }),
  declare.int("valanceScallops", "Scallop count", 8, { min: 1, max: 40 }),
  declare.int("armCount", "Arm count", 2, { min: 1, max: 10 }),
  declare.material("fabricMaterial", "Fabric material", "cotton"),
  declare.material("stripeMaterial", "Stripe material", "denim"),
  declare.material("frameMaterial", "Frame material", "aluminium"),
  declare.length("cassetteDepth", "Cassette depth", 260, { min: 50, max: 900, details: true }),
  declare.length("cassetteHeight", "Cassette height", 200, { min: 50, max: 900, details: true }),
  declare.length("frontBarDepth", "Front bar depth", 90, { min: 10, max: 500, details: true }),
  declare.length("frontBarHeight", "Front bar height", 70, { min: 10, max: 500, details: true }),
  declare.length("armWidth", "Arm width", 45, { min: 5, max: 300, details: true }),
  declare.length("armThickness", "Arm thickness", 35, { min: 5, max: 300, details: true }),
  declare.length("fabricThickness", "Fabric thickness", 4, { min: 1, max: 60, details: true }),
];

/** The sizes every part is measured from. */
interface AwningFrame {
  W: number;
  P: number;
  depth: number;
  height: number;
  /** The roller axis's y (its z is 0). */
  axisY: number;
  /** Down the fabric from the roller, and the fabric's upper normal. */
  down: Vec3;
  normal: Vec3;
  pitch: number;
  stripes: number;
  thickness: number;
}

function frameOf(view: ParameterView): AwningFrame {
  const pitch = (view.boundedFloat("pitch") * Math.PI) / 180;
  const depth = Math.max(1, view.boundedFloat("cassetteDepth"));
  return {
    W: Math.max(1, view.boundedFloat("sizeX")),
    P: Math.max(1, view.boundedFloat("projection")),
    depth,
    height: Math.max(1, view.boundedFloat("cassetteHeight")),
    axisY: -depth / 2,
    down: new Vec3(0, -Math.cos(pitch), -Math.sin(pitch)),
    normal: new Vec3(0, -Math.sin(pitch), Math.cos(pitch)),
    pitch,
    stripes: Math.max(1, view.boundedInt("stripeCount")),
    thickness: Math.max(0.2, view.boundedFloat("fabricThickness")),
  };
}

/** How far out the awning is now, 0..1. */
function extension(view: ParameterView): number {
  return Math.min(1, Math.max(0, view.boundedFloat("extended")));
}

/** Whether the strip or piece centred at x takes the stripe material: floor(x / strip width) is odd. */
export function isStripe(x: number, W: number, stripes: number): boolean {
  return Math.floor(x / (W / stripes)) % 2 === 1;
}

/** The point at run r down the fabric and h along its normal, x across. */
function onFabric(frame: AwningFrame, x: number, r: number, h: number): Vec3 {
  return new Vec3(x, frame.axisY + r * frame.down.y + h * frame.normal.y, r * frame.down.z + h * frame.normal.z);
}

/** The affine map taking x, y and z of a reference piece onto the given columns, origin at `at`. */
function affine(ex: Vec3, ey: Vec3, ez: Vec3, at: Vec3): Mat4 {
  return Mat4.fromRows([
    [ex.x, ey.x, ez.x, at.x],
    [ex.y, ey.y, ez.y, at.y],
    [ex.z, ey.z, ez.z, at.z],
    [0, 0, 0, 1],
  ]);
}

/** The depths of the valance pieces, as shares of the drop: one for "straight", six per scallop otherwise. */
export function valanceShares(style: string, scallops: number): number[] {
  if (style === "none") return [];
  if (style === "straight") return [1];
  return Array.from({ length: scallops * PIECES_PER_SCALLOP }, (_, k) => {
    const u = ((k % PIECES_PER_SCALLOP) + 0.5) / PIECES_PER_SCALLOP;
    const s = style === "zigzag" ? 1 - Math.abs(2 * u - 1) : Math.sin(Math.PI * u);
    return 0.35 + 0.65 * s;
  });
}

function cassetteParts(view: ParameterView, frame: AwningFrame): TriMesh[] {
  const material = view.material("frameMaterial");
  const { W, depth, height } = frame;
  const style = view.choice("cassetteStyle");
  if (style === "full") return [boxFromRanges(0, W, -depth, 0, 0, height, material)];
  const radius = 0.42 * Math.min(depth, height);
  const plate = Math.max(1, Math.min(0.6 * radius, W / 4));
  const parts = [
    lyingCylinder(radius, W, TUBE_SEGMENTS, undefined, material).transformed(Mat4.translation(0, frame.axisY, 0).multiply(Mat4.rotationZ(-Math.PI / 2))),
    boxFromRanges(0, plate, -depth, 0, -radius, height, material),
    boxFromRanges(W - plate, W, -depth, 0, -radius, height, material),
  ];
  if (style === "hood") {
    parts.push(boxFromRanges(0, W, -depth, 0, 0.6 * height, height, material));
    parts.push(boxFromRanges(0, W, -0.15 * depth, 0, 0, height, material));
  }
  return parts;
}

/** The fabric strips and straight arms, one unit long down the fabric: the placement stretches them to the run. */
function fabricPart(view: ParameterView, frame: AwningFrame): MovingPart {
  const meshes: TriMesh[] = [];
  const { W, stripes, thickness } = frame;
  const fabric = view.material("fabricMaterial");
  const stripe = view.material("stripeMaterial");
  for (let i = 0; i < stripes; i++) {
    const x0 = (W * i) / stripes;
    const x1 = (W * (i + 1)) / stripes;
    meshes.push(boxFromRanges(x0, x1, 0, 1, -thickness / 2, thickness / 2, isStripe((x0 + x1) / 2, W, stripes) ? stripe : fabric));
  }
  if (view.choice("armStyle") === "straight") {
    const arm = armSection(view, frame);
    for (const x of armPositions(view, frame)) meshes.push(boxFromRanges(x - arm.width / 2, x + arm.width / 2, 0, 1, -arm.lowered - arm.thickness / 2, -arm.lowered + arm.thickness / 2, arm.material));
  }
  return {
    label: `${AWNING_TYPE}/frame.fabric`,
    meshes,
    placement: (fraction) => affine(new Vec3(1, 0, 0), frame.down.scale(Math.max(SHORTEST_RUN, frame.P * fraction)), frame.normal, onFabric(frame, 0, 0, 0)),
  };
}

/** The front bar and the valance around the bar's centre: the placement carries them to the fabric's end. */
function frontPart(view: ParameterView, frame: AwningFrame): MovingPart {
  const material = view.material("frameMaterial");
  const depth = Math.max(1, view.boundedFloat("frontBarDepth"));
  const height = Math.max(1, view.boundedFloat("frontBarHeight"));
  const { W, stripes } = frame;
  const meshes = [boxFromRanges(0, W, -depth / 2, depth / 2, -height / 2, height / 2, material).transformed(Mat4.rotationX(Math.PI + frame.pitch))];
  const drop = Math.max(0, view.boundedFloat("valanceDrop"));
  const shares = drop > 0 ? valanceShares(view.choice("valanceStyle"), Math.max(1, view.boundedInt("valanceScallops"))) : [];
  const fabric = view.material("fabricMaterial");
  const stripe = view.material("stripeMaterial");
  shares.forEach((share, k) => {
    const x0 = (W * k) / shares.length;
    const x1 = (W * (k + 1)) / shares.length;
    meshes.push(boxFromRanges(x0, x1, -frame.thickness / 2, frame.thickness / 2, -height / 2 - drop * share, 0, isStripe((x0 + x1) / 2, W, stripes) ? stripe : fabric));
  });
  return { label: `${AWNING_TYPE}/frame.front`, meshes, placement: (fraction) => {
      const at = onFabric(frame, 0, frame.P * fraction, 0);
      return Mat4.translation(at.x, at.y, at.z);
    },
  };
}

function armSection(view: ParameterView, frame: AwningFrame): { width: number; thickness: number; lowered: number; material: Material } {
  const thickness = Math.max(1, view.boundedFloat("armThickness"));
  return { width: Math.max(1, view.boundedFloat("armWidth")), thickness, lowered: frame.thickness / 2 + 1.3 * thickness, material: view.material("frameMaterial") };
}

/** The arms' x: inset from the sides, spread over the free span between. */
export function armPositions(view: ParameterView, frame: AwningFrame): number[] {
  const n = Math.max(1, view.boundedInt("armCount"));
  const width = Math.max(1, view.boundedFloat("armWidth"));
  const inset = Math.max(0, Math.min(0.08 * frame.W, frame.W / 2 - width));
  const span = Math.max(0, frame.W - 2 * inset - width);
  return Array.from({ length: n }, (_, i) => inset + width / 2 + (n === 1 ? span / 2 : (span * i) / (n - 1)));
}

/** Where the elbow of a folding arm at x stands for the run: its sideways push towards the middle and its run. */
export function elbowOf(x: number, W: number, P: number, run: number): { x: number; r: number } {
  const push = Math.min(Math.sqrt(Math.max(0, (P / 2) ** 2 - (run / 2) ** 2)), Math.min(x, W - x));
  return { x: x + (x <= W / 2 ? push : -push), r: run / 2 };
}

/** The two bars of each folding arm, one unit long: each placement runs from its end points at the run. */
function foldingParts(view: ParameterView, frame: AwningFrame): MovingPart[] {
  const arm = armSection(view, frame);
  const unit = boxFromRanges(-arm.width / 2, arm.width / 2, 0, 1, -arm.thickness / 2, arm.thickness / 2, arm.material);
  // The upper bar reaches half an arm width past the elbow and the lower one stops 1 short of the front bar, so that
  // the two overlap at the elbow and, folded flat, never share an end face.
  const bar = (from: (run: number) => { x: number; r: number }, to: (run: number) => { x: number; r: number }, beyond: number): MovingPart => ({
    label: `${AWNING_TYPE}/frame.arm`,
    meshes: [unit],
    placement: (fraction) => {
      const run = frame.P * fraction;
      const p = from(run);
      const q = to(run);
      const length = Math.hypot(q.x - p.x, q.r - p.r);
      const dx = length < SHORTEST_RUN ? 0 : (q.x - p.x) / length;
      const dr = length < SHORTEST_RUN ? 1 : (q.r - p.r) / length;
      const along = new Vec3(dx, dr * frame.down.y, dr * frame.down.z).scale(Math.max(SHORTEST_RUN, length + beyond));
      const across = new Vec3(-dr, dx * frame.down.y, dx * frame.down.z);
      return affine(across, along, frame.normal, onFabric(frame, p.x, p.r, -arm.lowered));
    },
  });
  return armPositions(view, frame).flatMap((x) => {
    const elbow = (run: number) => elbowOf(x, frame.W, frame.P, run);
    return [bar(() => ({ x, r: 0 }), elbow, arm.width / 2), bar(elbow, (run) => ({ x, r: run }), -1)];
  });
}

function buildMoving(view: ParameterView): MovingStructure {
  const frame = frameOf(view);
  const moving = [fabricPart(view, frame), frontPart(view, frame)];
  if (view.choice("armStyle") === "folding") moving.push(...foldingParts(view, frame));
  return { fixed: cassetteParts(view, frame), moving };
}

/** The box the awning fills now, for clicks. */
function clickAwning(view: ParameterView, ray: Ray): boolean {
  const frame = frameOf(view);
  const end = onFabric(frame, 0, frame.P * extension(view), 0);
  const reach = Math.max(view.boundedFloat("frontBarDepth"), view.boundedFloat("frontBarHeight")) + Math.max(0, view.boundedFloat("valanceDrop"));
  const low = Math.min(-frame.height, end.z - reach);
  if (rayBoxEntry(ray.origin, ray.direction, 0, Math.min(-frame.depth, end.y - reach), low, frame.W, 0, frame.height) === Infinity) return false;
  startToggle(view, "extended");
  return true;
}

/** The cassette, and when out the stripes from the front bar to the cassette and the front bar's band. */
function planShapes(view: ParameterView): PlanShape[] {
  const frame = frameOf(view);
  const shapes: PlanShape[] = [{ points: rectangle(0, -frame.depth, frame.W, 0), color: DARK_GREY }];
  const run = frame.P * extension(view);
  if (run <= 0) return shapes;
  const front = frame.axisY - run * Math.cos(frame.pitch);
  const band = (Math.max(1, view.boundedFloat("frontBarDepth")) * Math.cos(frame.pitch)) / 2;
  if (front < -frame.depth) {
    for (let i = 0; i < frame.stripes; i++) {
      const x0 = (frame.W * i) / frame.stripes;
      const x1 = (frame.W * (i + 1)) / frame.stripes;
      shapes.push({ points: rectangle(x0, front, x1, -frame.depth), color: isStripe((x0 + x1) / 2, frame.W, frame.stripes) ? MID_GREY : LIGHT_GREY });
    }
  }
  shapes.push({ points: rectangle(0, front - band, frame.W, front + band), color: DARK_GREY });
  return shapes;
}

const HANDLES: readonly ParameterHandle[] = [
  parameterHandle(2, ["sizeX", "-cassetteDepth", "0"], [["sizeX", "max(1, x)"]]),
  parameterHandle(3, ["sizeX/2", "-projection", "0"], [["projection", "max(1, -y)"]]),
];

function isParameterShown(name: string, view: ParameterView): boolean {
  switch (name) {
    case "valanceDrop":
      return view.choice("valanceStyle") !== "none";
    case "valanceScallops":
      return view.choice("valanceStyle") === "scalloped" || view.choice("valanceStyle") === "zigzag";
    case "armCount":
    case "armWidth":
    case "armThickness":
      return view.choice("armStyle") !== "none";
    default:
      return true;
  }
}

export const AWNING: ParametricType = {
  typeName: AWNING_TYPE,
  kinds: [{ id: "awning", label: "Awning", declarations: DECLARATIONS }],
  solid: true,
  mountMode: "surface",
  buildsByUnion: true,
  ...toggledParameterHooks("extended"),
  buildParts: (view) => cassetteParts(view, frameOf(view)),
  buildMoving,
  click: clickAwning,
  handles: () => HANDLES,
  isParameterShown,
  planShapes,
  linkPoints: (view) => [{ id: "awning-mount", kind: 7, name: "mount", position: new Vec3(view.boundedFloat("sizeX") / 2, 0, view.boundedFloat("cassetteHeight") / 2), direction: new Vec3(0, 1, 0) }],
  /** Reflected across x = sizeX/2, so it stays on its wall. */
  mirrorFix: (view) => reflectionAcrossX(view.boundedFloat("sizeX")),
};
