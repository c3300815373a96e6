// `Walker`: a person or an animal the user walks through the 3-D scene. It
// is drawn as the walking figure of its avatar scaled to `bodyHeight`, placed
// at its run-time pose (an offset from the element's origin and a heading,
// element frame, prototype millimetres) and posed by its gait and phase; the
// walker driving moves it and writes that pose. While it is looked through
// the figure is not drawn. Driving changes nothing in the plan.
import { Mat4 } from "../../platform/core/mat4";
import type { ElementRegistry } from "../../document/elements/element_registry";
import { ParametricObject } from "../../objects/framework/parametric_object";
import { scaleMatrix } from "../../document/elements/pose_matrix";
import { declare, type ParameterDeclaration } from "../../objects/framework/parameter_declaration";
import type { ParameterView } from "../../objects/framework/parameter_view";
import type { MovingPart, MovingStructure, ParametricType, PlanShape } from "../../objects/framework/parametric_type";
import { walkingFigure } from "../../objects/props/quadruped";
import type { Gait } from "../../objects/props/quadruped_gaits";
import { circleOutline } from "../../objects/trackside/plan_outlines";
import { DARK_GREY, LIGHT_GREY } from "../../objects/types/plan_outlines";

export const WALKER_TYPE = "Walker";

const AVATARS = ["human", "dog", "cat", "horse", "giraffe"] as const;
const GAIT_CODES: readonly Gait[] = ["stand", "walk", "gallop"];
const DEG = Math.PI / 180;

/** Run-time keys: the pose (offset, heading), the figure's phase and gait code, and whether it is hidden. */
export const WALKER_RUNTIME = {
  offset: ["offsetX", "offsetY", "offsetZ"],
  heading: "heading",
  phase: "phase",
  gait: "gait",
  hidden: "hidden",
} as const;

const DECLARATIONS: readonly ParameterDeclaration[] = [
  declare.choice("avatar", "Avatar", AVATARS, "human"),
  declare.length("bodyHeight", "Body height", 0, { min: 0, max: 8000, step: 10 }),
  { name: "walkSpeed", type: "f", unit: "km/h", label: "Walking speed", defaultValue: 5, min: 0.5, max: 40, step: 0.5 },
  declare.scalar("eyeLevel", "Eye level", 0.93, { min: 0.5, max: 1, step: 0.01 }),
  declare.angle("spawnHeading", "Facing", 0, { min: -360, max: 360 }),
];

/** The walker's figure: its avatar's own figure and the factor that brings it to the body height. */
export function walkerFigure(view: ParameterView, gait: () => Gait = () => gaitOf(view)): { moving: MovingPart[]; height: number; factor: number } {
  const figure = walkingFigure(view.choice("avatar"), gait);
  const wanted = view.boundedFloat("bodyHeight");
  const height = wanted > 0 ? wanted : figure.height;
  return { moving: figure.moving, height, factor: figure.height > 0 ? height / figure.height : 1 };
}

/** The walker's height in prototype millimetres: `bodyHeight`, or its avatar's own height when that is 0. */
export function walkerHeight(view: ParameterView): number {
  const wanted = view.boundedFloat("bodyHeight");
  return wanted > 0 ? wanted : walkerFigure(view, () => "stand").height;
}

/** Where the figure stands now: element frame, prototype millimetres, heading in degrees. */
export function walkerPlace(view: ParameterView): { x: number; y: number; z: number; heading: number } {
  const read = (key: string, fallback: number) => {
    const value = view.runtime.get(key);
    return value !== undefined && Number.isFinite(value) ? value : fallback;
  };
  const [x, y, z] = WALKER_RUNTIME.offset.map((key) => read(key, 0)) as [number, number, number];
  return { x, y, z, heading: read(WALKER_RUNTIME.heading, view.boundedFloat("spawnHeading")) };
}

export function gaitOf(view: ParameterView): Gait {
  return GAIT_CODES[view.runtime.get(WALKER_RUNTIME.gait) ?? 0] ?? "stand";
}

function phaseOf(view: ParameterView): number {
  const phase = view.runtime.get(WALKER_RUNTIME.phase) ?? 0;
  return Number.isFinite(phase) ? phase - Math.floor(phase) : 0;
}

const hidden = (view: ParameterView) => (view.runtime.get(WALKER_RUNTIME.hidden) ?? 0) !== 0;

/** The place of the figure: at the run-time pose, turned to the heading, scaled to the body height; nothing while hidden. */
function placement(view: ParameterView, factor: number): Mat4 {
  const place = walkerPlace(view);
  const at = Mat4.translation(place.x, place.y, place.z);
  if (hidden(view)) return at.multiply(scaleMatrix(0, 0, 0));
  return at.multiply(Mat4.rotationZ(place.heading * DEG)).multiply(scaleMatrix(factor, factor, factor));
}

function buildMoving(view: ParameterView): MovingStructure {
  const figure = walkerFigure(view);
  return {
    fixed: [],
    moving: figure.moving.map((part) => ({ ...part, placement: (phase: number) => placement(view, figure.factor).multiply(part.placement(phase)) })),
  };
}

/** Seen from above: a disc of the body's radius at the figure's place and a pointer along its heading. */
function planShapes(view: ParameterView): PlanShape[] {
  const place = walkerPlace(view);
  const radius = Math.max(1, 0.15 * walkerHeight(view));
  const h = place.heading * DEG;
  const turn = (x: number, y: number) => ({ x: place.x + x * Math.cos(h) - y * Math.sin(h), y: place.y + x * Math.sin(h) + y * Math.cos(h) });
  return [
    { points: circleOutline(place.x, place.y, radius), color: LIGHT_GREY },
    { points: [turn(1.6 * radius, 0), turn(0, 0.6 * radius), turn(0, -0.6 * radius)], color: DARK_GREY },
  ];
}

/** Reflected across y: the facing is negated. */
function mirrorFix(view: ParameterView): Mat4 {
  view.setFloat("spawnHeading", -view.float("spawnHeading"));
  return scaleMatrix(1, -1, 1);
}

export const WALKER: ParametricType = {
  typeName: WALKER_TYPE,
  kinds: [{ id: "walker", label: "Walker", declarations: DECLARATIONS }],
  buildParts: () => [],
  buildMoving,
  placesByState: true,
  openingFraction: phaseOf,
  stateKey: (view) => {
    const place = walkerPlace(view);
    return `${hidden(view) ? 1 : 0}:${gaitOf(view)}:${phaseOf(view).toFixed(4)}:${place.x.toFixed(2)},${place.y.toFixed(2)},${place.z.toFixed(2)}:${place.heading.toFixed(3)}`;
  },
  planShapes,
  mirrorFix,
};

export function registerDrivenTypes(registry: ElementRegistry): void {
  registry.register(WALKER_TYPE, () => new ParametricObject(WALKER));
}
