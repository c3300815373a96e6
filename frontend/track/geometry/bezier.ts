// Bezier helpers shared by the curve segments and the track segments: de
// Casteljau evaluation and splitting of any degree, real roots of the small
// polynomials that intersections and extrema need, and the conversion of a
// Bezier of any degree into cubic pieces.
import { solveQuadratic } from "../../platform/core/quadratic";
import { Vec2 } from "../../platform/core/vec2";

/** The point at t by repeated linear interpolation of the control polygon. */
export function deCasteljau<P extends { lerp(other: P, t: number): P }>(points: readonly P[], t: number): P {
  let level = [...points];
  while (level.length > 1) {
    const next: P[] = [];
    for (let i = 0; i + 1 < level.length; i++) next.push(level[i]!.lerp(level[i + 1]!, t));
    level = next;
  }
  return level[0]!;
}

/** The two control polygons of the halves at t. */
export function splitControlPolygon(points: readonly Vec2[], t: number): [Vec2[], Vec2[]] {
  const left: Vec2[] = [points[0]!];
  const right: Vec2[] = [points[points.length - 1]!];
  let level = [...points];
  while (level.length > 1) {
    const next: Vec2[] = [];
    for (let i = 0; i + 1 < level.length; i++) next.push(level[i]!.lerp(level[i + 1]!, t));
    left.push(next[0]!);
    right.push(next[next.length - 1]!);
    level = next;
  }
  return [left, right.reverse()];
}

/** Real roots in [0, 1] of c0 + c1 t + c2 t² + c3 t³, ascending, each once. */
export function unitRoots(c0: number, c1: number, c2: number, c3 = 0): number[] {
  const scale = Math.max(Math.abs(c0), Math.abs(c1), Math.abs(c2), Math.abs(c3));
  if (scale === 0) return [];
  const f = (t: number) => ((c3 * t + c2) * t + c1) * t + c0;
  let roots: number[];
  if (Math.abs(c3) <= 1e-12 * scale) {
    roots = solveQuadratic(c2, c1, c0);
  } else {
    // The cubic is monotone between the roots of its derivative; bisect each monotone stretch.
    const breaks = [0, ...solveQuadratic(3 * c3, 2 * c2, c1).filter((t) => t > 0 && t < 1), 1];
    roots = [];
    for (let i = 0; i + 1 < breaks.length; i++) {
      let lo = breaks[i]!;
      let hi = breaks[i + 1]!;
      let flo = f(lo);
      const fhi = f(hi);
      if (flo === 0) {
        roots.push(lo);
        continue;
      }
      if (flo * fhi > 0) continue;
      for (let k = 0; k < 80; k++) {
        const mid = (lo + hi) / 2;
        const fm = f(mid);
        if (fm === 0 || hi - lo < 1e-16) {
          lo = hi = mid;
          break;
        }
        if (fm * flo < 0) hi = mid;
        else {
          lo = mid;
          flo = fm;
        }
      }
      roots.push((lo + hi) / 2);
    }
    if (f(1) === 0) roots.push(1);
  }
  const inside = roots.filter((t) => t >= -1e-12 && t <= 1 + 1e-12).map((t) => Math.min(1, Math.max(0, t)));
  inside.sort((x, y) => x - y);
  return inside.filter((t, i) => i === 0 || t - inside[i - 1]! > 1e-12);
}

/** Cubic control polygon (4 points) approximating the Bezier of the given control points. */
export type CubicControls = [Vec2, Vec2, Vec2, Vec2];

const FIT_TOLERANCE = 0.01;
const MAX_FIT_LEVELS = 12;

/**
 * A Bezier of any degree as cubics: degree 1 and 2 are raised exactly, degree 3
 * is kept, higher degrees get end tangents of (degree / 3) × the end edges and
 * are accepted when seven interior samples lie within 0.01, else split in half.
 */
export function bezierToCubics(points: readonly Vec2[]): CubicControls[] {
  const n = points.length - 1;
  if (n < 1) return [];
  if (n === 1) {
    const [a, b] = [points[0]!, points[1]!];
    return [[a, a.lerp(b, 1 / 3), a.lerp(b, 2 / 3), b]];
  }
  if (n === 2) {
    const [a, c, b] = [points[0]!, points[1]!, points[2]!];
    return [[a, a.lerp(c, 2 / 3), b.lerp(c, 2 / 3), b]];
  }
  if (n === 3) return [[points[0]!, points[1]!, points[2]!, points[3]!]];
  return fitHighDegree(points, 0);
}

function fitHighDegree(points: readonly Vec2[], level: number): CubicControls[] {
  const n = points.length - 1;
  const a = points[0]!;
  const b = points[n]!;
  const factor = n / 3;
  const c1 = a.addScaled(points[1]!.sub(a), factor);
  const c2 = b.addScaled(points[n - 1]!.sub(b), factor);
  const cubic: CubicControls = [a, c1, c2, b];
  let fits = true;
  for (let i = 1; i <= 7 && fits; i++) {
    const t = i / 8;
    if (deCasteljau(points, t).distance(deCasteljau(cubic, t)) > FIT_TOLERANCE) fits = false;
  }
  if (fits || level >= MAX_FIT_LEVELS) return [cubic];
  const [left, right] = splitControlPolygon(points, 0.5);
  return [...fitHighDegree(left, level + 1), ...fitHighDegree(right, level + 1)];
}
