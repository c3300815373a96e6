// `ParamStairs`: stairs that cut their stairwell out of the solid they stand
// in. "straight" is one flight along +y (width along x); "switchback" climbs
// each storey in two flights side by side, wellGap apart, turning on a
// landing, with an arrival landing at each start, railings on the outer
// side and at the well, and walls around it when enclosed. A flight is the
// side profile of its steps (with a sloping waist or solid underneath)
// extruded across its width, so no boolean builds a flight; the mesh is
// the union of the parts.
import { Vec3 } from "../../platform/core/vec3";
import { reflectionAcrossX } from "../../document/elements/pose_matrix";
import { Mat4 } from "../../platform/core/mat4";
import type { Material } from "../../render/materials/material";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { bar, boxFromRanges } from "../builders/box_forms";
import { prism } from "../builders/prism";
import { declare, type ParameterDeclaration, type ParameterHandle } from "../framework/parameter_declaration";
import type { ParameterView } from "../framework/parameter_view";
import type { ParametricType, PlanShape } from "../framework/parametric_type";
import { BLACK, rectangle, type Point2 } from "./plan_outlines";
import { hasEntries, positiveEntries } from "./array_entries";

export const STAIRS_TYPE = "ParamStairs";
/** At most this many storeys are built; further entries stay in the file. */
export const MAX_STOREYS = 50;
/** A worked-out waist is the thinnest sound one and this much more. */
const AUTO_WAIST_EXTRA = 100;
/** A landing is the waist thick, or this thick over a solid underside. */
const SOLID_LANDING = 200;

const DECLARATIONS: readonly ParameterDeclaration[] = [
  declare.length("width", "Width", 1000, { min: 500, max: 10000 }),
  declare.length("floorHeight", "Total rise", 3000, { min: 200, max: 20000 }),
  declare.length("stepRise", "Step rise", 180, { min: 100, max: 300, step: 5 }),
  declare.length("stepRun", "Step run", 280, { min: 150, max: 600, step: 5 }),
  declare.length("undersideThickness", "Waist thickness", 180, { min: 0, max: 2000, step: 10 }),
  declare.bool("autoWaist", "Work the waist out", false),
  declare.length("slabThickness", "Slab thickness", 300, { min: 10, max: 5000 }),
  declare.material("stepMaterial", "Material", "marble"),
  declare.material("carveMaterial", "Cut material", "concrete"),
  declare.choice("railingStyle", "Railing", ["none", "panel", "posts"], "posts"),
  declare.length("railingHeight", "Railing height", 1100, { min: 300, max: 2000, step: 50 }),
  declare.length("railingThickness", "Railing thickness", 50, { min: 10, max: 500, step: 10 }),
  declare.length("railingBarGap", "Bar gap", 120, { min: 20, max: 1000, step: 10 }),
  declare.material("railingMaterial", "Railing material", "iron"),
  { name: "storeys", type: "array", label: "Storeys", defaultValue: [], item: { type: "f", defaultValue: 3000 }, unit: "mm", min: 200, max: 20000, step: 100 },
  declare.length("wellGap", "Well", 100, { min: 0, max: 2000, step: 50 }),
  declare.length("platformDepth", "Landing depth", 1200, { min: 500, max: 5000 }),
  declare.length("arrivalDepth", "Arrival landing depth", 0, { min: 0, max: 5000 }),
  declare.bool("upOnRight", "Up on the right", false),
  declare.bool("topLanding", "Top landing", true),
  declare.bool("enclosed", "Enclosed", false),
  declare.length("wallThickness", "Wall thickness", 200, { min: 50, max: 1000, step: 50 }),
  declare.length("wallClearance", "Wall clearance", 20, { min: -500, max: 2000, step: 10 }),
  declare.length("wallExtraHeight", "Shaft beyond the top", 0, { min: 0, max: 20000, step: 100 }),
  declare.length("exitHeight", "Exit height", 2100, { min: 1600, max: 4000, step: 100 }),
  declare.length("exitWidth", "Exit width", 0, { min: 0, max: 10000, step: 100 }),
  declare.bool("wallNear", "Wall at the front", true),
  declare.bool("wallFar", "Wall at the back", true),
  declare.bool("wallLeft", "Wall on the left", true),
  declare.bool("wallRight", "Wall on the right", true),
  declare.material("wallMaterial", "Wall material", "concrete"),
  declare.bool("railingOuter", "Railing outside", true),
  declare.bool("railingWell", "Railing at the well", true),
  declare.choice("undersideStyle", "Underside", ["auto", "slab", "solid"], "auto"),
  declare.length("headroom", "Headroom", 2100, { min: 1600, max: 4000 }),
  declare.bool("railingLeft", "Railing on the left", true),
  declare.bool("railingRight", "Railing on the right", true),
];
const SWITCHBACK_DECLARATIONS = [...DECLARATIONS];
const STRAIGHT_DECLARATIONS = [...DECLARATIONS];

