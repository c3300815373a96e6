// `ParamLoft`: a body swept through cross-section stations along x, its
// profile one of the rounded section family or a free outline. Building: the
// lofted body through the normalised profile loops and the stations with the
// smoothing angle, once more reflected across y when `mirrored`. While a
// family is set a change of any of its values rewrites `profile`; a kind
// change clears the profile and the family so that the new kind's defaults
// apply. Plan shape: the outline through the stations' top-view extremes.
// The mesh's reach below z = 0 is its depth below the placement; the
// wireframe outline is every profile loop at every station and every profile
// point's path through the stations.
import { Mat4 } from "../../platform/core/mat4";
import { Vec2 } from "../../platform/core/vec2";
import type { Rgba } from "../../document/syntax/attribute_texts";
import type { ParameterSet } from "../../document/properties/parameter_set";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { loftedBody } from "../builders/lofted_body";
import { refineStations, stationPoint } from "../builders/stations";
import type { RoundedSection } from "../builders/rounded_section";
import type { ParameterView } from "../framework/parameter_view";
import type { OutlineLine, ParametricType, PlanShape } from "../framework/parametric_type";
import { FAMILY_PREFIX, KIND_OWNED, LOFT_KINDS, LOFT_TYPE, PROFILE, PROFILE_SHAPE, SECTION_FIELDS } from "./loft_kinds";
import { loopsPathData, profileRegions, sectionPathData, type ProfileLoops } from "./loft_profile";
import { builderStation, familyHandles, loftStations, profilePointHandles, stationHandles } from "./loft_stations";

/** More stations than this after the 10-degree refinement build nothing. */
const MAX_REFINED_STATIONS = 4000;
const REFLECT_Y = Mat4.fromRows([
  [1, 0, 0, 0],
  [0, -1, 0, 0],
  [0, 0, 1, 0],
  [0, 0, 0, 1],
]);
const PLAN_LINE: Rgba = { r: 0, g: 0, b: 0, a: 1 };

export function hasFamily(view: ParameterView): boolean {
  return view.string(PROFILE_SHAPE) !== "";
}

/** The family's values now. */
export function familySection(view: ParameterView): RoundedSection {
  const out = {} as RoundedSection;
  for (const field of SECTION_FIELDS) out[field] = field === "segments" ? view.boundedInt(FAMILY_PREFIX + field) : view.boundedFloat(FAMILY_PREFIX + field);
  return out;
}

/** The profile loops in the unit box: the stored path data, else (unreadable, with a console line) the kind's. */
export function loftProfile(view: ParameterView): ProfileLoops {
  const read = profileRegions(view.string(PROFILE));
  if (typeof read !== "string") return read;
  console.warn(`ParamLoft: profile not readable (${read}); the kind's profile is used`);
  const fallback = profileRegions(String(view.declaration(PROFILE)?.defaultValue ?? ""));
  return typeof fallback === "string" ? { regions: [] } : fallback;
}

export function profileLoops(profile: ProfileLoops): Vec2[][] {
  return profile.regions.flatMap((r) => [r.outer, ...r.holes]);
}

function buildParts(view: ParameterView): TriMesh[] {
  const profile = loftProfile(view);
  const stations = loftStations(view).map(builderStation);
  const refined = refineStations(stations).length;
  if (refined > MAX_REFINED_STATIONS) {
    console.warn(`ParamLoft: ${refined} cross-sections after refinement, at most ${MAX_REFINED_STATIONS} are built`);
    return [];
  }
  const { mesh } = loftedBody(profile.regions, stations, view.material("material"), view.boundedFloat("smoothAngle"));
  return view.bool("mirrored") ? [mesh, mesh.transformed(REFLECT_Y)] : [mesh];
}

