// Elliptical arc segments in the SVG endpoint form, with the endpoint-to-centre
// conversion of SVG 1.1 (radii scaled up when the ends are too far apart).
import { arcFraction, normalizeAngle } from "../../platform/core/angles";
import { Mat3 } from "../../platform/core/mat3";
import { solveQuadratic } from "../../platform/core/quadratic";
import { Vec2, type Point2Like } from "../../platform/core/vec2";
import { CurveSegment, LineSegment, type LineCrossing, type SegmentKind } from "./segment";

/** The centre form of an arc: centre, effective radii, rotation, start angle and signed sweep. */
export interface ArcCentre {
  cx: number;
  cy: number;
  rx: number;
  ry: number;
  rotation: number;
  startAngle: number;
  sweepAngle: number;
}

const COINCIDENT = 1e-12;

/** The SVG endpoint-to-centre conversion; none when a radius is zero. */
export function arcCentre(
  a: Point2Like,
  b: Point2Like,
  rx: number,
  ry: number,
  rotation: number,
  largeArc: boolean,
  sweep: boolean,
): ArcCentre | undefined {
  rx = Math.abs(rx);
  ry = Math.abs(ry);
  if (!(rx > 0) || !(ry > 0)) return undefined;
  const cos = Math.cos(rotation);
  const sin = Math.sin(rotation);
  if (Math.abs(a.x - b.x) <= COINCIDENT && Math.abs(a.y - b.y) <= COINCIDENT) {
    return { cx: a.x - rx * cos, cy: a.y - rx * sin, rx, ry, rotation, startAngle: 0, sweepAngle: sweep ? 2 * Math.PI : -2 * Math.PI };
  }
  const hx = (a.x - b.x) / 2;
  const hy = (a.y - b.y) / 2;
  const x1 = cos * hx + sin * hy;
  const y1 = -sin * hx + cos * hy;
  const lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
  if (lambda > 1) {
    const root = Math.sqrt(lambda);
    rx *= root;
    ry *= root;
  }
  const numerator = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
  const denominator = rx * rx * y1 * y1 + ry * ry * x1 * x1;
  const coefficient = (largeArc !== sweep ? 1 : -1) * Math.sqrt(Math.max(0, numerator / denominator));
  const cxp = (coefficient * rx * y1) / ry;
  const cyp = (-coefficient * ry * x1) / rx;
  const cx = cos * cxp - sin * cyp + (a.x + b.x) / 2;
  const cy = sin * cxp + cos * cyp + (a.y + b.y) / 2;
  const ux = (x1 - cxp) / rx;
  const uy = (y1 - cyp) / ry;
  const vx = (-x1 - cxp) / rx;
  const vy = (-y1 - cyp) / ry;
  const startAngle = Math.atan2(uy, ux);
  let sweepAngle = normalizeAngle(Math.atan2(vy, vx) - startAngle);
  if (!sweep && sweepAngle > 0) sweepAngle -= 2 * Math.PI;
  if (sweep && sweepAngle < 0) sweepAngle += 2 * Math.PI;
  return { cx, cy, rx, ry, rotation, startAngle, sweepAngle };
}

export class ArcSegment extends CurveSegment {
  readonly kind: SegmentKind = "arc";
  readonly rx: number;
  readonly ry: number;
  /** Radians in [0, 2π). */
  readonly rotation: number;
  private centreForm: ArcCentre | undefined | null = null;

  constructor(
    a: Vec2,
    b: Vec2,
    rx: number,
    ry: number,
    rotation: number,
    readonly largeArc: boolean,
    readonly sweep: boolean,
  ) {
    super(a, b);
    this.rx = Math.abs(rx);
    this.ry = Math.abs(ry);
    this.rotation = normalizeAngle(rotation);
  }

  /** The centre form, or none when the arc has no valid centre (it then behaves as a line). */
  centre(): ArcCentre | undefined {
    if (this.centreForm === null) {
      this.centreForm = arcCentre(this.a, this.b, this.rx, this.ry, this.rotation, this.largeArc, this.sweep);
    }
    return this.centreForm;
  }

  isCircular(): boolean {
    return Math.abs(this.rx - this.ry) <= 1e-6;
  }

  private angleAt(t: number, c: ArcCentre): number {
    return c.startAngle + t * c.sweepAngle;
  }

  private pointAtAngle(angle: number, c: ArcCentre): Vec2 {
    const cos = Math.cos(c.rotation);
    const sin = Math.sin(c.rotation);
    const x = c.rx * Math.cos(angle);
    const y = c.ry * Math.sin(angle);
    return new Vec2(c.cx + cos * x - sin * y, c.cy + sin * x + cos * y);
  }

  pointAt(t: number): Vec2 {
    if (t === 0) return this.a;
    if (t === 1) return this.b;
    const c = this.centre();
    return c === undefined ? this.a.lerp(this.b, t) : this.pointAtAngle(this.angleAt(t, c), c);
  }

