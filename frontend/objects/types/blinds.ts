// `ParamBlinds`: a head box at the top and a stack of tilted slats in front
// of the wall (y = 0, the blinds at negative y). Each slat is a moving part
// placed by `raised`, so raising and lowering them on a click never rebuilds
// the parts; the slats' tilt follows `slatsOpen`.
import { Mat4 } from "../../platform/core/mat4";
import type { Ray } from "../../platform/core/geometry3";
import { Vec3 } from "../../platform/core/vec3";
import { rayBoxEntry } from "../../platform/core/box_tree";
import { reflectionAcrossX } from "../../document/elements/pose_matrix";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { boxFromRanges } from "../builders/box_forms";
import { declare, parameterHandle, type ParameterDeclaration, type ParameterHandle } from "../framework/parameter_declaration";
import type { ParameterView } from "../framework/parameter_view";
import type { MovingStructure, ParametricType, PlanShape } from "../framework/parametric_type";
import { startToggle, toggledParameterHooks } from "./toggle_motion";
import { DARK_GREY, rectangle } from "./plan_outlines";

export const BLINDS_TYPE = "ParamBlinds";
/** Closed slats stand at 0.92 of a right angle, not quite upright. */
const CLOSED_TILT = 0.92 * (Math.PI / 2);

const DECLARATIONS: readonly ParameterDeclaration[] = [
  declare.length("sizeX", "Width", 1200, { min: 100, max: 15000 }),
  declare.length("sizeZ", "Height", 1200, { min: 100, max: 15000 }),
  declare.int("slatCount", "Slat count", 24, { min: 2, max: 120 }),
  declare.length("slatThickness", "Slat thickness", 2, { min: 1, max: 20 }),
  declare.length("headBoxHeight", "Head box height", 60, { min: 0, max: 400 }),
  declare.length("standOff", "Stand-off", 50, { min: 0, max: 500 }),
  declare.material("slatMaterial", "Slat material", "plastic_black"),
  declare.material("headBoxMaterial", "Head box material", "aluminium"),
  declare.scalar("raised", "Raised", 0, { min: 0, max: 1, role: "percent" }),
  declare.scalar("slatsOpen", "Slats open", 0.6, { min: 0, max: 1, role: "percent" }),
];

interface BlindsSize {
  W: number;
  H: number;
  head: number;
  /** The free height under the head box. */
  F: number;
  n: number;
}

function sizeOf(view: ParameterView): BlindsSize {
  const W = Math.max(1, view.boundedFloat("sizeX"));
  const H = Math.max(1, view.boundedFloat("sizeZ"));
  const head = Math.max(0, view.boundedFloat("headBoxHeight"));
  return { W, H, head, F: Math.max(0, H - head), n: Math.max(1, view.boundedInt("slatCount")) };
}

/** The slats' tilt about x: none when fully open, 0.92 of a right angle when closed. */
export function slatTilt(slatsOpen: number): number {
  return (1 - Math.min(1, Math.max(0, slatsOpen))) * CLOSED_TILT;
}

/** The height of slat i (from the top) with the blinds raised by the fraction. */
export function slatHeight(size: BlindsSize, i: number, raised: number): number {
  return size.F - ((i + 1) * size.F * (1 - raised)) / size.n;
}

function headBox(view: ParameterView, size: BlindsSize): TriMesh[] {
  if (size.head <= 0) return [];
  return [boxFromRanges(0, size.W, -Math.max(1, view.boundedFloat("standOff")), 0, size.H - size.head, size.H, view.material("headBoxMaterial"))];
}

function buildMoving(view: ParameterView): MovingStructure {
  const size = sizeOf(view);
  const depth = Math.max(1, size.F / size.n);
  const thickness = Math.max(0.2, view.boundedFloat("slatThickness"));
  const slat = boxFromRanges(0, size.W, -depth / 2, depth / 2, -thickness / 2, thickness / 2, view.material("slatMaterial")).transformed(Mat4.rotationX(slatTilt(view.boundedFloat("slatsOpen"))));
  const y = -view.boundedFloat("standOff") / 2;
  const moving = Array.from({ length: size.n }, (_, i) => ({
    label: `${BLINDS_TYPE}/frame.slat`,
    meshes: [slat],
    placement: (fraction: number) => Mat4.translation(0, y, slatHeight(size, i, fraction)),
  }));
  return { fixed: headBox(view, size), moving };
}

/** A click ray through the blinds' box toggles `raised`. */
function clickBlinds(view: ParameterView, ray: Ray): boolean {
  const size = sizeOf(view);
  const front = Math.max(view.boundedFloat("standOff"), size.F / size.n) + 1;
  if (rayBoxEntry(ray.origin, ray.direction, 0, -front, 0, size.W, 0, size.H) === Infinity) return false;
  startToggle(view, "raised");
  return true;
}

function planShapes(view: ParameterView): PlanShape[] {
  return [{ points: rectangle(0, -Math.max(0, view.boundedFloat("standOff")), Math.max(1, view.boundedFloat("sizeX")), 0), color: DARK_GREY }];
}

const HANDLES: readonly ParameterHandle[] = [parameterHandle(2, ["sizeX", "0", "0"], [["sizeX", "x"]]), parameterHandle(1, ["0", "0", "sizeZ"], [["sizeZ", "z"]])];

export const BLINDS: ParametricType = {
  typeName: BLINDS_TYPE,
  kinds: [{ id: "blinds", label: "Blinds", declarations: DECLARATIONS }],
  solid: true,
  mountMode: "surface",
  buildsByUnion: true,
  ...toggledParameterHooks("raised"),
  buildParts: (view) => headBox(view, sizeOf(view)),
  buildMoving,
  click: clickBlinds,
  handles: () => HANDLES,
  isParameterShown: (name, view) => name !== "headBoxMaterial" || view.boundedFloat("headBoxHeight") > 0,
  planShapes,
  linkPoints: (view) => [{ id: "blinds-center", kind: 7, name: "center", position: new Vec3(view.boundedFloat("sizeX") / 2, 0, view.boundedFloat("sizeZ") / 2), direction: new Vec3(0, 1, 0) }],
  /** Reflected across x = sizeX/2, so it stays in front of its window. */
  mirrorFix: (view) => reflectionAcrossX(view.boundedFloat("sizeX")),
};