/** Forward along the extreme right of each station, back along the extreme left. */
function planShapes(view: ParameterView): PlanShape[] {
  const points = profileLoops(loftProfile(view)).flat();
  if (points.length === 0) return [];
  const mirrored = view.bool("mirrored");
  const sorted = [...loftStations(view)].sort((a, b) => a.x - b.x);
  const right: Vec2[] = [];
  const left: Vec2[] = [];
  for (const station of sorted) {
    const placed = points.map((p) => stationPoint(builderStation(station), p));
    const ys = placed.flatMap((p) => (mirrored ? [p.y, -p.y] : [p.y]));
    const xs = placed.map((p) => p.x);
    const x = xs.reduce((a, b) => a + b, 0) / xs.length;
    right.push(new Vec2(x, Math.min(...ys)));
    left.push(new Vec2(x, Math.max(...ys)));
  }
  return [{ points: [...right, ...left.reverse()], color: PLAN_LINE }];
}

/** Each profile loop at each station (closed) and each profile point's path through the stations in x order (open); doubled across y when mirrored. */
function wireframe(view: ParameterView): OutlineLine[] {
  const loops = profileLoops(loftProfile(view));
  const stations = [...loftStations(view)].sort((a, b) => a.x - b.x).map(builderStation);
  const rings: OutlineLine[] = stations.flatMap((station) => loops.map((loop) => ({ points: loop.map((p) => stationPoint(station, p)), closed: true })));
  const paths: OutlineLine[] = loops.flat().map((p) => ({ points: stations.map((station) => stationPoint(station, p)), closed: false }));
  const lines = [...rings, ...paths];
  if (!view.bool("mirrored")) return lines;
  return [...lines, ...lines.map((line) => ({ points: line.points.map((p) => REFLECT_Y.applyToPoint(p)), closed: line.closed }))];
}

/** A profile edited point by point: the loops become the profile, and a family no longer describes it, so it is cleared with its values. */
export function writeProfileLoops(view: ParameterView, loops: readonly (readonly Vec2[])[]): void {
  view.setString(PROFILE, loopsPathData(loops));
  if (!hasFamily(view)) return;
  view.setString(PROFILE_SHAPE, "");
  for (const field of SECTION_FIELDS) if (view.parameters.has(FAMILY_PREFIX + field)) view.parameters.delete(FAMILY_PREFIX + field);
}

/** A family value rewrites `profile` while a family is set. */
function parameterChanged(view: ParameterView, name: string): void {
  if (!name.startsWith(FAMILY_PREFIX) || !hasFamily(view)) return;
  const data = sectionPathData(familySection(view));
  if (view.string(PROFILE) !== data) view.setString(PROFILE, data);
}

function kindChanged(parameters: ParameterSet): void {
  for (const name of KIND_OWNED) if (parameters.has(name)) parameters.delete(name);
}

/** Shown: the family's values only while a family is set; the profile texts and the stations have their own editor. */
function isParameterShown(name: string, view: ParameterView): boolean {
  if (name === PROFILE || name === PROFILE_SHAPE) return false;
  if (name.startsWith(FAMILY_PREFIX)) return hasFamily(view);
  return true;
}

/** The mirror across the y = 0 plane: yaw and twist turn the other way and a free profile is flipped. */
function mirrorFix(view: ParameterView): Mat4 {
  if (!hasFamily(view)) {
    view.setString(PROFILE, loopsPathData(profileLoops(loftProfile(view)).map((loop) => loop.map((p) => new Vec2(-p.x, p.y)))));
  }
  const parameters = view.parameters;
  const count = parameters.mapCount("stations");
  for (let i = 0; i < count; i++) {
    for (const angle of ["yaw", "twist"] as const) {
      const value = parameters.mapField("stations", i, angle, "f");
      if (typeof value === "number" && value !== 0) parameters.setMapField("stations", i, angle, "f", -value);
    }
  }
  return REFLECT_Y;
}

export const LOFT: ParametricType = {
  typeName: LOFT_TYPE,
  kinds: LOFT_KINDS,
  solid: true,
  reportsDepth: true,
  buildParts,
  planShapes,
  wireframe,
  isParameterShown,
  handles: (view) => {
    const profile = loftProfile(view);
    const stations = stationHandles(view, profile.regions, profileLoops(profile));
    if (hasFamily(view)) return [...stations, ...familyHandles(view, familySection, FAMILY_PREFIX)];
    return [...stations, ...profilePointHandles(view, (v) => profileLoops(loftProfile(v)), writeProfileLoops)];
  },
  parameterChanged,
  kindChanged,
  mirrorFix,
};