const SWITCHBACK_ONLY = new Set(["storeys", "wellGap", "platformDepth", "arrivalDepth", "upOnRight", "topLanding", "enclosed", "railingOuter", "railingWell"]);
const WALL_PARAMETERS = new Set(["wallThickness", "wallClearance", "wallExtraHeight", "exitHeight", "exitWidth", "wallNear", "wallFar", "wallLeft", "wallRight", "wallMaterial"]);
const STRAIGHT_ONLY = new Set(["railingLeft", "railingRight", "headroom"]);
const CARVE_UNTOUCHED = new Set(["stepMaterial", "railingMaterial", "wallMaterial"]);

function isStraight(view: ParameterView): boolean {
  return view.declarations === STRAIGHT_DECLARATIONS;
}

/** A flight of `steps` risers of `rise` and treads of `run`: its length and waist (0 = solid underneath). */
export interface Flight {
  steps: number;
  rise: number;
  run: number;
  waist: number;
}

/** The margin of cuts and waist bounds for a total rise. */
function marginOf(total: number): number {
  return Math.max(0.5, 0.001 * total);
}

/** The waist by the rule: 0 when solid; else the thickness clamped to the sound range (0 when the range is empty). */
export function waistOf(view: ParameterView, steps: number, rise: number, total: number): number {
  const style = view.choice("undersideStyle");
  if (style === "solid" || (style === "auto" && steps <= 4)) return 0;
  const run = Math.max(1, view.boundedFloat("stepRun"));
  const slope = Math.hypot(run, rise);
  const e = marginOf(total);
  const low = (rise * run) / slope + e;
  const high = ((total - e) * run) / slope;
  if (!(high >= low)) return 0;
  const wanted = view.bool("autoWaist") ? low + AUTO_WAIST_EXTRA : view.boundedFloat("undersideThickness");
  return Math.min(Math.max(wanted, low), high);
}

/** The straight flight: n = max(2, round(floorHeight / stepRise)) steps of the actual rise. */
export function straightFlight(view: ParameterView): Flight {
  const total = Math.max(1, view.boundedFloat("floorHeight"));
  const steps = Math.max(2, Math.round(total / Math.max(1, view.boundedFloat("stepRise"))));
  const rise = total / steps;
  return { steps, rise, run: Math.max(1, view.boundedFloat("stepRun")), waist: waistOf(view, steps, rise, total) };
}

/**
 * The side profile (y, z) of a flight climbing +y from (0, 0): risers and
 * treads, the top step's front edge at (steps - 1) run and its tread one run
 * deep, then the soffit at the waist below the nosing line (or straight
 * down when solid), reaching `drop` below the foot.
 */
export function flightProfile(flight: Flight, drop: number): Point2[] {
  const { steps, rise, run, waist } = flight;
  const length = steps * run;
  const points: Point2[] = [{ x: 0, y: -drop }];
  for (let i = 0; i < steps; i++) points.push({ x: i * run, y: (i + 1) * rise }, { x: (i + 1) * run, y: (i + 1) * rise });
  if (waist <= 0) {
    points.push({ x: length, y: -drop });
    return points;
  }
  // The soffit: the nosing line z = y rise/run + rise lowered by the waist measured square to it.
  const lowering = (waist * Math.hypot(run, rise)) / run;
  const soffit = (y: number) => (y * rise) / run + rise - lowering;
  points.push({ x: length, y: soffit(length) });
  const foot = ((lowering - rise - drop) * run) / rise;
  if (foot > 0) points.push({ x: foot, y: -drop });
  return points;
}

/** The flight's profile extruded over x0..x1; `towards` -1 runs it along -y from y0. */
function flightMesh(flight: Flight, drop: number, x0: number, x1: number, y0: number, z0: number, towards: 1 | -1, material: Material): TriMesh {
  const section = flightProfile(flight, drop).map((p) => new Vec3(x0, y0 + towards * p.x, z0 + p.y));
  return prism(section, [], x1 - x0, new Vec3(1, 0, 0), material);
}

