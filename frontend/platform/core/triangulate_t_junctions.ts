// T-junction repair after ear clipping: an outline vertex that lies inside a
// triangle's edge (pruned as a flat tip, so in no triangle) is brought back by
// splitting that triangle into a fan along the edge.
import type { Point2Like } from "./vec2";

const MAX_ROUNDS = 8;

/** Vertex indices sorted by x (stably; an x that is not a number sorts last) for windowed searches. */
class SortedByX {
  readonly order: number[];
  readonly xs: number[];

  constructor(points: readonly Point2Like[]) {
    this.order = points.map((_, i) => i);
    this.order.sort((i, j) => {
      const a = points[i]!.x;
      const b = points[j]!.x;
      if (Number.isNaN(a) || Number.isNaN(b)) return Number.isNaN(a) === Number.isNaN(b) ? 0 : Number.isNaN(a) ? 1 : -1;
      return a - b;
    });
    this.xs = this.order.map((i) => points[i]!.x);
  }

  lowerBound(x: number): number {
    let lo = 0;
    let hi = this.xs.length;
    while (lo < hi) {
      const mid = (lo + hi) >>> 1;
      if (this.xs[mid]! < x) lo = mid + 1;
      else hi = mid;
    }
    return lo;
  }
}

/**
 * Splits triangles along the edge with the most outline vertices strictly inside
 * it, up to 8 rounds while something changes. The distance tolerance is
 * `mergeTol` for edges that are not outline edges and `edgeEps` for outline edges;
 * a vertex within `mergeTol` of either end along the edge is not taken.
 */
export function repairTJunctions(
  points: readonly Point2Like[],
  triangles: readonly number[],
  mergeTol: number,
  edgeEps: number,
): number[] {
  const n = points.length;
  const index = new SortedByX(points);
  let current = [...triangles];
  for (let round = 0; round < MAX_ROUNDS; round++) {
    const next: number[] = [];
    let split = false;
    for (let i = 0; i + 2 < current.length; i += 3) {
      const corners = [current[i]!, current[i + 1]!, current[i + 2]!];
      let best: { s: number; t: number; o: number; vertices: { v: number; along: number }[] } | null = null;
      for (let e = 0; e < 3; e++) {
        const s = corners[e]!;
        const t = corners[(e + 1) % 3]!;
        const o = corners[(e + 2) % 3]!;
        const outlineEdge = t === (s + 1) % n || s === (t + 1) % n;
        const w = outlineEdge ? edgeEps : mergeTol;
        const ps = points[s]!;
        const pt = points[t]!;
        const ux = pt.x - ps.x;
        const uy = pt.y - ps.y;
        const length2 = ux * ux + uy * uy;
        if (!(length2 > 0)) continue;
        const margin = mergeTol / Math.sqrt(length2);
        const vertices: { v: number; along: number }[] = [];
        const maxX = Math.max(ps.x, pt.x) + w;
        for (let k = index.lowerBound(Math.min(ps.x, pt.x) - w); k < n && index.xs[k]! <= maxX; k++) {
          const v = index.order[k]!;
          if (v === s || v === t || v === o) continue;
          const vx = points[v]!.x - ps.x;
          const vy = points[v]!.y - ps.y;
          const along = (ux * vx + uy * vy) / length2;
          if (!(along > margin && along < 1 - margin)) continue;
          const cross = vy * ux - vx * uy;
          if (cross * cross <= length2 * w * w) vertices.push({ v, along });
        }
        if (vertices.length > (best?.vertices.length ?? 0)) best = { s, t, o, vertices };
      }
      if (!best) {
        next.push(...corners);
        continue;
      }
      split = true;
      const chain = [best.s, ...best.vertices.sort((a, b) => a.along - b.along).map((x) => x.v), best.t];
      for (let k = 0; k + 1 < chain.length; k++) next.push(chain[k]!, chain[k + 1]!, best.o);
    }
    current = next;
    if (!split) break;
  }
  return current;
}
