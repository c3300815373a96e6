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
  const corners = CORNERS;
  corners[0] = p.x;
  corners[1] = p.y;
  corners[2] = p.z;
  corners[3] = q.x;
  corners[4] = q.y;
  corners[5] = q.z;
  corners[6] = r.x;
  corners[7] = r.y;
  corners[8] = r.z;
  const normal = NORMAL;
  if (!faceNormalAt(corners, 0, 3, 6, normal)) return false;
  out.x = normal[0]!;
  out.y = normal[1]!;
  out.z = normal[2]!;
  return true;
}

const CORNERS = new Float64Array(9);
const NORMAL = new Float64Array(3);

/**
 * The face normal of `faceNormal` of the triangle whose corners' x, y, z start
 * at p, q and r in `points`, written into out[0..2], for builders that keep
 * their corners in flat arrays; false (and `out` unchanged) when degenerate.
 */
export function faceNormalAt(points: Float64Array, p: number, q: number, r: number, out: Float64Array): boolean {
  const px = points[p]!;
  const py = points[p + 1]!;
  const pz = points[p + 2]!;
  const qx = points[q]!;
  const qy = points[q + 1]!;
  const qz = points[q + 2]!;
  const rx = points[r]!;
  const ry = points[r + 1]!;
  const rz = points[r + 2]!;
  const ux = qx - px;
  const uy = qy - py;
  const uz = qz - pz;
  const vx = rx - px;
  const vy = ry - py;
  const vz = rz - pz;
  const nx = uy * vz - uz * vy;
  const ny = uz * vx - ux * vz;
  const nz = ux * vy - uy * vx;
  const length = vectorLength(nx, ny, nz);
  const wx = rx - qx;
  const wy = ry - qy;
  const wz = rz - qz;
  const longest = Math.max(ux * ux + uy * uy + uz * uz, vx * vx + vy * vy + vz * vz, wx * wx + wy * wy + wz * wz);
  if (Number.isNaN(length) || !(length > Math.max(1e-15, 1e-7 * longest))) return false;
  out[0] = nx / length;
  out[1] = ny / length;
  out[2] = nz / length;
  return true;
}
