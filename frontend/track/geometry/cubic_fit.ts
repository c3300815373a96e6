// Fitting cubic Beziers to a polyline within a tolerance: end tangents from
// the end edges, chord-length parameters, least-squares control distances,
// and splitting at the worst point until every piece fits.
import { Vec2 } from "../../platform/core/vec2";
import { CubicSegment } from "./bezier_segments";
import { nearestOnChord } from "./segment";

function straightCubic(a: Vec2, b: Vec2): CubicSegment {
  return new CubicSegment(a, a.lerp(b, 1 / 3), a.lerp(b, 2 / 3), b);
}

function chordParameters(points: readonly Vec2[]): number[] {
  const u = [0];
  for (let i = 1; i < points.length; i++) u.push(u[i - 1]! + points[i]!.distance(points[i - 1]!));
  const total = u[u.length - 1]!;
  return u.map((value) => (total > 0 ? value / total : 0));
}

/** The cubic with the given end tangents whose control distances fit the points best in the least-squares sense. */
function leastSquaresCubic(points: readonly Vec2[], t1: Vec2, t2: Vec2): CubicSegment {
  const a = points[0]!;
  const b = points[points.length - 1]!;
  const u = chordParameters(points);
  let c11 = 0;
  let c12 = 0;
  let c22 = 0;
  let x1 = 0;
  let x2 = 0;
  for (let i = 0; i < points.length; i++) {
    const t = u[i]!;
    const s = 1 - t;
    const b0 = s * s * s;
    const b1 = 3 * s * s * t;
    const b2 = 3 * s * t * t;
    const b3 = t * t * t;
    const v1 = t1.scale(b1);
    const v2 = t2.scale(b2);
    c11 += v1.dot(v1);
    c12 += v1.dot(v2);
    c22 += v2.dot(v2);
    const rest = points[i]!.sub(a.scale(b0 + b1)).sub(b.scale(b2 + b3));
    x1 += v1.dot(rest);
    x2 += v2.dot(rest);
  }
  const determinant = c11 * c22 - c12 * c12;
  const chord = a.distance(b) / 3;
  let alpha1 = determinant === 0 ? Number.NaN : (x1 * c22 - x2 * c12) / determinant;
  let alpha2 = determinant === 0 ? Number.NaN : (c11 * x2 - c12 * x1) / determinant;
  if (!(alpha1 > 0) || !Number.isFinite(alpha1) || !(alpha2 > 0) || !Number.isFinite(alpha2)) {
    alpha1 = chord;
    alpha2 = chord;
  }
  return new CubicSegment(a, a.addScaled(t1, alpha1), b.addScaled(t2, alpha2), b);
}

function distanceToPolyline(p: Vec2, points: readonly Vec2[]): number {
  let best = Infinity;
  for (let i = 0; i + 1 < points.length; i++) best = Math.min(best, nearestOnChord(points[i]!, points[i + 1]!, p).distance);
  return best;
}

/** The larger of the two one-sided greatest distances, and the polyline point farthest from the curve. */
function fitError(cubic: CubicSegment, points: readonly Vec2[]): { error: number; worst: number } {
  const samples = Math.max(16, 3 * (points.length - 1));
  const curve: Vec2[] = [];
  for (let i = 0; i <= samples; i++) curve.push(cubic.pointAt(i / samples));
  let error = 0;
  for (const p of curve) error = Math.max(error, distanceToPolyline(p, points));
  let worst = Math.floor(points.length / 2);
  let worstDistance = -1;
  for (let i = 1; i + 1 < points.length; i++) {
    const distance = distanceToPolyline(points[i]!, curve);
    if (distance > worstDistance) {
      worstDistance = distance;
      worst = i;
    }
  }
  return { error: Math.max(error, worstDistance), worst };
}

/** Cubic pieces that follow the polyline within `tolerance`. */
export function fitCubics(points: readonly Vec2[], tolerance: number): CubicSegment[] {
  if (points.length < 2) return [];
  if (points.length === 2) return [straightCubic(points[0]!, points[1]!)];
  const n = points.length - 1;
  const t1 = points[1]!.sub(points[0]!).normalize();
  const t2 = points[n - 1]!.sub(points[n]!).normalize();
  const cubic = leastSquaresCubic(points, t1, t2);
  const { error, worst } = fitError(cubic, points);
  if (error <= tolerance) return [cubic];
  const split = Math.min(n - 1, Math.max(1, worst));
  return [...fitCubics(points.slice(0, split + 1), tolerance), ...fitCubics(points.slice(split), tolerance)];
}
