// Conversions between element poses and 4 x 4 frames, and the matrix facts
// (determinant, uniform scale) that transformed copies decide on.
import { Mat4 } from "../../platform/core/mat4";
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";

/** The frame of a pose: columns direction, up × direction, up and the position. */
export function poseMatrix(pose: Pose): Mat4 {
  const frame = new Mat4();
  poseMatrixInto(pose, frame.m);
  return frame;
}

/**
 * Writes the frame of a pose into the 16 numbers of `m` (column by column, as
 * `Mat4.m`), without a matrix, a corner list or a cross-product vector: the
 * scene's ray index reads one per element.
 */
export function poseMatrixInto(pose: Pose, m: Float64Array): void {
  const x = pose.direction;
  const z = pose.up;
  const p = pose.position;
  m[0] = x.x;
  m[1] = x.y;
  m[2] = x.z;
  m[3] = 0;
  m[4] = z.y * x.z - z.z * x.y;
  m[5] = z.z * x.x - z.x * x.z;
  m[6] = z.x * x.y - z.y * x.x;
  m[7] = 0;
  m[8] = z.x;
  m[9] = z.y;
  m[10] = z.z;
  m[11] = 0;
  m[12] = p.x;
  m[13] = p.y;
  m[14] = p.z;
  m[15] = 1;
}

/** The pose of a frame: its translation, its first column as direction and its third as up. */
export function poseFromMatrix(m: Mat4): Pose {
  const a = m.m;
  return new Pose(new Vec3(a[12], a[13], a[14]), new Vec3(a[0], a[1], a[2]), new Vec3(a[8], a[9], a[10]));
}

/** Determinant of the linear (upper-left 3 x 3) part. */
export function linearDeterminant(m: Mat4): number {
  const a = m.m;
  return (
    a[0]! * (a[5]! * a[10]! - a[9]! * a[6]!) -
    a[4]! * (a[1]! * a[10]! - a[9]! * a[2]!) +
    a[8]! * (a[1]! * a[6]! - a[5]! * a[2]!)
  );
}

/** The scale factor of a similarity: the cube root of the absolute determinant. */
export function uniformScaleFactor(m: Mat4): number {
  return Math.cbrt(Math.abs(linearDeterminant(m)));
}

export function scaleMatrix(sx: number, sy = sx, sz = sx): Mat4 {
  return new Mat4([sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1]);
}

/** The reflection across the plane x = width / 2: a body from 0 to width along x keeps its place. */
export function reflectionAcrossX(width: number): Mat4 {
  return Mat4.translation(width, 0, 0).multiply(scaleMatrix(-1, 1, 1));
}

export function matricesEqual(a: Mat4, b: Mat4, tolerance: number): boolean {
  for (let i = 0; i < 16; i++) if (Math.abs(a.m[i]! - b.m[i]!) > tolerance) return false;
  return true;
}
