// The weld grid: a hash of cubic cells of edge 2t holding welded vertices,
// for finding the vertex a point welds onto (the first one closer than t in
// the 2 x 2 x 2 cells nearest the point) and the vertices within a radius.
// Cells live in a flat open-addressing table keyed by the 31-bit cell key;
// each cell's vertices form a list in insertion order chained through one
// typed array indexed by vertex, so a grid of millions of vertices makes no
// object per cell or vertex.

import type { MeshScratch } from "./mesh_scratch";

const MULTIPLIER_X = 2376512323;
const MULTIPLIER_Y = 3625334849;
const MULTIPLIER_Z = 3407524639;
const KEY_MASK = 0x7fffffff;
const TWO_32 = 4294967296;
const NONE = -1;

/** The cell coordinate of a scaled coordinate: rounded to the nearest integer, halves up. */
export function cellCoordinate(s: number): number {
  if (!Number.isFinite(s)) return s;
  const f = Math.floor(s);
  return s - f >= 0.5 ? f + 1 : f;
}

function axisHash(c: number, multiplier: number): number {
  if (!Number.isFinite(c)) return 0;
  let wrapped = c % TWO_32;
  if (wrapped < 0) wrapped += TWO_32;
  return Math.imul(wrapped | 0, multiplier | 0);
}

/** Half a cell squared (the tolerance in cell units), with room for the rounding of k x t. */
const REACH_SQUARED = 0.25 * (1 + 1e-12);

/**
 * The squared distance, in cell units, from scaled coordinate s to the face
 * of its cell c toward the neighbour `find` probes, less a bound on the
 * rounding of s and of a vertex's scaled coordinate; 0 when not a number.
 */
function gapSquared(s: number, c: number): number {
  const gap = (s >= c ? c + 0.5 - s : s - (c - 0.5)) - (1e-9 + 1e-15 * Math.abs(s));
  return gap > 0 ? gap * gap : 0;
}

/** The key of cell (ix, iy, iz): 32-bit wrapping products, xor, masked to 31 bits. */
export function cellKey(ix: number, iy: number, iz: number): number {
  return (axisHash(ix, MULTIPLIER_X) ^ axisHash(iy, MULTIPLIER_Y) ^ axisHash(iz, MULTIPLIER_Z)) & KEY_MASK;
}

/** The table slot of a 31-bit key: a multiplicative mix, so neighbouring keys spread. */
function slotOf(key: number, mask: number): number {
  const h = Math.imul(key ^ (key >>> 15), 0x2c1b3c6d);
  return (h ^ (h >>> 12)) & mask;
}

export class WeldGrid {
  /** Per table slot: its cell key, or -1 for an empty slot. */
  private slotKeys: Int32Array;
  /** Per table slot: the first and the last vertex of its cell, -1 when the cell is empty. */
  private slotHeads: Int32Array;
  private slotTails: Int32Array;
  private mask: number;
  private cellCount = 0;
  /** Cell keys in order of their cell's first use (the order of the full scan). */
  private cellOrder: Int32Array;
  /** Per vertex: the next vertex of its cell, -1 at the end; -2 when the vertex is in no cell. */
  private nextInCell: Int32Array;
  /** Per vertex: 1 when it was retired (still chained in its cell, but never found). */
  private retired: Uint8Array;
  private readonly inverseCell: number;
  private readonly toleranceSquared: number;
  private entries = 0;

  /** `positions` holds welded vertex v's coordinates at 3v, 3v + 1 and 3v + 2 (given anew when its owner grows it). */
  constructor(
    readonly tolerance: number,
    public positions: ArrayLike<number>,
    expectedVertices = 16,
    scratch?: MeshScratch,
  ) {
    this.inverseCell = 1 / (tolerance + tolerance);
    this.toleranceSquared = tolerance * tolerance;
    let capacity = 16;
    while (capacity < 2 * expectedVertices) capacity *= 2;
    const int32 = (length: number) => (scratch ? scratch.int32(length, false) : new Int32Array(length));
    this.slotKeys = int32(capacity).fill(NONE);
    this.slotHeads = int32(capacity).fill(NONE);
    this.slotTails = int32(capacity).fill(NONE);
    this.mask = capacity - 1;
    this.cellOrder = int32(Math.max(16, expectedVertices));
    this.nextInCell = int32(Math.max(16, expectedVertices)).fill(-2);
    this.retired = scratch ? scratch.uint8(this.nextInCell.length) : new Uint8Array(this.nextInCell.length);
  }

