// A box tree over item boxes (six numbers each: lower x y z, upper x y z):
// items are split at the median of the longest axis of their centres until
// at most four remain; a query lists every item whose box touches the given
// box (closed boxes).

const LEAF_SIZE = 4;

export class BoxTree {
  /** Per node: its box. */
  private readonly nodeBoxes: Float64Array;
  /** Per node: its left child (inner) or its first item position, negated minus one (leaf). */
  private readonly nodeStart: Int32Array;
  /** Per node: its right child (inner) or its item count (leaf). */
  private readonly nodeCount: Int32Array;
  private nodes = 0;
  private readonly order: Int32Array;
  private readonly stack: Int32Array;

  constructor(private readonly boxes: Float64Array) {
    const n = boxes.length / 6;
    const capacity = Math.max(1, 2 * n);
    this.nodeBoxes = new Float64Array(6 * capacity);
    this.nodeStart = new Int32Array(capacity);
    this.nodeCount = new Int32Array(capacity);
    this.stack = new Int32Array(capacity + 64);
    this.order = new Int32Array(n);
    for (let i = 0; i < n; i++) this.order[i] = i;
    if (n > 0) this.build(0, n);
  }

  get size(): number {
    return this.order.length;
  }

  private build(first: number, end: number): number {
    const node = this.nodes++;
    const b = this.boxes;
    let lx = Infinity, ly = Infinity, lz = Infinity, hx = -Infinity, hy = -Infinity, hz = -Infinity;
    let clx = Infinity, cly = Infinity, clz = Infinity, chx = -Infinity, chy = -Infinity, chz = -Infinity;
    for (let i = first; i < end; i++) {
      const o = 6 * this.order[i]!;
      lx = Math.min(lx, b[o]!);
      ly = Math.min(ly, b[o + 1]!);
      lz = Math.min(lz, b[o + 2]!);
      hx = Math.max(hx, b[o + 3]!);
      hy = Math.max(hy, b[o + 4]!);
      hz = Math.max(hz, b[o + 5]!);
      const cx = b[o]! + b[o + 3]!, cy = b[o + 1]! + b[o + 4]!, cz = b[o + 2]! + b[o + 5]!;
      clx = Math.min(clx, cx);
      cly = Math.min(cly, cy);
      clz = Math.min(clz, cz);
      chx = Math.max(chx, cx);
      chy = Math.max(chy, cy);
      chz = Math.max(chz, cz);
    }
    const nb = this.nodeBoxes, o = 6 * node;
    nb[o] = lx;
    nb[o + 1] = ly;
    nb[o + 2] = lz;
    nb[o + 3] = hx;
    nb[o + 4] = hy;
    nb[o + 5] = hz;
    const ex = chx - clx, ey = chy - cly, ez = chz - clz;
    if (end - first <= LEAF_SIZE || !(ex > 0 || ey > 0 || ez > 0)) {
      this.nodeStart[node] = -first - 1;
      this.nodeCount[node] = end - first;
      return node;
    }
    const axis = ex >= ey && ex >= ez ? 0 : ey >= ez ? 1 : 2;
    const mid = (first + end) >> 1;
    this.select(first, end, mid, axis);
    this.nodeStart[node] = this.build(first, mid);
    this.nodeCount[node] = this.build(mid, end);
    return node;
  }

  private centre(item: number, axis: number): number {
    return this.boxes[6 * item + axis]! + this.boxes[6 * item + 3 + axis]!;
  }

  /** Partial sort of order[first, end) so that position k holds the k-th centre along the axis. */
  private select(first: number, end: number, k: number, axis: number): void {
    const order = this.order;
    let lo = first, hi = end - 1;
    while (hi > lo) {
      const pivot = this.centre(order[(lo + hi) >> 1]!, axis);
      let i = lo, j = hi;
      while (i <= j) {
        while (this.centre(order[i]!, axis) < pivot) i++;
        while (this.centre(order[j]!, axis) > pivot) j--;
        if (i <= j) {
          const swap = order[i]!;
          order[i] = order[j]!;
          order[j] = swap;
          i++;
          j--;
        }
      }
      if (k <= j) hi = j;
      else if (k >= i) lo = i;
      else return;
    }
  }

  /** Items whose boxes touch the box [lower x y z, upper x y z]. */
  query(lx: number, ly: number, lz: number, hx: number, hy: number, hz: number, out: number[] = []): number[] {
    out.length = 0;
    if (this.order.length === 0 || !(lx <= hx && ly <= hy && lz <= hz)) return out;
    const stack = this.stack;
    let top = 0;
    stack[top++] = 0;
    const nb = this.nodeBoxes;
    const b = this.boxes;
    while (top > 0) {
      const node = stack[--top]!;
      const o = 6 * node;
      if (nb[o]! > hx || nb[o + 3]! < lx || nb[o + 1]! > hy || nb[o + 4]! < ly || nb[o + 2]! > hz || nb[o + 5]! < lz) continue;
      const start = this.nodeStart[node]!;
      if (start >= 0) {
        stack[top++] = this.nodeCount[node]!;
        stack[top++] = start;
        continue;
      }
      const first = -start - 1;
      for (let i = first; i < first + this.nodeCount[node]!; i++) {
        const item = this.order[i]!;
        const q = 6 * item;
        if (b[q]! > hx || b[q + 3]! < lx || b[q + 1]! > hy || b[q + 4]! < ly || b[q + 2]! > hz || b[q + 5]! < lz) continue;
        out.push(item);
      }
    }
    return out;
  }
}
