// Rays, planes and triangles in 3-D: ray hits, closest points and overlap tests.
import { Box3 } from "./box";
import { Vec3, type Point3Like } from "./vec3";

const HIT_EPSILON = 1e-12;

export class Ray {
  readonly origin: Vec3;
  /** Unit direction. */
  readonly direction: Vec3;

  constructor(origin: Point3Like, direction: Point3Like) {
    this.origin = Vec3.from(origin);
    this.direction = Vec3.from(direction).normalize();
  }

  at(t: number): Vec3 {
    return this.origin.addScaled(this.direction, t);
  }

  /** The parameter of the ray's point nearest to `p`, never behind the origin. */
  closestParameter(p: Point3Like): number {
    return Math.max(0, Vec3.from(p).sub(this.origin).dot(this.direction));
  }

  distanceToPoint(p: Point3Like): number {
    return this.at(this.closestParameter(p)).distance(p);
  }

  /** The entry parameter into the box (0 when the origin is inside), or null when it misses. */
  intersectBox(box: Box3): number | null {
    if (box.isEmpty()) return null;
    // Axis by axis without arrays: rays walk box trees node by node.
    const { origin: o, direction: d } = this;
    const { lower, upper } = box;
    let near = 0;
    let far = Infinity;
    for (let axis = 0; axis < 3; axis++) {
      const oa = axis === 0 ? o.x : axis === 1 ? o.y : o.z;
      const da = axis === 0 ? d.x : axis === 1 ? d.y : d.z;
      const lo = axis === 0 ? lower.x : axis === 1 ? lower.y : lower.z;
      const hi = axis === 0 ? upper.x : axis === 1 ? upper.y : upper.z;
      if (Math.abs(da) < HIT_EPSILON) {
        if (oa < lo || oa > hi) return null;
        continue;
      }
      let t0 = (lo - oa) / da;
      let t1 = (hi - oa) / da;
      if (t0 > t1) [t0, t1] = [t1, t0];
      near = Math.max(near, t0);
      far = Math.min(far, t1);
      if (near > far) return null;
    }
    return near;
  }
}

/** The plane of points p with normal · p = offset; the normal is a unit vector. */
export class Plane3 {
  readonly normal: Vec3;
  readonly offset: number;

  constructor(normal: Point3Like, offset: number) {
    const n = Vec3.from(normal);
    const length = n.length();
    this.normal = length < Number.EPSILON ? new Vec3(0, 0, 1) : n.scale(1 / length);
    this.offset = length < Number.EPSILON ? offset : offset / length;
  }

  static fromPointNormal(point: Point3Like, normal: Point3Like): Plane3 {
    const n = Vec3.from(normal).normalize();
    return new Plane3(n, n.dot(point));
  }

  /** The plane through three points (counter-clockwise seen from the normal's side); null when they are collinear. */
  static fromPoints(a: Point3Like, b: Point3Like, c: Point3Like): Plane3 | null {
    const n = Vec3.from(b).sub(a).cross(Vec3.from(c).sub(a));
    if (n.length() < Number.EPSILON) return null;
    return Plane3.fromPointNormal(a, n);
  }

  signedDistance(p: Point3Like): number {
    return this.normal.dot(p) - this.offset;
  }

  projectPoint(p: Point3Like): Vec3 {
    return Vec3.from(p).addScaled(this.normal, -this.signedDistance(p));
  }

  /** The ray parameter of the hit, or null when the ray is parallel or points away. */
  intersectRay(ray: Ray): number | null {
    const denominator = this.normal.dot(ray.direction);
    if (Math.abs(denominator) < HIT_EPSILON) return null;
    const t = -this.signedDistance(ray.origin) / denominator;
    return t >= 0 ? t : null;
  }
}

export class Triangle3 {
  readonly a: Vec3;
  readonly b: Vec3;
  readonly c: Vec3;

  constructor(a: Point3Like, b: Point3Like, c: Point3Like) {
    this.a = Vec3.from(a);
    this.b = Vec3.from(b);
    this.c = Vec3.from(c);
  }

  /** The unnormalised normal (b − a) × (c − a), twice the area long. */
  normal(): Vec3 {
    return this.b.sub(this.a).cross(this.c.sub(this.a));
  }

  area(): number {
    return this.normal().length() / 2;
  }

  box(): Box3 {
    return Box3.of([this.a, this.b, this.c]);
  }

  /** The ray parameter of the hit (either side), or null; Möller–Trumbore. */
  intersectRay(ray: Ray): number | null {
    const e1 = this.b.sub(this.a);
    const e2 = this.c.sub(this.a);
    const p = ray.direction.cross(e2);
    const det = e1.dot(p);
    if (Math.abs(det) < HIT_EPSILON * Math.max(1, e1.lengthSquared(), e2.lengthSquared())) return null;
    const s = ray.origin.sub(this.a);
    const u = s.dot(p) / det;
    if (u < 0 || u > 1) return null;
    const q = s.cross(e1);
    const v = ray.direction.dot(q) / det;
    if (v < 0 || u + v > 1) return null;
    const t = e2.dot(q) / det;
    return t >= 0 ? t : null;
  }

  /** The triangle's point nearest to `p` (by its Voronoi regions). */
  closestPoint(point: Point3Like): Vec3 {
    const p = Vec3.from(point);
    const { a, b, c } = this;
    const ab = b.sub(a);
    const ac = c.sub(a);
    const ap = p.sub(a);
    const d1 = ab.dot(ap);
    const d2 = ac.dot(ap);
    if (d1 <= 0 && d2 <= 0) return a;
    const bp = p.sub(b);
    const d3 = ab.dot(bp);
    const d4 = ac.dot(bp);
    if (d3 >= 0 && d4 <= d3) return b;
    const vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a.addScaled(ab, d1 / (d1 - d3));
    const cp = p.sub(c);
    const d5 = ab.dot(cp);
    const d6 = ac.dot(cp);
    if (d6 >= 0 && d5 <= d6) return c;
    const vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a.addScaled(ac, d2 / (d2 - d6));
    const va = d3 * d6 - d5 * d4;
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0) return b.addScaled(c.sub(b), (d4 - d3) / (d4 - d3 + (d5 - d6)));
    const denominator = 1 / (va + vb + vc);
    return a.addScaled(ab, vb * denominator).addScaled(ac, vc * denominator);
  }

  /** Whether the triangle and the closed box share a point (separating axes). */
  intersectsBox(box: Box3): boolean {
    if (box.isEmpty()) return false;
    const center = box.center();
    const half = box.size().scale(0.5);
    const v = [this.a.sub(center), this.b.sub(center), this.c.sub(center)];
    const edges = [v[1]!.sub(v[0]!), v[2]!.sub(v[1]!), v[0]!.sub(v[2]!)];
    const axes: Vec3[] = [new Vec3(1, 0, 0), new Vec3(0, 1, 0), new Vec3(0, 0, 1)];
    const separated = (axis: Vec3) => {
      if (axis.lengthSquared() < HIT_EPSILON * HIT_EPSILON) return false;
      const projections = v.map((p) => p.dot(axis));
      const radius = half.x * Math.abs(axis.x) + half.y * Math.abs(axis.y) + half.z * Math.abs(axis.z);
      return Math.min(...projections) > radius || Math.max(...projections) < -radius;
    };
    for (const axis of axes) if (separated(axis)) return false;
    for (const edge of edges) for (const axis of axes) if (separated(axis.cross(edge))) return false;
    return !separated(edges[0]!.cross(edges[1]!));
  }
}
