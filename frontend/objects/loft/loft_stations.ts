// The cross-section stations of a lofted body: the stored records (each
// field clamped, non-finite ones read as the field's default; at most 1,000
// records) or the kind's defaults; storing the defaults before a first edit;
// editing one station with the floor kept below the roof and the half-width
// at least 1, cut back by bisection when the new values would fold a body
// with angles through itself; adding after and removing the selected one;
// the reference station; and the station handles (roof, floor, side) whose
// drags solve for the fields by least squares; and the section family's
// handles or, without a family, the profile point handles in the profile
// plane of the reference station.
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import type { ParameterSet } from "../../document/properties/parameter_set";
import { loftSelfIntersects } from "../builders/lofted_body";
import type { ProfileRegion } from "../builders/sweep/profile_region";
import type { Station } from "../builders/stations";
import { stationPlacer, stationPoint } from "../builders/stations";
import type { RoundedSection } from "../builders/rounded_section";
import type { ParameterDeclaration, ParameterHandle } from "../framework/parameter_declaration";
import type { ParameterView } from "../framework/parameter_view";
import { STATION_FIELDS, STATIONS, type LoftStation } from "./loft_kinds";

export const MAX_STATIONS = 1000;
const ANGLES = ["tilt", "yaw", "twist"] as const;
const FIELD_BY_NAME: ReadonlyMap<string, ParameterDeclaration> = new Map(STATION_FIELDS.map((field) => [field.name, field]));
/** Bisection steps of the cut-back of a folding edit. */
const CUT_BACK_STEPS = 10;
const ADDED_AFTER_LAST = 500;

function clampField(name: keyof LoftStation, value: unknown): number {
  const field = FIELD_BY_NAME.get(name)!;
  const fallback = field.defaultValue as number;
  if (typeof value !== "number" || !Number.isFinite(value)) return fallback;
  return Math.min(field.max as number, Math.max(field.min as number, value));
}

function clampStation(station: LoftStation): LoftStation {
  const out = { ...station };
  for (const field of STATION_FIELDS) out[field.name as keyof LoftStation] = clampField(field.name as keyof LoftStation, station[field.name as keyof LoftStation]);
  return out;
}

/** The kind's default stations (the declaration's default). */
export function defaultStations(view: ParameterView): LoftStation[] {
  const declared = view.declaration(STATIONS)?.defaultValue;
  return Array.isArray(declared) ? (declared as LoftStation[]).map((s) => ({ ...s })) : [];
}

/** The stations in stored order: the stored records, else the kind's defaults. */
export function loftStations(view: ParameterView): LoftStation[] {
  const parameters = view.parameters;
  const count = Math.min(MAX_STATIONS, parameters.mapCount(STATIONS));
  if (count === 0) return defaultStations(view);
  return Array.from({ length: count }, (_, i) => {
    const read = (name: keyof LoftStation) => clampField(name, parameters.mapField(STATIONS, i, name, "f"));
    return { x: read("x"), halfWidth: read("halfWidth"), z0: read("z0"), z1: read("z1"), tilt: read("tilt"), yaw: read("yaw"), twist: read("twist") };
  });
}

export function hasStoredStations(parameters: ParameterSet): boolean {
  return parameters.mapCount(STATIONS) > 0;
}

/** The builder's station of a stored one. */
export function builderStation(station: LoftStation): Station {
  return { x: station.x, halfWidth: station.halfWidth, floor: station.z0, roof: station.z1, tilt: station.tilt, yaw: station.yaw, twist: station.twist };
}

/** Writes one record; angles only when not zero or already present. */
function writeRecord(parameters: ParameterSet, index: number, station: LoftStation): void {
  for (const name of ["x", "halfWidth", "z0", "z1"] as const) if (parameters.mapField(STATIONS, index, name, "f") !== station[name]) parameters.setMapField(STATIONS, index, name, "f", station[name]);
  for (const name of ANGLES) {
    const stored = parameters.mapField(STATIONS, index, name, "f");
    if ((station[name] !== 0 || stored !== undefined) && stored !== station[name]) parameters.setMapField(STATIONS, index, name, "f", station[name]);
  }
}

/** Stores the kind's defaults when nothing is stored yet, so that they can be changed. */
export function storeDefaultStations(view: ParameterView): void {
  if (hasStoredStations(view.parameters)) return;
  const defaults = defaultStations(view);
  defaults.forEach((station, index) => {
    view.parameters.insertMap(STATIONS);
    writeRecord(view.parameters, index, station);
  });
}

