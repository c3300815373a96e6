// Intersections of two curve segments: lines exactly (overlaps give both ends
// of the overlap), a curve with a line through the curve's line crossings, and
// two curves by recursive subdivision of their parameter ranges.
import { Vec2 } from "../../platform/core/vec2";
import type { CurveSegment } from "./segment";

export interface SegmentIntersection {
  /** Parameter on the first segment. */
  t: number;
  /** Parameter on the second segment. */
  u: number;
  point: Vec2;
}

const MAX_HITS = 9;
const MAX_DEPTH = 48;

function lineHit(a1: Vec2, b1: Vec2, a2: Vec2, b2: Vec2, tolerance: number): { t: number; u: number } | undefined {
  const r = b1.sub(a1);
  const s = b2.sub(a2);
  const denominator = r.cross(s);
  if (denominator === 0) return undefined;
  const q = a2.sub(a1);
  const t = q.cross(s) / denominator;
  const u = q.cross(r) / denominator;
  if (t < -tolerance || t > 1 + tolerance || u < -tolerance || u > 1 + tolerance) return undefined;
  return { t: Math.min(1, Math.max(0, t)), u: Math.min(1, Math.max(0, u)) };
}

function clamp01(v: number): number {
  return Math.min(1, Math.max(0, v));
}

/** Two lines: collinear overlaps give the two ends of the overlap. */
function intersectLines(first: CurveSegment, second: CurveSegment, tolerance: number): SegmentIntersection[] {
  const r = first.b.sub(first.a);
  const s = second.b.sub(second.a);
  const rLength = r.length();
  const sLength = s.length();
  if (rLength === 0 || sLength === 0) return [];
  const q = second.a.sub(first.a);
  if (Math.abs(r.cross(s)) <= tolerance * rLength * sLength) {
    if (Math.abs(q.cross(r)) > tolerance * rLength * Math.max(1, q.length())) return [];
    const rr = r.dot(r);
    const t0 = q.dot(r) / rr;
    const t1 = t0 + s.dot(r) / rr;
    const lo = Math.max(0, Math.min(t0, t1));
    const hi = Math.min(1, Math.max(t0, t1));
    if (lo > hi + tolerance) return [];
    const at = (t: number): SegmentIntersection => {
      const point = first.pointAt(t);
      return { t, u: clamp01(point.sub(second.a).dot(s) / s.dot(s)), point };
    };
    return hi - lo <= tolerance ? [at(lo)] : [at(lo), at(hi)];
  }
  const forward = lineHit(first.a, first.b, second.a, second.b, tolerance);
  const backward = lineHit(second.a, second.b, first.a, first.b, tolerance);
  if ((forward === undefined) !== (backward === undefined)) {
    console.warn("numeric stability issue");
    return [];
  }
  return forward === undefined ? [] : [{ t: forward.t, u: forward.u, point: first.pointAt(forward.t) }];
}

function intersectCurveWithLine(curve: CurveSegment, line: CurveSegment, tolerance: number, swap: boolean): SegmentIntersection[] {
  const hits: SegmentIntersection[] = [];
  for (const { t, u } of curve.lineCrossings(line.a, line.b.sub(line.a))) {
    if (u < -tolerance || u > 1 + tolerance) continue;
    const point = curve.pointAt(t);
    hits.push(swap ? { t: clamp01(u), u: t, point } : { t, u: clamp01(u), point });
  }
  return hits;
}

interface Range {
  lo: number;
  hi: number;
}

function boxSize(segment: CurveSegment): number {
  const size = segment.bbox().size();
  return Math.max(size.x, size.y);
}

/** Two curves by subdivision; stops with a warning after nine hits. */
function intersectCurves(first: CurveSegment, second: CurveSegment, tolerance: number): SegmentIntersection[] {
  const hits: SegmentIntersection[] = [];
  const decimals = Math.ceil(-Math.log10(tolerance));
  const seen = new Set<string>();
  let stopped = false;
  const visit = (r1: Range, s1: CurveSegment, r2: Range, s2: CurveSegment, depth: number): void => {
    if (stopped) return;
    if (!s1.bbox().grow(tolerance / 2).intersects(s2.bbox().grow(tolerance / 2))) return;
    const small = boxSize(s1) < tolerance && boxSize(s2) < tolerance;
    const narrow = r1.hi - r1.lo < 1e-6 && r2.hi - r2.lo < 1e-6;
    if (small || narrow || depth >= MAX_DEPTH) {
      const chord = lineHit(s1.a, s1.b, s2.a, s2.b, 0.5) ?? (s1.a.distance(s2.a) <= tolerance ? { t: 0, u: 0 } : undefined);
      if (chord === undefined) return;
      const t = r1.lo + chord.t * (r1.hi - r1.lo);
      const u = r2.lo + chord.u * (r2.hi - r2.lo);
      const key = `${t.toFixed(decimals)}:${u.toFixed(decimals)}`;
      const point = first.pointAt(t);
      if (seen.has(key) || hits.some((hit) => hit.point.distance(point) <= tolerance)) return;
      seen.add(key);
      if (hits.length >= MAX_HITS) {
        console.warn("Too many intersections");
        stopped = true;
        return;
      }
      hits.push({ t, u, point });
      return;
    }
    const m1 = (r1.lo + r1.hi) / 2;
    const m2 = (r2.lo + r2.hi) / 2;
    const [a1, b1] = s1.split(0.5);
    const [a2, b2] = s2.split(0.5);
    const left1 = { lo: r1.lo, hi: m1 };
    const right1 = { lo: m1, hi: r1.hi };
    const left2 = { lo: r2.lo, hi: m2 };
    const right2 = { lo: m2, hi: r2.hi };
    visit(left1, a1, left2, a2, depth + 1);
    visit(left1, a1, right2, b2, depth + 1);
    visit(right1, b1, left2, a2, depth + 1);
    visit(right1, b1, right2, b2, depth + 1);
  };
  visit({ lo: 0, hi: 1 }, first, { lo: 0, hi: 1 }, second, 0);
  return hits.sort((x, y) => x.t - y.t);
}

/** Intersections of two segments; `tolerance` applies to lines, curves use 0.001 (0.01 with an arc). */
export function intersectSegments(first: CurveSegment, second: CurveSegment, tolerance = 1e-6): SegmentIntersection[] {
  const firstStraight = first.isStraight();
  const secondStraight = second.isStraight();
  if (firstStraight && secondStraight) return intersectLines(first, second, tolerance);
  if (secondStraight) return intersectCurveWithLine(first, second, tolerance, false);
  if (firstStraight) return intersectCurveWithLine(second, first, tolerance, true);
  const curveTolerance = first.kind === "arc" || second.kind === "arc" ? 0.01 : 0.001;
  return intersectCurves(first, second, curveTolerance);
}
