// Offsetting one curve segment sideways by a signed distance (positive to the
// left of travel): lines move, circular arcs change radius, every other curve
// is sampled, moved, simplified and refitted with cubics.
import { Vec2 } from "../../platform/core/vec2";
import { ArcSegment } from "./arc_segment";
import { CubicSegment } from "./bezier_segments";
import { fitCubics } from "./cubic_fit";
import { simplifyPolyline } from "./polyline_simplify";
import { nearestOnChord, LineSegment, type CurveSegment } from "./segment";

const OFFSET_SAMPLES = 120;
const MIN_RADIUS = 0.001;

function offsetLine(segment: CurveSegment, d: number): LineSegment {
  const normal = segment.normalAt(0);
  return new LineSegment(segment.a.addScaled(normal, d), segment.b.addScaled(normal, d));
}

function offsetCircularArc(arc: ArcSegment, d: number): CurveSegment[] {
  const c = arc.centre()!;
  const centre = new Vec2(c.cx, c.cy);
  const signed = arc.sweep ? d : -d;
  const radius = c.rx - signed;
  const a = centre.addScaled(arc.a.sub(centre).normalize(), radius);
  const b = centre.addScaled(arc.b.sub(centre).normalize(), radius);
  if (radius < MIN_RADIUS) return [new LineSegment(a, b)];
  return [new ArcSegment(a, b, radius, radius, 0, arc.largeArc, arc.sweep)];
}

/** Whether both controls lie within the tolerance of the chord. */
function isFlat(cubic: CubicSegment, tolerance: number): boolean {
  return (
    nearestOnChord(cubic.a, cubic.b, cubic.c1).distance <= tolerance &&
    nearestOnChord(cubic.a, cubic.b, cubic.c2).distance <= tolerance
  );
}

/** The segment offset by d, as one or more segments. */
export function offsetSegment(segment: CurveSegment, d: number): CurveSegment[] {
  if (d === 0) return [segment];
  if (segment.isStraight()) return [offsetLine(segment, d)];
  if (segment instanceof ArcSegment) {
    if (segment.centre() === undefined) return [offsetLine(segment, d)];
    if (segment.isCircular()) return offsetCircularArc(segment, d);
  }
  const magnitude = Math.abs(d);
  const merge = magnitude * 0.002 * 0.001;
  const moved: Vec2[] = [];
  for (let i = 0; i <= OFFSET_SAMPLES; i++) {
    const t = i / OFFSET_SAMPLES;
    const p = segment.pointAt(t).addScaled(segment.normalAt(t), d);
    if (moved.length === 0 || p.distance(moved[moved.length - 1]!) >= merge) moved.push(p);
  }
  const simplified = simplifyPolyline(moved, (0.002 / magnitude) * 0.002);
  const tolerance = magnitude * 0.002;
  return fitCubics(simplified, tolerance).map((cubic) => (isFlat(cubic, tolerance) ? new LineSegment(cubic.a, cubic.b) : cubic));
}