/** Whether the body through the stations folds through itself. */
export function stationsFold(regions: readonly ProfileRegion[], stations: readonly LoftStation[]): boolean {
  return loftSelfIntersects(regions, stations.map(builderStation));
}

/** Clamped, the half-width at least 1 and the floor below the roof by 1 (the field named by `keep` stays). */
function withConstraints(station: LoftStation, keep: "floor" | "roof"): LoftStation {
  const out = clampStation(station);
  out.halfWidth = Math.max(1, out.halfWidth);
  if (out.z0 > out.z1 - 1) {
    if (keep === "floor") out.z1 = out.z0 + 1;
    else out.z0 = out.z1 - 1;
  }
  return out;
}

function lerpStation(a: LoftStation, b: LoftStation, t: number): LoftStation {
  const out = { ...a };
  for (const field of STATION_FIELDS) {
    const name = field.name as keyof LoftStation;
    out[name] = a[name] + (b[name] - a[name]) * t;
  }
  return out;
}

/**
 * Stores new values of station i (after the defaults): floor below roof by 1,
 * half-width at least 1; when any station has an angle and the new values fold
 * the body while the old ones did not, the change is reduced by bisection to the
 * largest fraction that does not. Answers the station stored.
 */
export function editStation(view: ParameterView, regions: readonly ProfileRegion[], index: number, next: Partial<LoftStation>, keep: "floor" | "roof" = "floor"): LoftStation | undefined {
  const stations = loftStations(view);
  const old = stations[index];
  if (old === undefined) return undefined;
  let wanted = withConstraints({ ...old, ...next }, keep);
  const hasAngles = [...stations, wanted].some((s) => ANGLES.some((a) => s[a] !== 0));
  if (hasAngles) {
    const trial = (station: LoftStation) => stationsFold(regions, stations.map((s, i) => (i === index ? station : s)));
    if (trial(wanted) && !trial(old)) {
      let low = 0;
      let high = 1;
      for (let step = 0; step < CUT_BACK_STEPS; step++) {
        const middle = (low + high) / 2;
        if (trial(lerpStation(old, wanted, middle))) high = middle;
        else low = middle;
      }
      wanted = withConstraints(lerpStation(old, wanted, low), keep);
    }
  }
  storeDefaultStations(view);
  writeRecord(view.parameters, index, wanted);
  return wanted;
}

/** The order of the stations by x (stable). */
export function orderByX(stations: readonly LoftStation[]): number[] {
  return stations.map((s, i) => ({ s, i })).sort((a, b) => a.s.x - b.s.x || a.i - b.i).map(({ i }) => i);
}

/** Adds a station after the selected one (midway to the next in x, or 500 further when it is the last); answers its index. */
export function addStation(view: ParameterView, selected: number): number {
  const stations = loftStations(view);
  const order = orderByX(stations);
  const at = Math.max(0, order.indexOf(Math.min(Math.max(selected, 0), stations.length - 1)));
  const current = stations[order[at]!]!;
  const following = order[at + 1] === undefined ? undefined : stations[order[at + 1]!];
  const added = following === undefined ? { ...current, x: current.x + ADDED_AFTER_LAST } : lerpStation(current, following, 0.5);
  storeDefaultStations(view);
  const index = view.parameters.mapCount(STATIONS);
  view.parameters.insertMap(STATIONS);
  writeRecord(view.parameters, index, clampStation(added));
  return index;
}

/** Removes the selected station when more than two exist; answers the station selected afterwards (the previous one in x), or undefined when nothing was removed. */
export function removeStation(view: ParameterView, selected: number): number | undefined {
  const stations = loftStations(view);
  if (stations.length <= 2 || selected < 0 || selected >= stations.length) return undefined;
  const order = orderByX(stations);
  const at = order.indexOf(selected);
  const previous = order[Math.max(0, at - 1)] === selected ? order[at + 1]! : order[Math.max(0, at - 1)]!;
  storeDefaultStations(view);
  view.parameters.removeMap(STATIONS, selected);
  return previous > selected ? previous - 1 : previous;
}

/** The selected station, else the middle of the widest gap between neighbours in x, else the only one. */
export function referenceStation(stations: readonly LoftStation[], selected: number): LoftStation | undefined {
  if (stations.length === 0) return undefined;
  if (selected >= 0) return stations[Math.min(selected, stations.length - 1)];
  const sorted = [...stations].sort((a, b) => a.x - b.x);
  let best: LoftStation | undefined;
  let widest = -1;
  for (let i = 0; i + 1 < sorted.length; i++) {
    const gap = sorted[i + 1]!.x - sorted[i]!.x;
    if (gap > widest) {
      widest = gap;
      best = lerpStation(sorted[i]!, sorted[i + 1]!, 0.5);
    }
  }
  return best ?? sorted[0];
}

