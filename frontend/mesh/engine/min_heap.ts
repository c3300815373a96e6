// A binary min-heap of (cost, a, b) entries in growable typed arrays: no
// object per entry for the garbage collector.

export class MinHeap {
  private costs = new Float64Array(64);
  private firsts = new Int32Array(64);
  private seconds = new Int32Array(64);
  private count = 0;
  /** The entry the last `pop` took. */
  cost = 0;
  a = 0;
  b = 0;

  get size(): number {
    return this.count;
  }

  private grow(): void {
    const grow = <T extends Float64Array | Int32Array>(array: T, make: (n: number) => T): T => {
      const bigger = make(array.length * 2);
      bigger.set(array);
      return bigger;
    };
    this.costs = grow(this.costs, (n) => new Float64Array(n));
    this.firsts = grow(this.firsts, (n) => new Int32Array(n));
    this.seconds = grow(this.seconds, (n) => new Int32Array(n));
  }

  push(cost: number, a: number, b: number): void {
    if (this.count === this.costs.length) this.grow();
    const costs = this.costs, firsts = this.firsts, seconds = this.seconds;
    let i = this.count++;
    while (i > 0) {
      const parent = (i - 1) >> 1;
      if (costs[parent]! <= cost) break;
      costs[i] = costs[parent]!;
      firsts[i] = firsts[parent]!;
      seconds[i] = seconds[parent]!;
      i = parent;
    }
    costs[i] = cost;
    firsts[i] = a;
    seconds[i] = b;
  }

  /** Takes the cheapest entry into `cost`, `a` and `b`; false when the heap is empty. */
  pop(): boolean {
    if (this.count === 0) return false;
    const costs = this.costs, firsts = this.firsts, seconds = this.seconds;
    this.cost = costs[0]!;
    this.a = firsts[0]!;
    this.b = seconds[0]!;
    const n = --this.count;
    if (n > 0) {
      const cost = costs[n]!, a = firsts[n]!, b = seconds[n]!;
      let i = 0;
      for (;;) {
        const left = 2 * i + 1;
        if (left >= n) break;
        const right = left + 1;
        const child = right < n && costs[right]! < costs[left]! ? right : left;
        if (costs[child]! >= cost) break;
        costs[i] = costs[child]!;
        firsts[i] = firsts[child]!;
        seconds[i] = seconds[child]!;
        i = child;
      }
      costs[i] = cost;
      firsts[i] = a;
      seconds[i] = b;
    }
    return true;
  }
}
