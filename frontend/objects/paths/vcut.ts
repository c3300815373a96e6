// `ParamVCut`: a cutting through the ground with an embankment under the
// track. The cut (its carve body) is a trapezoid from just below the track
// bed up to the cut depth, widening by the slope; the fill (its own mesh) is
// a trapezoid under the track down to the embankment height, or banks down
// to a level plane. Plan units. The embankment and track bed material
// default to one plain earth colour.
import type { TriMesh } from "../../render/mesh/tri_mesh";
import type { Polyline3d } from "../../track/geometry/polyline3d";
import { banks } from "../builders/sweep/banks";
import { cuttingVolume, embankment } from "../builders/sweep/track_side_profiles";
import { declare } from "../framework/parameter_declaration";
import type { ParameterView } from "../framework/parameter_view";
import type { ParametricType, PlanShape } from "../framework/parametric_type";
import { familySweep, isPathFamilyParameterShown, PATH_TOLERANCE, pathMirrorFix, planLength, planStrips, readPaths, varyingStrips, withPathFamily } from "./path_family";
import { PathAxis, positiveStretches } from "./path_geometry";

export const VCUT_TYPE = "ParamVCut";

/** The plain earth colour of the embankment and the track bed. */
export const EARTH = { color: { r: 0.45, g: 0.36, b: 0.25, a: 1 }, metalness: 0, roughness: 0.95 };
const GRASS = { color: { r: 0.42, g: 0.58, b: 0.3, a: 1 }, metalness: 0, roughness: 0.95 };

export const VCUT_DECLARATIONS = withPathFamily([
  declare.length("trackbedWidth", "Trackbed width", 4500, { min: 0, max: 1e7 }),
  declare.length("verticalOffset", "Vertical offset", 0, { min: -1e7, max: 1e7 }),
  declare.scalar("slope", "Slope", 1, { min: 0.01, max: 1000 }),
  declare.length("height", "Depth", 3000, { min: 0, max: 1e7 }),
  declare.int("samples", "Subdivisions", 100, { min: 2, max: 5000 }),
  declare.bool("sharpCorners", "Sharp corners", true),
  declare.material("cutMaterial", "Cut material", GRASS),
  declare.bool("bankToLevel", "Embankment down to a level", false),
  declare.length("bankHeight", "Embankment height", 3000, { min: 0, max: 1e7 }),
  declare.length("bankLevel", "Level height", 0, { min: -1e7, max: 1e7 }),
  declare.material("bankMaterial", "Embankment material", EARTH),
  declare.material("trackbedMaterial", "Trackbed material", EARTH),
  declare.bool("ground", "Ground", true, { details: true }),
]);

/** The derived sizes, plan units. */
export interface VCut {
  width: number;
  offset: number;
  slope: number;
  depth: number;
  toLevel: boolean;
  bankHeight: number;
  level: number;
}

export function vcutOf(view: ParameterView, scale = 1): VCut {
  const length = (name: string) => planLength(view, name, scale);
  return {
    width: Math.max(0, length("trackbedWidth")),
    offset: length("verticalOffset"),
    slope: Math.max(0.05, view.boundedFloat("slope")),
    depth: Math.max(0, length("height")),
    toLevel: view.bool("bankToLevel"),
    bankHeight: Math.max(0, length("bankHeight")),
    level: length("bankLevel"),
  };
}

/** The embankment height: down to the level from the highest path point, or the set height. */
export function embankmentHeight(v: VCut, paths: readonly Polyline3d[]): number {
  if (!v.toLevel) return v.bankHeight;
  const highest = Math.max(-Infinity, ...paths.flatMap((path) => path.points.map((p) => p.z)));
  return Number.isFinite(highest) ? Math.max(0, highest + v.offset - v.level) : 0;
}

function buildParts(view: ParameterView, scale = 1): TriMesh[] {
  const v = vcutOf(view, scale);
  const paths = readPaths(view);
  if (!(embankmentHeight(v, paths) > 0)) return [];
  const bank = view.material("bankMaterial");
  const bed = view.material("trackbedMaterial");
  const sweepOptions = { ...familySweep(bank, scale, view.boundedInt("samples")), profileOffset: { x: 0, y: v.offset } };
  return paths.flatMap((path) => {
    const result = v.toLevel
      ? banks(path, { plane: v.level, slope: v.slope, width: v.width, segments: view.boundedInt("samples"), profileOffset: { x: 0, y: v.offset }, bankMaterial: bank, trackBedMaterial: bed, textureScale: 0.001 * scale })
      : embankment(path, { width: v.width, slope: v.slope, height: v.bankHeight }, bank, bed, sweepOptions);
    return result.ok && result.mesh.triangleCount > 0 ? [result.mesh] : [];
  });
}

function carveBodies(view: ParameterView, scale = 1): TriMesh[] {
  const v = vcutOf(view, scale);
  if (!(v.depth > 0)) return [];
  const options = { ...familySweep(view.material("cutMaterial"), scale, view.boundedInt("samples")), profileOffset: { x: 0, y: v.offset } };
  return readPaths(view).flatMap((path) => {
    const result = cuttingVolume(path, { width: v.width, slope: v.slope, height: v.depth }, view.material("cutMaterial"), view.material("trackbedMaterial"), options);
    return result.ok ? [result.mesh] : [];
  });
}

function planShapes(view: ParameterView, scale = 1): PlanShape[] {
  const v = vcutOf(view, scale);
  const paths = readPaths(view);
  if (!v.toLevel) return planStrips(view, paths, v.width / 2 + Math.max(v.depth, embankmentHeight(v, paths)) / v.slope, v.width / 2);
  // The outer strip follows the local embankment height and is drawn only where the bank stands above the level.
  const local = (path: Polyline3d) => {
    const axis = new PathAxis(path);
    return (s: number) => v.width / 2 + Math.max(v.depth, axis.height(s) + v.offset - v.level) / v.slope;
  };
  const shapes: PlanShape[] = [];
  for (const path of paths) {
    const axis = new PathAxis(path);
    for (const [from, to] of positiveStretches(axis.vertexDistances(), (s) => axis.height(s) + v.offset - v.level)) {
      if (to - from <= PATH_TOLERANCE) continue;
      const stretch = from <= 0 && to >= axis.length ? path : path.subPolyline(from, to);
      shapes.push(...varyingStrips(view, [stretch], local));
    }
  }
  return [...shapes, ...planStrips(view, paths, v.width / 2, v.width / 2)];
}

export const VCUT: ParametricType = {
  typeName: VCUT_TYPE,
  kinds: [{ id: "vcut", label: "Cut & fill", declarations: VCUT_DECLARATIONS }],
  solid: true,
  carver: true,
  planUnits: true,
  buildsByUnion: true,
  buildParts,
  carveBodies,
  showsCarveBodies: true,
  isParameterShown: (name, view) => {
    if (name === "bankHeight") return !view.bool("bankToLevel");
    if (name === "bankLevel") return view.bool("bankToLevel");
    return isPathFamilyParameterShown(name);
  },
  planShapes,
  mirrorFix: (view) => pathMirrorFix(view),
};
