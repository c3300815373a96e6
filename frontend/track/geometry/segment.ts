// The 2-D curve segments every drawing, route and band is made of: the common
// base (evaluation, tangents, length tables, samples, nearest point, split)
// and the straight kinds, `LineSegment` and the closing edge `CloseSegment`.
import { Box2 } from "../../platform/core/box";
import type { Mat3 } from "../../platform/core/mat3";
import { Vec2, type Point2Like } from "../../platform/core/vec2";

export type SegmentKind = "line" | "close" | "quad" | "cubic" | "arc";

/** Steps of the polyline that measures and samples curves. */
export const CURVE_STEPS = 60;

export interface NearestOnSegment {
  t: number;
  point: Vec2;
  distance: number;
}

/** A crossing with an infinite line: t on the segment, u along the line's direction vector. */
export interface LineCrossing {
  t: number;
  u: number;
}

export abstract class CurveSegment {
  abstract readonly kind: SegmentKind;
  private cachedBox: Box2 | undefined;
  private lengthTable: number[] | undefined;

  constructor(
    readonly a: Vec2,
    readonly b: Vec2,
  ) {}

  abstract pointAt(t: number): Vec2;
  abstract derivativeAt(t: number): Vec2;
  /** The halves at t. */
  abstract split(t: number): [CurveSegment, CurveSegment];
  abstract reversed(): CurveSegment;
  abstract transformed(m: Mat3): CurveSegment;
  /** The same kind of segment with other end points (controls and radii kept). */
  abstract withEnds(a: Point2Like, b: Point2Like): CurveSegment;
  /** Crossings with the line through `origin` along `direction`, t in [0, 1]. */
  abstract lineCrossings(origin: Vec2, direction: Vec2): LineCrossing[];
  /** Parameters in (0, 1) where the coordinate of the axis has an extremum. */
  abstract extremaParameters(axis: "x" | "y"): number[];

  isStraight(): boolean {
    return false;
  }

  /** Unit tangent; a vanishing derivative falls back to a finite difference over 1e-4. */
  tangentAt(t: number): Vec2 {
    const d = this.derivativeAt(t);
    if (d.lengthSquared() > 1e-24) return d.normalize();
    const t0 = Math.max(0, t - 1e-4);
    const t1 = Math.min(1, t + 1e-4);
    return this.pointAt(t1).sub(this.pointAt(t0)).normalize();
  }

  /** The tangent turned by +90°: to the left of travel. */
  normalAt(t: number): Vec2 {
    const tangent = this.tangentAt(t);
    return new Vec2(-tangent.y, tangent.x);
  }

  /** Cumulative lengths of the 60-step polyline. */
  protected cumulativeLengths(): number[] {
    if (this.lengthTable === undefined) {
      const table = [0];
      let previous = this.a;
      for (let i = 1; i <= CURVE_STEPS; i++) {
        const point = i === CURVE_STEPS ? this.b : this.pointAt(i / CURVE_STEPS);
        table.push(table[i - 1]! + previous.distance(point));
        previous = point;
      }
      this.lengthTable = table;
    }
    return this.lengthTable;
  }

  length(): number {
    return this.cumulativeLengths()[CURVE_STEPS]!;
  }

  /** The parameter at a distance from the start, linear inside each entry of the length table. */
  parameterAtLength(s: number): number {
    const table = this.cumulativeLengths();
    const total = table[CURVE_STEPS]!;
    if (s <= 0 || total === 0) return 0;
    if (s >= total) return 1;
    let lo = 0;
    let hi = CURVE_STEPS;
    while (hi - lo > 1) {
      const mid = (lo + hi) >> 1;
      if (table[mid]! <= s) lo = mid;
      else hi = mid;
    }
    const span = table[hi]! - table[lo]!;
    const fraction = span > 0 ? (s - table[lo]!) / span : 0;
    return (lo + fraction) / CURVE_STEPS;
  }

  /** Points at 60 equal parameter steps, the end point included unless asked not to. */
  samplePoints(withEnd = true): Vec2[] {
    const points: Vec2[] = [this.a];
    for (let i = 1; i < CURVE_STEPS; i++) points.push(this.pointAt(i / CURVE_STEPS));
    if (withEnd) points.push(this.b);
    return points;
  }

