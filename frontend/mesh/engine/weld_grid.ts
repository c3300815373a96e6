// The weld grid: a hash of cubic cells of edge 2t holding welded vertices,
// for finding the vertex a point welds onto (the first one closer than t in
// the 2 x 2 x 2 cells nearest the point) and the vertices within a radius.

const MULTIPLIER_X = 2376512323;
const MULTIPLIER_Y = 3625334849;
const MULTIPLIER_Z = 3407524639;
const KEY_MASK = 0x7fffffff;
const TWO_32 = 4294967296;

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

/** The key of cell (ix, iy, iz): 32-bit wrapping products, xor, masked to 31 bits. */
export function cellKey(ix: number, iy: number, iz: number): number {
  return (axisHash(ix, MULTIPLIER_X) ^ axisHash(iy, MULTIPLIER_Y) ^ axisHash(iz, MULTIPLIER_Z)) & KEY_MASK;
}

export class WeldGrid {
  private readonly cells = new Map<number, number[]>();
  private readonly inverseCell: number;
  private readonly toleranceSquared: number;
  private entries = 0;

  /** `position(v)` reads welded vertex v's coordinates into the given array. */
  constructor(
    readonly tolerance: number,
    private readonly position: (vertex: number, out: number[]) => void,
  ) {
    this.inverseCell = 1 / (tolerance + tolerance);
    this.toleranceSquared = tolerance * tolerance;
  }

  private readonly scratch = [0, 0, 0];

  private ownKey(x: number, y: number, z: number): number {
    const k = this.inverseCell;
    return cellKey(cellCoordinate(x * k), cellCoordinate(y * k), cellCoordinate(z * k));
  }

  insert(vertex: number, x: number, y: number, z: number): void {
    const key = this.ownKey(x, y, z);
    const list = this.cells.get(key);
    if (list) list.push(vertex);
    else this.cells.set(key, [vertex]);
    this.entries++;
  }

  /** Removes the vertex from the cell of the position it was inserted at. */
  remove(vertex: number, x: number, y: number, z: number): void {
    const list = this.cells.get(this.ownKey(x, y, z));
    if (!list) return;
    const at = list.indexOf(vertex);
    if (at < 0) return;
    list.splice(at, 1);
    this.entries--;
  }

  private firstWithin(list: number[] | undefined, x: number, y: number, z: number): number {
    if (!list) return -1;
    const p = this.scratch;
    for (const vertex of list) {
      this.position(vertex, p);
      const dx = x - p[0]!, dy = y - p[1]!, dz = z - p[2]!;
      if (dx * dx + dy * dy + dz * dz < this.toleranceSquared) return vertex;
    }
    return -1;
  }

  /** The first vertex strictly closer than t, own cell first, then its seven neighbours; -1 when none. */
  find(x: number, y: number, z: number): number {
    if (this.cells.size === 0) return -1;
    const k = this.inverseCell;
    const sx = x * k, sy = y * k, sz = z * k;
    const cx = cellCoordinate(sx), cy = cellCoordinate(sy), cz = cellCoordinate(sz);
    const hx0 = axisHash(cx, MULTIPLIER_X), hx1 = axisHash(sx >= cx ? cx + 1 : cx - 1, MULTIPLIER_X);
    const hy0 = axisHash(cy, MULTIPLIER_Y), hy1 = axisHash(sy >= cy ? cy + 1 : cy - 1, MULTIPLIER_Y);
    const hz0 = axisHash(cz, MULTIPLIER_Z), hz1 = axisHash(sz >= cz ? cz + 1 : cz - 1, MULTIPLIER_Z);
    // Cell i takes the neighbour on x, y and z where bit 2, 1 and 0 of i is set.
    for (let i = 0; i < 8; i++) {
      const key = ((i & 4 ? hx1 : hx0) ^ (i & 2 ? hy1 : hy0) ^ (i & 1 ? hz1 : hz0)) & KEY_MASK;
      const found = this.firstWithin(this.cells.get(key), x, y, z);
      if (found >= 0) return found;
    }
    return -1;
  }

  /** Every vertex within `radius` (squared distance at most radius squared). */
  within(x: number, y: number, z: number, radius: number, out: number[] = []): number[] {
    out.length = 0;
    const r2 = radius * radius;
    const p = this.scratch;
    const test = (vertex: number) => {
      this.position(vertex, p);
      const dx = x - p[0]!, dy = y - p[1]!, dz = z - p[2]!;
      if (dx * dx + dy * dy + dz * dz <= r2 && !out.includes(vertex)) out.push(vertex);
    };
    const k = this.inverseCell;
    const lo = [cellCoordinate((x - radius) * k), cellCoordinate((y - radius) * k), cellCoordinate((z - radius) * k)];
    const hi = [cellCoordinate((x + radius) * k), cellCoordinate((y + radius) * k), cellCoordinate((z + radius) * k)];
    const cellCount = (hi[0]! - lo[0]! + 1) * (hi[1]! - lo[1]! + 1) * (hi[2]! - lo[2]! + 1);
    if (!(cellCount <= this.entries)) {
      for (const list of this.cells.values()) list.forEach(test);
      return out;
    }
    for (let ix = lo[0]!; ix <= hi[0]!; ix++)
      for (let iy = lo[1]!; iy <= hi[1]!; iy++)
        for (let iz = lo[2]!; iz <= hi[2]!; iz++) this.cells.get(cellKey(ix, iy, iz))?.forEach(test);
    return out;
  }
}
