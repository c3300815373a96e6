// `ParamCarousel`: a turntable whose plate turns at its turns per minute and
// carries the elements attached to its frame "plate". The base stands
// still; the plate and its marker bar are one moving part turned by the
// plate angle, so turning rebuilds nothing.
import { Mat4 } from "../../platform/core/mat4";
import { scaleMatrix } from "../../document/elements/pose_matrix";
import { Vec3 } from "../../platform/core/vec3";
import { colorMaterial } from "../../render/materials/material";
import { boxFromRanges } from "../builders/box_forms";
import { cylinder } from "../builders/revolved_solids";
import { declare, type ParameterDeclaration } from "../framework/parameter_declaration";
import type { ParameterView } from "../framework/parameter_view";
import type { MovingStructure, NamedFrame, ParametricType, PlanShape } from "../framework/parametric_type";
import { DARK_GREY, rectangle } from "../types/plan_outlines";

export const CAROUSEL_TYPE = "ParamCarousel";
/** Run-time state: the plate angle in radians. */
const ANGLE = "plateAngle";
const SEGMENTS = 48;
/** The marker bar's dark grey. */
const MARKER = { r: 0.15, g: 0.15, b: 0.15, a: 1 };

const DECLARATIONS: readonly ParameterDeclaration[] = [
  declare.length("radius", "Radius", 4000, { min: 200, max: 100000 }),
  declare.length("plateThickness", "Plate thickness", 150, { min: 10, max: 2000 }),
  declare.length("baseHeight", "Base height", 300, { min: 0, max: 5000 }),
  declare.scalar("turnsPerMinute", "Turns per minute", 2, { min: -30, max: 30 }),
  declare.material("plateMaterial", "Plate material", { color: { r: 0.62, g: 0.47, b: 0.3, a: 1 }, metalness: 0.2, roughness: 0.8 }),
  declare.material("baseMaterial", "Base material", { color: { r: 0.8, g: 0.8, b: 0.8, a: 1 }, metalness: 0.2, roughness: 0.8 }),
];

function sizes(view: ParameterView) {
  const R = Math.max(1, view.boundedFloat("radius"));
  const base = Math.max(0, view.boundedFloat("baseHeight"));
  const plate = Math.max(0.01, view.boundedFloat("plateThickness"));
  return { R, base, plate, top: base + plate };
}

function plateAngle(view: ParameterView): number {
  return view.runtime.get(ANGLE) ?? 0;
}

function buildMoving(view: ParameterView): MovingStructure {
  const { R, base, plate, top } = sizes(view);
  const fixed = base > 0 ? [cylinder(0.9 * R, base, SEGMENTS, undefined, view.material("baseMaterial"))] : [];
  // The marker bar reaches a little into the plate, so that the two share no face.
  const marker = boxFromRanges(-R / 2, R / 2, -R / 24, R / 24, top - plate / 6, top + plate / 3, colorMaterial(MARKER));
  const disc = cylinder(R, plate, SEGMENTS, new Vec3(0, 0, base), view.material("plateMaterial"));
  return { fixed, moving: [{ label: `${CAROUSEL_TYPE}/frame.plate`, meshes: [disc, marker], placement: (angle) => Mat4.rotationZ(angle) }] };
}

/** Turns the plate by turnsPerMinute x 2 pi / 60000 radians a millisecond. */
function advance(view: ParameterView, milliseconds: number): boolean {
  const rate = (view.boundedFloat("turnsPerMinute") * 2 * Math.PI) / 60000;
  const step = Math.max(0, Number.isFinite(milliseconds) ? milliseconds : 0) * rate;
  if (step === 0) return false;
  view.runtime.set(ANGLE, (plateAngle(view) + step) % (2 * Math.PI));
  return true;
}

/** The frame "plate": on the plate's top, turned with it. */
function frames(view: ParameterView): NamedFrame[] {
  return [{ name: "plate", transform: Mat4.rotationZ(plateAngle(view)).multiply(Mat4.translation(0, 0, sizes(view).top)) }];
}

/** The plate circle and the marker bar, turned with the plate. */
function planShapes(view: ParameterView): PlanShape[] {
  const { R } = sizes(view);
  const angle = plateAngle(view);
  const [c, s] = [Math.cos(angle), Math.sin(angle)];
  const turned = (points: readonly { x: number; y: number }[]) => points.map((p) => ({ x: c * p.x - s * p.y, y: s * p.x + c * p.y }));
  const circle = Array.from({ length: SEGMENTS }, (_, i) => ({ x: R * Math.cos((2 * Math.PI * i) / SEGMENTS), y: R * Math.sin((2 * Math.PI * i) / SEGMENTS) }));
  return [
    { points: circle, color: view.material("plateMaterial").color },
    { points: turned(rectangle(-R / 2, -R / 24, R / 2, R / 24)), color: DARK_GREY },
  ];
}

export const CAROUSEL: ParametricType = {
  typeName: CAROUSEL_TYPE,
  kinds: [{ id: "carousel", label: "Carousel", declarations: DECLARATIONS }],
  solid: true,
  buildsByUnion: true,
  animated: (view) => view.boundedFloat("turnsPerMinute") !== 0,
  buildParts: (view) => buildMoving(view).fixed,
  buildMoving,
  openingFraction: plateAngle,
  advance,
  stateKey: (view) => plateAngle(view).toFixed(4),
  frames,
  planShapes,
  mirrorFix: (view) => {
    view.setFloat("turnsPerMinute", -view.float("turnsPerMinute"));
    return scaleMatrix(1, -1, 1);
  },
};
