// What doors and windows share: an opening in a wall, x along the wall from
// 0 to sizeX, y through it from the outside face (0) to the inside face
// (thickness), z up to sizeZ. It cuts its hole with three boxes (outside
// reveal, core, inside reveal, coloured by the reveal materials), stands in
// a frame of two jambs, head and sill, and carries leaves that move by the
// mechanism's transform: a turn about the hinge edge, a hinge at the top or
// bottom, a tilt, a slide along x or a lift. The moving leaves are parts of
// their own (drawn apart and only moved while they open); a click starts the
// toggle of `openAmount` (tilt and turn alternates between its two motions).
import { Mat4 } from "../../platform/core/mat4";
import { reflectionAcrossX } from "../../document/elements/pose_matrix";
import type { Ray } from "../../platform/core/geometry3";
import { Vec3 } from "../../platform/core/vec3";
import type { Material } from "../../render/materials/material";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { rayBoxEntry } from "../../platform/core/box_tree";
import { boxFromRanges } from "../builders/box_forms";
import { declare, parameterHandle, type ParameterDeclaration, type ParameterHandle } from "../framework/parameter_declaration";
import type { ParameterView } from "../framework/parameter_view";
import type { LinkPoint, MovingPart, MovingStructure, ParametricType, PlanShape } from "../framework/parametric_type";
import { advanceToggle, isToggling, startToggleTo } from "./toggle_motion";
import { band, BLACK, LIGHT_GREY, rectangle } from "./plan_outlines";
import type { Rgba } from "../../document/syntax/attribute_texts";

export type Mechanism = "none" | "swing_z" | "slide_x" | "tilt_turn" | "swing_x" | "slide_z";
export type Hinge = "left" | "right";

/** The toggled parameters, by the index the motion keeps. */
const TOGGLED = ["openAmount", "tiltAmount"] as const;
/** Run-time memory of tilt and turn: 1 when the last motion was a turn. */
const LAST_TURN = "lastWasTurn";
/** Tilt and turn opens the turn 90 degrees, tilts 22.5 and a top or bottom hung sash swings 45. */
const TURN = Math.PI / 2;
const TILT = Math.PI / 8;
const SWING_X = Math.PI / 4;
const LIFT_SHARE = 0.9;


/** The carve body parameters (the only ones whose change cuts the wall again). */
export const OPENING_CARVE_PARAMETERS: ReadonlySet<string> = new Set([
  "sizeX",
  "thickness",
  "sizeZ",
  "frameWidth",
  "revealDepthInside",
  "revealDepthOutside",
  "revealMaterialInside",
  "revealMaterialOutside",
]);

/** The declarations doors and windows share, each placed in its own table's order. */
export const OPENING_DECLARATIONS = {
  leafCount: declare.choice("leafCount", "Leaves", ["single", "double"], "single"),
  hingeSide: declare.choice("hingeSide", "Hinge side", ["left", "right"], "right"),
  handleType: declare.choice("handleType", "Handle type", ["none", "lever", "knob", "pull"], "lever"),
  openAmount: declare.scalar("openAmount", "Open amount", 0, { min: 0, max: 1, role: "percent" }),
  frameWidth: declare.length("frameWidth", "Frame width", 60, { min: 10, max: 250, details: true }),
  revealMaterialInside: declare.material("revealMaterialInside", "Inside reveal material", "plastic_white", { details: true }),
  revealMaterialOutside: declare.material("revealMaterialOutside", "Outside reveal material", "aluminium", { details: true }),
  installationMode: declare.bool("installationMode", "Installation mode", false, { details: true }),
};

/** The two reveal depths of the given default. */
export function revealDepths(depth: number): ParameterDeclaration[] {
  return [
    declare.length("revealDepthInside", "Inside reveal depth", depth, { min: 0, max: 2000, details: true }),
    declare.length("revealDepthOutside", "Outside reveal depth", depth, { min: 0, max: 2000, details: true }),
  ];
}

/** A leaf or sash: its meshes (closed position), its box and the side its hinge is on; fixed leaves do not move. */
export interface Leaf {
  meshes: TriMesh[];
  x0: number;
  x1: number;
  yFront: number;
  yBack: number;
  z0: number;
  z1: number;
  hinge: Hinge;
  moving: boolean;
  /** How far a sliding leaf travels when fully open. */
  travel: number;
}

/** The frame: its clamped width and the clear opening inside it. */
export interface FrameSize {
  sizeX: number;
  sizeZ: number;
  thickness: number;
  frame: number;
  clearWidth: number;
  clearHeight: number;
}

