// Fitting flex track into a gap: from a start point and direction to an end
// point and its arrival direction by one straight, or by an arc tangent to
// both lines with a straight on the longer side; gaps that one such fit
// cannot close are split into two halves, each fitted the same way.
import { Vec2 } from "../../platform/core/vec2";

export type FitSegment =
  | { kind: "straight"; from: Vec2; to: Vec2 }
  /** An arc from `from` to `to` about its centre; `angle` is signed (positive turns left). */
  | { kind: "arc"; from: Vec2; to: Vec2; centre: Vec2; radius: number; angle: number };

const SAME_POINT = 0.001;
const PARALLEL_CROSS = 1e-6;
const SHORT_STRAIGHT = 0.05;
const PARALLEL_ANGLE = 0.01;
/** Halving deeper than this gives up, so that every fit ends in bounded time. */
const MAX_SPLITS = 8;

const leftOf = (v: Vec2) => new Vec2(-v.y, v.x);

/** Where the line through p along u meets the line through q along v: the distances along each. */
function lineCrossing(p: Vec2, u: Vec2, q: Vec2, v: Vec2): { s: number; t: number } | undefined {
  const denominator = u.cross(v);
  if (Math.abs(denominator) < 1e-12) return undefined;
  const d = q.sub(p);
  return { s: d.cross(v) / denominator, t: d.cross(u) / denominator };
}

/** The arc from p (travelling along `travel`) to q, about the centre. */
function arcSegment(p: Vec2, travel: Vec2, q: Vec2, centre: Vec2): FitSegment {
  const radius = centre.distance(p);
  const left = travel.cross(centre.sub(p)) > 0;
  let sweep = Math.atan2(p.sub(centre).cross(q.sub(centre)), p.sub(centre).dot(q.sub(centre)));
  if (left && sweep < 0) sweep += 2 * Math.PI;
  if (!left && sweep > 0) sweep -= 2 * Math.PI;
  return { kind: "arc", from: p, to: q, centre, radius, angle: sweep };
}

/** One straight, or one arc with a straight on the longer side; undefined when there is none with radius ≥ R. */
function directFit(A: Vec2, a: Vec2, B: Vec2, b: Vec2, R: number): FitSegment[] | undefined {
  const distance = A.distance(B);
  if (A.add(a.scale(distance)).distance(B) <= SAME_POINT && B.add(b.scale(distance)).distance(A) <= SAME_POINT) return [{ kind: "straight", from: A, to: B }];
  if (Math.abs(a.cross(b)) < PARALLEL_CROSS) return undefined;
  const crossing = lineCrossing(A, a, B, b);
  if (crossing === undefined || crossing.s < 0 || crossing.t < 0) return undefined;
  const G = A.add(a.scale(crossing.s));
  const h = G.distance(A);
  const k = G.distance(B);
  const g = Math.min(h, k);
  if (h < k) {
    // The arc runs from A to H on B's line; a straight from H on to B.
    const H = B.add(b.scale(k - g));
    const centre = lineCrossing(A, leftOf(a), H, leftOf(b));
    if (centre === undefined) return undefined;
    const C = A.add(leftOf(a).scale(centre.s));
    if (C.distance(H) < R) return undefined;
    const out = [arcSegment(A, a, H, C)];
    if (k - g > SHORT_STRAIGHT) out.push({ kind: "straight", from: H, to: B });
    return out;
  }
  // A straight from A to H on A's line, then the arc from H to B.
  const H = A.add(a.scale(h - g));
  const centre = lineCrossing(H, leftOf(a), B, leftOf(b));
  if (centre === undefined) return undefined;
  const C = H.add(leftOf(a).scale(centre.s));
  if (C.distance(B) < R) return undefined;
  const out: FitSegment[] = [];
  if (h - g > SHORT_STRAIGHT) out.push({ kind: "straight", from: A, to: H });
  out.push(arcSegment(H, a, B, C));
  return out;
}

function fit(A: Vec2, a: Vec2, B: Vec2, b: Vec2, R: number, depth: number): FitSegment[] | undefined {
  const direct = directFit(A, a, B, b, R);
  if (direct !== undefined || depth >= MAX_SPLITS) return direct;
  const halves = (M: Vec2, m: Vec2) => {
    const first = fit(A, a, M, m.negate(), R, depth + 1);
    const second = first === undefined ? undefined : fit(M, m, B, b, R, depth + 1);
    return first !== undefined && second !== undefined ? [...first, ...second] : undefined;
  };
  const arrival = b.negate();
  if (Math.abs(Math.atan2(a.cross(arrival), a.dot(arrival))) < PARALLEL_ANGLE) {
    // Parallel lines side by side: an S through the point halfway across, crossing sideways.
    const f = B.sub(A).dot(leftOf(a));
    if (Math.abs(f) / 2 >= R) {
      const along = Math.max(Math.abs(f), B.sub(A).dot(a)) / 2;
      const M = A.add(a.scale(along)).add(leftOf(a).scale(f / 2));
      return halves(M, leftOf(a).scale(Math.sign(f)));
    }
    return undefined;
  }
  const quarter = A.distance(B) / 4;
  const M = A.lerp(B, 0.5);
  const m = B.add(b.scale(quarter)).sub(A.add(a.scale(quarter)));
  if (m.length() < 1e-12) return undefined;
  return halves(M, m.normalize());
}

/**
 * Straights and arcs from A (leaving along a) to B (b points from B into the
 * gap, the reverse of the arrival direction), no arc tighter than R; undefined
 * when they cannot be fitted.
 */
export function lineArcFit(A: Vec2, a: Vec2, B: Vec2, b: Vec2, R: number): FitSegment[] | undefined {
  const values = [A.x, A.y, a.x, a.y, B.x, B.y, b.x, b.y, R];
  if (!values.every(Number.isFinite) || a.length() < 1e-12 || b.length() < 1e-12) return undefined;
  return fit(A, a.normalize(), B, b.normalize(), R, 0);
}
