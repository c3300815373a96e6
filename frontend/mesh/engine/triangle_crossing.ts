// Whether two triangles cross under a tolerance t: neither is negligible, the
// vertices of neither lie all farther than t on one side of the other's
// plane; triangles within t of each other's plane are tested for overlapping
// interiors in 2-D, others along the line where their planes meet.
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

function sectionPoints(p: Corners, plane: Plane, tol: number): number[][] {
  const d = [distance(plane, p, 0), distance(plane, p, 1), distance(plane, p, 2)];
  const points: number[][] = [];
  const add = (x: number, y: number, z: number) => {
    for (const q of points) if (Math.sqrt(sq(x - q[0]!, y - q[1]!, z - q[2]!)) <= tol) return;
    points.push([x, y, z]);
  };
  for (let i = 0; i < 3; i++) {
    const j = (i + 1) % 3;
    if (Math.abs(d[i]!) <= tol) add(p[3 * i]!, p[3 * i + 1]!, p[3 * i + 2]!);
    else if ((d[i]! > tol && d[j]! < -tol) || (d[i]! < -tol && d[j]! > tol)) {
      const s = d[i]! / (d[i]! - d[j]!);
      add(p[3 * i]! + (p[3 * j]! - p[3 * i]!) * s, p[3 * i + 1]! + (p[3 * j + 1]! - p[3 * i + 1]!) * s, p[3 * i + 2]! + (p[3 * j + 2]! - p[3 * i + 2]!) * s);
    }
  }
  return points;
}

function strictlyInsideFramed(x: number[], p: Corners, plane: Plane, e: number): boolean {
  if (Math.abs(plane.nx * x[0]! + plane.ny * x[1]! + plane.nz * x[2]! + plane.d) > e) return false;
  const dropped = dominantAxis(plane);
  const [px, py] = project(x[0]!, x[1]!, x[2]!, dropped);
  return new EdgeFunctions(projected(p, dropped), e).strictlyInside(px, py);
}

function extentAlong(d: number[], points: number[][]): [number, number] {
  let lo = d[0]! * points[0]![0]! + d[1]! * points[0]![1]! + d[2]! * points[0]![2]!;
  let hi = lo;
  for (let i = 1; i < points.length; i++) {
    const s = d[0]! * points[i]![0]! + d[1]! * points[i]![1]! + d[2]! * points[i]![2]!;
    lo = nanMin(lo, s);
    hi = nanMax(hi, s);
  }
  return [lo, hi];
}

export function framedTrianglesCross(a: Corners, fa: CrossingFrame, b: Corners, fb: CrossingFrame, t: number): boolean {
  const pa = fa.plane, pb = fb.plane;
  if (!pa || !pb) return false;
  const db = [distance(pa, b, 0), distance(pa, b, 1), distance(pa, b, 2)];
  const beyond = (d: number[]) => (d[0]! > t && d[1]! > t && d[2]! > t) || (d[0]! < -t && d[1]! < -t && d[2]! < -t);
  const within = (d: number[]) => Math.abs(d[0]!) <= t && Math.abs(d[1]!) <= t && Math.abs(d[2]!) <= t;
  if (beyond(db)) return false;
  const da = [distance(pb, a, 0), distance(pb, a, 1), distance(pb, a, 2)];
  if (beyond(da)) return false;
  if (within(db) && within(da)) {
    const dropped = dominantAxis(pa);
    return interiorsOverlap2d(projected(a, dropped), projected(b, dropped), t);
  }
  const line = [pa.ny * pb.nz - pa.nz * pb.ny, pa.nz * pb.nx - pa.nx * pb.nz, pa.nx * pb.ny - pa.ny * pb.nx];
  const lineLength = Math.sqrt(sq(line[0]!, line[1]!, line[2]!));
  if (lineLength <= t) return false;
  const sa = sectionPoints(a, pb, t), sb = sectionPoints(b, pa, t);
  if (sa.length < 2 || sb.length < 2) return false;
  const d = [line[0]! / lineLength, line[1]! / lineLength, line[2]! / lineLength];
  const [loA, hiA] = extentAlong(d, sa);
  const [loB, hiB] = extentAlong(d, sb);
  const lo = nanMax(loA, loB), hi = nanMin(hiA, hiB);
  if (hi - lo <= t) return false;
  const s = sa[0]!;
  const along = (hi + lo) * 0.5 - (d[0]! * s[0]! + d[1]! * s[1]! + d[2]! * s[2]!);
  const middle = [s[0]! + d[0]! * along, s[1]! + d[1]! * along, s[2]! + d[2]! * along];
  return strictlyInsideFramed(middle, a, pa, fa.insideMargin) && strictlyInsideFramed(middle, b, pb, fb.insideMargin);
}

export function trianglesCross(a: Corners, b: Corners, t: number): boolean {
  return framedTrianglesCross(a, crossingFrame(a, t), b, crossingFrame(b, t), t);
}
