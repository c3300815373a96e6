// `Lamp`: a street, wall, hanging or ground lamp whose heads light up while
// its `onWhen` condition holds (against the page's conditions, which carry
// the light state: "day", "night", "twilight", "dawn", "dusk") and then cast
// one light each. Each head hangs from its mount point, its cover fixed and
// its glowing part a moving part in two materials (lit and unlit): the one
// not shown shrinks out of sight into the cover, so lighting up never
// rebuilds the parts.
import { Mat4 } from "../../platform/core/mat4";
import { scaleMatrix } from "../../document/elements/pose_matrix";
import { Vec3 } from "../../platform/core/vec3";
import type { Rgba } from "../../document/syntax/attribute_texts";
import type { Material } from "../../render/materials/material";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { boxFromRanges } from "../builders/box_forms";
import { pyramidFrustum } from "../builders/pyramid_frustum";
import { cylinder, frustum, sphere } from "../builders/revolved_solids";
import { declare, type ParameterDeclaration } from "../framework/parameter_declaration";
import type { ParameterView } from "../framework/parameter_view";
import type { AnimationInputs, LinkPoint, MovingPart, MovingStructure, ParametricType, PlanShape } from "../framework/parametric_type";
import { circleOutline } from "../trackside/plan_outlines";
import { BLACK, DARK_GREY, LIGHT_GREY, band } from "../types/plan_outlines";

export const LAMP_TYPE = "Lamp";
/** Run-time state: whether the heads are lit (1). */
const LIT = "lit";
/** The shrink of the glowing part not shown (it disappears into the cover). */
const HIDDEN_SCALE = 0.01;
const WHITE: Rgba = { r: 1, g: 1, b: 1, a: 1 };

const plain = (grey: number) => ({ color: { r: grey, g: grey, b: grey, a: 1 }, metalness: 0.2, roughness: 0.8 });

const DECLARATIONS: readonly ParameterDeclaration[] = [
  declare.choice("mounting", "Mounting", ["post", "wall", "suspended", "ground", "none"], "post"),
  declare.length("postHeight", "Post height", 6000, { min: 0, max: 30000, step: 100 }),
  declare.length("postRadius", "Post radius", 80, { min: 10, max: 1000, step: 10 }),
  declare.material("postMaterial", "Post material", plain(0.2)),
  declare.length("armLength", "Arm length", 1200, { min: 0, max: 5000, step: 100 }),
  declare.length("armRadius", "Arm radius", 50, { min: 10, max: 500, step: 10 }),
  declare.int("armCount", "Arms", 1, { min: 1, max: 4 }),
  declare.length("dropLength", "Drop length", 800, { min: 0, max: 10000, step: 100 }),
  declare.choice("headShape", "Head shape", ["sphere", "cone", "lantern", "tube"], "sphere"),
  declare.length("headRadius", "Head radius", 250, { min: 20, max: 3000, step: 20 }),
  declare.length("headLength", "Tube length", 1500, { min: 100, max: 6000, step: 100 }),
  declare.angle("headTiltDeg", "Head tilt", 0, { min: 0, max: 90, step: 5 }),
  declare.int("segments", "Segments", 12, { min: 4, max: 64 }),
  { name: "onWhen", type: "s", label: "Lit when", defaultValue: "night|dusk" },
  declare.material("coverMaterial", "Shade material", plain(0.2)),
  declare.material("offMaterial", "Material when off", "glass_frosted"),
  declare.material("onMaterial", "Material when lit", { color: WHITE, metalness: 0.2, roughness: 0.8 }),
  declare.scalar("emission", "Glow", 0.9, { min: 0, max: 1, role: "percent" }),
  declare.choice("beam", "Beam", ["spot", "omni"], "spot"),
  { name: "lightColor", type: "color", label: "Light colour", defaultValue: WHITE },
  declare.scalar("intensity", "Intensity", 3, { min: 0, max: 20, step: 0.1 }),
  declare.length("reach", "Reach", 25000, { min: 500, max: 500000, step: 500 }),
  declare.angle("innerAngleDeg", "Inner cone angle", 35, { min: 1, max: 179, step: 1 }),
  declare.angle("outerAngleDeg", "Outer cone angle", 60, { min: 1, max: 180, step: 1 }),
  declare.length("lightDrop", "Light drop", 0, { min: 0, max: 2000, step: 50 }),
  declare.choice("priority", "Priority", ["low", "normal", "high"], "normal"),
  declare.bool("wantsShadow", "Casts a shadow", true),
];

type Mounting = "post" | "wall" | "suspended" | "ground" | "none";
type HeadShape = "sphere" | "cone" | "lantern" | "tube";

