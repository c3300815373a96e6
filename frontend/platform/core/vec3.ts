// Three-dimensional vectors {x, y, z} with the usual arithmetic and their text form "x,y,z".
import { formatNumber, readListNumber } from "./number_text";

export interface Point3Like {
  readonly x: number;
  readonly y: number;
  readonly z: number;
}

/**
 * The length of (x, y, z), the same number `Math.hypot` gives to the last bit
 * (scaled by the largest part, squares added with compensation), without the
 * argument list the built-in allocates on every call.
 */
export function vectorLength(x: number, y: number, z: number): number {
  const ax = Math.abs(x);
  const ay = Math.abs(y);
  const az = Math.abs(z);
  // A NaN part is passed over for the largest: an infinite part wins over it.
  let max = 0;
  if (ax > max) max = ax;
  if (ay > max) max = ay;
  if (az > max) max = az;
  if (max === Infinity) return Infinity;
  if (ax !== ax || ay !== ay || az !== az) return Number.NaN;
  if (max === 0) return 0;
  let sum = 0;
  let compensation = 0;
  let n = ax / max;
  let summand = n * n - compensation;
  let preliminary = sum + summand;
  compensation = preliminary - sum - summand;
  sum = preliminary;
  n = ay / max;
  summand = n * n - compensation;
  preliminary = sum + summand;
  compensation = preliminary - sum - summand;
  sum = preliminary;
  n = az / max;
  summand = n * n - compensation;
  preliminary = sum + summand;
  sum = preliminary;
  return Math.sqrt(sum) * max;
}

export class Vec3 implements Point3Like {
  constructor(
    readonly x: number = 0,
    readonly y: number = 0,
    readonly z: number = 0,
  ) {}

  static from(p: Point3Like): Vec3 {
    return new Vec3(p.x, p.y, p.z);
  }

  /** Parses "x,y,z"; missing or unreadable parts are 0. */
  static parse(text: string): Vec3 {
    const parts = text.split(",");
    return new Vec3(readListNumber(parts[0]), readListNumber(parts[1]), readListNumber(parts[2]));
  }

  add(v: Point3Like): Vec3 {
    return new Vec3(this.x + v.x, this.y + v.y, this.z + v.z);
  }

  sub(v: Point3Like): Vec3 {
    return new Vec3(this.x - v.x, this.y - v.y, this.z - v.z);
  }

  scale(s: number): Vec3 {
    return new Vec3(this.x * s, this.y * s, this.z * s);
  }

  addScaled(v: Point3Like, s: number): Vec3 {
    return new Vec3(this.x + v.x * s, this.y + v.y * s, this.z + v.z * s);
  }

  dot(v: Point3Like): number {
    return this.x * v.x + this.y * v.y + this.z * v.z;
  }

  cross(v: Point3Like): Vec3 {
    return new Vec3(this.y * v.z - this.z * v.y, this.z * v.x - this.x * v.z, this.x * v.y - this.y * v.x);
  }

  length(): number {
    return vectorLength(this.x, this.y, this.z);
  }

  lengthSquared(): number {
    return this.x * this.x + this.y * this.y + this.z * this.z;
  }

  distanceSquared(v: Point3Like): number {
    const dx = this.x - v.x;
    const dy = this.y - v.y;
    const dz = this.z - v.z;
    return dx * dx + dy * dy + dz * dz;
  }

  distance(v: Point3Like): number {
    return Math.sqrt(this.distanceSquared(v));
  }

  lerp(v: Point3Like, t: number): Vec3 {
    return new Vec3(this.x + (v.x - this.x) * t, this.y + (v.y - this.y) * t, this.z + (v.z - this.z) * t);
  }

  min(v: Point3Like): Vec3 {
    return new Vec3(Math.min(this.x, v.x), Math.min(this.y, v.y), Math.min(this.z, v.z));
  }

  max(v: Point3Like): Vec3 {
    return new Vec3(Math.max(this.x, v.x), Math.max(this.y, v.y), Math.max(this.z, v.z));
  }

  negate(): Vec3 {
    return new Vec3(-this.x, -this.y, -this.z);
  }

  /** The unit vector; a vector shorter than the machine epsilon gives (0, 0, 0). */
  normalize(): Vec3 {
    const length = this.length();
    return length < Number.EPSILON ? new Vec3(0, 0, 0) : new Vec3(this.x / length, this.y / length, this.z / length);
  }

  /** The unsigned angle to `v`; 0 when the product of the lengths is below the epsilon. */
  angleTo(v: Point3Like): number {
    const lengths = this.length() * vectorLength(v.x, v.y, v.z);
    if (lengths < Number.EPSILON) return 0;
    return Math.acos(Math.max(-1, Math.min(1, this.dot(v) / lengths)));
  }

  equals(v: Point3Like): boolean {
    return this.x === v.x && this.y === v.y && this.z === v.z;
  }

  toString(): string {
    return `${formatNumber(this.x, 10)},${formatNumber(this.y, 10)},${formatNumber(this.z, 10)}`;
  }
}

export const X_AXIS = new Vec3(1, 0, 0);
export const Y_AXIS = new Vec3(0, 1, 0);
export const Z_AXIS = new Vec3(0, 0, 1);
