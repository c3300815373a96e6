// View frustum helpers for a view-projection matrix (clip space x, y and z
// from −w to w): the bounding planes with their normals pointing inside, the
// eight corners in world space, and the tests whether a sphere or a box lies
// outside.
import type { Box3 } from "../../platform/core/box";
import { Plane3 } from "../../platform/core/geometry3";
import type { Mat4 } from "../../platform/core/mat4";
import { Vec3, type Point3Like } from "../../platform/core/vec3";

/** Row r of the matrix as [x, y, z, w] coefficients. */
function row(matrix: Mat4, r: number): [number, number, number, number] {
  const m = matrix.m;
  return [m[r]!, m[4 + r]!, m[8 + r]!, m[12 + r]!];
}

/** The plane a·p + d ≥ 0 with (a, d) = row 3 + sign × row r; none when a is zero (a plane at infinity bounds nothing). */
function plane(matrix: Mat4, r: number, sign: 1 | -1): Plane3 | undefined {
  const w = row(matrix, 3);
  const other = row(matrix, r);
  const [a, b, c, d] = w.map((value, i) => value + sign * other[i]!) as [number, number, number, number];
  if (Math.hypot(a, b, c) < Number.EPSILON) return undefined;
  return new Plane3(new Vec3(a, b, c), -d);
}

/** Left, right, bottom, top, near and far, each with its normal pointing into the frustum. */
export function frustumPlanes(viewProjection: Mat4): Plane3[] {
  const sides: [number, 1 | -1][] = [[0, 1], [0, -1], [1, 1], [1, -1], [2, 1], [2, -1]];
  return sides.map(([r, sign]) => plane(viewProjection, r, sign)).filter((p): p is Plane3 => p !== undefined);
}

/**
 * The eight corners in world space: the near plane's four (x, y at −1 and 1,
 * x changing first), then the far plane's; none when the matrix cannot be inverted.
 */
export function frustumCorners(viewProjection: Mat4): Vec3[] | undefined {
  const inverse = viewProjection.inverse();
  if (inverse === null) return undefined;
  const corners: Vec3[] = [];
  for (const z of [-1, 1]) for (const y of [-1, 1]) for (const x of [-1, 1]) corners.push(inverse.applyToPoint(new Vec3(x, y, z)));
  return corners;
}

/** Whether the sphere lies wholly outside: its centre farther than the radius behind any plane. */
export function sphereOutsideFrustum(planes: readonly Plane3[], center: Point3Like, radius: number): boolean {
  for (const p of planes) if (p.signedDistance(center) < -radius) return true;
  return false;
}

/** Whether the box lies wholly behind one plane (its corner farthest along the plane's normal is behind it); an empty box always. */
export function boxOutsideFrustum(planes: readonly Plane3[], box: Box3): boolean {
  if (box.isEmpty()) return true;
  for (const p of planes) {
    const n = p.normal;
    const x = n.x >= 0 ? box.upper.x : box.lower.x;
    const y = n.y >= 0 ? box.upper.y : box.lower.y;
    const z = n.z >= 0 ? box.upper.z : box.lower.z;
    if (n.x * x + n.y * y + n.z * z - p.offset < 0) return true;
  }
  return false;
}