/** Which parameters each mounting, head shape and beam shows. */
const SHOWN_WITH: Readonly<Record<string, (mounting: Mounting, shape: HeadShape, beam: string) => boolean>> = {
  postHeight: (m) => m === "post" || m === "ground",
  postRadius: (m) => m === "post" || m === "ground",
  postMaterial: (m) => m !== "none",
  armLength: (m) => m === "post" || m === "wall",
  armRadius: (m) => m === "post" || m === "wall",
  armCount: (m) => m === "post",
  dropLength: (m) => m === "suspended",
  headLength: (_m, shape) => shape === "tube",
  innerAngleDeg: (_m, _s, beam) => beam === "spot",
  outerAngleDeg: (_m, _s, beam) => beam === "spot",
  wantsShadow: (_m, _s, beam) => beam === "spot",
  // The condition has no field in the editor: plans store it.
  onWhen: () => false,
};

/** Per head shape: the cover's height above the glowing part's top, how far below the mount the light sits, and the head's lowest point. */
const HEAD_DEPTHS: Readonly<Record<HeadShape, { cover: number; light: number; bottom: number }>> = {
  sphere: { cover: 0.55, light: 0.7, bottom: 2.35 },
  cone: { cover: 0.7, light: 0.85, bottom: 2.2 },
  lantern: { cover: 0.45, light: 0.6, bottom: 2 },
  tube: { cover: 0.35, light: 0.5, bottom: 2.2 },
};

interface LampShape {
  mounting: Mounting;
  shape: HeadShape;
  r: number;
  segments: number;
  postHeight: number;
  postRadius: number;
  armLength: number;
  armRadius: number;
  tilt: number;
}

function shapeOf(view: ParameterView): LampShape {
  return {
    mounting: view.choice("mounting") as Mounting,
    shape: view.choice("headShape") as HeadShape,
    r: view.boundedFloat("headRadius"),
    segments: Math.round(view.boundedInt("segments")),
    postHeight: view.boundedFloat("postHeight"),
    postRadius: view.boundedFloat("postRadius"),
    armLength: view.boundedFloat("armLength"),
    armRadius: view.boundedFloat("armRadius"),
    tilt: (view.boundedFloat("headTiltDeg") * Math.PI) / 180,
  };
}

/** A head's mount point and its arm's azimuth (radians about z from +x), element frame. */
interface HeadMount {
  at: Vec3;
  azimuth: number;
}

function headMounts(lamp: LampShape, view: ParameterView): HeadMount[] {
  switch (lamp.mounting) {
    case "post": {
      const count = Math.round(view.boundedInt("armCount"));
      const z = lamp.postHeight - lamp.armRadius;
      return Array.from({ length: count }, (_, i) => {
        const azimuth = (2 * Math.PI * i) / count;
        return { at: new Vec3(lamp.armLength * Math.cos(azimuth), lamp.armLength * Math.sin(azimuth), z), azimuth };
      });
    }
    case "wall":
      return [{ at: new Vec3(0, -lamp.armLength, 0), azimuth: -Math.PI / 2 }];
    case "suspended":
      return [{ at: new Vec3(0, 0, -view.boundedFloat("dropLength")), azimuth: 0 }];
    case "ground":
      return [{ at: new Vec3(0, 0, lamp.postHeight + HEAD_DEPTHS[lamp.shape].bottom * lamp.r), azimuth: 0 }];
    case "none":
      return [{ at: new Vec3(0, 0, 0), azimuth: 0 }];
  }
}

/** The head frame (mount at the origin, hanging along -z, its arm along +x) to the element frame: turned to the azimuth and tilted towards it. */
function headPlacement(lamp: LampShape, mount: HeadMount): Mat4 {
  return Mat4.translation(mount.at.x, mount.at.y, mount.at.z).multiply(Mat4.rotationZ(mount.azimuth)).multiply(Mat4.rotationY(-lamp.tilt));
}

/** The direction a head shines: straight down tilted towards its arm. */
function downDirection(lamp: LampShape, mount: HeadMount): Vec3 {
  const s = Math.sin(lamp.tilt);
  return new Vec3(Math.cos(mount.azimuth) * s, Math.sin(mount.azimuth) * s, -Math.cos(lamp.tilt));
}

/** The cover of a head in its frame, on top of the glowing part. */
function cover(lamp: LampShape, view: ParameterView, material: Material): TriMesh {
  const { r, segments } = lamp;
  switch (lamp.shape) {
    case "sphere":
      return frustum(1.08 * r, 0.55 * r, 0.35 * r, segments, material).transformed(Mat4.translation(0, 0, -0.55 * r));
    case "cone":
      return frustum(1.25 * r, 0.7 * r, 0.35 * r, segments, material).transformed(Mat4.translation(0, 0, -0.7 * r));
    case "lantern":
      return pyramidFrustum(2.4 * r, 2.4 * r, 0, 0, 0.45 * r, material).transformed(Mat4.translation(0, 0, -0.45 * r));
    case "tube": {
      const length = view.boundedFloat("headLength");
      return boxFromRanges(-length / 2, length / 2, -1.3 * r, 1.3 * r, -0.35 * r, 0, material);
    }
  }
}

