// Offsetting a Bezier of any degree sideways by a fixed distance: the exact
// offset curve is sampled by arc length and fitted piecewise by cubics whose
// inner controls lie on the end tangents, each piece as long as it stays
// within the fitting tolerance.
import { Vec2 } from "../../platform/core/vec2";
import { deCasteljau, type CubicControls } from "../geometry/bezier";

const LENGTH_STEPS = 256;
const CURVATURE_SAMPLES = 257;
const INTERIOR_SAMPLES = 31;
const FIT_ROUNDS = 12;
const FIT_TOLERANCE = 0.05;
const FIRST_STEP = 1 / 64;
const BISECTIONS = 10;

/** Control points of the derivative curve (degree one lower). */
function derivative(points: readonly Vec2[]): Vec2[] {
  const n = points.length - 1;
  const out: Vec2[] = [];
  for (let i = 0; i < n; i++) out.push(points[i + 1]!.sub(points[i]!).scale(n));
  return out;
}

/** A Bezier of any degree with its first two derivatives. */
class BezierCurve {
  private readonly first: Vec2[];
  private readonly second: Vec2[];

  constructor(readonly controls: readonly Vec2[]) {
    this.first = derivative(controls);
    this.second = this.first.length > 1 ? derivative(this.first) : [];
  }

  point(t: number): Vec2 {
    return deCasteljau(this.controls, t);
  }

  /** The tangent at t; at a cusp of the control polygon the next non-zero derivative. */
  tangent(t: number): Vec2 {
    const d = deCasteljau(this.first, t);
    if (d.lengthSquared() > 1e-24 || this.second.length === 0) return d;
    return deCasteljau(this.second, t).scale(t < 0.5 ? 1 : -1);
  }

  /** Signed curvature, positive where the curve turns left. */
  curvature(t: number): number {
    const d1 = deCasteljau(this.first, t);
    const d2 = this.second.length > 0 ? deCasteljau(this.second, t) : new Vec2();
    const speed = d1.length();
    return speed < 1e-12 ? 0 : d1.cross(d2) / (speed * speed * speed);
  }
}

const leftOf = (v: Vec2) => new Vec2(-v.y, v.x);

/** Parameter of an arc-length fraction, from a table of cumulative lengths at equal parameter steps. */
class ArcLengthTable {
  private readonly lengths: Float64Array;

  constructor(curve: BezierCurve) {
    this.lengths = new Float64Array(LENGTH_STEPS + 1);
    let previous = curve.point(0);
    for (let i = 1; i <= LENGTH_STEPS; i++) {
      const p = curve.point(i / LENGTH_STEPS);
      this.lengths[i] = this.lengths[i - 1]! + p.distance(previous);
      previous = p;
    }
  }

  get total(): number {
    return this.lengths[LENGTH_STEPS]!;
  }

  parameter(fraction: number): number {
    const target = Math.min(1, Math.max(0, fraction)) * this.total;
    if (!(this.total > 0)) return fraction;
    let lo = 0;
    let hi = LENGTH_STEPS;
    while (hi - lo > 1) {
      const mid = (lo + hi) >> 1;
      if (this.lengths[mid]! < target) lo = mid;
      else hi = mid;
    }
    const span = this.lengths[hi]! - this.lengths[lo]!;
    const within = span > 0 ? (target - this.lengths[lo]!) / span : 0;
    return (lo + within) / LENGTH_STEPS;
  }
}

function cubicPoint(c: CubicControls, u: number): Vec2 {
  const v = 1 - u;
  return c[0].scale(v * v * v).add(c[1].scale(3 * v * v * u)).add(c[2].scale(3 * v * u * u)).add(c[3].scale(u * u * u));
}

function cubicFirst(c: CubicControls, u: number): Vec2 {
  const v = 1 - u;
  return c[1].sub(c[0]).scale(3 * v * v).add(c[2].sub(c[1]).scale(6 * v * u)).add(c[3].sub(c[2]).scale(3 * u * u));
}

function cubicSecond(c: CubicControls, u: number): Vec2 {
  return c[2].sub(c[1].scale(2)).add(c[0]).scale(6 * (1 - u)).add(c[3].sub(c[2].scale(2)).add(c[1]).scale(6 * u));
}

interface PieceFit {
  cubic: CubicControls;
  error: number;
}

