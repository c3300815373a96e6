// Whether two triangles cross under a tolerance t: neither is negligible, the
// vertices of neither lie all farther than t on one side of the other's
// plane; triangles within t of each other's plane are tested for overlapping
// interiors in 2-D, others along the line where their planes meet.
import type { MeshScratch } from "./mesh_scratch";
import { nanMax, nanMin, relativeTolerance, sq } from "./welded_mesh";

/** Nine numbers: three corners. */
export type Corners = ArrayLike<number>;

interface Plane {
  nx: number;
  ny: number;
  nz: number;
  d: number;
}

export interface CrossingFrame {
  plane: Plane | undefined;
  insideMargin: number;
}

function longestEdge(p: Corners): number {
  return Math.sqrt(nanMax(nanMax(sq(p[3]! - p[0]!, p[4]! - p[1]!, p[5]! - p[2]!), sq(p[6]! - p[3]!, p[7]! - p[4]!, p[8]! - p[5]!)), sq(p[0]! - p[6]!, p[1]! - p[7]!, p[2]! - p[8]!)));
}

function planeOf(p: Corners): Plane | undefined {
  const ux = p[3]! - p[0]!, uy = p[4]! - p[1]!, uz = p[5]! - p[2]!;
  const vx = p[6]! - p[0]!, vy = p[7]! - p[1]!, vz = p[8]! - p[2]!;
  const nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
  const n2 = nx * nx + ny * ny + nz * nz;
  if (!(n2 > 0)) return undefined;
  const length = Math.sqrt(n2);
  const longest = longestEdge(p);
  if (relativeTolerance(1e-7, longest) * longest >= length) return undefined;
  let x = nx / length, y = ny / length, z = nz / length;
  const again = Math.sqrt(x * x + y * y + z * z);
  if (again < 2 ** -52) return undefined;
  x /= again;
  y /= again;
  z /= again;
  return { nx: x, ny: y, nz: z, d: -(x * p[0]! + y * p[1]! + z * p[2]!) };
}

function distance(plane: Plane, p: Corners, i: number): number {
  return plane.nx * p[3 * i]! + plane.ny * p[3 * i + 1]! + plane.nz * p[3 * i + 2]! + plane.d;
}

/** An edge shorter than t, or twice the area at most t squared. */
export function isNegligibleTriangle(p: Corners, t: number): boolean {
  const t2 = t * t;
  if (sq(p[0]! - p[3]!, p[1]! - p[4]!, p[2]! - p[5]!) < t2 || sq(p[0]! - p[6]!, p[1]! - p[7]!, p[2]! - p[8]!) < t2 || sq(p[3]! - p[6]!, p[4]! - p[7]!, p[5]! - p[8]!) < t2) return true;
  const ux = p[3]! - p[0]!, uy = p[4]! - p[1]!, uz = p[5]! - p[2]!;
  const vx = p[6]! - p[0]!, vy = p[7]! - p[1]!, vz = p[8]! - p[2]!;
  return Math.sqrt(sq(uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx)) <= t2;
}

export function crossingFrame(p: Corners, t: number): CrossingFrame {
  if (isNegligibleTriangle(p, t)) return { plane: undefined, insideMargin: 0 };
  return { plane: planeOf(p), insideMargin: nanMax(relativeTolerance(1e-7, longestEdge(p)), t) };
}

/**
 * The frames of many triangles in flat arrays, so a search over a million
 * triangles keeps no object per triangle; `load` fills a reusable frame for
 * one test.
 */
export class FrameTable {
  /** Per triangle: the plane's nx ny nz d and the inside margin. */
  private readonly values: Float64Array;
  private readonly planar: Uint8Array;

  constructor(count: number, scratch: MeshScratch) {
    this.values = scratch.float64(5 * count);
    this.planar = scratch.uint8(count);
  }

  set(i: number, frame: CrossingFrame): void {
    const o = 5 * i;
    if (frame.plane) {
      this.planar[i] = 1;
      this.values[o] = frame.plane.nx;
      this.values[o + 1] = frame.plane.ny;
      this.values[o + 2] = frame.plane.nz;
      this.values[o + 3] = frame.plane.d;
    }
    this.values[o + 4] = frame.insideMargin;
  }

  hasPlane(i: number): boolean {
    return this.planar[i] === 1;
  }

  /** Triangle i's frame in `frame`, its plane (if any) in `plane`. */
  load(i: number, frame: CrossingFrame, plane: Plane): CrossingFrame {
    const o = 5 * i;
    if (this.planar[i] === 1) {
      plane.nx = this.values[o]!;
      plane.ny = this.values[o + 1]!;
      plane.nz = this.values[o + 2]!;
      plane.d = this.values[o + 3]!;
      frame.plane = plane;
    } else frame.plane = undefined;
    frame.insideMargin = this.values[o + 4]!;
    return frame;
  }
}

/** A frame and a plane to load table entries into. */
export function scratchFrame(): { frame: CrossingFrame; plane: Plane } {
  return { frame: { plane: undefined, insideMargin: 0 }, plane: { nx: 0, ny: 0, nz: 0, d: 0 } };
}

