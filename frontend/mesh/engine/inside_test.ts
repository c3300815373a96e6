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

  /** The vote of one ray: undefined when it is unreliable. */
  private ray(x: number, y: number, z: number, d: readonly number[]): boolean | undefined {
    let hits = 0, winding = 0;
    const data = this.data, dx = d[0]!, dy = d[1]!, dz = d[2]!;
    for (let o = 0, end = STRIDE * this.count; o < end; o += STRIDE) {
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
    for (const d of DIRECTIONS) {
      const vote = this.ray(x, y, z, d);
      if (vote === undefined) continue;
      votes.push(vote);
      if (votes.length >= 3 && votes.every((v) => v === votes[0])) break;
    }
    if (votes.length === 0) return false;
    return votes.filter(Boolean).length * 2 > votes.length;
  }
}