  private ownKey(x: number, y: number, z: number): number {
    const k = this.inverseCell;
    return cellKey(cellCoordinate(x * k), cellCoordinate(y * k), cellCoordinate(z * k));
  }

  /** The slot holding the key, or -1. */
  private slotFor(key: number): number {
    const keys = this.slotKeys, mask = this.mask;
    for (let i = slotOf(key, mask); ; i = (i + 1) & mask) {
      const k = keys[i]!;
      if (k === key) return i;
      if (k === NONE) return NONE;
    }
  }

  /** The slot of the key, made (with an empty cell) when missing. */
  private slotMade(key: number): number {
    if (2 * (this.cellCount + 1) > this.slotKeys.length) this.growTable();
    const keys = this.slotKeys, mask = this.mask;
    for (let i = slotOf(key, mask); ; i = (i + 1) & mask) {
      const k = keys[i]!;
      if (k === key) return i;
      if (k === NONE) {
        keys[i] = key;
        if (this.cellCount === this.cellOrder.length) this.cellOrder = grown(this.cellOrder, 0);
        this.cellOrder[this.cellCount++] = key;
        return i;
      }
    }
  }

  private growTable(): void {
    const keys = this.slotKeys, heads = this.slotHeads, tails = this.slotTails;
    const capacity = 2 * keys.length;
    this.slotKeys = new Int32Array(capacity).fill(NONE);
    this.slotHeads = new Int32Array(capacity).fill(NONE);
    this.slotTails = new Int32Array(capacity).fill(NONE);
    this.mask = capacity - 1;
    for (let s = 0; s < keys.length; s++) {
      const key = keys[s]!;
      if (key === NONE) continue;
      let i = slotOf(key, this.mask);
      while (this.slotKeys[i] !== NONE) i = (i + 1) & this.mask;
      this.slotKeys[i] = key;
      this.slotHeads[i] = heads[s]!;
      this.slotTails[i] = tails[s]!;
    }
  }

  insert(vertex: number, x: number, y: number, z: number): void {
    while (vertex >= this.nextInCell.length) {
      this.nextInCell = grown(this.nextInCell, -2);
      const retired = new Uint8Array(this.nextInCell.length);
      retired.set(this.retired);
      this.retired = retired;
    }
    if (this.nextInCell[vertex] !== -2) return;
    const slot = this.slotMade(this.ownKey(x, y, z));
    const tail = this.slotTails[slot]!;
    if (tail === NONE) this.slotHeads[slot] = vertex;
    else this.nextInCell[tail] = vertex;
    this.slotTails[slot] = vertex;
    this.nextInCell[vertex] = NONE;
    this.entries++;
  }

  /** Removes the vertex from the cell of the position it was inserted at. */
  remove(vertex: number, x: number, y: number, z: number): void {
    if (vertex >= this.nextInCell.length || this.nextInCell[vertex] === -2) return;
    const slot = this.slotFor(this.ownKey(x, y, z));
    if (slot === NONE) return;
    const next = this.nextInCell;
    let previous = NONE;
    for (let v = this.slotHeads[slot]!; v !== NONE; previous = v, v = next[v]!) {
      if (v !== vertex) continue;
      if (previous === NONE) this.slotHeads[slot] = next[v]!;
      else next[previous] = next[v]!;
      if (this.slotTails[slot] === v) this.slotTails[slot] = previous;
      next[v] = -2;
      if (this.retired[v]) this.retired[v] = 0;
      else this.entries--;
      return;
    }
  }

  /**
   * Takes the vertex out of every answer without unlinking it from its cell:
   * cheaper than `remove` for the many vertices a simplifier merges away,
   * and the order of the others stays as it was.
   */
  retire(vertex: number): void {
    if (vertex >= this.nextInCell.length || this.nextInCell[vertex] === -2 || this.retired[vertex]) return;
    this.retired[vertex] = 1;
    this.entries--;
  }

