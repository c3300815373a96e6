// Triangles of a planar polygon with holes: the holes bridged into the outer
// loop and ear clipped; when that fails, the fill triangulation of the loops,
// which may add points.
import { triangulatePolygon, type TriangulateOptions } from "../../platform/core/triangulate";
import { Vec2, type Point2Like } from "../../platform/core/vec2";
import { Vec3, type Point3Like } from "../../platform/core/vec3";
import { bridgeHoles, signedArea } from "../../track/geometry/polygon_set";
import { fillTriangulation } from "../../track/geometry/region_fill";
import { oriented } from "./sweep/profile_region";

export interface PolygonTriangles<P> {
  points: P[];
  /** Index triples into `points`, counter-clockwise in the polygon's plane. */
  triangles: number[];
}

/** Triangles of a 2-D polygon with holes, counter-clockwise; none for an outer loop of fewer than 3 points. */
export function triangulateRegion(outer: readonly Point2Like[], holes: readonly (readonly Point2Like[])[] = [], options: TriangulateOptions = {}): PolygonTriangles<Vec2> {
  if (outer.length < 3) return { points: [], triangles: [] };
  const rings = holes.filter((h) => h.length >= 3).map((h) => h.map(Vec2.from));
  const points = outer.map(Vec2.from);
  // Without holes there is nothing to bridge: the outer loop counter-clockwise, as bridging would give it.
  const bridged = rings.length === 0 ? { points: signedArea(points) < 0 ? points.reverse() : points, failed: [] } : bridgeHoles({ outer: points, holes: rings });
  const triangles = bridged.failed.length === 0 ? triangulatePolygon(bridged.points, options) : null;
  if (triangles !== null) return { points: bridged.points, triangles };
  // Under the nonzero rule a clockwise hole inside a counter-clockwise outer loop stays empty.
  return fillTriangulation([oriented(outer, true), ...holes.map((h) => oriented(h, false))]);
}

/** The most points for which the pairwise check of `sameSmallProjection` is cheaper than a lookup table. */
const SMALL_POLYGON = 16;

/**
 * Whether the triangulation kept a small polygon's points as they were, in
 * order, no two of them projecting alike: then each lifts to its own original
 * (the lookup by projection would find the same point), as most outlines of
 * a few points do.
 */
function sameSmallProjection(points: readonly Vec2[], originals: readonly Vec3[], u: number, v: number): boolean {
  const n = originals.length;
  if (points.length !== n || n > SMALL_POLYGON) return false;
  for (let i = 0; i < n; i++) {
    const q = points[i]!;
    if (q.x !== coordinate(originals[i]!, u) || q.y !== coordinate(originals[i]!, v)) return false;
    for (let j = 0; j < i; j++) if (points[j]!.x === q.x && points[j]!.y === q.y) return false;
  }
  return true;
}

/** The axes a plane whose normal is mostly along x, y or z is projected on (u x v along that axis). */
const PROJECTION_AXES: readonly (readonly [number, number])[] = [
  [1, 2],
  [2, 0],
  [0, 1],
];

function coordinate(p: Point3Like, axis: number): number {
  return axis === 0 ? p.x : axis === 1 ? p.y : p.z;
}

/**
 * Triangles of a polygon in 3-D with its normal: projected on the two axes
 * other than the normal's dominant one (swapped so that the projection keeps
 * the orientation), triangulated, lifted back; oriented to face the normal.
 */
export function triangulatePlanarPolygon(
  outer: readonly Point3Like[],
  holes: readonly (readonly Point3Like[])[],
  normal: Point3Like,
  options: TriangulateOptions = {},
): PolygonTriangles<Vec3> {
  const n = Vec3.from(normal);
  const ax = Math.abs(n.x);
  const ay = Math.abs(n.y);
  const az = Math.abs(n.z);
  const dominant = az >= ax && az >= ay ? 2 : ay >= ax ? 1 : 0;
  const negative = !(coordinate(n, dominant) >= 0);
  // Axis pairs (u, v) with u x v along +dominant axis; swapped for a negative normal.
  const u = negative ? PROJECTION_AXES[dominant]![1] : PROJECTION_AXES[dominant]![0];
  const v = negative ? PROJECTION_AXES[dominant]![0] : PROJECTION_AXES[dominant]![1];
  const project = (p: Point3Like) => new Vec2(coordinate(p, u), coordinate(p, v));
  const flat = triangulateRegion(outer.map(project), holes.map((h) => h.map(project)), options);
  const originals = outer.map(Vec3.from);
  for (const hole of holes) for (const p of hole) originals.push(Vec3.from(p));
  const inOrder = sameSmallProjection(flat.points, originals, u, v);
  if (inOrder) return { points: originals, triangles: flat.triangles };
  const byProjection = new Map<string, Vec3>();
  for (const p of originals) byProjection.set(`${coordinate(p, u)},${coordinate(p, v)}`, p);
  const lift = (q: Vec2): Vec3 => {
    const match = byProjection.get(`${q.x},${q.y}`);
    if (match) return match;
    // A point the fill added: on the polygon's plane through the first point.
    const origin = originals[0]!;
    const w = 3 - u - v;
    const coords = [0, 0, 0];
    coords[u] = q.x;
    coords[v] = q.y;
    const nw = coordinate(n, w);
    coords[w] = nw === 0 ? coordinate(origin, w) : coordinate(origin, w) - (coordinate(n, u) * (q.x - coordinate(origin, u)) + coordinate(n, v) * (q.y - coordinate(origin, v))) / nw;
    return new Vec3(coords[0]!, coords[1]!, coords[2]!);
  };
  return { points: flat.points.map(lift), triangles: flat.triangles };
}
