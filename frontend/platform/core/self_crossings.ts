// Removes small self-crossings of an open point chain: a loop that the chain makes
// within a few segments is cut out at its crossing point.
import { Vec2, type Point2Like } from "./vec2";

const LOOK_AHEAD = 63;

function properCrossing(a: Point2Like, b: Point2Like, c: Point2Like, d: Point2Like): Vec2 | null {
  const d1x = b.x - a.x;
  const d1y = b.y - a.y;
  const d2x = d.x - c.x;
  const d2y = d.y - c.y;
  const denominator = d1x * d2y - d1y * d2x;
  if (denominator === 0) return null;
  const t = ((c.x - a.x) * d2y - (c.y - a.y) * d2x) / denominator;
  const u = ((c.x - a.x) * d1y - (c.y - a.y) * d1x) / denominator;
  if (!(t > 0 && t < 1 && u > 0 && u < 1)) return null;
  return new Vec2(a.x + t * d1x, a.y + t * d1y);
}

/**
 * When segment i crosses a later segment j (j from i + 2 to i + 63), the points
 * between them are replaced by the crossing point. Changes `points` in place and
 * answers the number of removals.
 */
export function removeSmallSelfCrossings(points: Point2Like[]): number {
  let removals = 0;
  let i = 0;
  while (i + 1 < points.length) {
    let crossed = false;
    for (let j = i + 2; j <= i + LOOK_AHEAD && j + 1 < points.length; j++) {
      const crossing = properCrossing(points[i]!, points[i + 1]!, points[j]!, points[j + 1]!);
      if (crossing) {
        points.splice(i + 1, j - i, crossing);
        removals++;
        crossed = true;
        break;
      }
    }
    if (!crossed) i++;
  }
  return removals;
}
