// `ActionButton`: a push button or rocker switch the user clicks in the 3-D
// view to drive a named condition. A click inside its hit cylinder presses
// it for 400 ms of view time; a toggle flips the stored `on` at the click, a
// momentary push button is on only while pressed. The cap and both
// indicators (lit and unlit) are moving parts: the press, the rocker's tilt
// and which indicator shows all follow the element's fraction, so neither a
// click nor the frames of a press rebuild the parts. The "switches"
// condition source reads the button's state through `switchButtonState`.
import { Mat4 } from "../../platform/core/mat4";
import { scaleMatrix } from "../../document/elements/pose_matrix";
import type { Ray } from "../../platform/core/geometry3";
import { Vec3 } from "../../platform/core/vec3";
import type { Material } from "../../render/materials/material";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import type { SwitchButtonState } from "../../document/links/condition_sources";
import { boxFromRanges } from "../builders/box_forms";
import { cylinder } from "../builders/revolved_solids";
import { declare, type ParameterDeclaration } from "../framework/parameter_declaration";
import type { ParameterView } from "../framework/parameter_view";
import type { LinkPoint, MovingPart, MovingStructure, ParametricType, PlanShape } from "../framework/parametric_type";
import { circleOutline } from "../trackside/plan_outlines";
import { DARK_GREY, LIGHT_GREY, rectangle } from "../types/plan_outlines";

export const ACTION_BUTTON_TYPE = "ActionButton";
/** How long a press lasts, in milliseconds of view time. */
export const PRESS_MS = 400;
const BUTTON_SEGMENTS = 24;
/** How far (share of the size) a push button's cap and ring reach down into the body. */
const SEAT = 0.01;
const ROCKER_TILT = (15 * Math.PI) / 180;
/** Run-time state: the press time while pressed, and the rocker's tilt share (0 off, 1 on) when the press began. */
const PRESS = "pressMs";
const PRESS_FROM = "pressFrom";
/**
 * The fraction the moving parts follow: the motion share (press time for a
 * push button, tilt for a rocker) in 0..1, plus LIT_OFFSET while on.
 */
const LIT_OFFSET = 2;

const text = (name: string, label: string, defaultValue: string): ParameterDeclaration => ({ name, type: "s", label, defaultValue });

const DECLARATIONS: readonly ParameterDeclaration[] = [
  text("condition", "Drives condition", "switch"),
  declare.choice("mode", "Action", ["toggle", "momentary"], "toggle"),
  declare.bool("on", "Switched on", false),
  declare.length("size", "Size", 200, { min: 10, max: 5000 }),
  declare.material("bodyMaterial", "Body material", "plastic_black"),
  declare.material("capMaterial", "Cap material", { color: { r: 1, g: 0, b: 0, a: 1 }, metalness: 0.2, roughness: 0.8 }),
  declare.material("onMaterial", "Indicator material (on)", { color: { r: 1, g: 1, b: 1, a: 1 }, metalness: 0, roughness: 0.5, emission: 0.8 }),
];

/** The same declarations under their own array: the kind is told apart by it. */
const ROCKER_DECLARATIONS: readonly ParameterDeclaration[] = [...DECLARATIONS];

function isRocker(view: ParameterView): boolean {
  return view.declarations === ROCKER_DECLARATIONS;
}

function isMomentary(view: ParameterView): boolean {
  return !isRocker(view) && view.choice("mode") === "momentary";
}

function sizeOf(view: ParameterView): number {
  return Math.max(1, view.boundedFloat("size"));
}

function pressTime(view: ParameterView): number | undefined {
  return view.runtime.get(PRESS);
}

/** Whether the button is on now: the stored `on`, for a momentary push button whether it is pressed. */
export function isOn(view: ParameterView): boolean {
  return isMomentary(view) ? pressTime(view) !== undefined : view.bool("on");
}

/** The motion share: a push button's press time over the press, a rocker's tilt from off (0) to on (1). */
function motionShare(view: ParameterView): number {
  const t = pressTime(view);
  if (!isRocker(view)) return t === undefined ? 0 : Math.min(1, t / PRESS_MS);
  const to = view.bool("on") ? 1 : 0;
  if (t === undefined) return to;
  const from = view.runtime.get(PRESS_FROM) ?? to;
  return from + (to - from) * Math.min(1, t / PRESS_MS);
}

