// Whether a point lies inside a set of triangles: rays along nine fixed
// directions count their crossings; a ray that grazes a triangle or passes
// near an edge is unreliable. Three agreeing reliable rays settle it;
// otherwise the majority of the reliable rays decides.

const DIRECTIONS = [
  [0.532, 0.198, 0.823],
  [-0.741, 0.611, 0.279],
  [0.288, -0.837, 0.466],
  [-0.372, -0.451, -0.811],
  [0.914, -0.233, -0.331],
  [-0.201, 0.869, -0.452],
  [0.655, 0.503, -0.564],
  [-0.833, -0.276, 0.479],
  [0.121, 0.947, 0.297],
].map(([x, y, z]) => {
  const length = Math.hypot(x!, y!, z!);
  return [x! / length, y! / length, z! / length] as const;
});

const GRAZING = 0.02;
const EDGE_MARGIN = 1e-4;

export type InsideMode = "parity" | "winding";

/** Numbers kept per triangle: its first corner, its two edges from it, its normal and the normal's length. */
const STRIDE = 13;

export class InsideTest {
  private readonly lower = [Infinity, Infinity, Infinity];
  private readonly upper = [-Infinity, -Infinity, -Infinity];
  /** Per triangle with a normal, STRIDE numbers (edges and normals made once, not per ray). */
  private readonly data: Float64Array;
  private readonly count: number;
  /** Per direction, the triangles binned by where they lie across it (a ray then tests only its own cell's). */
  private readonly grids: (DirectionGrid | undefined)[] = [];

  /** `triangles`: nine numbers per triangle. */
  constructor(
    triangles: readonly ArrayLike<number>[],
    private readonly mode: InsideMode = "parity",
  ) {
    for (const p of triangles)
      for (let k = 0; k < 9; k++) {
        const a = k % 3;
        this.lower[a] = Math.min(this.lower[a]!, p[k]!);
        this.upper[a] = Math.max(this.upper[a]!, p[k]!);
      }
    const diagonal = Math.hypot(this.upper[0]! - this.lower[0]!, this.upper[1]! - this.lower[1]!, this.upper[2]! - this.lower[2]!);
    const margin = 1e-9 * (Number.isFinite(diagonal) ? diagonal : 0);
    for (let a = 0; a < 3; a++) {
      this.lower[a] = this.lower[a]! - margin;
      this.upper[a] = this.upper[a]! + margin;
    }
    const data = new Float64Array(STRIDE * triangles.length);
    let count = 0;
    for (const p of triangles) {
      const e1x = p[3]! - p[0]!, e1y = p[4]! - p[1]!, e1z = p[5]! - p[2]!;
      const e2x = p[6]! - p[0]!, e2y = p[7]! - p[1]!, e2z = p[8]! - p[2]!;
      const nx = e1y * e2z - e1z * e2y, ny = e1z * e2x - e1x * e2z, nz = e1x * e2y - e1y * e2x;
      const nLength = Math.hypot(nx, ny, nz);
      if (!(nLength > 0)) continue;
      data.set([p[0]!, p[1]!, p[2]!, e1x, e1y, e1z, e2x, e2y, e2z, nx, ny, nz, nLength], STRIDE * count++);
    }
    this.data = data;
    this.count = count;
  }

  /** The grid of direction `index`, made at its first ray. */
  private gridOf(index: number): DirectionGrid {
    let grid = this.grids[index];
    if (grid === undefined) grid = this.grids[index] = new DirectionGrid(this.data, this.count, DIRECTIONS[index]!);
    return grid;
  }