  /** The first vertex of the cell with the key strictly closer than t to the point; -1 when none. */
  private firstWithin(key: number, x: number, y: number, z: number): number {
    const slot = this.slotFor(key);
    if (slot === NONE) return NONE;
    const p = this.positions, next = this.nextInCell, t2 = this.toleranceSquared;
    for (let v = this.slotHeads[slot]!; v !== NONE; v = next[v]!) {
      const dx = x - p[3 * v]!, dy = y - p[3 * v + 1]!, dz = z - p[3 * v + 2]!;
      if (dx * dx + dy * dy + dz * dz < t2 && !this.retired[v]) return v;
    }
    return NONE;
  }

  /** The first vertex strictly closer than t, own cell first, then those of its seven neighbours it can reach; -1 when none. */
  find(x: number, y: number, z: number): number {
    if (this.cellCount === 0) return NONE;
    const k = this.inverseCell;
    const sx = x * k, sy = y * k, sz = z * k;
    const cx = cellCoordinate(sx), cy = cellCoordinate(sy), cz = cellCoordinate(sz);
    const hx0 = axisHash(cx, MULTIPLIER_X), hx1 = axisHash(sx >= cx ? cx + 1 : cx - 1, MULTIPLIER_X);
    const hy0 = axisHash(cy, MULTIPLIER_Y), hy1 = axisHash(sy >= cy ? cy + 1 : cy - 1, MULTIPLIER_Y);
    const hz0 = axisHash(cz, MULTIPLIER_Z), hz1 = axisHash(sz >= cz ? cz + 1 : cz - 1, MULTIPLIER_Z);
    // The squared gaps to the neighbour on each axis, in cell units (t is half a cell): a neighbour whose nearest
    // point is t or more away holds no vertex closer than t, so it is not probed. Each gap is shortened by a bound
    // on the rounding of the scaled coordinates; a gap that is not a number (an infinite point) counts as none.
    const gx = gapSquared(sx, cx), gy = gapSquared(sy, cy), gz = gapSquared(sz, cz);
    // Cell i takes the neighbour on x, y and z where bit 2, 1 and 0 of i is set.
    for (let i = 0; i < 8; i++) {
      if ((i & 4 ? gx : 0) + (i & 2 ? gy : 0) + (i & 1 ? gz : 0) >= REACH_SQUARED) continue;
      const key = ((i & 4 ? hx1 : hx0) ^ (i & 2 ? hy1 : hy0) ^ (i & 1 ? hz1 : hz0)) & KEY_MASK;
      const found = this.firstWithin(key, x, y, z);
      if (found >= 0) return found;
    }
    return NONE;
  }

  /** Adds the vertices of the cell with the key within the squared radius of the point to `out`, each once. */
  private collect(key: number, x: number, y: number, z: number, r2: number, out: number[]): void {
    const slot = this.slotFor(key);
    if (slot === NONE) return;
    const p = this.positions, next = this.nextInCell;
    for (let v = this.slotHeads[slot]!; v !== NONE; v = next[v]!) {
      const dx = x - p[3 * v]!, dy = y - p[3 * v + 1]!, dz = z - p[3 * v + 2]!;
      if (dx * dx + dy * dy + dz * dz <= r2 && !this.retired[v] && !out.includes(v)) out.push(v);
    }
  }

  /** Every vertex within `radius` (squared distance at most radius squared). */
  within(x: number, y: number, z: number, radius: number, out: number[] = []): number[] {
    out.length = 0;
    const r2 = radius * radius;
    const k = this.inverseCell;
    const lx = cellCoordinate((x - radius) * k), ly = cellCoordinate((y - radius) * k), lz = cellCoordinate((z - radius) * k);
    const hx = cellCoordinate((x + radius) * k), hy = cellCoordinate((y + radius) * k), hz = cellCoordinate((z + radius) * k);
    const cells = (hx - lx + 1) * (hy - ly + 1) * (hz - lz + 1);
    if (!(cells <= this.entries)) {
      for (let i = 0; i < this.cellCount; i++) this.collect(this.cellOrder[i]!, x, y, z, r2, out);
      return out;
    }
    for (let ix = lx; ix <= hx; ix++) for (let iy = ly; iy <= hy; iy++) for (let iz = lz; iz <= hz; iz++) this.collect(cellKey(ix, iy, iz), x, y, z, r2, out);
    return out;
  }
}

/** A copy of the array at twice its length, the new part filled with `fill`. */
function grown(array: Int32Array, fill: number): Int32Array {
  const bigger = new Int32Array(2 * array.length).fill(fill);
  bigger.set(array);
  return bigger;
}
