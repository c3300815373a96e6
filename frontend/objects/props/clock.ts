// `Clock`: an analog station clock on a wall, showing the simulation time of
// the view. Its back is at the origin against the wall (+y); the face looks
// along -y. The dial is built about its own z axis (out of the face) and
// turned into the element frame. The three hands are moving parts placed by
// one fraction, the dial time (seconds on the 12-hour dial) plus a whole
// 12 hours while the face is lit; the lit and unlit faces are both moving
// parts too, the one not shown shrunk out of sight under the centre dot, so
// that ticking and lighting never rebuild the parts.
import { Mat4 } from "../../platform/core/mat4";
import { scaleMatrix } from "../../document/elements/pose_matrix";
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import type { Material } from "../../render/materials/material";
import { TriMesh } from "../../render/mesh/tri_mesh";
import { boxFromRanges } from "../builders/box_forms";
import { cylinder, lyingCylinder } from "../builders/revolved_solids";
import { lathe } from "../builders/sweep/lathe";
import { declare, type ParameterDeclaration } from "../framework/parameter_declaration";
import type { ParameterView } from "../framework/parameter_view";
import type { AnimationInputs, LinkPoint, MovingPart, MovingStructure, ParametricType, PlanShape } from "../framework/parametric_type";
import { BLACK, LIGHT_GREY, rectangle } from "../types/plan_outlines";

export const CLOCK_TYPE = "Clock";
const DIAL_SECONDS = 12 * 3600;
/** Run-time state: the dial time shown and whether the face is lit (1). */
const DIAL = "dialSeconds";
const LIT = "lit";
/** The shrink of the face not shown (it disappears under the centre dot). */
const HIDDEN_SCALE = 0.01;

const text = (name: string, label: string, defaultValue: string): ParameterDeclaration => ({ name, type: "s", label, defaultValue });
const plain = (grey: number) => ({ color: { r: grey, g: grey, b: grey, a: 1 }, metalness: 0.2, roughness: 0.8 });
const RED = { color: { r: 1, g: 0, b: 0, a: 1 }, metalness: 0.2, roughness: 0.8 };

const DECLARATIONS: readonly ParameterDeclaration[] = [
  declare.length("diameter", "Diameter", 400, { min: 1 }),
  declare.int("segments", "Segments", 48, { min: 8, max: 128 }),
  declare.bool("bodyEnabled", "Show body", true),
  declare.length("bodyBorder", "Body border", 20, { min: 0 }),
  declare.length("bodyHeight", "Body height", 100, { min: 0.1 }),
  declare.material("bodyMaterial", "Body material", plain(0.2)),
  declare.bool("bothSided", "Two-sided", false),
  declare.length("faceThickness", "Face thickness", 1.5, { min: 0.1 }),
  declare.material("faceMaterial", "Face material", plain(0.8)),
  text("emitWhen", "Lights up when", "false"),
  declare.scalar("emission", "Emission", 0.7, { min: 0, max: 1, role: "percent" }),
  declare.bool("show5MinuteMarks", "5-minute marks", true),
  declare.bool("show1MinuteMarks", "1-minute marks", false),
  declare.material("marksMaterial", "Marks material", plain(0)),
  declare.length("handThickness", "Hand thickness", 0.8, { min: 0.1 }),
  declare.material("hourHandMaterial", "Hour hand", plain(0)),
  declare.material("minuteHandMaterial", "Minute hand", plain(0)),
  declare.material("secondHandMaterial", "Second hand", RED),
  declare.material("centerDotMaterial", "Center dot material", plain(0.2)),
  declare.bool("glassEnabled", "Show glass", true),
  declare.length("glassThickness", "Glass thickness", 0.6, { min: 0.1 }),
  declare.material("glassMaterial", "Glass material", "glass_clear"),
  declare.scalar("timeOffset", "Time offset (min)", 0),
  declare.bool("localTime", "Local time", true),
  declare.bool("recess", "Recess", true),
  declare.length("recessDepth", "Recess depth", 100, { min: 0, max: 2000, details: true }),
  declare.material("boreMaterial", "Recess material", "plastic_black", { details: true }),
  declare.bool("secondaryClock", "Secondary clock", false),
];

const CARVE_PARAMETERS: ReadonlySet<string> = new Set(["diameter", "segments", "bodyHeight", "recess", "recessDepth", "boreMaterial"]);

/**
 * The dial time in seconds (0 .. 12 h) at the time: local calendar fields, or
 * the time since the epoch; both moved by the offset in minutes (taken
 * modulo 12 hours, so that any finite offset keeps the hands finite).
 */
