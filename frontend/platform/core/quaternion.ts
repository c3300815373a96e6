// Rotations as quaternions {x, y, z, w}, normalised where they are used.
import { Mat4 } from "./mat4";

export class Quaternion {
  constructor(
    readonly x = 0,
    readonly y = 0,
    readonly z = 0,
    readonly w = 1,
  ) {}

  length(): number {
    return Math.hypot(this.x, this.y, this.z, this.w);
  }

  /** The unit quaternion; identity when the length is below the epsilon. */
  normalize(): Quaternion {
    const length = this.length();
    if (length < Number.EPSILON) return new Quaternion();
    return new Quaternion(this.x / length, this.y / length, this.z / length, this.w / length);
  }

  /** The rotation matrix of the normalised quaternion. */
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
