// Points of a box kept in z-order (Morton order of a 32768 × 32768 cell grid)
// as a doubly linked list, so that the points inside a query box are found by
// walking the list from a point inside that box in both directions while the
// codes stay between the codes of the box's corners. Points can be removed
// and moved onto the position of another point; nothing is allocated after
// construction.

const CELLS = 32767;

/** Spreads the low 16 bits of v to the even bit positions. */
function spread(v: number): number {
  v = (v | (v << 8)) & 0x00ff00ff;
  v = (v | (v << 4)) & 0x0f0f0f0f;
  v = (v | (v << 2)) & 0x33333333;
  return (v | (v << 1)) & 0x55555555;
}

export class ZOrderIndex {
  /** The z-order code of every point. */
  readonly code: Uint32Array;
  /** Neighbours in z-order, −1 at the ends and for removed points. */
  readonly previous: Int32Array;
  readonly following: Int32Array;
  private readonly minX: number;
  private readonly minY: number;
  private readonly scaleX: number;
  private readonly scaleY: number;

  constructor(
    x: Float64Array,
    y: Float64Array,
    box: { minX: number; minY: number; maxX: number; maxY: number },
  ) {
    const n = x.length;
    this.minX = box.minX;
    this.minY = box.minY;
    this.scaleX = box.maxX > box.minX ? CELLS / (box.maxX - box.minX) : 0;
    this.scaleY = box.maxY > box.minY ? CELLS / (box.maxY - box.minY) : 0;
    this.code = new Uint32Array(n);
    this.previous = new Int32Array(n);
    this.following = new Int32Array(n);
    for (let i = 0; i < n; i++) this.code[i] = this.codeAt(x[i]!, y[i]!);
    // Sorted by code, then by index: code × n + index is exact in a double while n < 2^23.
    let order: ArrayLike<number>;
    if (n < 2 ** 23) {
      const keys = new Float64Array(n);
      for (let i = 0; i < n; i++) keys[i] = this.code[i]! * n + i;
      keys.sort();
      for (let k = 0; k < n; k++) keys[k] = keys[k]! % n;
      order = keys;
    } else {
      const code = this.code;
      order = Int32Array.from({ length: n }, (_, i) => i).sort((a, b) => code[a]! - code[b]! || a - b);
    }
    let last = -1;
    for (let k = 0; k < n; k++) {
      const i = order[k]!;
      this.previous[i] = last;
      if (last >= 0) this.following[last] = i;
      last = i;
    }
    if (last >= 0) this.following[last] = -1;
  }

  /** The code of a position; coordinates that are not numbers, or lie outside the box, count as its nearest edge. */
  codeAt(px: number, py: number): number {
    const cx = Math.floor((px - this.minX) * this.scaleX);
    const cy = Math.floor((py - this.minY) * this.scaleY);
    const ix = cx >= 0 ? (cx <= CELLS ? cx : CELLS) : 0;
    const iy = cy >= 0 ? (cy <= CELLS ? cy : CELLS) : 0;
    return (spread(ix) | (spread(iy) << 1)) >>> 0;
  }

  remove(i: number): void {
    const a = this.previous[i]!;
    const b = this.following[i]!;
    if (a >= 0) this.following[a] = b;
    if (b >= 0) this.previous[b] = a;
    this.previous[i] = -1;
    this.following[i] = -1;
  }

  /** Moves point i to the position of point target (its code and its place in the list, right after target). */
  moveOnto(i: number, target: number): void {
    if (i === target) return;
    this.remove(i);
    const b = this.following[target]!;
    this.code[i] = this.code[target]!;
    this.previous[i] = target;
    this.following[i] = b;
    this.following[target] = i;
    if (b >= 0) this.previous[b] = i;
  }
}