  /** The vote of one ray: undefined when it is unreliable. */
  private ray(x: number, y: number, z: number, index: number): boolean | undefined {
    let hits = 0, winding = 0;
    const d = DIRECTIONS[index]!;
    const data = this.data, dx = d[0]!, dy = d[1]!, dz = d[2]!;
    const grid = this.gridOf(index);
    const cell = grid.cellOf(x, y, z);
    // Beyond the grid the ray meets no triangle.
    if (cell < 0) return false;
    const items = grid.items;
    for (let i = grid.offsets[cell]!, end = grid.offsets[cell + 1]!; i < end; i++) {
      const o = STRIDE * items[i]!;
      const e1x = data[o + 3]!, e1y = data[o + 4]!, e1z = data[o + 5]!;
      const e2x = data[o + 6]!, e2y = data[o + 7]!, e2z = data[o + 8]!;
      const hx = dy * e2z - dz * e2y, hy = dz * e2x - dx * e2z, hz = dx * e2y - dy * e2x;
      const det = e1x * hx + e1y * hy + e1z * hz;
      if (det === 0) continue;
      const sx = x - data[o]!, sy = y - data[o + 1]!, sz = z - data[o + 2]!;
      const inverse = 1 / det;
      const u = (sx * hx + sy * hy + sz * hz) * inverse;
      if (u < -EDGE_MARGIN || u > 1 + EDGE_MARGIN) continue;
      const qx = sy * e1z - sz * e1y, qy = sz * e1x - sx * e1z, qz = sx * e1y - sy * e1x;
      const v = (dx * qx + dy * qy + dz * qz) * inverse;
      if (v < -EDGE_MARGIN || u + v > 1 + EDGE_MARGIN) continue;
      const distance = (e2x * qx + e2y * qy + e2z * qz) * inverse;
      if (!(distance > 0)) continue;
      const facing = (data[o + 9]! * dx + data[o + 10]! * dy + data[o + 11]! * dz) / data[o + 12]!;
      if (Math.abs(facing) < GRAZING) return undefined;
      if (u < EDGE_MARGIN || v < EDGE_MARGIN || 1 - u - v < EDGE_MARGIN) return undefined;
      hits++;
      winding += facing > 0 ? 1 : -1;
    }
    return this.mode === "parity" ? hits % 2 === 1 : winding !== 0;
  }

  contains(x: number, y: number, z: number): boolean {
    if (!(x >= this.lower[0]! && x <= this.upper[0]! && y >= this.lower[1]! && y <= this.upper[1]! && z >= this.lower[2]! && z <= this.upper[2]!)) return false;
    const votes: boolean[] = [];
    for (let index = 0; index < DIRECTIONS.length; index++) {
      const vote = this.ray(x, y, z, index);
      if (vote === undefined) continue;
      votes.push(vote);
      if (votes.length >= 3 && votes.every((v) => v === votes[0])) break;
    }
    if (votes.length === 0) return false;
    return votes.filter(Boolean).length * 2 > votes.length;
  }
}

/**
 * The triangles seen along one direction: each is binned, by its shadow on
 * the plane across the direction (grown by the rays' edge margin), into the
 * cells of a square grid of about one cell per triangle. A ray along the
 * direction can meet only the triangles of the cell its start lies in.
 */
class DirectionGrid {
  readonly offsets: Int32Array;
  readonly items: Int32Array;
  private readonly ax: number;
  private readonly ay: number;
  private readonly az: number;
  private readonly bx: number;
  private readonly by: number;
  private readonly bz: number;
  private lowA = Infinity;
  private lowB = Infinity;
  private readonly highA: number;
  private readonly highB: number;
  private scaleA = 0;
  private scaleB = 0;
  private readonly size: number;