/** The height of the flight's top surface along it (nosing line). */
function treadTop(flight: Flight, y: number): number {
  const step = Math.min(flight.steps - 1, Math.max(0, Math.floor(y / flight.run)));
  return (step + 1) * flight.rise;
}

interface Railing {
  style: string;
  height: number;
  thickness: number;
  gap: number;
  material: Material;
}

function railingOf(view: ParameterView, rise: number): Railing {
  return {
    style: view.choice("railingStyle"),
    height: Math.max(view.boundedFloat("railingHeight"), rise + 100),
    thickness: Math.max(1, view.boundedFloat("railingThickness")),
    gap: Math.max(1, view.boundedFloat("railingBarGap")),
    material: view.material("railingMaterial"),
  };
}

/**
 * A railing along a flight (same placement as `flightMesh`) over x0..x0 + t:
 * a panel following the pitch, or posts at the bar gap under a handrail.
 */
function flightRailing(railing: Railing, flight: Flight, x0: number, y0: number, z0: number, towards: 1 | -1): TriMesh[] {
  if (railing.style === "none") return [];
  const { rise, run } = flight;
  const length = (flight.steps - 1) * run;
  const t = railing.thickness;
  const at = (y: number, z: number) => new Vec3(x0, y0 + towards * y, z0 + z);
  if (railing.style === "panel") {
    const bottom = (y: number) => (y * rise) / run + rise / 2;
    const section = [at(0, bottom(0)), at(length, bottom(length)), at(length, bottom(length) + railing.height), at(0, bottom(0) + railing.height)];
    return [prism(section, [], t, new Vec3(1, 0, 0), railing.material)];
  }
  const parts: TriMesh[] = [];
  const handrail = (y: number) => (y * rise) / run + rise + railing.height;
  const count = Math.max(2, Math.ceil((length + railing.gap) / (t + railing.gap)));
  for (let i = 0; i < count; i++) {
    const y = t / 2 + ((Math.max(t, length) - t) * i) / (count - 1);
    const bottom = Math.min(treadTop(flight, y - t / 2), treadTop(flight, y + t / 2)) - 10;
    const [ya, yb] = [y0 + towards * (y - t / 2), y0 + towards * (y + t / 2)];
    parts.push(boxFromRanges(x0, x0 + t, Math.min(ya, yb), Math.max(ya, yb), z0 + bottom, z0 + handrail(y), railing.material));
  }
  const rail = bar(at(0, handrail(0)).add(new Vec3(t / 2, 0, 0)), at(length, handrail(length)).add(new Vec3(t / 2, 0, 0)), t, t, railing.material);
  if (rail !== undefined) parts.push(rail);
  return parts;
}

function straightParts(view: ParameterView): TriMesh[] {
  const flight = straightFlight(view);
  const width = Math.max(1, view.boundedFloat("width"));
  const parts = [flightMesh(flight, 0, 0, width, 0, 0, 1, view.material("stepMaterial"))];
  const railing = railingOf(view, flight.rise);
  if (view.bool("railingLeft")) parts.push(...flightRailing(railing, flight, 0, 0, 0, 1));
  if (view.bool("railingRight")) parts.push(...flightRailing(railing, flight, width - railing.thickness, 0, 0, 1));
  return parts;
}

/** The rises of the storeys: the positive `storeys` entries (at most MAX_STOREYS), else the total rise. */
export function storeyRises(view: ParameterView): number[] {
  const rises = positiveEntries(view, "storeys", MAX_STOREYS);
  return rises.length > 0 ? rises : [Math.max(1, view.boundedFloat("floorHeight"))];
}

/** The two flights of a storey: ceil(k/2) steps and the rest, k = max(4, round(h / stepRise)). */
export function storeyFlights(view: ParameterView, h: number, total: number): [Flight, Flight] {
  const k = Math.max(4, Math.round(h / Math.max(1, view.boundedFloat("stepRise"))));
  const rise = h / k;
  const run = Math.max(1, view.boundedFloat("stepRun"));
  const lower = Math.ceil(k / 2);
  return [
    { steps: lower, rise, run, waist: waistOf(view, lower, rise, total) },
    { steps: k - lower, rise, run, waist: waistOf(view, k - lower, rise, total) },
  ];
}

/** The switchback's plan: flight sides, the turn landing's start and the whole depth. */
export interface SwitchbackPlan {
  width: number;
  gap: number;
  arrival: number;
  landing: number;
  /** Where the first flights reach the turn landing: the longest first flight. */
  turn: number;
  depth: number;
  firstX: number;
  secondX: number;
  total: number;
}

