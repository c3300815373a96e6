// The lofted body: profile loops normalised to the unit box and swept
// through cross-section stations as quads, normals smoothed within the
// smoothing angle, the first and last stations capped; and its
// self-intersection test.
import { Vec2, type Point2Like } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import type { Material } from "../../render/materials/material";
import { faceNormal } from "../../render/mesh/face_normal";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { BuilderMesh, type MeshOutput } from "./builder_mesh";
import { triangulateRegion } from "./planar_triangulation";
import { oriented, type ProfileRegion } from "./sweep/profile_region";
import { interpolateStations, refineStations, stationPlacer, stationPoint, type Station } from "./stations";

/** The smoothing angle of a standard profile body, degrees. */
export const STANDARD_SMOOTHING_ANGLE = 35;

/** Outer loops counter-clockwise, holes clockwise, all scaled together: x centred on the bounds to -1..1, y 0..1. */
export function normalisedRegions(regions: readonly ProfileRegion[]): { outer: Vec2[]; holes: Vec2[][] }[] {
  const all = regions.flatMap((r) => [r.outer, ...(r.holes ?? [])]).flat();
  if (all.length === 0) return [];
  const lowX = Math.min(...all.map((p) => p.x));
  const highX = Math.max(...all.map((p) => p.x));
  const lowY = Math.min(...all.map((p) => p.y));
  const highY = Math.max(...all.map((p) => p.y));
  const mx = (lowX + highX) / 2;
  const sx = (highX - lowX) / 2 || 1;
  const sy = highY - lowY || 1;
  const unit = (loop: readonly Point2Like[]) => loop.map((p) => new Vec2((p.x - mx) / sx, (p.y - lowY) / sy));
  return regions.map((r) => ({ outer: oriented(unit(r.outer), true), holes: (r.holes ?? []).map((h) => oriented(unit(h), false)) }));
}

export interface LoftedBody {
  mesh: TriMesh;
  selfIntersects: boolean;
}

/**
 * The body through the stations (sorted and refined); each quad's corners get
 * the average of the adjacent quads' normals within the smoothing angle.
 */
export function loftedBody(regions: readonly ProfileRegion[], stations: readonly Station[], material?: Material, smoothingAngle = STANDARD_SMOOTHING_ANGLE, output?: MeshOutput): LoftedBody {
  const out = new BuilderMesh(material, output);
  const refined = refineStations(stations);
  const unit = normalisedRegions(regions);
  if (refined.length < 2 || unit.length === 0) return { mesh: out.mesh, selfIntersects: false };
  const cosLimit = Math.cos((smoothingAngle * Math.PI) / 180);
  const loops = unit.flatMap((r) => [r.outer, ...r.holes]);
  for (const loop of loops) {
    const n = loop.length;
    const grid = refined.map((s) => loop.map(stationPlacer(s)));
    // Face normal of quad (k, j): between stations k, k+1 and loop points j, j+1.
    const faces = grid.slice(0, -1).map((row, k) =>
      row.map((a, j) => {
        const b = row[(j + 1) % n]!;
        const c = grid[k + 1]![(j + 1) % n]!;
        const d = grid[k + 1]![j]!;
        return faceNormal(a, b, c) ?? faceNormal(a, c, d) ?? new Vec3();
      }),
    );
    const K = faces.length;
    // The average of the normals of the quads around grid point (gridK, gridJ) within the smoothing angle of this face.
    const cornerNormal = (face: Vec3, gridK: number, gridJ: number) => {
      let sum = new Vec3();
      for (const [fk, fj] of [
        [gridK - 1, gridJ - 1],
        [gridK - 1, gridJ],
        [gridK, gridJ - 1],
        [gridK, gridJ],
      ] as const) {
        if (fk < 0 || fk >= K) continue;
        const other = faces[fk]![(fj + n) % n]!;
        if (other.dot(face) >= cosLimit) sum = sum.add(other);
      }
      return sum.length() > 0 ? sum.normalize() : face;
    };
    for (let k = 0; k < K; k++) {
      for (let j = 0; j < n; j++) {
        const face = faces[k]![j]!;
        if (face.length() === 0) continue;
        const corners: [number, number][] = [
          [k, j],
          [k, (j + 1) % n],
          [k + 1, (j + 1) % n],
          [k + 1, j],
        ];
        const indices = corners.map(([gk, gj]) => out.vertex(grid[gk]![gj]!, cornerNormal(face, gk, gj), new Vec2(gj / n, gk / K)));
        const [a, b, c, d] = indices as [number, number, number, number];
        const p = (i: number) => out.mesh.position(i);
        if (faceNormal(p(a), p(b), p(c))) out.triangle(a, b, c);
        if (faceNormal(p(a), p(c), p(d))) out.triangle(a, c, d);
      }
    }
  }
  for (const [station, facing] of [
    [refined[0]!, -1],
    [refined[refined.length - 1]!, 1],
  ] as const) {
    for (const region of unit) {
      const flat = triangulateRegion(region.outer, region.holes);
      const positions = flat.points.map((p) => stationPoint(station, p));
      for (let t = 0; t + 2 < flat.triangles.length; t += 3) {
        const [a, b, c] = [flat.triangles[t]!, flat.triangles[t + 1]!, flat.triangles[t + 2]!];
        const order = facing > 0 ? [a, b, c] : [a, c, b];
        const normal = faceNormal(positions[order[0]!]!, positions[order[1]!]!, positions[order[2]!]!);
        if (!normal) continue;
        const [i, j, k] = order.map((v) => out.vertex(positions[v]!, normal, flat.points[v]));
        out.triangle(i!, j!, k!);
      }
    }
  }
  return { mesh: out.mesh, selfIntersects: selfIntersectsBetween(refined, loops) };
}

