// Two-dimensional vectors {x, y} with the usual arithmetic and their text form "x,y".
import { formatNumber, readListNumber } from "./number_text";

export interface Point2Like {
  readonly x: number;
  readonly y: number;
}

export class Vec2 implements Point2Like {
  constructor(
    readonly x: number = 0,
    readonly y: number = 0,
  ) {}

  static from(p: Point2Like): Vec2 {
    return new Vec2(p.x, p.y);
  }

  /** Parses "x,y"; missing or unreadable parts are 0. */
  static parse(text: string): Vec2 {
    const parts = text.split(",");
    return new Vec2(readListNumber(parts[0]), readListNumber(parts[1]));
  }

  add(v: Point2Like): Vec2 {
    return new Vec2(this.x + v.x, this.y + v.y);
  }

  sub(v: Point2Like): Vec2 {
    return new Vec2(this.x - v.x, this.y - v.y);
  }

  scale(s: number): Vec2 {
    return new Vec2(this.x * s, this.y * s);
  }

  addScaled(v: Point2Like, s: number): Vec2 {
    return new Vec2(this.x + v.x * s, this.y + v.y * s);
  }

  dot(v: Point2Like): number {
    return this.x * v.x + this.y * v.y;
  }

  /** The z component of the 3-D cross product. */
  cross(v: Point2Like): number {
    return this.x * v.y - this.y * v.x;
  }

  length(): number {
    return Math.hypot(this.x, this.y);
  }

  lengthSquared(): number {
    return this.x * this.x + this.y * this.y;
  }

  distanceSquared(v: Point2Like): number {
    const dx = this.x - v.x;
    const dy = this.y - v.y;
    return dx * dx + dy * dy;
  }

  distance(v: Point2Like): number {
    return Math.sqrt(this.distanceSquared(v));
  }

  lerp(v: Point2Like, t: number): Vec2 {
    return new Vec2(this.x + (v.x - this.x) * t, this.y + (v.y - this.y) * t);
  }

  min(v: Point2Like): Vec2 {
    return new Vec2(Math.min(this.x, v.x), Math.min(this.y, v.y));
  }

  max(v: Point2Like): Vec2 {
    return new Vec2(Math.max(this.x, v.x), Math.max(this.y, v.y));
  }

  negate(): Vec2 {
    return new Vec2(-this.x, -this.y);
  }

  /** The unit vector; a vector shorter than the machine epsilon gives (1, 0). */
  normalize(): Vec2 {
    const length = this.length();
    return length < Number.EPSILON ? new Vec2(1, 0) : new Vec2(this.x / length, this.y / length);
  }

  /** The unsigned angle to `v`; 0 when the product of the lengths is below the epsilon. */
  angleTo(v: Point2Like): number {
    const lengths = this.length() * Math.hypot(v.x, v.y);
    if (lengths < Number.EPSILON) return 0;
    return Math.acos(Math.max(-1, Math.min(1, this.dot(v) / lengths)));
  }

  /** Rotated counter-clockwise by `angle` radians. */
  rotate(angle: number): Vec2 {
    const c = Math.cos(angle);
    const s = Math.sin(angle);
    return new Vec2(this.x * c - this.y * s, this.x * s + this.y * c);
  }

  equals(v: Point2Like): boolean {
    return this.x === v.x && this.y === v.y;
  }

  toString(): string {
    return `${formatNumber(this.x, 10)},${formatNumber(this.y, 10)}`;
  }
}
