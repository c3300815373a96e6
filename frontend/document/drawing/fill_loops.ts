// Even-odd filling of point loops: the loops are resolved into outlines and
// holes, every hole is bridged into the outline around it and each outline is
// triangulated by ear clipping.
import { combineLoops } from "../../platform/core/combine_loops";
import { triangulatePolygon } from "../../platform/core/triangulate";
import { Vec2 } from "../../platform/core/vec2";
import { loopArea, type Loops } from "./outline_helpers";

export interface FilledTriangles {
  points: Vec2[];
  /** Index triples into `points`. */
  triangles: number[];
}

function containsPoint(loop: readonly Vec2[], p: Vec2): boolean {
  let inside = false;
  for (let i = 0, j = loop.length - 1; i < loop.length; j = i++) {
    const a = loop[i]!;
    const b = loop[j]!;
    if (a.y > p.y !== b.y > p.y && p.x < ((b.x - a.x) * (p.y - a.y)) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

function properlyCross(a: Vec2, b: Vec2, c: Vec2, d: Vec2): boolean {
  const orient = (p: Vec2, q: Vec2, r: Vec2) => (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
  const d1 = orient(a, b, c);
  const d2 = orient(a, b, d);
  const d3 = orient(c, d, a);
  const d4 = orient(c, d, b);
  return d1 * d2 < 0 && d3 * d4 < 0;
}

/** Joins a hole into an outline through the shortest bridge that crosses no edge. */
function bridge(outline: Vec2[], hole: readonly Vec2[], others: readonly (readonly Vec2[])[]): Vec2[] {
  let best: { i: number; j: number; distance: number } | undefined;
  const edges = [outline, hole, ...others];
  for (let j = 0; j < hole.length; j++) {
    for (let i = 0; i < outline.length; i++) {
      const a = hole[j]!;
      const b = outline[i]!;
      const distance = a.sub(b).length();
      if (best !== undefined && distance >= best.distance) continue;
      const blocked = edges.some((loop) => loop.some((p, k) => properlyCross(a, b, p, loop[(k + 1) % loop.length]!)));
      if (!blocked) best = { i, j, distance };
    }
  }
  if (best === undefined) return outline;
  const { i, j } = best;
  const rotated = [...hole.slice(j), ...hole.slice(0, j)];
  return [...outline.slice(0, i + 1), ...rotated, rotated[0]!, outline[i]!, ...outline.slice(i + 1)];
}

/** Triangles covering the even-odd region of the loops. */
export function fillLoops(loops: Loops): FilledTriangles {
  const usable = loops.filter((loop) => loop.length >= 3 && Math.abs(loopArea(loop)) > 1e-18);
  const out: FilledTriangles = { points: [], triangles: [] };
  if (usable.length === 0) return out;
  const resolved = usable.length === 1 ? [loopArea(usable[0]!) < 0 ? [...usable[0]!].reverse() : usable[0]!] : (combineLoops([usable], [(inside) => inside[0] === true])?.[0] ?? usable);
  const outlines = resolved.filter((loop) => loopArea(loop) > 0);
  const holes = resolved.filter((loop) => loopArea(loop) < 0);
  const holesOf = new Map<Vec2[], Vec2[][]>(outlines.map((o) => [o, []]));
  for (const hole of holes) {
    const around = outlines.filter((o) => containsPoint(o, hole[0]!)).sort((a, b) => loopArea(a) - loopArea(b))[0];
    if (around !== undefined) holesOf.get(around)!.push(hole);
  }
  for (const outline of outlines) {
    let ring = outline;
    const own = holesOf.get(outline)!.sort((a, b) => Math.max(...b.map((p) => p.x)) - Math.max(...a.map((p) => p.x)));
    own.forEach((hole, k) => {
      ring = bridge(ring, hole, own.slice(k + 1));
    });
    const triangles = triangulatePolygon(ring);
    if (triangles === null) continue;
    const base = out.points.length;
    out.points.push(...ring);
    for (const index of triangles) out.triangles.push(base + index);
  }
  return out;
}