  constructor(data: Float64Array, count: number, d: readonly number[]) {
    // Two unit axes across the direction.
    const [dx, dy, dz] = d as [number, number, number];
    const helper = Math.abs(dx) < 0.9 ? [1, 0, 0] : [0, 1, 0];
    let ax = dy * helper[2]! - dz * helper[1]!, ay = dz * helper[0]! - dx * helper[2]!, az = dx * helper[1]! - dy * helper[0]!;
    const length = Math.sqrt(ax * ax + ay * ay + az * az);
    ax /= length;
    ay /= length;
    az /= length;
    this.ax = ax;
    this.ay = ay;
    this.az = az;
    this.bx = dy * az - dz * ay;
    this.by = dz * ax - dx * az;
    this.bz = dx * ay - dy * ax;
    const boxes = new Float64Array(4 * count);
    let highA = -Infinity, highB = -Infinity;
    for (let t = 0; t < count; t++) {
      const o = STRIDE * t;
      const px = data[o]!, py = data[o + 1]!, pz = data[o + 2]!;
      let la = Infinity, ha = -Infinity, lb = Infinity, hb = -Infinity;
      for (let k = 0; k < 3; k++) {
        const x = px + (k === 1 ? data[o + 3]! : k === 2 ? data[o + 6]! : 0);
        const y = py + (k === 1 ? data[o + 4]! : k === 2 ? data[o + 7]! : 0);
        const z = pz + (k === 1 ? data[o + 5]! : k === 2 ? data[o + 8]! : 0);
        const a = this.along(x, y, z, true), b = this.along(x, y, z, false);
        la = Math.min(la, a);
        ha = Math.max(ha, a);
        lb = Math.min(lb, b);
        hb = Math.max(hb, b);
      }
      // The rays accept points a little outside a triangle (the edge margin in barycentric terms).
      const grow = 1e-3 * Math.max(ha - la, hb - lb);
      boxes.set([la - grow, ha + grow, lb - grow, hb + grow], 4 * t);
      this.lowA = Math.min(this.lowA, la - grow);
      this.lowB = Math.min(this.lowB, lb - grow);
      highA = Math.max(highA, ha + grow);
      highB = Math.max(highB, hb + grow);
    }
    this.size = Math.max(1, Math.ceil(Math.sqrt(count)));
    this.scaleA = highA > this.lowA ? this.size / (highA - this.lowA) : 0;
    this.scaleB = highB > this.lowB ? this.size / (highB - this.lowB) : 0;
    this.highA = highA;
    this.highB = highB;
    const cells = this.size * this.size;
    const offsets = new Int32Array(cells + 1);
    const visit = (t: number, into: (cell: number) => void) => {
      const a0 = this.index(boxes[4 * t]!, this.lowA, this.scaleA), a1 = this.index(boxes[4 * t + 1]!, this.lowA, this.scaleA);
      const b0 = this.index(boxes[4 * t + 2]!, this.lowB, this.scaleB), b1 = this.index(boxes[4 * t + 3]!, this.lowB, this.scaleB);
      for (let b = b0; b <= b1; b++) for (let a = a0; a <= a1; a++) into(b * this.size + a);
    };
    for (let t = 0; t < count; t++) visit(t, (cell) => offsets[cell + 1]!++);
    for (let c = 0; c < cells; c++) offsets[c + 1]! += offsets[c]!;
    const items = new Int32Array(offsets[cells]!);
    const fill = offsets.slice(0, cells);
    for (let t = 0; t < count; t++) visit(t, (cell) => (items[fill[cell]!++] = t));
    this.offsets = offsets;
    this.items = items;
  }

  private along(x: number, y: number, z: number, first: boolean): number {
    return first ? this.ax * x + this.ay * y + this.az * z : this.bx * x + this.by * y + this.bz * z;
  }

  private index(v: number, low: number, scale: number): number {
    return Math.min(this.size - 1, Math.max(0, Math.floor((v - low) * scale)));
  }

  /** The cell the point's ray runs through, or -1 when it passes beside every triangle. */
  cellOf(x: number, y: number, z: number): number {
    const a = this.along(x, y, z, true), b = this.along(x, y, z, false);
    if (!(a >= this.lowA && a <= this.highA && b >= this.lowB && b <= this.highB)) return -1;
    return this.index(b, this.lowB, this.scaleB) * this.size + this.index(a, this.lowA, this.scaleA);
  }
}