export function dialSeconds(timeMs: number, localTime: boolean, offsetMinutes: number): number {
  const offset = Number.isFinite(offsetMinutes) ? (offsetMinutes % 720) * 60000 : 0;
  const time = (Number.isFinite(timeMs) ? timeMs : 0) + offset;
  if (localTime) {
    const date = new Date(time);
    const seconds = date.getHours() * 3600 + date.getMinutes() * 60 + date.getSeconds() + date.getMilliseconds() / 1000;
    return seconds % DIAL_SECONDS;
  }
  const seconds = (time / 1000) % DIAL_SECONDS;
  return seconds < 0 ? seconds + DIAL_SECONDS : seconds;
}

/**
 * The hands' turns (0..1, clockwise from 12) at the dial time. A secondary
 * clock's second hand sweeps the dial in 58 s and waits 2 s at 12, its
 * minute hand jumps by whole minutes and the hour hand moves with them.
 */
export function handTurns(dial: number, secondary: boolean): { hour: number; minute: number; second: number } {
  const second = dial % 60;
  const minutes = dial / 60;
  if (!secondary) return { hour: dial / DIAL_SECONDS, minute: (minutes % 60) / 60, second: second / 60 };
  const whole = Math.floor(minutes);
  return { hour: (whole * 60) / DIAL_SECONDS, minute: (whole % 60) / 60, second: second < 58 ? second / 58 : 0 };
}

interface Dial {
  R: number;
  r: number;
  segments: number;
  height: number;
  /** The case, face, marks, hands and glass are drawn. */
  hasCase: boolean;
  faceZ: number;
  faceThickness: number;
  marksThickness: number;
  handThickness: number;
}

function dialOf(view: ParameterView): Dial {
  const R = Math.max(0.5, view.boundedFloat("diameter") / 2);
  const border = Math.max(0, view.boundedFloat("bodyBorder"));
  const height = Math.max(0.1, view.boundedFloat("bodyHeight"));
  const hasCase = view.bool("bodyEnabled") && border > 0.001;
  const r = hasCase ? Math.max(0, R - border) : R;
  const faceThickness = Math.max(0.1, view.boundedFloat("faceThickness"));
  const marksThickness = Math.max(0.05, 0.3 * faceThickness);
  const handThickness = Math.max(0.1, view.boundedFloat("handThickness"));
  const glass = view.bool("glassEnabled") ? Math.max(0.1, view.boundedFloat("glassThickness")) : 0;
  // Face, marks, three hand layers and the glass fit under the rim.
  const stack = faceThickness + marksThickness + 3 * (handThickness + 0.02) + 0.02 + glass;
  const faceZ = hasCase ? Math.max(2, height - stack) : 0;
  return { R, r, segments: Math.round(view.boundedInt("segments")), height, hasCase, faceZ, faceThickness, marksThickness, handThickness };
}

/** The dial frame (z out of the face, y up) to the element frame (face along -y). */
const TO_ELEMENT = Mat4.rotationX(Math.PI / 2);
/** The back face of a two-sided clock: the dial turned half a turn about the vertical. */
const BACK_SIDE = Mat4.rotationY(Math.PI);

const isShown = (material: Material) => material.color.a > 0;

/** The tube between the radii from z0 to z1 about z, its rims sharp. */
function tube(inner: number, outer: number, z0: number, z1: number, segments: number, material: Material): TriMesh {
  const profile = [new Vec2(inner, z0), new Vec2(outer, z0), new Vec2(outer, z0), new Vec2(outer, z1), new Vec2(outer, z1), new Vec2(inner, z1), new Vec2(inner, z1), new Vec2(inner, z0)];
  const result = lathe([{ outer: profile }], { segments, material });
  return result.ok ? result.mesh : new TriMesh();
}

/** The marks on the face: a bar of the length and width at each position, outer end at the radius. */
function marks(dial: Dial, count: number, skipEvery: number, length: number, width: number, material: Material): TriMesh[] {
  const outer = dial.r - Math.max(0.4, 0.03 * dial.R);
  const z0 = dial.faceZ + dial.faceThickness;
  const out: TriMesh[] = [];
  for (let i = 0; i < count; i++) {
    if (skipEvery > 0 && i % skipEvery === 0) continue;
    const bar = boxFromRanges(-width / 2, width / 2, outer - length, outer, z0 - 0.01, z0 + dial.marksThickness, material);
    out.push(bar.transformed(Mat4.rotationZ((-2 * Math.PI * i) / count)));
  }
  return out;
}

