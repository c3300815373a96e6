// Pairs of overlapping 2-D boxes by a sweep along x: the candidate pairs of
// the segment intersection searches, without testing every pair.
import type { Box2 } from "../../platform/core/box";

/** Calls `visit(i, j)` (i < j) for every pair of boxes that overlap, touching included; `margin` grows every box. */
export function forEachOverlappingPair(boxes: readonly Box2[], margin: number, visit: (i: number, j: number) => void): void {
  const order = boxes.map((_, i) => i).filter((i) => !boxes[i]!.isEmpty());
  order.sort((i, j) => boxes[i]!.lower.x - boxes[j]!.lower.x);
  const active: number[] = [];
  for (const i of order) {
    const box = boxes[i]!;
    const left = box.lower.x - 2 * margin;
    let kept = 0;
    for (const j of active) {
      const other = boxes[j]!;
      if (other.upper.x < left) continue;
      active[kept++] = j;
      if (other.lower.y <= box.upper.y + 2 * margin && box.lower.y <= other.upper.y + 2 * margin) visit(Math.min(i, j), Math.max(i, j));
    }
    active.length = kept;
    active.push(i);
  }
}
