// 3-D transform as a 4 x 4 matrix, stored column by column (the WebGL layout):
// element (row r, column c) is m[c * 4 + r].
import { Vec3, type Point3Like } from "./vec3";

export class Mat4 {
  readonly m: Float64Array;

  constructor(values?: ArrayLike<number>) {
    this.m = new Float64Array(16);
    if (values) this.m.set(values);
    else this.m[0] = this.m[5] = this.m[10] = this.m[15] = 1;
  }

  static identity(): Mat4 {
    return new Mat4();
  }

  /** From rows, as the matrix is written on paper. */
  static fromRows(rows: readonly (readonly number[])[]): Mat4 {
    const out = new Mat4(new Float64Array(16));
    for (let r = 0; r < 4; r++) for (let c = 0; c < 4; c++) out.m[c * 4 + r] = rows[r]?.[c] ?? 0;
    return out;
  }

  static translation(x: number, y: number, z: number): Mat4 {
    const out = new Mat4();
    out.m[12] = x;
    out.m[13] = y;
    out.m[14] = z;
    return out;
  }

  static rotationX(angle: number): Mat4 {
    const c = Math.cos(angle);
    const s = Math.sin(angle);
    return Mat4.fromRows([[1, 0, 0, 0], [0, c, -s, 0], [0, s, c, 0], [0, 0, 0, 1]]);
  }

  static rotationY(angle: number): Mat4 {
    const c = Math.cos(angle);
    const s = Math.sin(angle);
    return Mat4.fromRows([[c, 0, s, 0], [0, 1, 0, 0], [-s, 0, c, 0], [0, 0, 0, 1]]);
  }

  static rotationZ(angle: number): Mat4 {
    const c = Math.cos(angle);
    const s = Math.sin(angle);
    return Mat4.fromRows([[c, -s, 0, 0], [s, c, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]]);
  }

  /** Rotation by `angle` radians about `axis` (right-handed); identity for a zero axis. */
  static rotationAxis(axis: Point3Like, angle: number): Mat4 {
    const u = Vec3.from(axis);
    const length = u.length();
    if (length < Number.EPSILON) return new Mat4();
    const x = u.x / length;
    const y = u.y / length;
    const z = u.z / length;
    const c = Math.cos(angle);
    const s = Math.sin(angle);
    const t = 1 - c;
    return Mat4.fromRows([
      [t * x * x + c, t * x * y - s * z, t * x * z + s * y, 0],
      [t * x * y + s * z, t * y * y + c, t * y * z - s * x, 0],
      [t * x * z - s * y, t * y * z + s * x, t * z * z + c, 0],
      [0, 0, 0, 1],
    ]);
  }

  get(row: number, column: number): number {
    return this.m[column * 4 + row]!;
  }

  /** this × other: `other` is applied first. */
  multiply(other: Mat4): Mat4 {
    const a = this.m;
    const b = other.m;
    const out = new Float64Array(16);
    for (let c = 0; c < 4; c++) {
      for (let r = 0; r < 4; r++) {
        out[c * 4 + r] =
          a[r]! * b[c * 4]! + a[4 + r]! * b[c * 4 + 1]! + a[8 + r]! * b[c * 4 + 2]! + a[12 + r]! * b[c * 4 + 3]!;
      }
    }
    return new Mat4(out);
  }

  transpose(): Mat4 {
    const out = new Float64Array(16);
    for (let r = 0; r < 4; r++) for (let c = 0; c < 4; c++) out[r * 4 + c] = this.m[c * 4 + r]!;
    return new Mat4(out);
  }