export function switchbackPlan(view: ParameterView): SwitchbackPlan {
  const width = Math.max(1, view.boundedFloat("width"));
  const gap = Math.max(0, view.boundedFloat("wellGap"));
  const landing = Math.max(view.boundedFloat("platformDepth"), width);
  const arrival = view.boundedFloat("arrivalDepth") > 0 ? view.boundedFloat("arrivalDepth") : landing;
  const rises = storeyRises(view);
  const total = rises.reduce((a, b) => a + b, 0);
  const turn = arrival + Math.max(...rises.map((h) => (storeyFlights(view, h, total)[0].steps - 1) * storeyFlights(view, h, total)[0].run));
  const right = width + gap;
  const up = view.bool("upOnRight");
  return { width, gap, arrival, landing, turn, depth: turn + landing, firstX: up ? right : 0, secondX: up ? 0 : right, total };
}

function switchbackParts(view: ParameterView): TriMesh[] {
  const plan = switchbackPlan(view);
  const material = view.material("stepMaterial");
  const parts: TriMesh[] = [];
  const full = 2 * plan.width + plan.gap;
  const rises = storeyRises(view);
  let base = 0;
  for (const h of rises) {
    const [first, second] = storeyFlights(view, h, plan.total);
    const thickness = first.waist > 0 ? first.waist : SOLID_LANDING;
    const drop = base > 0 ? thickness : 0;
    // The first flight ends on the turn landing (a shorter one starts later, so that all reach it).
    const start = plan.turn - (first.steps - 1) * first.run;
    if (start > plan.arrival && base === 0) parts.push(boxFromRanges(plan.firstX, plan.firstX + plan.width, plan.arrival, start, 0, Math.min(thickness, first.rise / 2), material));
    parts.push(flightMesh(first, drop, plan.firstX, plan.firstX + plan.width, start, base, 1, material));
    const turnTop = base + first.steps * first.rise;
    parts.push(boxFromRanges(0, full, plan.turn, plan.depth, turnTop - thickness, turnTop, material));
    parts.push(flightMesh(second, thickness, plan.secondX, plan.secondX + plan.width, plan.turn, turnTop, -1, material));
    const top = base + h;
    const end = plan.turn - (second.steps - 1) * second.run;
    // The arrival landing at the storey's top, from the front to where the second flight ends.
    parts.push(boxFromRanges(0, full, 0, end, top - thickness, top, material));
    const railing = railingOf(view, first.rise);
    const outerFirst = plan.firstX === 0 ? 0 : plan.firstX + plan.width - railing.thickness;
    const wellFirst = plan.firstX === 0 ? plan.width - railing.thickness : plan.firstX;
    const outerSecond = plan.secondX === 0 ? 0 : plan.secondX + plan.width - railing.thickness;
    const wellSecond = plan.secondX === 0 ? plan.width - railing.thickness : plan.secondX;
    if (view.bool("railingOuter")) {
      parts.push(...flightRailing(railing, first, outerFirst, start, base, 1), ...flightRailing(railing, second, outerSecond, plan.turn, turnTop, -1));
    }
    if (view.bool("railingWell")) {
      parts.push(...flightRailing(railing, first, wellFirst, start, base, 1), ...flightRailing(railing, second, wellSecond, plan.turn, turnTop, -1));
    }
    base = top;
  }
  if (view.bool("enclosed")) parts.push(...shaftWalls(view, plan, rises));
  return parts;
}

