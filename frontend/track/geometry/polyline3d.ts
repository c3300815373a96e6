// `Polyline3d`: the 3-D polyline that track routes are made of — points with
// cumulative lengths, optional per-point up vectors and end directions — with
// poses at a distance, sub-polylines, break points, ray picking, tangents and
// the curvature profile.
import type { Mat4 } from "../../platform/core/mat4";
import { Pose } from "../../platform/core/pose";
import type { Ray } from "../../platform/core/geometry3";
import { Vec3, Z_AXIS, type Point3Like } from "../../platform/core/vec3";
import { doubleMovingAverage } from "./moving_average";

export interface RayNearest {
  point: Vec3;
  /** Distance between the ray and the point. */
  rayDistance: number;
  /** Parameter of the nearest ray point. */
  rayParameter: number;
  /** Distance along the polyline. */
  distance: number;
}

const END_TOLERANCE = 1e-9;
const INSIDE_PROBE = 1e-3;

export class Polyline3d {
  points: Vec3[] = [];
  lengths: number[] = [];
  defaultUp: Vec3 = Z_AXIS;
  /** Per-point up vectors, kept when set. */
  ups: Vec3[] | undefined = undefined;
  startDirection: Vec3 | undefined = undefined;
  endDirection: Vec3 | undefined = undefined;

  static of(points: readonly Point3Like[], ups?: readonly Point3Like[]): Polyline3d {
    const polyline = new Polyline3d();
    points.forEach((p, i) => polyline.addPoint(p, ups?.[i]));
    return polyline;
  }

  get length(): number {
    return this.lengths[this.lengths.length - 1] ?? 0;
  }

  get keepsUps(): boolean {
    return this.ups !== undefined;
  }

  addPoint(p: Point3Like, up?: Point3Like): void {
    const point = Vec3.from(p);
    const previous = this.points[this.points.length - 1];
    this.lengths.push(previous === undefined ? 0 : this.length + previous.distance(point));
    this.points.push(point);
    if (up !== undefined) {
      this.ups ??= this.points.slice(0, -1).map(() => this.defaultUp);
      this.ups.push(Vec3.from(up).normalize());
    } else if (this.ups !== undefined) {
      this.ups.push(this.ups[this.ups.length - 1] ?? this.defaultUp);
    }
  }

  clone(): Polyline3d {
    const copy = new Polyline3d();
    copy.points = [...this.points];
    copy.lengths = [...this.lengths];
    copy.defaultUp = this.defaultUp;
    copy.ups = this.ups && [...this.ups];
    copy.startDirection = this.startDirection;
    copy.endDirection = this.endDirection;
    return copy;
  }

  /** The index i of the edge i → i+1 holding the distance. */
  private edgeAt(s: number): number {
    let lo = 0;
    let hi = this.points.length - 1;
    while (hi - lo > 1) {
      const mid = (lo + hi) >> 1;
      if (this.lengths[mid]! <= s) lo = mid;
      else hi = mid;
    }
    return lo;
  }

  private edgeDirection(i: number): Vec3 {
    return this.points[i + 1]!.sub(this.points[i]!).normalize();
  }

  private firstDirection(): Vec3 {
    return this.startDirection ?? this.edgeDirection(0);
  }

  private lastDirection(): Vec3 {
    return this.endDirection ?? this.edgeDirection(this.points.length - 2);
  }

  /** The pose at a distance (from the end when asked); extrapolated along the end directions outside. */
  poseAt(distance: number, fromEnd = false): Pose {
    const count = this.points.length;
    if (count === 0) return new Pose();
    if (count === 1) return new Pose(this.points[0]!, this.startDirection ?? new Vec3(1, 0, 0), this.ups?.[0] ?? this.defaultUp);
    const total = this.length;
    const s = fromEnd ? total - distance : distance;
    if (s <= 0) {
      const direction = this.firstDirection();
      return new Pose(this.points[0]!.addScaled(direction, s), direction, this.ups?.[0] ?? this.defaultUp);
    }
    if (s >= total) {
      const direction = this.lastDirection();
      return new Pose(this.points[count - 1]!.addScaled(direction, s - total), direction, this.ups?.[count - 1] ?? this.defaultUp);
    }
    const i = this.edgeAt(s);
    const edge = this.lengths[i + 1]! - this.lengths[i]!;
    const f = edge > 0 ? (s - this.lengths[i]!) / edge : 0;
    const position = this.points[i]!.lerp(this.points[i + 1]!, f);
    const up = this.ups === undefined ? this.defaultUp : this.ups[i]!.lerp(this.ups[i + 1]!, f).normalize();
    return new Pose(position, this.edgeDirection(i), up);
  }