  derivativeAt(t: number): Vec2 {
    const c = this.centre();
    if (c === undefined) return this.b.sub(this.a);
    const angle = this.angleAt(t, c);
    const cos = Math.cos(c.rotation);
    const sin = Math.sin(c.rotation);
    const dx = -c.rx * Math.sin(angle);
    const dy = c.ry * Math.cos(angle);
    return new Vec2((cos * dx - sin * dy) * c.sweepAngle, (sin * dx + cos * dy) * c.sweepAngle);
  }

  split(t: number): [CurveSegment, CurveSegment] {
    const c = this.centre();
    const m = this.pointAt(t);
    if (c === undefined) return [new LineSegment(this.a, m), new LineSegment(m, this.b)];
    const first = new ArcSegment(this.a, m, c.rx, c.ry, this.rotation, Math.abs(t * c.sweepAngle) > Math.PI, this.sweep);
    const second = new ArcSegment(m, this.b, c.rx, c.ry, this.rotation, Math.abs((1 - t) * c.sweepAngle) > Math.PI, this.sweep);
    if (first.centre() === undefined || second.centre() === undefined) {
      return [new LineSegment(this.a, m), new LineSegment(m, this.b)];
    }
    return [first, second];
  }

  reversed(): CurveSegment {
    return new ArcSegment(this.b, this.a, this.rx, this.ry, this.rotation, this.largeArc, !this.sweep);
  }

  /** New radii and rotation from the transformed, rotated and scaled unit circle; a mirror inverts the sweep. */
  transformed(m: Mat3): CurveSegment {
    const c = this.centre();
    const rx = c?.rx ?? this.rx;
    const ry = c?.ry ?? this.ry;
    const cos = Math.cos(this.rotation);
    const sin = Math.sin(this.rotation);
    // Columns of the linear map of the unit circle onto the new ellipse.
    const a11 = (m.a * cos + m.c * sin) * rx;
    const a21 = (m.b * cos + m.d * sin) * rx;
    const a12 = (-m.a * sin + m.c * cos) * ry;
    const a22 = (-m.b * sin + m.d * cos) * ry;
    const p = a11 * a11 + a12 * a12;
    const q = a11 * a21 + a12 * a22;
    const r = a21 * a21 + a22 * a22;
    const mean = (p + r) / 2;
    const spread = Math.hypot((p - r) / 2, q);
    const newRx = Math.sqrt(Math.max(0, mean + spread));
    const newRy = Math.sqrt(Math.max(0, mean - spread));
    const newRotation = 0.5 * Math.atan2(2 * q, p - r);
    return new ArcSegment(
      m.applyToPoint(this.a),
      m.applyToPoint(this.b),
      newRx,
      newRy,
      newRotation,
      this.largeArc,
      m.isMirrored() ? !this.sweep : this.sweep,
    );
  }

  withEnds(a: Point2Like, b: Point2Like): CurveSegment {
    return new ArcSegment(Vec2.from(a), Vec2.from(b), this.rx, this.ry, this.rotation, this.largeArc, this.sweep);
  }

  /** The unit circle of the arc's frame against the line. */
  lineCrossings(origin: Vec2, direction: Vec2): LineCrossing[] {
    const c = this.centre();
    if (c === undefined) return new LineSegment(this.a, this.b).lineCrossings(origin, direction);
    const toUnit = new Mat3().scale(1 / c.rx, 1 / c.ry).rotate(-c.rotation).translate(-c.cx, -c.cy);
    const o = toUnit.applyToPoint(origin);
    const d = toUnit.applyToVector(direction);
    const roots = solveQuadratic(d.lengthSquared(), 2 * o.dot(d), o.lengthSquared() - 1);
    const crossings: LineCrossing[] = [];
    for (const u of roots) {
      const p = o.addScaled(d, u);
      const t = arcFraction(Math.atan2(p.y, p.x), c.startAngle, c.sweepAngle);
      if (!Number.isNaN(t)) crossings.push({ t, u });
    }
    return crossings;
  }

  extremaParameters(axis: "x" | "y"): number[] {
    const c = this.centre();
    if (c === undefined) return [];
    const cos = Math.cos(c.rotation);
    const sin = Math.sin(c.rotation);
    const base = axis === "x" ? Math.atan2(-c.ry * sin, c.rx * cos) : Math.atan2(c.ry * cos, c.rx * sin);
    const result: number[] = [];
    for (const angle of [base, base + Math.PI]) {
      const t = arcFraction(angle, c.startAngle, c.sweepAngle);
      if (t > 0 && t < 1) result.push(t);
    }
    return result;
  }

  /** Points at t = 0, ¼, ½, ¾, 1 and the axis extremes inside the sweep. */
  override bbox() {
    const box = super.bbox();
    for (const t of [0.25, 0.5, 0.75]) box.addPoint(this.pointAt(t));
    return box;
  }
}