/** The exact offset curve between two arc-length fractions, fitted by one cubic. */
function fitPiece(curve: BezierCurve, table: ArcLengthTable, offset: number, s0: number, s1: number): PieceFit {
  const at = (s: number) => {
    const t = table.parameter(s);
    const tangent = curve.tangent(t).normalize();
    return { point: curve.point(t).add(leftOf(tangent).scale(offset)), tangent };
  };
  const start = at(s0);
  const end = at(s1);
  const p0 = start.point;
  const p3 = end.point;
  const samples: Vec2[] = [];
  for (let k = 1; k <= INTERIOR_SAMPLES; k++) samples.push(at(s0 + ((s1 - s0) * k) / (INTERIOR_SAMPLES + 1)).point);
  const chain = [p0, ...samples, p3];
  const cumulative = [0];
  for (let i = 1; i < chain.length; i++) cumulative.push(cumulative[i - 1]! + chain[i]!.distance(chain[i - 1]!));
  const chord = cumulative[cumulative.length - 1]!;
  const params = samples.map((_, k) => (chord > 0 ? cumulative[k + 1]! / chord : (k + 1) / (INTERIOR_SAMPLES + 1)));
  const t0 = start.tangent;
  const t1 = end.tangent;
  let a = chord / 3;
  let b = chord / 3;
  let cubic: CubicControls = [p0, p0.add(t0.scale(a)), p3.sub(t1.scale(b)), p3];
  for (let round = 0; round < FIT_ROUNDS; round++) {
    // Least squares of the two control distances along the end tangents.
    let a11 = 0;
    let a12 = 0;
    let a22 = 0;
    let r1 = 0;
    let r2 = 0;
    samples.forEach((q, k) => {
      const u = params[k]!;
      const v = 1 - u;
      const b1 = 3 * v * v * u;
      const b2 = 3 * v * u * u;
      const base = p0.scale(v * v * v + b1).add(p3.scale(b2 + u * u * u));
      const rest = q.sub(base);
      a11 += b1 * b1;
      a12 -= b1 * b2 * t0.dot(t1);
      a22 += b2 * b2;
      r1 += b1 * t0.dot(rest);
      r2 -= b2 * t1.dot(rest);
    });
    const det = a11 * a22 - a12 * a12;
    if (Math.abs(det) > 1e-12 * Math.max(1, a11 * a22)) {
      a = (r1 * a22 - r2 * a12) / det;
      b = (a11 * r2 - a12 * r1) / det;
    }
    if (a < 0) {
      a = 0;
      b = a22 > 0 ? Math.max(0, r2 / a22) : b;
    }
    if (b < 0) {
      b = 0;
      a = a11 > 0 ? Math.max(0, r1 / a11) : a;
    }
    cubic = [p0, p0.add(t0.scale(a)), p3.sub(t1.scale(b)), p3];
    // One Newton step of every sample's parameter towards its nearest point.
    samples.forEach((q, k) => {
      const u = params[k]!;
      const d = cubicPoint(cubic, u).sub(q);
      const d1 = cubicFirst(cubic, u);
      const denominator = d1.dot(d1) + d.dot(cubicSecond(cubic, u));
      if (Math.abs(denominator) > 1e-18) params[k] = Math.min(1, Math.max(0, u - d.dot(d1) / denominator));
    });
  }
  let error = 0;
  samples.forEach((q, k) => {
    error = Math.max(error, cubicPoint(cubic, params[k]!).distance(q));
  });
  return { cubic, error };
}

/** True when the offset reaches the centre of curvature somewhere (tested at 257 parameters). */
export function offsetTooTight(controls: readonly Vec2[], offset: number): boolean {
  const curve = new BezierCurve(controls);
  for (let i = 0; i < CURVATURE_SAMPLES; i++) if (offset * curve.curvature(i / (CURVATURE_SAMPLES - 1)) >= 1) return true;
  return false;
}

/** One cubic of an offset and the stretch of the source it follows (arc-length fractions). */
export interface OffsetPiece {
  cubic: CubicControls;
  from: number;
  to: number;
}

/** The cubics of the Bezier offset to its left by `offset` (negative: to the right), each within 0.05 of the exact offset. */
export function offsetBezier(controls: readonly Vec2[], offset: number): OffsetPiece[] {
  const curve = new BezierCurve(controls);
  const table = new ArcLengthTable(curve);
  const out: OffsetPiece[] = [];
  let s0 = 0;
  while (s0 < 1) {
    const whole = fitPiece(curve, table, offset, s0, 1);
    if (whole.error <= FIT_TOLERANCE) {
      out.push({ cubic: whole.cubic, from: s0, to: 1 });
      break;
    }
    let good = Math.min(1, s0 + FIRST_STEP);
    let best = fitPiece(curve, table, offset, s0, good);
    let bad = 1;
    for (let i = 0; i < BISECTIONS; i++) {
      const mid = (good + bad) / 2;
      const fit = fitPiece(curve, table, offset, s0, mid);
      if (fit.error <= FIT_TOLERANCE) {
        good = mid;
        best = fit;
      } else bad = mid;
    }
    out.push({ cubic: best.cubic, from: s0, to: good });
    s0 = good;
  }
  return out;
}