/** The unit-profile points a station's handles sit on: the middle of the top, of the bottom and of the widest side. */
export function handlePoints(loops: readonly (readonly Vec2[])[]): { top: Vec2; bottom: Vec2; side: Vec2 } {
  const points = loops.flat();
  if (points.length === 0) return { top: new Vec2(0, 1), bottom: new Vec2(0, 0), side: new Vec2(1, 0.5) };
  const near = 1e-9;
  const middle = (values: readonly number[]) => (Math.min(...values) + Math.max(...values)) / 2;
  const top = Math.max(...points.map((p) => p.y));
  const bottom = Math.min(...points.map((p) => p.y));
  const side = Math.max(...points.map((p) => p.x));
  return {
    top: new Vec2(middle(points.filter((p) => p.y >= top - near).map((p) => p.x)), top),
    bottom: new Vec2(middle(points.filter((p) => p.y <= bottom + near).map((p) => p.x)), bottom),
    side: new Vec2(side, middle(points.filter((p) => p.x >= side - near).map((p) => p.y))),
  };
}

/**
 * The field changes that best move the point to the target: with two fields
 * the 2 x 2 least-squares system of their point derivatives (only the first
 * field when it is nearly singular), with one field the projection.
 */
export function solveFields(point: (station: LoftStation) => Vec3, station: LoftStation, fields: readonly (keyof LoftStation)[], target: Vec3): Partial<LoftStation> {
  const at = point(station);
  const residual = target.sub(at);
  const derivative = (name: keyof LoftStation) => point({ ...station, [name]: station[name] + 1 }).sub(at);
  const [first, second] = fields;
  if (first === undefined) return {};
  const d1 = derivative(first);
  const single = (): Partial<LoftStation> => {
    const length = d1.dot(d1);
    return length < 1e-12 ? {} : { [first]: station[first] + residual.dot(d1) / length };
  };
  if (second === undefined) return single();
  const d2 = derivative(second);
  const a11 = d1.dot(d1);
  const a12 = d1.dot(d2);
  const a22 = d2.dot(d2);
  const det = a11 * a22 - a12 * a12;
  if (Math.abs(det) < 1e-9 * Math.max(1e-12, a11 * a22)) return single();
  const b1 = d1.dot(residual);
  const b2 = d2.dot(residual);
  return { [first]: station[first] + (a22 * b1 - a12 * b2) / det, [second]: station[second] + (a11 * b2 - a12 * b1) / det };
}

/** Roof, floor and side handles of every station, moving x with z1, x with z0 and halfWidth. */
export function stationHandles(view: ParameterView, regions: readonly ProfileRegion[], loops: readonly (readonly Vec2[])[]): ParameterHandle[] {
  const points = handlePoints(loops);
  const stations = loftStations(view);
  const handle = (index: number, p: Vec2, axisSet: ParameterHandle["axisSet"], fields: readonly (keyof LoftStation)[], keep: "floor" | "roof"): ParameterHandle => ({
    axisSet,
    size: true,
    position: (v) => {
      const station = loftStations(v)[index] ?? stations[index]!;
      return stationPoint(builderStation(station), p);
    },
    assignments: (v, target) => {
      const station = loftStations(v)[index];
      if (station === undefined) return;
      const change = solveFields((s) => stationPoint(builderStation(s), p), station, fields, target);
      editStation(v, regions, index, change, keep);
    },
  });
  return stations.flatMap((_, index) => [
    handle(index, points.top, 4, ["x", "z1"], "floor"),
    handle(index, points.bottom, 4, ["x", "z0"], "roof"),
    handle(index, points.side, 3, ["halfWidth"], "floor"),
  ]);
}

/** A family value's handle: where it sits in the unit profile and the value a unit-profile point gives it. */
interface FamilyGrip {
  name: string;
  at(section: RoundedSection): Vec2 | undefined;
  value(section: RoundedSection, p: Vec2): number;
}

const distinct = (a: Vec2, b: Vec2) => a.distance(b) > 1e-9;

/** A corner of the right half with the neighbours it rounds towards, when it is a corner at all. */
function corner(section: RoundedSection, which: "bottom" | "top"): { corner: Vec2; towards: Vec2 } | undefined {
  const low = Math.min(section.lowShoulder, section.highShoulder);
  const high = Math.max(section.lowShoulder, section.highShoulder);
  const side = [new Vec2(1, low), new Vec2(1, high)];
  const at = which === "bottom" ? new Vec2(section.bottomWidth, 0) : new Vec2(section.topWidth, 1);
  const before = which === "bottom" ? new Vec2(0, 0) : new Vec2(0, 1);
  const after = (which === "bottom" ? side : [...side].reverse()).find((p) => distinct(p, at));
  if (after === undefined || !distinct(before, at)) return undefined;
  return { corner: at, towards: before.add(after).scale(0.5).sub(at) };
}