/** A hand along +y (12 o'clock) of the width and length, reaching the tail past the centre, at its layer. */
function hand(dial: Dial, layer: number, width: number, length: number, material: Material): TriMesh {
  const tail = Math.max(0.5, 0.05 * dial.R);
  const z0 = dial.faceZ + dial.faceThickness + dial.marksThickness + 0.02 + layer * (dial.handThickness + 0.02);
  return boxFromRanges(-width / 2, width / 2, -tail, length, z0, z0 + dial.handThickness, material);
}

/** The clockwise turn of a hand about the dial axis, in the element frame. */
function handPlacement(side: Mat4, turn: (fraction: number) => number): (fraction: number) => Mat4 {
  return (fraction) => TO_ELEMENT.multiply(side).multiply(Mat4.rotationZ(-2 * Math.PI * turn(fraction % DIAL_SECONDS))).multiply(side.inverse() ?? Mat4.identity()).multiply(TO_ELEMENT.inverse() ?? Mat4.identity());
}

function dialParts(view: ParameterView, dial: Dial, side: Mat4): { fixed: TriMesh[]; moving: MovingPart[] } {
  const R = dial.R;
  const toElement = (mesh: TriMesh) => mesh.transformed(TO_ELEMENT.multiply(side));
  const fixed: TriMesh[] = [];
  for (const mesh of [
    ...(view.bool("show5MinuteMarks") ? marks(dial, 12, 0, Math.max(1, 0.14 * R), Math.max(0.6, 0.02 * R), view.material("marksMaterial")) : []),
    ...(view.bool("show1MinuteMarks") ? marks(dial, 60, 5, Math.max(0.6, 0.07 * R), Math.max(0.3, 0.01 * R), view.material("marksMaterial")) : []),
  ])
    fixed.push(toElement(mesh));
  const dotTop = dial.faceZ + dial.faceThickness + dial.marksThickness + 3 * (dial.handThickness + 0.02) + 0.02;
  fixed.push(toElement(cylinder(Math.max(0.5, 0.05 * R), dotTop - dial.faceZ, dial.segments, new Vec3(0, 0, dial.faceZ + dial.faceThickness / 2), view.material("centerDotMaterial"))));
  if (view.bool("glassEnabled") && dial.hasCase) {
    const glass = Math.max(0.1, view.boundedFloat("glassThickness"));
    fixed.push(toElement(cylinder(dial.r + Math.min(1, (R - dial.r) / 2), glass, dial.segments, new Vec3(0, 0, dial.height - glass), view.material("glassMaterial"))));
  }
  const label = `${CLOCK_TYPE}/frame.hand`;
  const moving: MovingPart[] = [];
  const hands: [string, number, number, number, (turns: ReturnType<typeof handTurns>) => number][] = [
    ["hourHandMaterial", 0, Math.max(0.8, 0.12 * R), 0.55 * R, (t) => t.hour],
    ["minuteHandMaterial", 1, Math.max(0.6, 0.08 * R), 0.78 * R, (t) => t.minute],
    ["secondHandMaterial", 2, Math.max(0.3, 0.03 * R), 0.85 * R, (t) => t.second],
  ];
  const secondary = view.bool("secondaryClock");
  for (const [name, layer, width, length, pick] of hands) {
    const material = view.material(name);
    if (!isShown(material)) continue;
    moving.push({ label, meshes: [toElement(hand(dial, layer, width, length, material))], placement: handPlacement(side, (dialTime) => pick(handTurns(dialTime, secondary))) });
  }
  // The lit and the unlit face; the one not shown shrinks to the axis under the centre dot.
  const face = (material: Material) => toElement(cylinder(dial.r, dial.faceThickness, dial.segments, new Vec3(0, 0, dial.faceZ), material));
  const unlit = view.material("faceMaterial");
  const lit = unlit.clone();
  lit.emission = Math.min(1, Math.max(0, view.boundedFloat("emission")));
  // It shrinks about a point a quarter into the face, so that it shares no vertex with the face shown or the dot.
  const axisPoint = TO_ELEMENT.multiply(side).applyToPoint(new Vec3(0, 0, dial.faceZ + dial.faceThickness / 4));
  const shrink = Mat4.translation(axisPoint.x, axisPoint.y, axisPoint.z).multiply(scaleMatrix(HIDDEN_SCALE)).multiply(Mat4.translation(-axisPoint.x, -axisPoint.y, -axisPoint.z));
  const shownWhen = (wantLit: boolean) => (fraction: number) => ((fraction >= DIAL_SECONDS) === wantLit ? Mat4.identity() : shrink);
  moving.push({ label: `${CLOCK_TYPE}/frame.face`, meshes: [face(lit)], placement: shownWhen(true) }, { label: `${CLOCK_TYPE}/frame.face`, meshes: [face(unlit)], placement: shownWhen(false) });
  return { fixed, moving };
}