  /** The inverse by cofactors; null when the matrix is singular. */
  inverse(): Mat4 | null {
    const m = this.m;
    const inv = new Float64Array(16);
    inv[0] = m[5]! * m[10]! * m[15]! - m[5]! * m[11]! * m[14]! - m[9]! * m[6]! * m[15]! + m[9]! * m[7]! * m[14]! + m[13]! * m[6]! * m[11]! - m[13]! * m[7]! * m[10]!;
    inv[4] = -m[4]! * m[10]! * m[15]! + m[4]! * m[11]! * m[14]! + m[8]! * m[6]! * m[15]! - m[8]! * m[7]! * m[14]! - m[12]! * m[6]! * m[11]! + m[12]! * m[7]! * m[10]!;
    inv[8] = m[4]! * m[9]! * m[15]! - m[4]! * m[11]! * m[13]! - m[8]! * m[5]! * m[15]! + m[8]! * m[7]! * m[13]! + m[12]! * m[5]! * m[11]! - m[12]! * m[7]! * m[9]!;
    inv[12] = -m[4]! * m[9]! * m[14]! + m[4]! * m[10]! * m[13]! + m[8]! * m[5]! * m[14]! - m[8]! * m[6]! * m[13]! - m[12]! * m[5]! * m[10]! + m[12]! * m[6]! * m[9]!;
    inv[1] = -m[1]! * m[10]! * m[15]! + m[1]! * m[11]! * m[14]! + m[9]! * m[2]! * m[15]! - m[9]! * m[3]! * m[14]! - m[13]! * m[2]! * m[11]! + m[13]! * m[3]! * m[10]!;
    inv[5] = m[0]! * m[10]! * m[15]! - m[0]! * m[11]! * m[14]! - m[8]! * m[2]! * m[15]! + m[8]! * m[3]! * m[14]! + m[12]! * m[2]! * m[11]! - m[12]! * m[3]! * m[10]!;
    inv[9] = -m[0]! * m[9]! * m[15]! + m[0]! * m[11]! * m[13]! + m[8]! * m[1]! * m[15]! - m[8]! * m[3]! * m[13]! - m[12]! * m[1]! * m[11]! + m[12]! * m[3]! * m[9]!;
    inv[13] = m[0]! * m[9]! * m[14]! - m[0]! * m[10]! * m[13]! - m[8]! * m[1]! * m[14]! + m[8]! * m[2]! * m[13]! + m[12]! * m[1]! * m[10]! - m[12]! * m[2]! * m[9]!;
    inv[2] = m[1]! * m[6]! * m[15]! - m[1]! * m[7]! * m[14]! - m[5]! * m[2]! * m[15]! + m[5]! * m[3]! * m[14]! + m[13]! * m[2]! * m[7]! - m[13]! * m[3]! * m[6]!;
    inv[6] = -m[0]! * m[6]! * m[15]! + m[0]! * m[7]! * m[14]! + m[4]! * m[2]! * m[15]! - m[4]! * m[3]! * m[14]! - m[12]! * m[2]! * m[7]! + m[12]! * m[3]! * m[6]!;
    inv[10] = m[0]! * m[5]! * m[15]! - m[0]! * m[7]! * m[13]! - m[4]! * m[1]! * m[15]! + m[4]! * m[3]! * m[13]! + m[12]! * m[1]! * m[7]! - m[12]! * m[3]! * m[5]!;
    inv[14] = -m[0]! * m[5]! * m[14]! + m[0]! * m[6]! * m[13]! + m[4]! * m[1]! * m[14]! - m[4]! * m[2]! * m[13]! - m[12]! * m[1]! * m[6]! + m[12]! * m[2]! * m[5]!;
    inv[3] = -m[1]! * m[6]! * m[11]! + m[1]! * m[7]! * m[10]! + m[5]! * m[2]! * m[11]! - m[5]! * m[3]! * m[10]! - m[9]! * m[2]! * m[7]! + m[9]! * m[3]! * m[6]!;
    inv[7] = m[0]! * m[6]! * m[11]! - m[0]! * m[7]! * m[10]! - m[4]! * m[2]! * m[11]! + m[4]! * m[3]! * m[10]! + m[8]! * m[2]! * m[7]! - m[8]! * m[3]! * m[6]!;
    inv[11] = -m[0]! * m[5]! * m[11]! + m[0]! * m[7]! * m[9]! + m[4]! * m[1]! * m[11]! - m[4]! * m[3]! * m[9]! - m[8]! * m[1]! * m[7]! + m[8]! * m[3]! * m[5]!;
    inv[15] = m[0]! * m[5]! * m[10]! - m[0]! * m[6]! * m[9]! - m[4]! * m[1]! * m[10]! + m[4]! * m[2]! * m[9]! + m[8]! * m[1]! * m[6]! - m[8]! * m[2]! * m[5]!;
    const det = m[0]! * inv[0]! + m[1]! * inv[4]! + m[2]! * inv[8]! + m[3]! * inv[12]!;
    if (det === 0 || !Number.isFinite(det)) return null;
    for (let i = 0; i < 16; i++) inv[i] = inv[i]! / det;
    return new Mat4(inv);
  }

  /** Maps a point (w = 1), dividing by the resulting w when it is neither 1 nor 0. */
  applyToPoint(p: Point3Like): Vec3 {
    const m = this.m;
    const x = m[0]! * p.x + m[4]! * p.y + m[8]! * p.z + m[12]!;
    const y = m[1]! * p.x + m[5]! * p.y + m[9]! * p.z + m[13]!;
    const z = m[2]! * p.x + m[6]! * p.y + m[10]! * p.z + m[14]!;
    const w = m[3]! * p.x + m[7]! * p.y + m[11]! * p.z + m[15]!;
    return w === 1 || w === 0 ? new Vec3(x, y, z) : new Vec3(x / w, y / w, z / w);
  }

  /** Maps a direction (w = 0): the translation does not apply. */
  applyToDirection(v: Point3Like): Vec3 {
    const m = this.m;
    return new Vec3(
      m[0]! * v.x + m[4]! * v.y + m[8]! * v.z,
      m[1]! * v.x + m[5]! * v.y + m[9]! * v.z,
      m[2]! * v.x + m[6]! * v.y + m[10]! * v.z,
    );
  }
}