export function mechanismOf(view: ParameterView): Mechanism {
  return view.choice("openingMechanism") as Mechanism;
}

export function frameSize(view: ParameterView): FrameSize {
  const sizeX = Math.max(1, view.boundedFloat("sizeX"));
  const sizeZ = Math.max(1, view.boundedFloat("sizeZ"));
  const thickness = Math.max(1, view.boundedFloat("thickness"));
  const frame = Math.min(Math.max(1, view.boundedFloat("frameWidth")), Math.min(sizeX, sizeZ) / 2);
  return { sizeX, sizeZ, thickness, frame, clearWidth: Math.max(0, sizeX - 2 * frame), clearHeight: Math.max(0, sizeZ - 2 * frame) };
}

/** Two leaves for "double" where the mechanism takes two. */
export function isDouble(view: ParameterView, mechanism: Mechanism): boolean {
  return view.choice("leafCount") === "double" && (mechanism === "swing_z" || mechanism === "slide_x");
}

/** The jambs at both ends and the head and sill between them. */
export function frameParts(size: FrameSize, material: Material): TriMesh[] {
  const { sizeX, sizeZ, thickness, frame } = size;
  const parts = [boxFromRanges(0, frame, 0, thickness, 0, sizeZ, material), boxFromRanges(sizeX - frame, sizeX, 0, thickness, 0, sizeZ, material)];
  if (sizeX - 2 * frame > 0) {
    parts.push(boxFromRanges(frame, sizeX - frame, 0, thickness, 0, frame, material), boxFromRanges(frame, sizeX - frame, 0, thickness, sizeZ - frame, sizeZ, material));
  }
  return parts;
}

/**
 * The wall opening: a section (sizeX - 2f, at least 1, plus f) wide and
 * (sizeZ - 2f, at least 1, plus f) high starting f/2 in, in three boxes from
 * the outside reveal through the core to the inside reveal.
 */
export function openingCarveBodies(view: ParameterView): TriMesh[] {
  const f = Math.max(0, view.boundedFloat("frameWidth"));
  const width = Math.max(1, view.boundedFloat("sizeX") - 2 * f) + f;
  const height = Math.max(1, view.boundedFloat("sizeZ") - 2 * f) + f;
  const core = Math.max(1, view.boundedFloat("thickness"));
  const outside = Math.max(0, view.boundedFloat("revealDepthOutside"));
  const inside = Math.max(0, view.boundedFloat("revealDepthInside"));
  const box = (y0: number, y1: number, material: Material) => boxFromRanges(f / 2, f / 2 + width, y0, y1, f / 2, f / 2 + height, material);
  const bodies: TriMesh[] = [];
  if (outside > 0) bodies.push(box(-outside, 0, view.material("revealMaterialOutside")));
  bodies.push(box(0, core, view.material("revealMaterialInside")));
  if (inside > 0) bodies.push(box(core, core + inside, view.material("revealMaterialInside")));
  return bodies;
}

/** A rotation by the angle about the axis line through the point. */
function rotationAbout(point: Vec3, axis: "x" | "z", angle: number): Mat4 {
  const turn = axis === "z" ? Mat4.rotationZ(angle) : Mat4.rotationX(angle);
  return Mat4.translation(point.x, point.y, point.z).multiply(turn).multiply(Mat4.translation(-point.x, -point.y, -point.z));
}

/** A bottom edge tilt into the room by the angle. */
function tiltAboutBottom(leaf: Leaf, angle: number): Mat4 {
  return rotationAbout(new Vec3(0, leaf.yBack, leaf.z0), "x", -angle);
}

/**
 * The placement of a leaf at the opening fraction: openAmount, or for tilt
 * and turn minus tiltAmount while the turn is shut (a tilt then).
 */
export function leafPlacement(mechanism: Mechanism, leaf: Leaf, fraction: number, hingeEdge: "top" | "bottom"): Mat4 {
  const u = Math.min(1, Math.max(0, fraction));
  switch (mechanism) {
    case "swing_z":
    case "tilt_turn": {
      if (mechanism === "tilt_turn" && fraction < 0) return tiltAboutBottom(leaf, Math.min(1, -fraction) * TILT);
      const left = leaf.hinge === "left";
      return rotationAbout(new Vec3(left ? leaf.x0 : leaf.x1, leaf.yBack, 0), "z", (left ? 1 : -1) * u * TURN);
    }
    case "swing_x":
      if (hingeEdge === "bottom") return tiltAboutBottom(leaf, u * SWING_X);
      return rotationAbout(new Vec3(0, leaf.yBack, leaf.z1), "x", u * SWING_X);
    case "slide_x":
      return Mat4.translation((leaf.hinge === "left" ? -1 : 1) * u * leaf.travel, 0, 0);
    case "slide_z":
      return Mat4.translation(0, 0, u * LIFT_SHARE * (leaf.z1 - leaf.z0));
    default:
      return Mat4.identity();
  }
}