const roundGrip = (which: "bottom" | "top"): FamilyGrip => ({
  name: which === "bottom" ? "bottomRound" : "topRound",
  at: (section) => {
    const found = corner(section, which);
    return found === undefined ? undefined : found.corner.add(found.towards.scale(which === "bottom" ? section.bottomRound : section.topRound));
  },
  value: (section, p) => {
    const found = corner(section, which);
    const length = found === undefined ? 0 : found.towards.dot(found.towards);
    return found === undefined || length < 1e-12 ? 0 : p.sub(found.corner).dot(found.towards) / length;
  },
});

const FAMILY_GRIPS: readonly FamilyGrip[] = [
  { name: "lowShoulder", at: (s) => new Vec2(1, s.lowShoulder), value: (_s, p) => p.y },
  { name: "highShoulder", at: (s) => new Vec2(1, s.highShoulder), value: (_s, p) => p.y },
  { name: "bottomWidth", at: (s) => new Vec2(s.bottomWidth, 0), value: (_s, p) => p.x },
  { name: "topWidth", at: (s) => new Vec2(s.topWidth, 1), value: (_s, p) => p.x },
  roundGrip("bottom"),
  roundGrip("top"),
];

/** The unit-profile point nearest to a point in the station's profile plane. */
function unitPoint(station: LoftStation, target: Vec3): Vec2 {
  const place = stationPlacer(builderStation(station));
  const origin = place(new Vec2(0, 0));
  const across = place(new Vec2(1, 0)).sub(origin);
  const up = place(new Vec2(0, 1)).sub(origin);
  const offset = target.sub(origin);
  return new Vec2(across.dot(across) < 1e-12 ? 0 : offset.dot(across) / across.dot(across), up.dot(up) < 1e-12 ? 0 : offset.dot(up) / up.dot(up));
}

/** The run-time entry (in memory only) where the loft editor keeps the station selected in its list. */
export const SELECTED_STATION = "loftSelectedStation";

/** The station the handles of the whole profile sit on: the one selected in the editor, else the middle of the widest gap. */
function handleStation(view: ParameterView): LoftStation | undefined {
  return referenceStation(loftStations(view), view.runtime.get(SELECTED_STATION) ?? -1);
}

/** The family's handles in the profile plane of the reference station: shoulders move up and down, widths across, roundings along their corner's diagonal. */
export function familyHandles(view: ParameterView, section: (view: ParameterView) => RoundedSection, prefix: string): ParameterHandle[] {
  const reference = handleStation(view);
  if (reference === undefined) return [];
  return FAMILY_GRIPS.filter((grip) => grip.at(section(view)) !== undefined).map((grip) => ({
    axisSet: grip.name.endsWith("Shoulder") ? 1 : grip.name.endsWith("Width") ? 3 : 5,
    position: (v) => stationPoint(builderStation(handleStation(v) ?? reference), grip.at(section(v)) ?? new Vec2(0, 0)),
    assignments: (v, target) => {
      const station = handleStation(v) ?? reference;
      v.setFloat(prefix + grip.name, grip.value(section(v), unitPoint(station, target)));
    },
  }));
}

/** Profile points that still get a handle each. */
const MAX_POINT_HANDLES = 24;

/** Without a family and with at most 24 points, each profile point is a handle moving in the reference station's profile plane; a drag writes the loops back. */
export function profilePointHandles(view: ParameterView, currentLoops: (view: ParameterView) => readonly (readonly Vec2[])[], write: (view: ParameterView, loops: Vec2[][]) => void): ParameterHandle[] {
  const reference = handleStation(view);
  const loops = currentLoops(view);
  if (reference === undefined || loops.flat().length > MAX_POINT_HANDLES) return [];
  return loops.flatMap((loop, l) =>
    loop.map((point, j) => ({
      axisSet: 5 as const,
      position: (v: ParameterView) => stationPoint(builderStation(handleStation(v) ?? reference), currentLoops(v)[l]?.[j] ?? point),
      assignments: (v: ParameterView, target: Vec3) => {
        const moved = unitPoint(handleStation(v) ?? reference, target);
        write(v, loops.map((other, k) => other.map((p, i) => (k === l && i === j ? moved : p))));
      },
    })),
  );
}