  /** The nearest point over the 61-point polyline (lines are exact). */
  nearestPoint(p: Point2Like): NearestOnSegment {
    const points = this.samplePoints(true);
    let best: NearestOnSegment = { t: 0, point: this.a, distance: this.a.distance(p) };
    for (let i = 0; i + 1 < points.length; i++) {
      const hit = nearestOnChord(points[i]!, points[i + 1]!, p);
      if (hit.distance < best.distance) best = { t: (i + hit.t) / CURVE_STEPS, point: hit.point, distance: hit.distance };
    }
    return best;
  }

  /** The piece between two parameters, in the direction t0 → t1. */
  subSegment(t0: number, t1: number): CurveSegment {
    if (t0 > t1) return this.subSegment(t1, t0).reversed();
    let piece: CurveSegment = this;
    if (t1 < 1) piece = piece.split(t1)[0];
    if (t0 > 0) piece = piece.split(t1 > 0 ? t0 / t1 : 0)[1];
    return piece;
  }

  bbox(): Box2 {
    if (this.cachedBox === undefined) {
      const box = Box2.of([this.a, this.b]);
      for (const axis of ["x", "y"] as const) for (const t of this.extremaParameters(axis)) box.addPoint(this.pointAt(t));
      this.cachedBox = box;
    }
    return this.cachedBox;
  }
}

/** The point of the chord a–b nearest to p, with its parameter. */
export function nearestOnChord(a: Vec2, b: Vec2, p: Point2Like): NearestOnSegment {
  const ab = b.sub(a);
  const lengthSquared = ab.lengthSquared();
  const t = lengthSquared === 0 ? 0 : Math.min(1, Math.max(0, Vec2.from(p).sub(a).dot(ab) / lengthSquared));
  const point = a.addScaled(ab, t);
  return { t, point, distance: point.distance(p) };
}

export class LineSegment extends CurveSegment {
  readonly kind: SegmentKind = "line";

  override isStraight(): boolean {
    return true;
  }

  pointAt(t: number): Vec2 {
    if (t === 0) return this.a;
    if (t === 1) return this.b;
    return this.a.lerp(this.b, t);
  }

  derivativeAt(): Vec2 {
    return this.b.sub(this.a);
  }

  override tangentAt(): Vec2 {
    return this.b.sub(this.a).normalize();
  }

  override length(): number {
    return this.a.distance(this.b);
  }

  override parameterAtLength(s: number): number {
    const total = this.length();
    return total === 0 ? 0 : Math.min(1, Math.max(0, s / total));
  }

  override nearestPoint(p: Point2Like): NearestOnSegment {
    return nearestOnChord(this.a, this.b, p);
  }

  split(t: number): [CurveSegment, CurveSegment] {
    const m = this.pointAt(t);
    return [new LineSegment(this.a, m), this.withEnds(m, this.b)];
  }

  reversed(): CurveSegment {
    return new LineSegment(this.b, this.a);
  }

  transformed(m: Mat3): CurveSegment {
    return this.withEnds(m.applyToPoint(this.a), m.applyToPoint(this.b));
  }

  withEnds(a: Point2Like, b: Point2Like): CurveSegment {
    return new LineSegment(Vec2.from(a), Vec2.from(b));
  }

  lineCrossings(origin: Vec2, direction: Vec2): LineCrossing[] {
    const r = this.b.sub(this.a);
    const denominator = r.cross(direction);
    if (denominator === 0) return [];
    const q = origin.sub(this.a);
    const t = q.cross(direction) / denominator;
    const u = q.cross(r) / denominator;
    return t >= 0 && t <= 1 ? [{ t, u }] : [];
  }

  extremaParameters(): number[] {
    return [];
  }
}

/** The closing edge of a sub-path: a line back to its start. */
export class CloseSegment extends LineSegment {
  override readonly kind: SegmentKind = "close";

  override split(t: number): [CurveSegment, CurveSegment] {
    const m = this.pointAt(t);
    return [new LineSegment(this.a, m), new CloseSegment(m, this.b)];
  }

  override reversed(): CurveSegment {
    return new LineSegment(this.b, this.a);
  }

  override withEnds(a: Point2Like, b: Point2Like): CurveSegment {
    return new CloseSegment(Vec2.from(a), Vec2.from(b));
  }
}