/** The walls around an enclosed switchback, with an exit at each storey's top over the arrival strip in the front wall. */
function shaftWalls(view: ParameterView, plan: SwitchbackPlan, rises: readonly number[]): TriMesh[] {
  const t = Math.max(1, view.boundedFloat("wallThickness"));
  const c = view.boundedFloat("wallClearance");
  const height = plan.total + Math.max(0, view.boundedFloat("wallExtraHeight"));
  const material = view.material("wallMaterial");
  const x0 = -c - t;
  const x1 = 2 * plan.width + plan.gap + c + t;
  const y0 = -c - t;
  const y1 = plan.depth + c + t;
  const walls: TriMesh[] = [];
  if (view.bool("wallLeft")) walls.push(boxFromRanges(x0, x0 + t, y0 + t, y1 - t, 0, height, material));
  if (view.bool("wallRight")) walls.push(boxFromRanges(x1 - t, x1, y0 + t, y1 - t, 0, height, material));
  if (view.bool("wallFar")) walls.push(boxFromRanges(x0, x1, y1 - t, y1, 0, height, material));
  if (view.bool("wallNear")) {
    // The exit at each storey top on the first flight's side, cut by building the wall around it.
    const exitWidth = Math.min(view.boundedFloat("exitWidth") > 0 ? view.boundedFloat("exitWidth") : plan.width, x1 - x0 - 2 * t);
    const exitHeight = Math.max(1, view.boundedFloat("exitHeight"));
    const ex0 = Math.max(x0 + t, plan.firstX === 0 ? plan.firstX : plan.firstX + plan.width - exitWidth);
    const ex1 = Math.min(x1 - t, ex0 + exitWidth);
    let z = 0;
    const tops: number[] = [];
    for (const h of rises) tops.push((z += h));
    walls.push(boxFromRanges(x0, ex0, y0, y0 + t, 0, height, material), boxFromRanges(ex1, x1, y0, y0 + t, 0, height, material));
    let from = 0;
    for (const top of tops) {
      const cutTop = Math.min(height, top + exitHeight);
      if (top > from) walls.push(boxFromRanges(ex0, ex1, y0, y0 + t, from, top, material));
      from = cutTop;
    }
    if (height > from) walls.push(boxFromRanges(ex0, ex1, y0, y0 + t, from, height, material));
  }
  return walls;
}

function buildParts(view: ParameterView): TriMesh[] {
  return isStraight(view) ? straightParts(view) : switchbackParts(view);
}

/** The stairwell cut: from the step where a person passes under the slab with the headroom (straight), or the whole footprint (switchback). */
function carveBodies(view: ParameterView): TriMesh[] {
  const material = view.material("carveMaterial");
  const slab = Math.max(0, view.boundedFloat("slabThickness"));
  if (isStraight(view)) {
    const flight = straightFlight(view);
    const total = flight.steps * flight.rise;
    const e = marginOf(total);
    const k = Math.min(Math.max(Math.floor((total - slab - view.boundedFloat("headroom")) / flight.rise) + 1, 1), flight.steps - 1);
    const width = Math.max(1, view.boundedFloat("width"));
    return [boxFromRanges(-e, width + e, k * flight.run, flight.steps * flight.run, total - slab, total + e, material)];
  }
  const plan = switchbackPlan(view);
  const e = marginOf(plan.total);
  const wall = view.bool("enclosed") ? Math.max(1, view.boundedFloat("wallThickness")) + view.boundedFloat("wallClearance") : 0;
  const grow = wall + e;
  const x0 = -grow;
  const x1 = 2 * plan.width + plan.gap + grow;
  const shaft = view.bool("enclosed") ? Math.max(0, view.boundedFloat("wallExtraHeight")) : 0;
  const top = plan.total + e + shaft;
  if (view.bool("topLanding")) return [boxFromRanges(x0, x1, -grow, plan.depth + grow, e, top, material)];
  const under = plan.total - slab - e;
  const bodies = [boxFromRanges(x0, x1, plan.arrival, plan.depth + grow, e, top, material)];
  if (under > e) bodies.push(boxFromRanges(x0, x1, -grow, plan.arrival, e, under, material));
  return bodies;
}

function handles(view: ParameterView): readonly ParameterHandle[] {
  const width: ParameterHandle = { axisSet: 2, position: (v) => new Vec3(v.boundedFloat("width"), 0, 0), assignments: (v, p) => void v.setFloat("width", Math.max(1, p.x)) };
  const rise: ParameterHandle = { axisSet: 1, position: (v) => new Vec3(0, 0, v.boundedFloat("floorHeight")), assignments: (v, p) => void v.setFloat("floorHeight", Math.max(1, p.z)) };
  if (isStraight(view)) {
    const run: ParameterHandle = {
      axisSet: 3,
      position: (v) => {
        const flight = straightFlight(v);
        return new Vec3(0, (flight.steps - 1) * flight.run, flight.steps * flight.rise);
      },
      assignments: (v, p) => void v.setFloat("stepRun", p.y / Math.max(1, straightFlight(v).steps - 1)),
    };
    return [width, rise, run];
  }
  const landing: ParameterHandle = {
    axisSet: 3,
    position: (v) => new Vec3(0, switchbackPlan(v).depth, 0),
    assignments: (v, p) => {
      const plan = switchbackPlan(v);
      v.setFloat("platformDepth", Math.max(1, p.y - plan.turn));
    },
  };
  return !hasEntries(view, "storeys") ? [width, rise, landing] : [width, landing];
}