  /**
   * Which part of the polyline a distance lies on, for poses that share their
   * direction and up there: the edge's index, −1 at or before the start, −2
   * at or beyond the end; none with fewer than two points or kept up vectors
   * (the up then varies along an edge).
   */
  partAt(distance: number): number | undefined {
    const count = this.points.length;
    if (count < 2 || this.ups !== undefined) return undefined;
    if (distance <= 0) return -1;
    if (distance >= this.length) return -2;
    return this.edgeAt(distance);
  }

  /** The position of `poseAt(distance, fromEnd)` alone, the same numbers without the pose's direction and up. */
  pointAt(distance: number, fromEnd = false): Vec3 {
    const count = this.points.length;
    if (count === 0) return new Vec3();
    if (count === 1) return this.points[0]!;
    const total = this.length;
    const s = fromEnd ? total - distance : distance;
    if (s <= 0) return this.points[0]!.addScaled(this.firstDirection(), s);
    if (s >= total) return this.points[count - 1]!.addScaled(this.lastDirection(), s - total);
    const i = this.edgeAt(s);
    const edge = this.lengths[i + 1]! - this.lengths[i]!;
    const f = edge > 0 ? (s - this.lengths[i]!) / edge : 0;
    return this.points[i]!.lerp(this.points[i + 1]!, f);
  }

  transform(m: Mat4): Polyline3d {
    const copy = new Polyline3d();
    copy.defaultUp = m.applyToDirection(this.defaultUp).normalize();
    this.points.forEach((p, i) => copy.addPoint(m.applyToPoint(p), this.ups && m.applyToDirection(this.ups[i]!)));
    copy.startDirection = this.startDirection && m.applyToDirection(this.startDirection).normalize();
    copy.endDirection = this.endDirection && m.applyToDirection(this.endDirection).normalize();
    return copy;
  }

  /** The stretch between two distances; end directions from the whole polyline at its ends, else measured just inside. */
  subPolyline(from: number, to: number): Polyline3d {
    const total = this.length;
    const s0 = Math.max(0, Math.min(total, Math.min(from, to)));
    const s1 = Math.max(0, Math.min(total, Math.max(from, to)));
    const out = new Polyline3d();
    out.defaultUp = this.defaultUp;
    const add = (s: number) => {
      const pose = this.poseAt(s);
      out.addPoint(pose.position, this.ups === undefined ? undefined : pose.up);
    };
    add(s0);
    for (let i = 0; i < this.points.length; i++) {
      const s = this.lengths[i]!;
      if (s > s0 + END_TOLERANCE && s < s1 - END_TOLERANCE) out.addPoint(this.points[i]!, this.ups?.[i]);
    }
    if (s1 - s0 > END_TOLERANCE) add(s1);
    const probe = Math.min(INSIDE_PROBE, (s1 - s0) / 2);
    out.startDirection = s0 <= END_TOLERANCE ? this.startDirection : this.poseAt(s0 + probe).direction;
    out.endDirection = s1 >= total - END_TOLERANCE ? this.endDirection : this.poseAt(s1 - probe).direction;
    return out;
  }

  /** Inserts vertices at the given distances, skipping those within the tolerance of vertices or the ends. */
  insertBreakPoints(distances: readonly number[], tolerance = 1e-6): void {
    const sorted = [...distances].sort((x, y) => x - y);
    for (const s of sorted) {
      if (s <= tolerance || s >= this.length - tolerance) continue;
      const i = this.edgeAt(s);
      if (s - this.lengths[i]! <= tolerance || this.lengths[i + 1]! - s <= tolerance) continue;
      const pose = this.poseAt(s);
      this.points.splice(i + 1, 0, pose.position);
      this.lengths.splice(i + 1, 0, s);
      this.ups?.splice(i + 1, 0, pose.up);
    }
  }

  /** The polyline point nearest to a ray, over all edges. */
  nearestToRay(ray: Ray): RayNearest | undefined {
    let best: RayNearest | undefined;
    for (let i = 0; i + 1 < this.points.length; i++) {
      const a = this.points[i]!;
      const b = this.points[i + 1]!;
      const { f, rayParameter } = closestOnEdgeToRay(a, b, ray);
      const point = a.lerp(b, f);
      const rayDistance = ray.at(rayParameter).distance(point);
      if (best === undefined || rayDistance < best.rayDistance) {
        best = { point, rayDistance, rayParameter, distance: this.lengths[i]! + f * (this.lengths[i + 1]! - this.lengths[i]!) };
      }
    }
    if (best === undefined && this.points.length === 1) {
      const point = this.points[0]!;
      const rayParameter = ray.closestParameter(point);
      best = { point, rayDistance: ray.at(rayParameter).distance(point), rayParameter, distance: 0 };
    }
    return best;
  }