/** 0 drops x, 1 drops y, 2 drops z; ties go to the later axis. */
function dominantAxis(plane: Plane): number {
  const ax = Math.abs(plane.nx), ay = Math.abs(plane.ny), az = Math.abs(plane.nz);
  if (ax > ay && ax > az) return 0;
  if (ay > az) return 1;
  return 2;
}

function project(x: number, y: number, z: number, dropped: number): [number, number] {
  return dropped === 0 ? [y, z] : dropped === 1 ? [x, z] : [x, y];
}

function projected(p: Corners, dropped: number): [number, number][] {
  return [0, 1, 2].map((i) => project(p[3 * i]!, p[3 * i + 1]!, p[3 * i + 2]!, dropped));
}

/** The edge functions of a 2-D triangle with margins tol x edge length. */
class EdgeFunctions {
  readonly margin: number[];
  constructor(
    readonly q: [number, number][],
    tol: number,
  ) {
    this.margin = [0, 1, 2].map((k) => tol * Math.hypot(q[(k + 1) % 3]![0] - q[k]![0], q[(k + 1) % 3]![1] - q[k]![1]));
  }

  f(k: number, x: number, y: number): number {
    const a = this.q[k]!, b = this.q[(k + 1) % 3]!;
    return (b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0]);
  }

  strictlyInside(x: number, y: number): boolean {
    const f0 = this.f(0, x, y), f1 = this.f(1, x, y), f2 = this.f(2, x, y);
    const m = this.margin;
    return (f0 > m[0]! && f1 > m[1]! && f2 > m[2]!) || (f0 < -m[0]! && f1 < -m[1]! && f2 < -m[2]!);
  }

  strictlyApart(k: number, u: [number, number], v: [number, number]): boolean {
    const fu = this.f(k, u[0], u[1]), fv = this.f(k, v[0], v[1]);
    const m = this.margin[k]!;
    return (fu > m && fv < -m) || (fu < -m && fv > m);
  }

  centroid(): [number, number] {
    const q = this.q;
    return [(q[0]![0] + q[1]![0] + q[2]![0]) / 3, (q[0]![1] + q[1]![1] + q[2]![1]) / 3];
  }
}

/** Whether the interiors of two 2-D triangles overlap by more than the tolerance. */
export function interiorsOverlap2d(a: [number, number][], b: [number, number][], tol: number): boolean {
  const fa = new EdgeFunctions(a, tol), fb = new EdgeFunctions(b, tol);
  if (fb.strictlyInside(...fa.centroid()) || fa.strictlyInside(...fb.centroid())) return true;
  for (const corner of fa.q) if (fb.strictlyInside(corner[0], corner[1])) return true;
  for (const corner of fb.q) if (fa.strictlyInside(corner[0], corner[1])) return true;
  for (let i = 0; i < 3; i++)
    for (let j = 0; j < 3; j++) if (fa.strictlyApart(i, fb.q[j]!, fb.q[(j + 1) % 3]!) && fb.strictlyApart(j, fa.q[i]!, fa.q[(i + 1) % 3]!)) return true;
  return false;
}

/**
 * Scratch for the section points of the two triangles of one test, up to
 * three points each (x y z): the test runs for every candidate pair of the
 * self-intersection search, so it allocates nothing.
 */
const sectionA = new Float64Array(9);
const sectionB = new Float64Array(9);

/** The points where the triangle meets the plane (corners within tol, edge crossings), merged within tol, into `out`; answers their number. */
function sectionPoints(p: Corners, plane: Plane, tol: number, out: Float64Array): number {
  const d0 = distance(plane, p, 0), d1 = distance(plane, p, 1), d2 = distance(plane, p, 2);
  let count = 0;
  for (let i = 0; i < 3; i++) {
    const j = (i + 1) % 3;
    const di = i === 0 ? d0 : i === 1 ? d1 : d2, dj = j === 0 ? d0 : j === 1 ? d1 : d2;
    let x: number, y: number, z: number;
    if (Math.abs(di) <= tol) {
      x = p[3 * i]!;
      y = p[3 * i + 1]!;
      z = p[3 * i + 2]!;
    } else if ((di > tol && dj < -tol) || (di < -tol && dj > tol)) {
      const s = di / (di - dj);
      x = p[3 * i]! + (p[3 * j]! - p[3 * i]!) * s;
      y = p[3 * i + 1]! + (p[3 * j + 1]! - p[3 * i + 1]!) * s;
      z = p[3 * i + 2]! + (p[3 * j + 2]! - p[3 * i + 2]!) * s;
    } else continue;
    let near = false;
    for (let q = 0; q < count && !near; q++) near = Math.sqrt(sq(x - out[3 * q]!, y - out[3 * q + 1]!, z - out[3 * q + 2]!)) <= tol;
    if (near) continue;
    out[3 * count] = x;
    out[3 * count + 1] = y;
    out[3 * count + 2] = z;
    count++;
  }
  return count;
}