/** The opening fraction of the moving leaves now. */
export function openingFraction(view: ParameterView): number {
  const open = view.boundedFloat("openAmount");
  if (mechanismOf(view) === "tilt_turn" && !(open > 0)) return -view.boundedFloat("tiltAmount");
  return open;
}

/** The frame and fixed leaves, and each moving leaf as a part moved by the mechanism's transform. */
export function openingStructure(view: ParameterView, fixed: TriMesh[], leaves: readonly Leaf[], label: string): MovingStructure {
  const mechanism = mechanismOf(view);
  const hingeEdge = view.declaration("hingeEdge") === undefined ? "bottom" : (view.choice("hingeEdge") as "top" | "bottom");
  const moving: MovingPart[] = [];
  for (const leaf of leaves) {
    if (!leaf.moving || mechanism === "none") fixed.push(...leaf.meshes);
    else moving.push({ label, meshes: leaf.meshes, placement: (fraction) => leafPlacement(mechanism, leaf, fraction, hingeEdge) });
  }
  return { fixed, moving };
}

/**
 * A click: tilt and turn closes an open turn, else an open tilt, else opens
 * the motion after the last one (a tilt after a turn, a turn otherwise);
 * every other mechanism toggles openAmount.
 */
export function toggleOpening(view: ParameterView): void {
  if (mechanismOf(view) !== "tilt_turn") {
    startToggleTo(view, view.boundedFloat("openAmount") > 0.5 ? 0 : 1, 0);
    return;
  }
  if (view.boundedFloat("openAmount") > 0) {
    view.runtime.set(LAST_TURN, 1);
    startToggleTo(view, 0, 0);
  } else if (view.boundedFloat("tiltAmount") > 0) {
    view.runtime.set(LAST_TURN, 0);
    startToggleTo(view, 0, 1);
  } else if (view.runtime.get(LAST_TURN) === 1) {
    view.runtime.set(LAST_TURN, 0);
    startToggleTo(view, 1, 1);
  } else {
    view.runtime.set(LAST_TURN, 1);
    startToggleTo(view, 1, 0);
  }
}

/** A click ray (element frame) through the opening's box starts the toggle; false for a fixed one or a miss. */
function clickOpening(view: ParameterView, ray: Ray): boolean {
  if (mechanismOf(view) === "none") return false;
  const size = frameSize(view);
  if (rayBoxEntry(ray.origin, ray.direction, 0, -1, 0, size.sizeX, size.thickness + 1, size.sizeZ) === Infinity) return false;
  toggleOpening(view);
  return true;
}

const HANDLES: readonly ParameterHandle[] = [
  parameterHandle(2, ["sizeX", "0", "0"], [["sizeX", "x"]]),
  parameterHandle(1, ["0", "0", "sizeZ"], [["sizeZ", "z"]]),
];

/** The link point in the middle of the opening, pointing into the wall. */
function linkPoints(id: string): (view: ParameterView) => LinkPoint[] {
  return (view) => [
    { id, kind: 7, name: "center", position: new Vec3(view.boundedFloat("sizeX") / 2, view.boundedFloat("thickness") / 2, view.boundedFloat("sizeZ") / 2), direction: new Vec3(0, 1, 0) },
  ];
}

/** Swaps the hinge side; the opening is reflected across x = sizeX/2, so it stays in its hole. */
function mirrorFix(view: ParameterView): Mat4 {
  view.setChoice("hingeSide", view.choice("hingeSide") === "left" ? "right" : "left");
  return reflectionAcrossX(view.boundedFloat("sizeX"));
}

const ARC_POINTS = 16;

/**
 * The jambs, and for turning leaves the quarter arc of each leaf's swing and
 * the leaf at its angle; sliding leaves where they are; otherwise a band
 * across the opening.
 */