/** The direction of the body's axis at a station: x turned by its tilt and yaw. */
function stationAxis(s: Station): Vec3 {
  return stationPoint(s, new Vec2(0, 0.5)).sub(stationPoint({ ...s, x: s.x - 1 }, new Vec2(0, 0.5))).normalize();
}

/** Whether the body through the stations (sorted and refined) self-intersects, without building it. */
export function loftSelfIntersects(regions: readonly ProfileRegion[], stations: readonly Station[]): boolean {
  const refined = refineStations(stations);
  const unit = normalisedRegions(regions);
  if (refined.length < 2 || unit.length === 0) return false;
  return selfIntersectsBetween(
    refined,
    unit.flatMap((r) => [r.outer, ...r.holes]),
  );
}

/**
 * The body self-intersects when a station lies behind the plane of a station
 * two or more places earlier, or when between two stations a profile point
 * moves backwards along the body's axis (checked at 0, 0.5 and 1 of the
 * interval); tolerance 1e-9 of the size. Each station's points, axis and
 * centre are placed once.
 */
function selfIntersectsBetween(stations: readonly Station[], loops: readonly Vec2[][]): boolean {
  const size = Math.max(1, ...stations.map((s) => Math.max(Math.abs(s.x), Math.abs(s.halfWidth), Math.abs(s.floor), Math.abs(s.roof))));
  const tolerance = 1e-9 * size;
  const points = loops.flat();
  const middle = new Vec2(0, 0.5);
  const placed = stations.map((s) => points.map(stationPlacer(s)));
  const axes = stations.map(stationAxis);
  const centres = stations.map((s) => stationPoint(s, middle));
  for (let k = 2; k < stations.length; k++) {
    for (let earlier = 0; earlier + 2 <= k; earlier++) {
      const axis = axes[earlier]!;
      const centre = centres[earlier]!;
      if (placed[k]!.some((q) => q.sub(centre).dot(axis) < -tolerance)) return true;
    }
  }
  for (let k = 0; k + 1 < stations.length; k++) {
    const from = placed[k]!;
    const to = placed[k + 1]!;
    for (const axis of [axes[k]!, stationAxis(interpolateStations(stations[k]!, stations[k + 1]!, 0.5)), axes[k + 1]!]) {
      if (to.some((q, j) => q.sub(from[j]!).dot(axis) < -tolerance)) return true;
    }
  }
  return false;
}