/** The glowing part of a head in its frame: it reaches up into the cover. */
function glow(lamp: LampShape, view: ParameterView, material: Material): TriMesh {
  const { r, segments } = lamp;
  switch (lamp.shape) {
    case "sphere":
      return sphere(r, Math.max(2, Math.round(segments / 2)), segments, material).transformed(Mat4.translation(0, 0, -1.35 * r));
    case "cone":
      return sphere(r, Math.max(2, Math.round(segments / 2)), segments, material).transformed(Mat4.translation(0, 0, -1.2 * r));
    case "lantern":
      return pyramidFrustum(2 * r, 2 * r, 1.2 * r, 1.2 * r, 1.7 * r, material).transformed(Mat4.translation(0, 0, -2 * r));
    case "tube": {
      // Lying along the arm, its top 0.2 r up inside the cover.
      const length = view.boundedFloat("headLength");
      return cylinder(r, length, segments, undefined, material).transformed(Mat4.translation(-length / 2, 0, -1.2 * r).multiply(Mat4.rotationY(Math.PI / 2)));
    }
  }
}

/** The post, arms, wall plate or rod the heads hang from. */
function mountParts(lamp: LampShape, view: ParameterView, mounts: readonly HeadMount[]): TriMesh[] {
  const material = view.material("postMaterial");
  const { segments, armRadius } = lamp;
  switch (lamp.mounting) {
    case "post": {
      const post = cylinder(lamp.postRadius, lamp.postHeight, segments, undefined, material);
      if (!(lamp.armLength > 0)) return [post];
      // Each arm runs from the post's axis to its head, its top level with the post's.
      const arms = mounts.map((mount) =>
        cylinder(armRadius, lamp.armLength, segments, undefined, material).transformed(
          Mat4.translation(0, 0, mount.at.z).multiply(Mat4.rotationZ(mount.azimuth)).multiply(Mat4.rotationY(Math.PI / 2)),
        ),
      );
      return [post, ...arms];
    }
    case "wall": {
      const half = 1.25 * armRadius;
      const plate = boxFromRanges(-half, half, -0.4 * armRadius, 0, -half, half, material);
      if (!(lamp.armLength > 0)) return [plate];
      return [plate, cylinder(armRadius, lamp.armLength, segments, undefined, material).transformed(Mat4.rotationX(Math.PI / 2))];
    }
    case "suspended": {
      const drop = view.boundedFloat("dropLength");
      return drop > 0 ? [cylinder(0.3 * armRadius, drop, segments, new Vec3(0, 0, -drop), material)] : [];
    }
    case "ground":
      return lamp.postHeight > 0 ? [cylinder(lamp.postRadius, lamp.postHeight, segments, undefined, material)] : [];
    case "none":
      return [];
  }
}

/** The lit and unlit glowing part of a head, each shown while the fraction says so and shrunk into the cover otherwise. */
function glowParts(lamp: LampShape, view: ParameterView, placement: Mat4): MovingPart[] {
  const unlit = view.material("offMaterial");
  const lit = view.material("onMaterial").clone();
  lit.emission = Math.min(1, Math.max(0, view.boundedFloat("emission")));
  const inside = placement.applyToPoint(new Vec3(0, 0, -0.4 * HEAD_DEPTHS[lamp.shape].cover * lamp.r));
  const shrink = Mat4.translation(inside.x, inside.y, inside.z).multiply(scaleMatrix(HIDDEN_SCALE)).multiply(Mat4.translation(-inside.x, -inside.y, -inside.z));
  const shownWhen = (wantLit: boolean) => (fraction: number) => ((fraction >= 1) === wantLit ? Mat4.identity() : shrink);
  return [
    { label: `${LAMP_TYPE}/frame.head`, meshes: [glow(lamp, view, lit).transformed(placement)], placement: shownWhen(true) },
    { label: `${LAMP_TYPE}/frame.head`, meshes: [glow(lamp, view, unlit).transformed(placement)], placement: shownWhen(false) },
  ];
}

function buildMoving(view: ParameterView): MovingStructure {
  const lamp = shapeOf(view);
  const mounts = headMounts(lamp, view);
  const fixed = mountParts(lamp, view, mounts);
  const moving: MovingPart[] = [];
  const coverMaterial = view.material("coverMaterial");
  for (const mount of mounts) {
    const placement = headPlacement(lamp, mount);
    fixed.push(cover(lamp, view, coverMaterial).transformed(placement));
    moving.push(...glowParts(lamp, view, placement));
  }
  return { fixed, moving };
}

