// Quadratic and cubic Bezier curve segments.
import type { Mat3 } from "../../platform/core/mat3";
import { Vec2, type Point2Like } from "../../platform/core/vec2";
import { unitRoots } from "./bezier";
import { CurveSegment, type LineCrossing, type SegmentKind } from "./segment";

export class QuadSegment extends CurveSegment {
  readonly kind: SegmentKind = "quad";

  constructor(
    a: Vec2,
    readonly c: Vec2,
    b: Vec2,
  ) {
    super(a, b);
  }

  pointAt(t: number): Vec2 {
    if (t === 0) return this.a;
    if (t === 1) return this.b;
    const s = 1 - t;
    return new Vec2(
      s * s * this.a.x + 2 * s * t * this.c.x + t * t * this.b.x,
      s * s * this.a.y + 2 * s * t * this.c.y + t * t * this.b.y,
    );
  }

  derivativeAt(t: number): Vec2 {
    return this.c.sub(this.a).scale(2 * (1 - t)).add(this.b.sub(this.c).scale(2 * t));
  }

  split(t: number): [CurveSegment, CurveSegment] {
    const p01 = this.a.lerp(this.c, t);
    const p12 = this.c.lerp(this.b, t);
    const m = p01.lerp(p12, t);
    return [new QuadSegment(this.a, p01, m), new QuadSegment(m, p12, this.b)];
  }

  reversed(): CurveSegment {
    return new QuadSegment(this.b, this.c, this.a);
  }

  transformed(m: Mat3): CurveSegment {
    return new QuadSegment(m.applyToPoint(this.a), m.applyToPoint(this.c), m.applyToPoint(this.b));
  }

  withEnds(a: Point2Like, b: Point2Like): CurveSegment {
    return new QuadSegment(Vec2.from(a), this.c, Vec2.from(b));
  }

  lineCrossings(origin: Vec2, direction: Vec2): LineCrossing[] {
    const n = new Vec2(-direction.y, direction.x);
    const d0 = n.dot(this.a.sub(origin));
    const d1 = n.dot(this.c.sub(origin));
    const d2 = n.dot(this.b.sub(origin));
    return crossingsOf(this, unitRoots(d0, 2 * (d1 - d0), d0 - 2 * d1 + d2), origin, direction);
  }

  extremaParameters(axis: "x" | "y"): number[] {
    const [p0, p1, p2] = [this.a[axis], this.c[axis], this.b[axis]];
    const denominator = p0 - 2 * p1 + p2;
    if (denominator === 0) return [];
    const t = (p0 - p1) / denominator;
    return t > 0 && t < 1 ? [t] : [];
  }
}

export class CubicSegment extends CurveSegment {
  readonly kind: SegmentKind = "cubic";

  constructor(
    a: Vec2,
    readonly c1: Vec2,
    readonly c2: Vec2,
    b: Vec2,
  ) {
    super(a, b);
  }

  pointAt(t: number): Vec2 {
    if (t === 0) return this.a;
    if (t === 1) return this.b;
    const s = 1 - t;
    const w0 = s * s * s;
    const w1 = 3 * s * s * t;
    const w2 = 3 * s * t * t;
    const w3 = t * t * t;
    return new Vec2(
      w0 * this.a.x + w1 * this.c1.x + w2 * this.c2.x + w3 * this.b.x,
      w0 * this.a.y + w1 * this.c1.y + w2 * this.c2.y + w3 * this.b.y,
    );
  }

  derivativeAt(t: number): Vec2 {
    const s = 1 - t;
    return this.c1
      .sub(this.a)
      .scale(3 * s * s)
      .add(this.c2.sub(this.c1).scale(6 * s * t))
      .add(this.b.sub(this.c2).scale(3 * t * t));
  }

  split(t: number): [CurveSegment, CurveSegment] {
    const p01 = this.a.lerp(this.c1, t);
    const p12 = this.c1.lerp(this.c2, t);
    const p23 = this.c2.lerp(this.b, t);
    const p012 = p01.lerp(p12, t);
    const p123 = p12.lerp(p23, t);
    const m = p012.lerp(p123, t);
    return [new CubicSegment(this.a, p01, p012, m), new CubicSegment(m, p123, p23, this.b)];
  }

  reversed(): CurveSegment {
    return new CubicSegment(this.b, this.c2, this.c1, this.a);
  }

  transformed(m: Mat3): CurveSegment {
    return new CubicSegment(m.applyToPoint(this.a), m.applyToPoint(this.c1), m.applyToPoint(this.c2), m.applyToPoint(this.b));
  }

  withEnds(a: Point2Like, b: Point2Like): CurveSegment {
    return new CubicSegment(Vec2.from(a), this.c1, this.c2, Vec2.from(b));
  }

  lineCrossings(origin: Vec2, direction: Vec2): LineCrossing[] {
    const n = new Vec2(-direction.y, direction.x);
    const d0 = n.dot(this.a.sub(origin));
    const d1 = n.dot(this.c1.sub(origin));
    const d2 = n.dot(this.c2.sub(origin));
    const d3 = n.dot(this.b.sub(origin));
    const roots = unitRoots(d0, 3 * (d1 - d0), 3 * (d0 - 2 * d1 + d2), -d0 + 3 * d1 - 3 * d2 + d3);
    return crossingsOf(this, roots, origin, direction);
  }

  extremaParameters(axis: "x" | "y"): number[] {
    const [p0, p1, p2, p3] = [this.a[axis], this.c1[axis], this.c2[axis], this.b[axis]];
    // Derivative / 3 = (p1 - p0) + 2 (p0 - 2 p1 + p2) t + (-p0 + 3 p1 - 3 p2 + p3) t².
    return unitRoots(p1 - p0, 2 * (p0 - 2 * p1 + p2), -p0 + 3 * p1 - 3 * p2 + p3).filter((t) => t > 0 && t < 1);
  }
}

function crossingsOf(segment: CurveSegment, roots: number[], origin: Vec2, direction: Vec2): LineCrossing[] {
  const lengthSquared = direction.lengthSquared();
  if (lengthSquared === 0) return [];
  return roots.map((t) => ({ t, u: segment.pointAt(t).sub(origin).dot(direction) / lengthSquared }));
}
