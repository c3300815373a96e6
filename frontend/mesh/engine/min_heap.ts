// A binary min-heap of (cost, a, b) entries, each entry three numbers side by
// side in one growable Float64Array: no object per entry for the garbage
// collector, and one cache line read per level of a sift instead of three.

export class MinHeap {
  private entries = new Float64Array(3 * 64);
  private count = 0;
  /** The entry the last `pop` took. */
  cost = 0;
  a = 0;
  b = 0;

  get size(): number {
    return this.count;
  }

  push(cost: number, a: number, b: number): void {
    if (3 * this.count === this.entries.length) {
      const bigger = new Float64Array(2 * this.entries.length);
      bigger.set(this.entries);
      this.entries = bigger;
    }
    const e = this.entries;
    let i = this.count++;
    while (i > 0) {
      const parent = (i - 1) >> 1;
      const p = 3 * parent;
      if (e[p]! <= cost) break;
      const o = 3 * i;
      e[o] = e[p]!;
      e[o + 1] = e[p + 1]!;
      e[o + 2] = e[p + 2]!;
      i = parent;
    }
    const o = 3 * i;
    e[o] = cost;
    e[o + 1] = a;
    e[o + 2] = b;
  }

  /** Takes the cheapest entry into `cost`, `a` and `b`; false when the heap is empty. */
  pop(): boolean {
    if (this.count === 0) return false;
    const e = this.entries;
    this.cost = e[0]!;
    this.a = e[1]!;
    this.b = e[2]!;
    const n = --this.count;
    if (n > 0) {
      const last = 3 * n;
      const cost = e[last]!, a = e[last + 1]!, b = e[last + 2]!;
      let i = 0;
      for (;;) {
        const left = 2 * i + 1;
        if (left >= n) break;
        const right = left + 1;
        const child = right < n && e[3 * right]! < e[3 * left]! ? right : left;
        const c = 3 * child;
        if (e[c]! >= cost) break;
        const o = 3 * i;
        e[o] = e[c]!;
        e[o + 1] = e[c + 1]!;
        e[o + 2] = e[c + 2]!;
        i = child;
      }
      const o = 3 * i;
      e[o] = cost;
      e[o + 1] = a;
      e[o + 2] = b;
    }
    return true;
  }
}
