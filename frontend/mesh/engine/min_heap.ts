// A 4-ary min-heap of (cost, a, b) entries for the lossy simplifier. Each
// entry is two numbers side by side in one growable Float64Array, the cost and
// a x 2^26 + b (exact while a and b are below 2^26): no object per entry for
// the garbage collector, and with the root three slots in, a node's four
// children fill one 64-byte cache line.
//
// Entries are ordered by cost, then by a, then by b: a total order, so which
// of two equal-cost entries comes first never depends on the heap's shape or
// on when they were pushed, and `compact` may drop entries and rebuild the
// heap without changing the order of the rest.

import type { MeshScratch } from "./mesh_scratch";

/** a and b are packed as a x SPAN + b. */
const SPAN = 2 ** 26;
/** Node i is stored at slot i + ROOT_SLOT (two numbers per slot). */
const ROOT_SLOT = 3;

export class MinHeap {
  private slots: Float64Array;
  private count = 0;
  /** The entry the last `pop` took. */
  cost = 0;
  a = 0;
  b = 0;

  /** Room for `capacity` entries before the first growth (from the scratch when given). */
  constructor(capacity = 64, scratch?: MeshScratch) {
    const size = 2 * (ROOT_SLOT + Math.max(1, capacity));
    this.slots = scratch ? scratch.float64(size, false) : new Float64Array(size);
  }

  get size(): number {
    return this.count;
  }

  /** Adds an entry; a and b are integers in [0, 2^26). */
  push(cost: number, a: number, b: number): void {
    if (2 * (this.count + ROOT_SLOT) === this.slots.length) this.grow();
    const s = this.slots;
    const key = a * SPAN + b;
    let i = this.count++;
    while (i > 0) {
      const parent = (i - 1) >> 2;
      const p = 2 * (parent + ROOT_SLOT);
      const pc = s[p]!;
      if (pc < cost || (pc === cost && s[p + 1]! <= key)) break;
      const o = 2 * (i + ROOT_SLOT);
      s[o] = pc;
      s[o + 1] = s[p + 1]!;
      i = parent;
    }
    const o = 2 * (i + ROOT_SLOT);
    s[o] = cost;
    s[o + 1] = key;
  }

  /**
   * Adds an entry at the end without ordering it: cheaper than `push` for
   * many entries at once, which `restore` then orders in linear time. No
   * `pop` until then.
   */
  append(cost: number, a: number, b: number): void {
    if (2 * (this.count + ROOT_SLOT) === this.slots.length) this.grow();
    const o = 2 * (this.count++ + ROOT_SLOT);
    this.slots[o] = cost;
    this.slots[o + 1] = a * SPAN + b;
  }

  /** Orders the entries added by `append`. */
  restore(): void {
    this.compact(() => true);
  }

  private grow(): void {
    const bigger = new Float64Array(2 * this.slots.length);
    bigger.set(this.slots);
    this.slots = bigger;
  }

  /** Takes the first entry into `cost`, `a` and `b`; false when the heap is empty. */
  pop(): boolean {
    if (this.count === 0) return false;
    const s = this.slots;
    const top = 2 * ROOT_SLOT;
    this.cost = s[top]!;
    const key = s[top + 1]!;
    this.a = Math.floor(key / SPAN);
    this.b = key - this.a * SPAN;
    const n = --this.count;
    if (n > 0) {
      const last = 2 * (n + ROOT_SLOT);
      this.siftDown(0, s[last]!, s[last + 1]!, n);
    }
    return true;
  }

  /**
   * Drops every entry for which `keep(a, b)` is false and rebuilds the heap
   * (linear time): cheaper than popping entries known to be useless one by
   * one, and the order of those left is unchanged.
   */
  compact(keep: (a: number, b: number) => boolean): void {
    const s = this.slots;
    let n = 0;
    for (let i = 0; i < this.count; i++) {
      const o = 2 * (i + ROOT_SLOT);
      const key = s[o + 1]!;
      const a = Math.floor(key / SPAN);
      if (!keep(a, key - a * SPAN)) continue;
      const to = 2 * (n++ + ROOT_SLOT);
      s[to] = s[o]!;
      s[to + 1] = key;
    }
    this.count = n;
    for (let i = n > 1 ? (n - 2) >> 2 : -1; i >= 0; i--) {
      const o = 2 * (i + ROOT_SLOT);
      this.siftDown(i, s[o]!, s[o + 1]!, n);
    }
  }

  /** Places the entry (cost, key) at node i or below it, in a heap of n entries whose node i is free. */
  private siftDown(i: number, cost: number, key: number, n: number): void {
    const s = this.slots;
    for (;;) {
      const first = 4 * i + 1;
      if (first >= n) break;
      const end = first + 4 < n ? first + 4 : n;
      let c = 2 * (first + ROOT_SLOT);
      let child = first;
      let cc = s[c]!, ck = s[c + 1]!;
      for (let k = first + 1; k < end; k++) {
        const o = 2 * (k + ROOT_SLOT);
        const oc = s[o]!;
        if (oc < cc || (oc === cc && s[o + 1]! < ck)) {
          child = k;
          c = o;
          cc = oc;
          ck = s[o + 1]!;
        }
      }
      if (cost < cc || (cost === cc && key <= ck)) break;
      const o = 2 * (i + ROOT_SLOT);
      s[o] = cc;
      s[o + 1] = ck;
      i = child;
    }
    const o = 2 * (i + ROOT_SLOT);
    s[o] = cost;
    s[o + 1] = key;
  }
}