/** The smallest (sign 1) or largest (sign -1) offset of the points along the unit direction. */
function extremeAlong(dx: number, dy: number, dz: number, points: Float64Array, count: number, sign: number): number {
  let best = dx * points[0]! + dy * points[1]! + dz * points[2]!;
  for (let i = 1; i < count; i++) {
    const s = dx * points[3 * i]! + dy * points[3 * i + 1]! + dz * points[3 * i + 2]!;
    best = sign > 0 ? nanMin(best, s) : nanMax(best, s);
  }
  return best;
}

/** Whether the point lies within e of the triangle's plane and strictly inside it, projected along its dominant axis with margins e x edge length. */
function strictlyInsideFramed(x: number, y: number, z: number, p: Corners, plane: Plane, e: number): boolean {
  if (Math.abs(plane.nx * x + plane.ny * y + plane.nz * z + plane.d) > e) return false;
  const dropped = dominantAxis(plane);
  // Projection: dropping x keeps (y, z), dropping y keeps (x, z), dropping z keeps (x, y).
  const u = dropped === 0 ? 1 : 0, v = dropped === 2 ? 1 : 2;
  const px = dropped === 0 ? y : x, py = dropped === 2 ? y : z;
  const ax = p[u]!, ay = p[v]!, bx = p[3 + u]!, by = p[3 + v]!, cx = p[6 + u]!, cy = p[6 + v]!;
  const m0 = e * Math.hypot(bx - ax, by - ay), m1 = e * Math.hypot(cx - bx, cy - by), m2 = e * Math.hypot(ax - cx, ay - cy);
  const f0 = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
  const f1 = (cx - bx) * (py - by) - (cy - by) * (px - bx);
  const f2 = (ax - cx) * (py - cy) - (ay - cy) * (px - cx);
  return (f0 > m0 && f1 > m1 && f2 > m2) || (f0 < -m0 && f1 < -m1 && f2 < -m2);
}

export function framedTrianglesCross(a: Corners, fa: CrossingFrame, b: Corners, fb: CrossingFrame, t: number): boolean {
  const pa = fa.plane, pb = fb.plane;
  if (!pa || !pb) return false;
  const db0 = distance(pa, b, 0), db1 = distance(pa, b, 1), db2 = distance(pa, b, 2);
  if ((db0 > t && db1 > t && db2 > t) || (db0 < -t && db1 < -t && db2 < -t)) return false;
  const da0 = distance(pb, a, 0), da1 = distance(pb, a, 1), da2 = distance(pb, a, 2);
  if ((da0 > t && da1 > t && da2 > t) || (da0 < -t && da1 < -t && da2 < -t)) return false;
  const withinB = Math.abs(db0) <= t && Math.abs(db1) <= t && Math.abs(db2) <= t;
  if (withinB && Math.abs(da0) <= t && Math.abs(da1) <= t && Math.abs(da2) <= t) {
    const dropped = dominantAxis(pa);
    return interiorsOverlap2d(projected(a, dropped), projected(b, dropped), t);
  }
  const lx = pa.ny * pb.nz - pa.nz * pb.ny, ly = pa.nz * pb.nx - pa.nx * pb.nz, lz = pa.nx * pb.ny - pa.ny * pb.nx;
  const lineLength = Math.sqrt(sq(lx, ly, lz));
  if (lineLength <= t) return false;
  const countA = sectionPoints(a, pb, t, sectionA), countB = sectionPoints(b, pa, t, sectionB);
  if (countA < 2 || countB < 2) return false;
  const dx = lx / lineLength, dy = ly / lineLength, dz = lz / lineLength;
  const lo = nanMax(extremeAlong(dx, dy, dz, sectionA, countA, 1), extremeAlong(dx, dy, dz, sectionB, countB, 1));
  const hi = nanMin(extremeAlong(dx, dy, dz, sectionA, countA, -1), extremeAlong(dx, dy, dz, sectionB, countB, -1));
  if (hi - lo <= t) return false;
  // The middle of the overlap on the planes' line itself: a section point
  // may be a corner that lies only within t of the other plane, and a line
  // through it can pass inside both triangles where they only come near.
  const ha = -pa.d, hb = -pb.d, l2 = lineLength * lineLength;
  const sx = (ha * (pb.ny * lz - pb.nz * ly) + hb * (ly * pa.nz - lz * pa.ny)) / l2;
  const sy = (ha * (pb.nz * lx - pb.nx * lz) + hb * (lz * pa.nx - lx * pa.nz)) / l2;
  const sz = (ha * (pb.nx * ly - pb.ny * lx) + hb * (lx * pa.ny - ly * pa.nx)) / l2;
  const along = (hi + lo) * 0.5 - (dx * sx + dy * sy + dz * sz);
  const mx = sx + dx * along, my = sy + dy * along, mz = sz + dz * along;
  return strictlyInsideFramed(mx, my, mz, a, pa, fa.insideMargin) && strictlyInsideFramed(mx, my, mz, b, pb, fb.insideMargin);
}

export function trianglesCross(a: Corners, b: Corners, t: number): boolean {
  return framedTrianglesCross(a, crossingFrame(a, t), b, crossingFrame(b, t), t);
}
