// `ParamSignal`: a light signal beside the track. Anchored on a track
// position, it faces from the anchor's entry connector to its exit connector
// (the element's y axis) and stops trains running that way while its
// `clearWhen` condition does not hold. The mast and the head with two dark
// lamps are the element's mesh; the lit lamp (green below when clear, red
// above at stop) and the plan symbol follow the clear flag.
import { Mat4 } from "../../platform/core/mat4";
import { Material } from "../../render/materials/material";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import type { Rgba } from "../../document/syntax/attribute_texts";
import { boxFromRanges } from "../builders/box_forms";
import { cylinder, sphere } from "../builders/revolved_solids";
import { declare, type ParameterDeclaration } from "../framework/parameter_declaration";
import type { ParameterView } from "../framework/parameter_view";
import type { ParametricType, PlanShape } from "../framework/parametric_type";
import { circleOutline, rectangleOutline } from "./plan_outlines";
import type { TracksideBehaviour } from "./trackside_object";

export const SIGNAL_TYPE = "ParamSignal";

const SEGMENTS = 16;
const DARK_LAMP = new Material({ r: 0.12, g: 0.12, b: 0.12, a: 1 }, undefined, 0, 0.6);
const HEAD = new Material({ r: 0.1, g: 0.1, b: 0.1, a: 1 }, undefined, 0.2, 0.7);
export const GREEN: Rgba = { r: 0.1, g: 0.85, b: 0.2, a: 1 };
export const RED: Rgba = { r: 0.95, g: 0.1, b: 0.08, a: 1 };
const BLACK: Rgba = { r: 0, g: 0, b: 0, a: 1 };
/** The reflection across the element's y-z plane: mirrored frames of shapes symmetric about it (or made so) turn back into proper ones. */
export const REFLECT_X = Mat4.fromRows([
  [-1, 0, 0, 0],
  [0, 1, 0, 0],
  [0, 0, 1, 0],
  [0, 0, 0, 1],
]);

/** A text parameter holding a condition. */
export function conditionDeclaration(name: string, label: string, hint: string): ParameterDeclaration {
  return { name, type: "s", label, defaultValue: "", hint };
}

export const SIGNAL_DECLARATIONS: readonly ParameterDeclaration[] = [
  conditionDeclaration("clearWhen", "Clear when", "The condition under which the signal shows clear; empty is always clear, one that cannot be read is always at stop."),
  declare.length("height", "Height", 4000, { min: 500, max: 20000 }),
  declare.length("sideOffset", "Side offset", 3500, { min: -20000, max: 20000 }),
  declare.length("verticalOffset", "Vertical offset", 0, { min: -20000, max: 20000 }),
  declare.bool("showMast", "Show mast", true),
  declare.material("mastMaterial", "Mast material", { color: { r: 0.8, g: 0.8, b: 0.8, a: 1 }, metalness: 0.2, roughness: 0.8 }),
];

/** The sizes every part of the signal derives from its height. */
interface SignalFrame {
  height: number;
  side: number;
  lift: number;
  /** Head width and height. */
  w: number;
  headHeight: number;
  lampRadius: number;
}

function frameOf(view: ParameterView): SignalFrame {
  const height = view.boundedFloat("height");
  const w = 0.16 * height;
  return { height, side: view.boundedFloat("sideOffset"), lift: view.boundedFloat("verticalOffset"), w, headHeight: 0.34 * height, lampRadius: 0.3 * w };
}

/** The lamp centres: upper (stop) and lower (clear), in the element frame; lamps face −y, towards the trains they act on. */
function lampCentre(frame: SignalFrame, upper: boolean, forward: number): { x: number; y: number; z: number } {
  const z = frame.height - (upper ? 0.28 : 0.72) * frame.headHeight;
  return { x: frame.side, y: -forward, z: frame.lift + z };
}

function buildParts(view: ParameterView): TriMesh[] {
  const frame = frameOf(view);
  const { side, lift, w, headHeight, height } = frame;
  const headBottom = height - headHeight;
  const depth = 0.5 * w;
  const parts: TriMesh[] = [boxFromRanges(side - w / 2, side + w / 2, -depth / 2, depth / 2, lift + headBottom, lift + height, HEAD)];
  if (view.bool("showMast")) parts.push(cylinder(0.03 * height, headBottom, SEGMENTS, { x: side, y: 0, z: lift }, view.material("mastMaterial")));
  for (const upper of [true, false]) {
    const c = lampCentre(frame, upper, 0.28 * w);
    parts.push(sphere(frame.lampRadius, 8, SEGMENTS, DARK_LAMP).transformed(Mat4.translation(c.x, c.y, c.z)));
  }
  return parts;
}

/** The lit lamp: green on the lower lamp when clear, red on the upper one at stop, a little in front of the dark lamp. */
export function litLamp(view: ParameterView, clear: boolean): TriMesh {
  const frame = frameOf(view);
  const c = lampCentre(frame, !clear, 0.28 * frame.w + 0.3 * frame.lampRadius);
  const material = new Material(clear ? GREEN : RED, undefined, 0, 0.3, 1);
  return sphere(0.92 * frame.lampRadius, 8, SEGMENTS, material).transformed(Mat4.translation(c.x, c.y, c.z));
}

/** The plan symbol: a bar out to the side, a black disc with the aspect colour inside, and a small triangle ahead. */
export function signalPlanSymbol(view: ParameterView, clear: boolean): PlanShape[] {
  const height = view.boundedFloat("height");
  const side = view.boundedFloat("sideOffset");
  const b = 0.16 * height;
  const a = side + (side < 0 ? -1 : 1) * b;
  const t = 0.5 * b;
  return [
    { points: rectangleOutline(Math.min(0, a), Math.max(0, a), -0.12 * b, 0.12 * b), color: BLACK },
    { points: circleOutline(a, 0, b), color: BLACK },
    { points: circleOutline(a, 0, 0.78 * b), color: clear ? GREEN : RED },
    { points: [{ x: a - t, y: 2.2 * b - t }, { x: a + t, y: 2.2 * b - t }, { x: a, y: 2.2 * b + t }], color: BLACK },
  ];
}

/** The state text: "clear" or "stop". */
export function signalStateText(clear: boolean): string {
  return clear ? "clear" : "stop";
}

/** A mirrored signal stands on the other side of the track: `sideOffset` changes sign and the frame is reflected back across x = 0. */
function mirrorFix(view: ParameterView): Mat4 {
  view.parameters.set("sideOffset", "f", -view.float("sideOffset"));
  return REFLECT_X;
}

export const SIGNAL: ParametricType = {
  typeName: SIGNAL_TYPE,
  kinds: [{ id: "signal", label: "Signal", declarations: SIGNAL_DECLARATIONS }],
  animated: true,
  buildParts,
  isParameterShown: (name, view) => name !== "mastMaterial" || view.bool("showMast"),
  mirrorFix,
};

export const SIGNAL_BEHAVIOUR: TracksideBehaviour = {
  anchoring: "signal",
  stateParts: (view, state) => [litLamp(view, state.clear)],
  planSymbol: (view, state) => signalPlanSymbol(view, state.clear),
  step: (view, state, _dt, holds) => {
    const clear = holds(view.string("clearWhen"));
    if (clear === state.clear) return false;
    state.clear = clear;
    return true;
  },
  stateText: (_view, state) => signalStateText(state.clear),
};