function isParameterShown(name: string, view: ParameterView): boolean {
  const straight = isStraight(view);
  if (SWITCHBACK_ONLY.has(name)) return !straight;
  if (STRAIGHT_ONLY.has(name)) return straight;
  if (WALL_PARAMETERS.has(name)) return !straight && view.bool("enclosed");
  if (name === "undersideThickness") return !view.bool("autoWaist") && view.choice("undersideStyle") !== "solid";
  if (name === "railingHeight" || name === "railingThickness" || name === "railingMaterial") return view.choice("railingStyle") !== "none";
  if (name === "railingBarGap") return view.choice("railingStyle") === "posts";
  return true;
}

/** The footprint and one line per step edge in black, and an arrow up the (first) flight. */
function planShapes(view: ParameterView): PlanShape[] {
  const shapes: PlanShape[] = [];
  const edge = (x0: number, x1: number, y: number) => shapes.push({ points: [{ x: x0, y }, { x: x1, y }], color: BLACK, open: true });
  const arrow = (x: number, y0: number, y1: number, head: number) => {
    shapes.push({ points: [{ x, y: y0 }, { x, y: y1 }], color: BLACK, open: true });
    const back = y1 - Math.sign(y1 - y0) * head;
    shapes.push({ points: [{ x: x - head / 2, y: back }, { x: x + head / 2, y: back }, { x, y: y1 }], color: BLACK });
  };
  if (isStraight(view)) {
    const flight = straightFlight(view);
    const width = Math.max(1, view.boundedFloat("width"));
    const length = flight.steps * flight.run;
    shapes.push({ points: rectangle(0, 0, width, length), color: BLACK });
    for (let i = 0; i < flight.steps; i++) edge(0, width, i * flight.run);
    arrow(width / 2, 0, length, 0.2 * width);
    return outlinesOnly(shapes);
  }
  const plan = switchbackPlan(view);
  const full = 2 * plan.width + plan.gap;
  shapes.push({ points: rectangle(0, 0, full, plan.depth), color: BLACK });
  const [first, second] = storeyFlights(view, storeyRises(view)[0]!, plan.total);
  const start = plan.turn - (first.steps - 1) * first.run;
  for (let i = 0; i < first.steps; i++) edge(plan.firstX, plan.firstX + plan.width, start + i * first.run);
  for (let i = 0; i < second.steps; i++) edge(plan.secondX, plan.secondX + plan.width, plan.turn - i * second.run);
  arrow(plan.firstX + plan.width / 2, start, plan.turn, 0.3 * plan.width);
  return outlinesOnly(shapes);
}

/** The footprint is drawn as its outline (closed as an open line, so that the step lines show on it). */
function outlinesOnly(shapes: PlanShape[]): PlanShape[] {
  const [footprint, ...rest] = shapes;
  return [{ points: [...footprint!.points, footprint!.points[0]!], color: BLACK, open: true }, ...rest];
}

/** Switchback: upOnRight flips and the side walls swap; straight: the railings swap; both are reflected across their own middle. */
function mirrorFix(view: ParameterView): Mat4 {
  const swap = (a: string, b: string) => {
    const left = view.bool(a);
    view.setBool(a, view.bool(b));
    view.setBool(b, left);
  };
  let across: number;
  if (isStraight(view)) {
    swap("railingLeft", "railingRight");
    across = Math.max(1, view.boundedFloat("width"));
  } else {
    view.setBool("upOnRight", !view.bool("upOnRight"));
    swap("wallLeft", "wallRight");
    const plan = switchbackPlan(view);
    across = 2 * plan.width + plan.gap;
  }
  return reflectionAcrossX(across);
}

export const STAIRS: ParametricType = {
  typeName: STAIRS_TYPE,
  kinds: [
    { id: "switchback", label: "Switchback stairs", declarations: SWITCHBACK_DECLARATIONS },
    { id: "straight", label: "Straight stairs", declarations: STRAIGHT_DECLARATIONS },
  ],
  solid: true,
  carver: true,
  mountMode: "surface",
  buildsByUnion: true,
  buildParts,
  carveBodies,
  affectsCarve: (name) => !CARVE_UNTOUCHED.has(name),
  handles,
  isParameterShown,
  planShapes,
  linkPoints: () => [],
  mirrorFix,
};

