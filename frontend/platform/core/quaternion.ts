// Rotations as unit quaternions {x, y, z, w}.
import { Mat4 } from "./mat4";
import { Vec3, type Point3Like } from "./vec3";

export class Quaternion {
  constructor(
    readonly x = 0,
    readonly y = 0,
    readonly z = 0,
    readonly w = 1,
  ) {}

  /** Rotation by `angle` radians about `axis`; identity for a zero axis. */
  static fromAxisAngle(axis: Point3Like, angle: number): Quaternion {
    const u = Vec3.from(axis).normalize();
    if (u.lengthSquared() === 0) return new Quaternion();
    const s = Math.sin(angle / 2);
    return new Quaternion(u.x * s, u.y * s, u.z * s, Math.cos(angle / 2));
  }

  /** this × q: `q` is applied first. */
  multiply(q: Quaternion): Quaternion {
    return new Quaternion(
      this.w * q.x + this.x * q.w + this.y * q.z - this.z * q.y,
      this.w * q.y - this.x * q.z + this.y * q.w + this.z * q.x,
      this.w * q.z + this.x * q.y - this.y * q.x + this.z * q.w,
      this.w * q.w - this.x * q.x - this.y * q.y - this.z * q.z,
    );
  }

  conjugate(): Quaternion {
    return new Quaternion(-this.x, -this.y, -this.z, this.w);
  }

  length(): number {
    return Math.hypot(this.x, this.y, this.z, this.w);
  }

  /** The unit quaternion; identity when the length is below the epsilon. */
  normalize(): Quaternion {
    const length = this.length();
    if (length < Number.EPSILON) return new Quaternion();
    return new Quaternion(this.x / length, this.y / length, this.z / length, this.w / length);
  }

  rotate(v: Point3Like): Vec3 {
    const u = new Vec3(this.x, this.y, this.z);
    const t = u.cross(v).scale(2);
    return Vec3.from(v).addScaled(t, this.w).add(u.cross(t));
  }

  toMat4(): Mat4 {
    const { x, y, z, w } = this.normalize();
    return Mat4.fromRows([
      [1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w), 0],
      [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w), 0],
      [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y), 0],
      [0, 0, 0, 1],
    ]);
  }
}
