// The face normal of a triangle, shared by the mesh helpers and the renderers.
import { Vec3, vectorLength, type Point3Like } from "../../platform/core/vec3";

/**
 * normalise((q - p) x (r - p)); none when the triangle is degenerate: the product's
 * length is NaN or not above 1e-7 x L², L the longest edge (factor floored at 1e-15).
 */
export function faceNormal(p: Point3Like, q: Point3Like, r: Point3Like): Vec3 | undefined {
  const n = SCRATCH;
  return faceNormalInto(p, q, r, n) ? new Vec3(n.x, n.y, n.z) : undefined;
}

const SCRATCH = { x: 0, y: 0, z: 0 };

/** The face normal of `faceNormal` written into `out`, for builders that make one per triangle; false (and `out` unchanged) when degenerate. */
export function faceNormalInto(p: Point3Like, q: Point3Like, r: Point3Like, out: { x: number; y: number; z: number }): boolean {
  const ux = q.x - p.x;
  const uy = q.y - p.y;
  const uz = q.z - p.z;
  const vx = r.x - p.x;
  const vy = r.y - p.y;
  const vz = r.z - p.z;
  const nx = uy * vz - uz * vy;
  const ny = uz * vx - ux * vz;
  const nz = ux * vy - uy * vx;
  const length = vectorLength(nx, ny, nz);
  const wx = r.x - q.x;
  const wy = r.y - q.y;
  const wz = r.z - q.z;
  const longest = Math.max(ux * ux + uy * uy + uz * uz, vx * vx + vy * vy + vz * vz, wx * wx + wy * wy + wz * wz);
  if (Number.isNaN(length) || !(length > Math.max(1e-15, 1e-7 * longest))) return false;
  out.x = nx / length;
  out.y = ny / length;
  out.z = nz / length;
  return true;
}