function buttonFraction(view: ParameterView): number {
  return motionShare(view) + (isOn(view) ? LIT_OFFSET : 0);
}

/** The hit cylinder (radius 0.75 s, height 0.6 s on the origin): whether the ray (element frame) meets it. */
export function hitsButton(ray: Ray, size: number): boolean {
  const radius = 0.75 * size;
  const height = 0.6 * size;
  const { origin: o, direction: d } = ray;
  // Where the ray runs within the slab 0 <= z <= height...
  let near = 0;
  let far = Infinity;
  if (Math.abs(d.z) < 1e-12) {
    if (o.z < 0 || o.z > height) return false;
  } else {
    const a = -o.z / d.z;
    const b = (height - o.z) / d.z;
    near = Math.max(near, Math.min(a, b));
    far = Math.min(far, Math.max(a, b));
  }
  // ...and within the radius about z.
  const qa = d.x * d.x + d.y * d.y;
  const qb = 2 * (o.x * d.x + o.y * d.y);
  const qc = o.x * o.x + o.y * o.y - radius * radius;
  if (qa < 1e-24) {
    if (qc > 0) return false;
  } else {
    const disc = qb * qb - 4 * qa * qc;
    if (disc < 0) return false;
    const root = Math.sqrt(disc);
    near = Math.max(near, (-qb - root) / (2 * qa));
    far = Math.min(far, (-qb + root) / (2 * qa));
  }
  return near <= far;
}

/** A click in the hit cylinder presses the button; a toggle (every rocker) flips `on` at once. */
function click(view: ParameterView, ray: Ray): boolean {
  if (!hitsButton(ray, sizeOf(view))) return false;
  if (!isMomentary(view)) {
    view.runtime.set(PRESS_FROM, motionShare(view));
    view.setBool("on", !view.bool("on"));
  }
  view.runtime.set(PRESS, 0);
  return true;
}

/** Adds the elapsed time to a press; it ends at 400 ms. True while the drawing changes. */
function advance(view: ParameterView, milliseconds: number): boolean {
  const t = pressTime(view);
  if (t === undefined) return false;
  const next = t + Math.max(0, Number.isFinite(milliseconds) ? milliseconds : 0);
  if (next >= PRESS_MS) {
    view.runtime.delete(PRESS);
    view.runtime.delete(PRESS_FROM);
  } else {
    view.runtime.set(PRESS, next);
  }
  return true;
}

/** "on" or "off", and while pressed ":" and the press time. */
function stateKey(view: ParameterView): string {
  const t = pressTime(view);
  return (isOn(view) ? "on" : "off") + (t === undefined ? "" : `:${t}`);
}

/** What the "switches" source reads: the driven condition and whether the button is on now. */
export function buttonState(view: ParameterView): SwitchButtonState {
  return { condition: view.string("condition"), on: isOn(view) };
}

/** The lit and unlit indicator, each shown while the fraction says so and sunk out of sight into the body otherwise. */
function indicatorParts(view: ParameterView, indicator: (material: Material) => TriMesh, sink: number): MovingPart[] {
  const lit = indicator(view.material("onMaterial"));
  const unlit = indicator(view.material("bodyMaterial"));
  const shown = (wantLit: boolean) => (fraction: number) => ((fraction >= LIT_OFFSET) === wantLit ? Mat4.identity() : Mat4.translation(0, 0, -sink));
  return [
    { label: `${ACTION_BUTTON_TYPE}/frame.indicator`, meshes: [lit], placement: shown(true) },
    { label: `${ACTION_BUTTON_TYPE}/frame.indicator`, meshes: [unlit], placement: shown(false) },
  ];
}

