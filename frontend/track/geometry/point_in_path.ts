// Point in a `Path2d` by a horizontal ray, under the even-odd or the nonzero
// rule. Open sub-paths are closed by a line for the test; a point on an edge
// counts as inside.
import type { Point2Like } from "../../platform/core/vec2";
import { LineSegment, type CurveSegment } from "./segment";
import type { Path2d } from "./path2d";

export type FillRule = "evenodd" | "nonzero";

export interface PointInPathResult {
  inside: boolean;
  /** Even-odd only: the crossings left and right of the point have different parities. */
  error: boolean;
}

const ON_EDGE = 1e-9;

function edgesOf(path: Path2d): CurveSegment[] {
  const edges: CurveSegment[] = [];
  for (const sub of path.subPaths) {
    edges.push(...sub.segments);
    if (!sub.closed && sub.start !== undefined && sub.end !== undefined && !sub.start.equals(sub.end)) {
      edges.push(new LineSegment(sub.end, sub.start));
    }
  }
  return edges;
}

/** The x where a y-monotone piece [t0, t1] of the segment meets the height y, by bisection. */
function crossingX(segment: CurveSegment, t0: number, t1: number, y: number): number {
  let lo = t0;
  let hi = t1;
  const rising = segment.pointAt(t1).y > segment.pointAt(t0).y;
  for (let i = 0; i < 60; i++) {
    const mid = (lo + hi) / 2;
    const below = segment.pointAt(mid).y < y;
    if (below === rising) lo = mid;
    else hi = mid;
  }
  return segment.pointAt((lo + hi) / 2).x;
}

export function pointInPath(path: Path2d, point: Point2Like, rule: FillRule = "evenodd"): PointInPathResult {
  const outside = { inside: false, error: false };
  const box = path.bbox();
  if (box.isEmpty() || !box.containsPoint(point)) return outside;
  let left = 0;
  let right = 0;
  let winding = 0;
  for (const segment of edgesOf(path)) {
    const breaks = [0, ...segment.extremaParameters("y"), 1];
    for (let i = 0; i + 1 < breaks.length; i++) {
      const t0 = breaks[i]!;
      const t1 = breaks[i + 1]!;
      const p0 = segment.pointAt(t0);
      const p1 = segment.pointAt(t1);
      if (p0.y === p1.y) {
        // A horizontal stretch through the point counts it as inside.
        if (Math.abs(p0.y - point.y) <= ON_EDGE && point.x >= Math.min(p0.x, p1.x) - ON_EDGE && point.x <= Math.max(p0.x, p1.x) + ON_EDGE) {
          return { inside: true, error: false };
        }
        continue;
      }
      const lower = Math.min(p0.y, p1.y);
      const upper = Math.max(p0.y, p1.y);
      // Half-open in y, so that a vertex shared by two edges is counted once.
      if (point.y < lower || point.y >= upper) {
        if (point.y === upper && Math.abs((p0.y === upper ? p0.x : p1.x) - point.x) <= ON_EDGE) return { inside: true, error: false };
        continue;
      }
      const x = crossingX(segment, t0, t1, point.y);
      if (Math.abs(x - point.x) <= ON_EDGE) return { inside: true, error: false };
      if (x < point.x) left++;
      else {
        right++;
        winding += p1.y > p0.y ? 1 : -1;
      }
    }
  }
  if (rule === "nonzero") return { inside: winding !== 0, error: false };
  return { inside: right % 2 === 1, error: left % 2 !== right % 2 };
}