  /** Unit tangents at the vertices, weighted by the neighbouring edge lengths; straight stretches interpolate. */
  vertexTangents(): Vec3[] {
    const n = this.points.length;
    if (n < 2) return this.points.map(() => this.startDirection ?? new Vec3(1, 0, 0));
    const tangents: Vec3[] = [this.firstDirection()];
    for (let i = 1; i + 1 < n; i++) {
      const before = this.points[i]!.sub(this.points[i - 1]!);
      const after = this.points[i + 1]!.sub(this.points[i]!);
      const lb = before.length();
      const la = after.length();
      const weighted = before.scale(la / Math.max(lb, 1e-300)).add(after.scale(lb / Math.max(la, 1e-300)));
      tangents.push(weighted.lengthSquared() > 0 ? weighted.normalize() : after.normalize());
    }
    tangents.push(this.lastDirection());
    // Interior vertices of a straight stretch take tangents interpolated between the stretch's end tangents.
    let i = 1;
    while (i + 1 < n) {
      if (!this.isStraightAt(i)) {
        i++;
        continue;
      }
      let j = i;
      while (j + 1 < n && this.isStraightAt(j)) j++;
      const first = tangents[i - 1]!;
      const last = tangents[j]!;
      const span = this.lengths[j]! - this.lengths[i - 1]!;
      for (let k = i; k < j; k++) {
        const f = span > 0 ? (this.lengths[k]! - this.lengths[i - 1]!) / span : 0;
        tangents[k] = first.lerp(last, f).normalize();
      }
      i = j + 1;
    }
    return tangents;
  }

  private isStraightAt(i: number): boolean {
    const before = this.points[i]!.sub(this.points[i - 1]!).normalize();
    const after = this.points[i + 1]!.sub(this.points[i]!).normalize();
    return before.dot(after) > 1 - 1e-12;
  }

  /** The greatest z over a list of polylines; −Infinity for none. */
  static highestZ(polylines: readonly Polyline3d[]): number {
    let z = -Infinity;
    for (const polyline of polylines) for (const p of polyline.points) z = Math.max(z, p.z);
    return z;
  }

  /**
   * Signed plan curvature at round(length / step) equal steps: the discrete
   * curvature 2 (u × v) / (|u| |v| |u + v|) at the vertices (the ends copy
   * their neighbours), optionally smoothed by the double moving average.
   */
  curvatureProfile(step: number, smoothingWindow = 0): number[] {
    const n = this.points.length;
    if (n < 2 || !(step > 0)) return [];
    const vertex: number[] = new Array<number>(n).fill(0);
    for (let i = 1; i + 1 < n; i++) {
      const u = this.points[i]!.sub(this.points[i - 1]!);
      const v = this.points[i + 1]!.sub(this.points[i]!);
      const denominator = u.length() * v.length() * u.add(v).length();
      vertex[i] = denominator > 0 ? (2 * u.cross(v).z) / denominator : 0;
    }
    if (n > 2) {
      vertex[0] = vertex[1]!;
      vertex[n - 1] = vertex[n - 2]!;
    }
    const count = Math.max(1, Math.round(this.length / step));
    const spacing = this.length / count;
    const profile: number[] = [];
    for (let k = 0; k <= count; k++) {
      const s = k * spacing;
      const i = this.edgeAt(Math.min(s, this.length));
      const edge = this.lengths[i + 1]! - this.lengths[i]!;
      const f = edge > 0 ? Math.min(1, Math.max(0, (s - this.lengths[i]!) / edge)) : 0;
      profile.push(vertex[i]! + (vertex[i + 1]! - vertex[i]!) * f);
    }
    return smoothingWindow > 0 ? doubleMovingAverage(profile, spacing, smoothingWindow) : profile;
  }
}

/** Closest points of the edge a–b and the ray: the edge fraction and the ray parameter (never behind the origin). */
function closestOnEdgeToRay(a: Vec3, b: Vec3, ray: Ray): { f: number; rayParameter: number } {
  const d1 = b.sub(a);
  const d2 = ray.direction;
  const r = a.sub(ray.origin);
  const aa = d1.dot(d1);
  const bb = d1.dot(d2);
  const ee = d2.dot(d2);
  const cc = d1.dot(r);
  const ff = d2.dot(r);
  const denominator = aa * ee - bb * bb;
  let f = aa === 0 ? 0 : denominator > 1e-15 * aa * ee ? (bb * ff - cc * ee) / denominator : 0;
  f = Math.min(1, Math.max(0, f));
  let t = Math.max(0, (bb * f + ff) / ee);
  if (aa > 0) {
    f = Math.min(1, Math.max(0, (t * bb - cc) / aa));
    t = Math.max(0, (bb * f + ff) / ee);
  }
  return { f, rayParameter: t };
}