function pushButton(view: ParameterView): MovingStructure {
  const s = sizeOf(view);
  const body = cylinder(s / 2, s / 2, BUTTON_SEGMENTS, undefined, view.material("bodyMaterial"));
  // The cap and the ring reach a little into what they stand on, so no two bodies share a face or a vertex.
  const cap = cylinder(s / 4, s / 4 + 2 * SEAT * s, BUTTON_SEGMENTS, new Vec3(0, 0, s / 2 - 2 * SEAT * s), view.material("capMaterial"));
  const ring = (material: Material) => cylinder(0.35 * s, (0.04 + SEAT) * s, BUTTON_SEGMENTS, new Vec3(0, 0, s / 2 - SEAT * s), material);
  const pressed: MovingPart = {
    label: `${ACTION_BUTTON_TYPE}/frame.cap`,
    meshes: [cap],
    placement: (fraction) => Mat4.translation(0, 0, -Math.sin(Math.PI * (fraction % LIT_OFFSET)) * (s / 8)),
  };
  return { fixed: [body], moving: [pressed, ...indicatorParts(view, ring, 0.1 * s)] };
}

function rocker(view: ParameterView): MovingStructure {
  const s = sizeOf(view);
  const top = s / 10;
  const plate = boxFromRanges(-s / 2, s / 2, -s / 2, s / 2, 0, top, view.material("bodyMaterial"));
  const cap = boxFromRanges(-0.25 * s, 0.25 * s, -0.35 * s, 0.35 * s, top, top + s / 8, view.material("capMaterial"));
  const square = (material: Material) => boxFromRanges(0.25 * s, 0.35 * s, -0.45 * s, -0.35 * s, top, top + 0.02 * s, material);
  const tilted: MovingPart = {
    label: `${ACTION_BUTTON_TYPE}/frame.cap`,
    meshes: [cap],
    placement: (fraction) => {
      const angle = -ROCKER_TILT + 2 * ROCKER_TILT * Math.min(1, Math.max(0, fraction % LIT_OFFSET));
      return Mat4.translation(0, 0, top).multiply(Mat4.rotationX(angle)).multiply(Mat4.translation(0, 0, -top));
    },
  };
  return { fixed: [plate], moving: [tilted, ...indicatorParts(view, square, 0.05 * s)] };
}

function buildMoving(view: ParameterView): MovingStructure {
  return isRocker(view) ? rocker(view) : pushButton(view);
}

/** Three circles (push button) or squares (rocker): body light grey, indicator in the on colour while on, cap. */
function planShapes(view: ParameterView): PlanShape[] {
  const s = sizeOf(view);
  const indicator = isOn(view) ? view.material("onMaterial").color : DARK_GREY;
  const cap = view.material("capMaterial").color;
  if (isRocker(view)) {
    return [
      { points: rectangle(-s / 2, -s / 2, s / 2, s / 2), color: LIGHT_GREY },
      { points: rectangle(0.25 * s, -0.45 * s, 0.35 * s, -0.35 * s), color: indicator },
      { points: rectangle(-0.25 * s, -0.35 * s, 0.25 * s, 0.35 * s), color: cap },
    ];
  }
  return [
    { points: circleOutline(0, 0, s / 2), color: LIGHT_GREY },
    { points: circleOutline(0, 0, 0.35 * s), color: indicator },
    { points: circleOutline(0, 0, s / 4), color: cap },
  ];
}

const LINK_POINTS = (): LinkPoint[] => [{ id: "switch-base", kind: 7, name: "base", position: new Vec3(0, 0, 0), direction: new Vec3(0, 0, -1) }];

export const ACTION_BUTTON: ParametricType = {
  typeName: ACTION_BUTTON_TYPE,
  kinds: [
    { id: "push_button", label: "Push button", declarations: DECLARATIONS },
    { id: "rocker", label: "Rocker switch", declarations: ROCKER_DECLARATIONS },
  ],
  solid: true,
  mountMode: "surface",
  buildsByUnion: true,
  interactive: true,
  animated: true,
  staticParameters: ["on"],
  buildParts: (view) => buildMoving(view).fixed,
  buildMoving,
  openingFraction: buttonFraction,
  advance,
  stateKey,
  click,
  isParameterShown: (name, view) => name !== "mode" || !isRocker(view),
  planShapes,
  linkPoints: LINK_POINTS,
  mirrorFix: (view) => (isRocker(view) ? undefined : scaleMatrix(-1, 1, 1)),
};
