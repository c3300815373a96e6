// 2-D affine transform in the canvas convention: rows [[a, c, e], [b, d, f], [0, 0, 1]],
// so a point maps to (a x + c y + e, b x + d y + f). Operations multiply on the right,
// as a canvas context does, and a save/restore stack keeps earlier states.
import { Vec2, type Point2Like } from "./vec2";

const LINEAR_TOLERANCE = 1e-9;

export class Mat3 {
  a = 1;
  b = 0;
  c = 0;
  d = 1;
  e = 0;
  f = 0;
  private readonly stack: number[][] = [];

  constructor(a = 1, b = 0, c = 0, d = 1, e = 0, f = 0) {
    this.setTransform(a, b, c, d, e, f);
  }

  clone(): Mat3 {
    return new Mat3(this.a, this.b, this.c, this.d, this.e, this.f);
  }

  identity(): this {
    return this.setTransform(1, 0, 0, 1, 0, 0);
  }

  setTransform(a: number, b: number, c: number, d: number, e: number, f: number): this {
    this.a = a;
    this.b = b;
    this.c = c;
    this.d = d;
    this.e = e;
    this.f = f;
    return this;
  }

  /** this = this × [[a, c, e], [b, d, f], [0, 0, 1]]. */
  transform(a: number, b: number, c: number, d: number, e: number, f: number): this {
    return this.setTransform(
      this.a * a + this.c * b,
      this.b * a + this.d * b,
      this.a * c + this.c * d,
      this.b * c + this.d * d,
      this.a * e + this.c * f + this.e,
      this.b * e + this.d * f + this.f,
    );
  }

  multiply(m: Mat3): this {
    return this.transform(m.a, m.b, m.c, m.d, m.e, m.f);
  }

  scale(sx: number, sy: number = sx): this {
    return this.transform(sx, 0, 0, sy, 0, 0);
  }

  translate(tx: number, ty: number): this {
    return this.transform(1, 0, 0, 1, tx, ty);
  }

  /** Rotates by `angle` radians, about `about` when given. */
  rotate(angle: number, about?: Point2Like): this {
    const cos = Math.cos(angle);
    const sin = Math.sin(angle);
    if (about) this.translate(about.x, about.y);
    this.transform(cos, sin, -sin, cos, 0, 0);
    if (about) this.translate(-about.x, -about.y);
    return this;
  }

  determinant(): number {
    return this.a * this.d - this.b * this.c;
  }

  /** The inverse by the adjugate; null when the linear part is singular. */
  inverse(): Mat3 | null {
    const det = this.determinant();
    if (det === 0 || !Number.isFinite(det)) return null;
    const a = this.d / det;
    const b = -this.b / det;
    const c = -this.c / det;
    const d = this.a / det;
    return new Mat3(a, b, c, d, -(a * this.e + c * this.f), -(b * this.e + d * this.f));
  }

  save(): void {
    this.stack.push([this.a, this.b, this.c, this.d, this.e, this.f]);
  }

  /** Returns to the last saved state; without one the transform stays as it is. */
  restore(): void {
    const top = this.stack.pop();
    if (top) this.setTransform(top[0]!, top[1]!, top[2]!, top[3]!, top[4]!, top[5]!);
  }

  applyToPoint(p: Point2Like): Vec2 {
    return new Vec2(this.a * p.x + this.c * p.y + this.e, this.b * p.x + this.d * p.y + this.f);
  }

  applyToVector(v: Point2Like): Vec2 {
    return new Vec2(this.a * v.x + this.c * v.y, this.b * v.x + this.d * v.y);
  }

  isMirrored(): boolean {
    return this.determinant() < -LINEAR_TOLERANCE;
  }

  /** A uniform scale without rotation or shear. */
  isUniformScale(): boolean {
    return (
      Math.abs(this.b) <= LINEAR_TOLERANCE &&
      Math.abs(this.c) <= LINEAR_TOLERANCE &&
      Math.abs(this.a - this.d) <= LINEAR_TOLERANCE
    );
  }

  /** Orthogonal columns of equal length: rotation, uniform scale, mirroring and translation only. */
  isSimilarity(): boolean {
    const first = this.a * this.a + this.b * this.b;
    const second = this.c * this.c + this.d * this.d;
    const scale = Math.max(1, first, second);
    return (
      Math.abs(this.a * this.c + this.b * this.d) <= LINEAR_TOLERANCE * scale &&
      Math.abs(first - second) <= LINEAR_TOLERANCE * scale
    );
  }

  /**
   * The rotation and translation that best move `from` onto `to` (equally long lists):
   * the centroids, then the rotation from the summed dot and cross products.
   */
  static rigidFit(from: readonly Point2Like[], to: readonly Point2Like[]): Mat3 {
    const count = Math.min(from.length, to.length);
    if (count === 0) return new Mat3();
    let fx = 0;
    let fy = 0;
    let tx = 0;
    let ty = 0;
    for (let i = 0; i < count; i++) {
      fx += from[i]!.x;
      fy += from[i]!.y;
      tx += to[i]!.x;
      ty += to[i]!.y;
    }
    fx /= count;
    fy /= count;
    tx /= count;
    ty /= count;
    let dot = 0;
    let cross = 0;
    for (let i = 0; i < count; i++) {
      const px = from[i]!.x - fx;
      const py = from[i]!.y - fy;
      const qx = to[i]!.x - tx;
      const qy = to[i]!.y - ty;
      dot += px * qx + py * qy;
      cross += px * qy - py * qx;
    }
    const angle = dot === 0 && cross === 0 ? 0 : Math.atan2(cross, dot);
    return new Mat3().translate(tx, ty).rotate(angle).translate(-fx, -fy);
  }
}