function buildMoving(view: ParameterView): MovingStructure {
  const dial = dialOf(view);
  const twoSided = view.bool("bothSided");
  const fixed: TriMesh[] = [];
  if (dial.hasCase) {
    const body = view.material("bodyMaterial");
    fixed.push(tube(dial.r, dial.R, 0, dial.height, dial.segments, body).transformed(TO_ELEMENT));
    if (!twoSided) fixed.push(cylinder(dial.r + Math.min(1, (dial.R - dial.r) / 2), 2, dial.segments, undefined, body).transformed(TO_ELEMENT));
  }
  const front = dialParts(view, dial, Mat4.identity());
  fixed.push(...front.fixed);
  const moving = [...front.moving];
  if (twoSided) {
    const back = dialParts(view, dial, Mat4.translation(0, 0, dial.height).multiply(BACK_SIDE));
    fixed.push(...back.fixed);
    moving.push(...back.moving);
  }
  return { fixed, moving };
}

/** The dial time, plus 12 hours while lit. */
function clockFraction(view: ParameterView): number {
  return (view.runtime.get(DIAL) ?? 0) + (view.runtime.get(LIT) === 1 ? DIAL_SECONDS : 0);
}

/** Reads the time and the lighting; a change shows when the lighting changed, the second hand shows, or a whole minute passed. */
function advance(view: ParameterView, _milliseconds: number, inputs: AnimationInputs): boolean {
  const before = view.runtime.get(DIAL);
  const wasLit = view.runtime.get(LIT) === 1;
  const dial = dialSeconds(inputs.timeMs?.() ?? Date.now(), view.bool("localTime"), view.float("timeOffset"));
  const lit = inputs.condition(view.string("emitWhen"));
  view.runtime.set(DIAL, dial);
  view.runtime.set(LIT, lit ? 1 : 0);
  if (before === undefined || lit !== wasLit) return true;
  if (isShown(view.material("secondHandMaterial"))) return dial !== before;
  return Math.floor(dial / 60) !== Math.floor(before / 60);
}

/** The recess: a cylinder of 0.96 R from the clock's middle depth into the wall. */
function carveBodies(view: ParameterView): TriMesh[] {
  if (!view.bool("recess")) return [];
  const R = Math.max(0.5, view.boundedFloat("diameter") / 2);
  const height = Math.max(0.1, view.boundedFloat("bodyHeight"));
  const depth = Math.max(0, view.boundedFloat("recessDepth"));
  return [lyingCylinder(0.96 * R, height / 2 + depth, Math.round(view.boundedInt("segments")), new Vec3(0, -height / 2, 0), view.material("boreMaterial"))];
}

/** A strip 2R wide and bodyHeight deep in front of the wall line, black bands at the face (and the back when two-sided). */
function planShapes(view: ParameterView): PlanShape[] {
  const R = Math.max(0.5, view.boundedFloat("diameter") / 2);
  const height = Math.max(0.1, view.boundedFloat("bodyHeight"));
  const band = Math.max(0.5, 0.2 * height);
  const shapes: PlanShape[] = [
    { points: rectangle(-R, -height, R, 0), color: LIGHT_GREY },
    { points: rectangle(-R, -height, R, -height + band), color: BLACK },
  ];
  if (view.bool("bothSided")) shapes.push({ points: rectangle(-R, -band, R, 0), color: BLACK });
  return shapes;
}

const LINK_POINTS = (): LinkPoint[] => [{ id: "clock-back", kind: 7, name: "back", position: new Vec3(0, 0, 0), direction: new Vec3(0, 1, 0) }];

export const CLOCK: ParametricType = {
  typeName: CLOCK_TYPE,
  kinds: [{ id: "analog_station", label: "Analog Station Clock", declarations: DECLARATIONS }],
  solid: true,
  carver: true,
  mountMode: "surface",
  buildsByUnion: true,
  animated: true,
  buildParts: (view) => buildMoving(view).fixed,
  buildMoving,
  openingFraction: clockFraction,
  advance,
  stateKey: (view) => clockFraction(view).toFixed(3),
  carveBodies,
  affectsCarve: (name) => CARVE_PARAMETERS.has(name),
  planShapes,
  planStill: true,
  linkPoints: LINK_POINTS,
};
