// View frustum helpers for a view-projection matrix (clip space x, y and z
// from −w to w): the six bounding planes with their normals pointing inside,
// the eight corners in world space, and the test whether a sphere lies outside.
import { Plane3 } from "../../platform/core/geometry3";
import type { Mat4 } from "../../platform/core/mat4";
import { Vec3, type Point3Like } from "../../platform/core/vec3";

/** Row r of the matrix as [x, y, z, w] coefficients. */
function row(matrix: Mat4, r: number): [number, number, number, number] {
  const m = matrix.m;
  return [m[r]!, m[4 + r]!, m[8 + r]!, m[12 + r]!];
}

/** The plane a·p + d ≥ 0 with (a, d) = row 3 + sign × row r. */
function plane(matrix: Mat4, r: number, sign: 1 | -1): Plane3 {
  const w = row(matrix, 3);
  const other = row(matrix, r);
  const [a, b, c, d] = w.map((value, i) => value + sign * other[i]!) as [number, number, number, number];
  return new Plane3(new Vec3(a, b, c), -d);
}

/** Left, right, bottom, top, near and far, each with its normal pointing into the frustum. */
export function frustumPlanes(viewProjection: Mat4): Plane3[] {
  return [plane(viewProjection, 0, 1), plane(viewProjection, 0, -1), plane(viewProjection, 1, 1), plane(viewProjection, 1, -1), plane(viewProjection, 2, 1), plane(viewProjection, 2, -1)];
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
  return planes.some((p) => p.signedDistance(center) < -radius);
}
