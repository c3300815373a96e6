// Tiling a region of a shared plane into counter-clockwise triangles: loops
// cut where they pass a point twice, nested into outlines with holes, the
// holes bridged in and the result ear clipped; triangles whose centroid lies
// outside the region are dropped and the kept area must match the region's.
// A region that does not tile is cut in two by a horizontal line (through its
// largest hole, else its middle) and each half tiled again, six cuts deep.
import { Vec2 } from "../../../platform/core/vec2";
import { triangulatePolygon } from "../../../platform/core/triangulate";
import { bridgeHoles, PolygonSet, signedArea } from "../../../track/geometry/polygon_set";
import { regionBoolean, regionInsideTest, type Region2 } from "./plane_paths";
import type { Triangle2 } from "./plane_outline_trace";

const MAX_DEPTH = 6;

interface Extent {
  lx: number;
  ly: number;
  hx: number;
  hy: number;
}

function extentOf(loops: readonly (readonly Vec2[])[]): Extent {
  const e = { lx: Infinity, ly: Infinity, hx: -Infinity, hy: -Infinity };
  for (const loop of loops)
    for (const p of loop) {
      e.lx = Math.min(e.lx, p.x);
      e.ly = Math.min(e.ly, p.y);
      e.hx = Math.max(e.hx, p.x);
      e.hy = Math.max(e.hy, p.y);
    }
  return e;
}

/** A loop cut into loops that pass no point twice (points in one cell of the tolerance count as one). */
function cutAtRepeats(loop: readonly Vec2[], tolerance: number): Vec2[][] {
  const work = [loop.slice()];
  const out: Vec2[][] = [];
  const cell = (p: Vec2) => `${Math.round(p.x / tolerance)},${Math.round(p.y / tolerance)}`;
  while (work.length > 0) {
    const points = work.pop()!;
    const seen = new Map<string, number>();
    let cut = false;
    for (let j = 0; j < points.length && !cut; j++) {
      const key = cell(points[j]!);
      const i = seen.get(key);
      if (i === undefined) seen.set(key, j);
      else if (j - i >= 2 && !(i === 0 && j === points.length - 1)) {
        work.push(points.slice(i, j), [...points.slice(j), ...points.slice(0, i)]);
        cut = true;
      }
    }
    if (!cut && points.length >= 3) out.push(points);
  }
  return out;
}

/** The region's triangles by ear clipping, or undefined when they miss its area. */
function tiledOnce(region: Region2, extent: number): Triangle2[] | undefined {
  const merge = Math.max(1e-15, 1e-6 * extent);
  const loops = region.flatMap((loop) => cutAtRepeats(loop, merge));
  const set = PolygonSet.fromLoops(loops);
  const inside = regionInsideTest(region);
  const triangles: Triangle2[] = [];
  let regionArea = 0, keptArea = 0, perimeter = 0;
  for (const loop of region) for (let i = 0; i < loop.length; i++) perimeter += loop[i]!.distance(loop[(i + 1) % loop.length]!);
  for (const record of set.nesting()) {
    regionArea += Math.abs(signedArea(record.outer)) - record.holes.reduce((sum, h) => sum + Math.abs(signedArea(h)), 0);
    // Holes bridged into the outer loop, which is ear clipped; a hole without a bridge leaves the area short.
    const { points } = bridgeHoles(record);
    const indices = triangulatePolygon(points) ?? [];
    for (let t = 0; t + 2 < indices.length; t += 3) {
      const corners = [points[indices[t]!]!, points[indices[t + 1]!]!, points[indices[t + 2]!]!] as const;
      const area = signedArea(corners);
      if (!(area > 0)) continue;
      const centre = new Vec2((corners[0].x + corners[1].x + corners[2].x) / 3, (corners[0].y + corners[1].y + corners[2].y) / 3);
      if (!inside(centre)) continue;
      triangles.push(corners);
      keptArea += area;
    }
  }
  return Math.abs(keptArea - regionArea) <= 4 * perimeter * extent * 1e-6 ? triangles : undefined;
}

/** The counter-clockwise triangles of a region, or undefined when it cannot be tiled. */
export function tileRegion(region: Region2, depth = 0): Triangle2[] | undefined {
  if (region.length === 0) return [];
  const e = extentOf(region);
  const extent = Math.hypot(e.hx - e.lx, e.hy - e.ly);
  const once = tiledOnce(region, extent);
  if (once || depth >= MAX_DEPTH) return once;
  // The largest hole: the loop of largest area after the largest (the outer one).
  const byArea = region.map((loop) => ({ loop, area: Math.abs(signedArea(loop)) })).sort((x, y) => y.area - x.area);
  const hole = byArea[1]?.loop;
  const height = e.hy - e.ly;
  let y = hole ? hole.reduce((sum, p) => sum + p.y, 0) / hole.length : 0.5 * (e.ly + e.hy);
  y = Math.min(e.hy - 0.001 * height, Math.max(e.ly + 0.001 * height, y));
  const pad = extent + 1;
  const below = [[new Vec2(e.lx - pad, e.ly - pad), new Vec2(e.hx + pad, e.ly - pad), new Vec2(e.hx + pad, y), new Vec2(e.lx - pad, y)]];
  const above = [[new Vec2(e.lx - pad, y), new Vec2(e.hx + pad, y), new Vec2(e.hx + pad, e.hy + pad), new Vec2(e.lx - pad, e.hy + pad)]];
  const out: Triangle2[] = [];
  for (const half of [below, above]) {
    const part = regionBoolean(region, half, "intersection");
    const tiles = part && tileRegion(part, depth + 1);
    if (!tiles) return undefined;
    out.push(...tiles);
  }
  return out;
}