export function openingPlanShapes(view: ParameterView, leaves: readonly Leaf[], leafColor: Rgba, bandShare: [number, number]): PlanShape[] {
  const size = frameSize(view);
  const mechanism = mechanismOf(view);
  const shapes: PlanShape[] = [
    { points: rectangle(0, 0, size.frame, size.thickness), color: BLACK },
    { points: rectangle(size.sizeX - size.frame, 0, size.sizeX, size.thickness), color: BLACK },
  ];
  const moving = leaves.filter((leaf) => leaf.moving);
  if ((mechanism === "swing_z" || mechanism === "tilt_turn") && moving.length > 0) {
    const angle = Math.min(1, Math.max(0, view.boundedFloat("openAmount"))) * TURN;
    for (const leaf of moving) {
      const left = leaf.hinge === "left";
      const hinge = { x: left ? leaf.x0 : leaf.x1, y: leaf.yBack };
      const width = leaf.x1 - leaf.x0;
      const arc = Array.from({ length: ARC_POINTS + 1 }, (_, i) => {
        const a = (TURN * i) / ARC_POINTS;
        return { x: hinge.x + (left ? 1 : -1) * width * Math.cos(a), y: hinge.y + width * Math.sin(a) };
      });
      shapes.push({ points: arc, color: LIGHT_GREY, open: true });
      const tip = { x: hinge.x + (left ? 1 : -1) * width * Math.cos(angle), y: hinge.y + width * Math.sin(angle) };
      shapes.push({ points: band(hinge, tip, Math.max(1, size.thickness / 4)), color: leafColor });
    }
  } else if (mechanism === "slide_x" && moving.length > 0) {
    const u = Math.min(1, Math.max(0, view.boundedFloat("openAmount")));
    for (const leaf of leaves) {
      const shift = leaf.moving ? (leaf.hinge === "left" ? -1 : 1) * u * leaf.travel : 0;
      shapes.push({ points: rectangle(leaf.x0 + shift, leaf.yFront, leaf.x1 + shift, leaf.yBack), color: leafColor });
    }
  } else {
    shapes.push({ points: rectangle(size.frame, bandShare[0] * size.thickness, size.sizeX - size.frame, bandShare[1] * size.thickness), color: leafColor });
  }
  return shapes;
}

/** What a door or window type brings to the shared parts. */
export interface OpeningMember {
  typeName: string;
  kind: { id: string; label: string };
  declarations: ParametricType["kinds"][number]["declarations"];
  linkId: string;
  /** The frame, sill and other fixed parts. */
  fixedParts(view: ParameterView, size: FrameSize): TriMesh[];
  /** The leaves or sashes with their meshes. */
  leaves(view: ParameterView, size: FrameSize): Leaf[];
  isParameterShown(name: string, view: ParameterView): boolean;
  leafColor: Rgba;
  bandShare: [number, number];
}

/** The parametric type of a door or window member. */
export function openingType(member: OpeningMember): ParametricType {
  const leaves = (view: ParameterView) => member.leaves(view, frameSize(view));
  return {
    typeName: member.typeName,
    kinds: [{ id: member.kind.id, label: member.kind.label, declarations: member.declarations }],
    solid: true,
    carver: true,
    mountMode: "surface",
    buildsByUnion: true,
    interactive: true,
    animated: isToggling,
    staticParameters: TOGGLED,
    buildParts: (view) => member.fixedParts(view, frameSize(view)),
    buildMoving: (view) => {
      const size = frameSize(view);
      return openingStructure(view, member.fixedParts(view, size), member.leaves(view, size), `${member.typeName}/frame.leaf`);
    },
    openingFraction,
    advance: (view, milliseconds) => advanceToggle(view, TOGGLED, milliseconds),
    stateKey: (view) => openingFraction(view).toFixed(4),
    click: clickOpening,
    carveBodies: openingCarveBodies,
    affectsCarve: (name) => OPENING_CARVE_PARAMETERS.has(name),
    showsCarveBodies: (view) => view.bool("installationMode"),
    handles: () => HANDLES,
    isParameterShown: (name, view) => openingParameterShown(name, view) && member.isParameterShown(name, view),
    planShapes: (view) => openingPlanShapes(view, leaves(view), member.leafColor, member.bandShare),
    linkPoints: linkPoints(member.linkId),
    mirrorFix,
  };
}

/** The rules both members share: amount and handle with a mechanism, leaf count and hinge side where they apply. */
function openingParameterShown(name: string, view: ParameterView): boolean {
  const mechanism = mechanismOf(view);
  switch (name) {
    case "openAmount":
    case "handleType":
      return mechanism !== "none";
    case "handleMaterial":
      return view.choice("handleType") !== "none";
    case "leafCount":
      return mechanism === "swing_z" || mechanism === "slide_x";
    case "hingeSide":
      return !isDouble(view, mechanism) && (mechanism === "swing_z" || mechanism === "tilt_turn" || mechanism === "slide_x");
    case "hingeEdge":
      return mechanism === "swing_x";
    case "tiltAmount":
      return mechanism === "tilt_turn";
    default:
      return true;
  }
}
