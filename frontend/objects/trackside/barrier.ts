// `ParamBarrier`: a level-crossing barrier whose boom swings down while its
// `openWhen` condition does not hold. The post is the element's mesh; the
// boom (five blocks, alternating red and white) is hinged at the post top
// and turned about the element's x axis by the boom position × 90°, from
// upright (0, open) to lying along −y (1, closed). Dropped on the track it
// stands beside it, its boom coming down along the track.
import { Mat4 } from "../../platform/core/mat4";
import { Material } from "../../render/materials/material";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import type { Rgba } from "../../document/syntax/attribute_texts";
import { boxFromRanges } from "../builders/box_forms";
import { cylinder } from "../builders/revolved_solids";
import { declare, type ParameterDeclaration } from "../framework/parameter_declaration";
import type { ParameterView } from "../framework/parameter_view";
import type { ParametricType, PlanShape } from "../framework/parametric_type";
import { circleOutline, rectangleOutline } from "./plan_outlines";
import type { TracksideBehaviour } from "./trackside_object";
import { conditionDeclaration, REFLECT_X } from "./signal";

export const BARRIER_TYPE = "ParamBarrier";

const SEGMENTS = 16;
const BOOM_BLOCKS = 5;
/** The shortest swing: a shorter `swingSeconds` swings in this time. */
const SHORTEST_SWING = 0.2;
const BOOM_RED = new Material({ r: 0.85, g: 0.08, b: 0.06, a: 1 }, undefined, 0.1, 0.6);
const BOOM_WHITE = new Material({ r: 0.95, g: 0.95, b: 0.95, a: 1 }, undefined, 0.1, 0.6);
const DOWN_RED: Rgba = { r: 0.85, g: 0.08, b: 0.06, a: 1 };
const UP_GREY: Rgba = { r: 0.35, g: 0.35, b: 0.35, a: 1 };
const BLACK: Rgba = { r: 0, g: 0, b: 0, a: 1 };

export const BARRIER_DECLARATIONS: readonly ParameterDeclaration[] = [
  conditionDeclaration("openWhen", "Open when", "The condition under which the boom stays up; empty is always open, one that cannot be read keeps it down."),
  declare.length("height", "Post height", 1200, { min: 300, max: 5000 }),
  declare.length("boomLength", "Boom length", 5000, { min: 500, max: 20000 }),
  declare.length("boomHeight", "Boom height", 150, { min: 10, max: 1000 }),
  declare.length("boomThickness", "Boom thickness", 30, { min: 5, max: 500 }),
  declare.scalar("swingSeconds", "Swing time (s)", 4, { min: 0.2, max: 30 }),
  declare.material("postMaterial", "Post material", { color: { r: 0.8, g: 0.8, b: 0.8, a: 1 }, metalness: 0.2, roughness: 0.8 }),
];

/**
 * The boom position after dt milliseconds: towards 0 while the barrier may be
 * open, else towards 1, by dt / 1000 / max(0.2, swingSeconds), stopping at
 * the target.
 */
export function swungBoom(position: number, open: boolean, dt: number, swingSeconds: number): number {
  const target = open ? 0 : 1;
  const step = Math.max(0, dt) / 1000 / Math.max(SHORTEST_SWING, Number.isFinite(swingSeconds) ? swingSeconds : SHORTEST_SWING);
  return target > position ? Math.min(target, position + step) : Math.max(target, position - step);
}

function postRadius(view: ParameterView): number {
  return 0.09 * view.boundedFloat("height");
}

function buildParts(view: ParameterView): TriMesh[] {
  return [cylinder(postRadius(view), view.boundedFloat("height"), SEGMENTS, undefined, view.material("postMaterial"))];
}

/** The boom at a position, in the element frame. */
export function boomMesh(view: ParameterView, position: number): TriMesh[] {
  const length = view.boundedFloat("boomLength");
  const height = view.boundedFloat("boomHeight");
  const thickness = view.boundedFloat("boomThickness");
  const hinge = Mat4.translation(0, 0, view.boundedFloat("height")).multiply(Mat4.rotationX((Math.min(1, Math.max(0, position)) * Math.PI) / 2));
  const block = length / BOOM_BLOCKS;
  return Array.from({ length: BOOM_BLOCKS }, (_, i) =>
    boxFromRanges(-thickness / 2, thickness / 2, -height / 2, height / 2, i * block, (i + 1) * block, i % 2 === 0 ? BOOM_RED : BOOM_WHITE).transformed(hinge),
  );
}

/** The plan symbol: the boom as a rectangle from the post out to its length, red when down and grey when up, and the post disc. */
export function barrierPlanSymbol(view: ParameterView, position: number): PlanShape[] {
  const radius = postRadius(view);
  const half = Math.max(view.boundedFloat("boomThickness"), radius) / 2;
  return [
    { points: rectangleOutline(-half, half, -view.boundedFloat("boomLength"), -radius), color: position > 0.5 ? DOWN_RED : UP_GREY },
    { points: circleOutline(0, 0, radius), color: BLACK },
  ];
}

/** "down" or "up" in short form (down above 0.5), else the boom position with 4 decimals. */
export function barrierStateText(position: number, short: boolean): string {
  if (short) return position > 0.5 ? "down" : "up";
  return position.toFixed(4);
}

export const BARRIER: ParametricType = {
  typeName: BARRIER_TYPE,
  kinds: [{ id: "barrier", label: "Barrier", declarations: BARRIER_DECLARATIONS }],
  animated: true,
  buildParts,
  mirrorFix: () => REFLECT_X,
};

export const BARRIER_BEHAVIOUR: TracksideBehaviour = {
  anchoring: "barrier",
  stateParts: (view, state) => boomMesh(view, state.boom),
  planSymbol: (view, state) => barrierPlanSymbol(view, state.boom),
  step: (view, state, dt, holds) => {
    const boom = swungBoom(state.boom, holds(view.string("openWhen")), dt, view.float("swingSeconds"));
    if (boom === state.boom) return false;
    state.boom = boom;
    return true;
  },
  stateText: (_view, state, short) => barrierStateText(state.boom, short),
};