export function isLit(view: ParameterView): boolean {
  return view.runtime.get(LIT) === 1;
}

/** Evaluates the condition; a change of the lit state redraws the lamp. */
function advance(view: ParameterView, _milliseconds: number, inputs: AnimationInputs): boolean {
  const before = view.runtime.get(LIT);
  const lit = inputs.condition(view.string("onWhen")) ? 1 : 0;
  view.runtime.set(LIT, lit);
  return before !== lit;
}

/** One light of a lit lamp, element frame (prototype millimetres). */
export interface LampLight {
  position: Vec3;
  direction: Vec3;
  /** Prototype millimetres; the view divides it by the plan scale. */
  reach: number;
  intensity: number;
  color: Rgba;
  innerAngle: number;
  outerAngle: number;
  priority: "low" | "normal" | "high";
  castsShadow: boolean;
}

/** The light colour with each channel within 0..1 (white where a stored one is no number). */
function lightColor(view: ParameterView): Rgba {
  const channel = (value: number) => (Number.isFinite(value) ? Math.min(1, Math.max(0, value)) : 1);
  const { r, g, b, a } = view.color("lightColor");
  return { r: channel(r), g: channel(g), b: channel(b), a: channel(a) };
}

/** The lights of a lit lamp, one per head; none while unlit. */
export function lampLights(view: ParameterView): LampLight[] {
  if (!isLit(view)) return [];
  const lamp = shapeOf(view);
  const spot = view.choice("beam") === "spot";
  const outer = spot ? view.boundedFloat("outerAngleDeg") : 180;
  const inner = spot ? Math.min(view.boundedFloat("innerAngleDeg"), outer) : 170;
  const drop = view.boundedFloat("lightDrop");
  const depth = HEAD_DEPTHS[lamp.shape].light * lamp.r;
  return headMounts(lamp, view).map((mount) => {
    const direction = downDirection(lamp, mount);
    return {
      position: mount.at.addScaled(direction, depth + drop),
      direction,
      reach: view.boundedFloat("reach"),
      intensity: view.boundedFloat("intensity"),
      color: lightColor(view),
      innerAngle: inner,
      outerAngle: outer,
      priority: view.choice("priority") as LampLight["priority"],
      castsShadow: view.bool("wantsShadow") && outer <= 80,
    };
  });
}

/** Each arm as a band of its width (dark grey), each head as a circle (white while lit), the post as a black circle. */
function planShapes(view: ParameterView): PlanShape[] {
  const lamp = shapeOf(view);
  const mounts = headMounts(lamp, view);
  const shapes: PlanShape[] = [];
  if (lamp.mounting === "post" || lamp.mounting === "wall") {
    for (const mount of mounts) {
      const arm = band({ x: 0, y: 0 }, { x: mount.at.x, y: mount.at.y }, 2 * lamp.armRadius);
      if (arm.length > 0) shapes.push({ points: arm, color: DARK_GREY });
    }
  }
  const head = isLit(view) ? WHITE : LIGHT_GREY;
  for (const mount of mounts) shapes.push({ points: circleOutline(mount.at.x, mount.at.y, lamp.r), color: head });
  if (lamp.mounting === "post" || lamp.mounting === "ground") shapes.push({ points: circleOutline(0, 0, lamp.postRadius), color: BLACK });
  return shapes;
}

function linkPoints(view: ParameterView): LinkPoint[] {
  if (view.choice("mounting") !== "wall") return [];
  return [{ id: "lamp-mount", kind: 7, name: "mount", position: new Vec3(0, 0, 0), direction: new Vec3(0, 1, 0) }];
}

export const LAMP: ParametricType = {
  typeName: LAMP_TYPE,
  kinds: [{ id: "lamp", label: "Lamp", declarations: DECLARATIONS }],
  animated: true,
  buildParts: (view) => buildMoving(view).fixed,
  buildMoving,
  openingFraction: (view) => (isLit(view) ? 1 : 0),
  advance,
  stateKey: (view) => (isLit(view) ? "lit" : "unlit"),
  isParameterShown: (name, view) => SHOWN_WITH[name]?.(view.choice("mounting") as Mounting, view.choice("headShape") as HeadShape, view.choice("beam")) ?? true,
  planShapes,
  linkPoints,
  // A wall lamp rests on the face it is dropped on, its mount point against it.
  mountMode: (view) => (view.choice("mounting") === "wall" ? "surface" : "any"),
  mirrorFix: (view) => (view.choice("mounting") === "wall" ? scaleMatrix(-1, 1, 1) : scaleMatrix(1, -1, 1)),
};
