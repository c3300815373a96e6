// The simplifier's heap: a total order (cost, then a, then b) whatever the order of pushes, kept by compaction.
import { describe, expect, it } from "vitest";
import { mulberry32 } from "../../platform/core/mulberry32";
import { MinHeap } from "./min_heap";

const drain = (heap: MinHeap) => {
  const out: [number, number, number][] = [];
  while (heap.pop()) out.push([heap.cost, heap.a, heap.b]);
  return out;
};

describe("MinHeap", () => {
  const random = mulberry32(7);
  // Few distinct costs, so most entries tie on cost; ids up to the packing limit.
  const entries: [number, number, number][] = Array.from({ length: 500 }, () => [Math.floor(random() * 4) / 4, Math.floor(random() * 2 ** 26), Math.floor(random() * 8)]);
  const sorted = [...entries].sort((x, y) => x[0] - y[0] || x[1] - y[1] || x[2] - y[2]);

  it.each([
    { order: "as given", list: entries, append: false },
    { order: "reversed", list: [...entries].reverse(), append: false },
    { order: "appended, then restored", list: entries, append: true },
  ])("pops by cost, then a, then b with the entries pushed $order", ({ list, append }) => {
    const heap = new MinHeap(append ? 7 : undefined);
    for (const [cost, a, b] of list) (append ? heap.append(cost, a, b) : heap.push(cost, a, b));
    if (append) heap.restore();
    expect(drain(heap)).toEqual(sorted);
    expect(heap.pop()).toBe(false);
  });

  it("drops what compaction rejects and pops the rest in the same order", () => {
    const heap = new MinHeap();
    for (const [cost, a, b] of entries) heap.push(cost, a, b);
    for (let i = 0; i < 50; i++) heap.pop();
    heap.compact((a, b) => (a + b) % 3 !== 0);
    heap.push(-1, 3, 0);
    expect(drain(heap)).toEqual([[-1, 3, 0], ...sorted.slice(50).filter(([, a, b]) => (a + b) % 3 !== 0)]);
  });
});
