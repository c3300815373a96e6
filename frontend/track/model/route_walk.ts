// The geometry of one route: its track segments walked from the `from`
// connector, each from its end nearer to the current point, giving the 3-D
// route polyline, the 2-D route curve and the segment runs along the route.
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import { ArcSegment } from "../geometry/arc_segment";
import { bezierToCubics } from "../geometry/bezier";
import { CubicSegment } from "../geometry/bezier_segments";
import { Polyline3d } from "../geometry/polyline3d";
import { simplifyPolyline } from "../geometry/polyline_simplify";
import { LineSegment, type CurveSegment } from "../geometry/segment";
import { SubPath } from "../geometry/sub_path";
import { BEZIER_ROUTE_STEPS, BezSeg, CSeg, LSeg, type TrackSegment } from "./track_segments";

/** One segment's stretch of a route. */
export interface SegmentRun {
  segment: TrackSegment;
  /** Distances along the route. */
  start: number;
  end: number;
  /** Walked against the segment's own direction. */
  reversed: boolean;
}

export interface RouteGeometry {
  polyline: Polyline3d;
  curve: SubPath;
  runs: SegmentRun[];
}

/** A point nearer than this to the current point is not added again. */
const JOIN_DISTANCE = 0.1;
const FULL_CIRCLE = 2 * Math.PI - 0.001;
const BEZIER_RADIAL = 0.005;
const BEZIER_DEVIATION = 0.2;

const flat = (p: Vec3) => new Vec2(p.x, p.y);

/** Points of the segment in the parent's frame, from its start. */
function segmentPoints(segment: TrackSegment): Vec3[] {
  if (segment instanceof BezSeg) {
    const m = segment.poseFrame();
    const samples = segment.sampleLocal(BEZIER_ROUTE_STEPS).map((p) => m.applyToPoint(p));
    return simplifyPolyline(samples, BEZIER_RADIAL, BEZIER_DEVIATION);
  }
  return segment.polyline().points;
}

/** The 2-D pieces of a segment walked from the current point. */
function curvePieces(segment: TrackSegment, reversed: boolean, current: Vec2): CurveSegment[] {
  const ends = segment.ends();
  const start = flat(ends.start);
  const end = flat(ends.end);
  if (segment instanceof LSeg) return [new LineSegment(current, reversed ? start : end)];
  if (segment instanceof CSeg) {
    const angle = segment.walkedAngle();
    const r = segment.rad;
    if (r === 0 || angle === 0) return [];
    if (angle >= FULL_CIRCLE) {
      const m = segment.poseFrame();
      const half = flat(m.applyToPoint(segment.localPointAt(-Math.PI / 2 + angle / 2)));
      return [new ArcSegment(start, half, r, r, 0, true, false), new ArcSegment(half, start, r, r, 0, true, false)];
    }
    const large = angle > Math.PI;
    return reversed ? [new ArcSegment(end, start, r, r, 0, large, false)] : [new ArcSegment(start, end, r, r, 0, large, true)];
  }
  if (segment instanceof BezSeg) {
    const m = segment.poseFrame();
    const controls = segment.controls.map((p) => flat(m.applyToPoint(p)));
    if (reversed) controls.reverse();
    if (controls.length < 2) return [];
    controls[0] = current;
    return bezierToCubics(controls).map((c) => new CubicSegment(...c));
  }
  return [];
}

/** Walks the segments from the start point; the first segment's up vector is the polyline's up. */
export function walkRoute(segments: readonly TrackSegment[], startPoint: Vec3): RouteGeometry {
  const polyline = new Polyline3d();
  const curve = new SubPath();
  const runs: SegmentRun[] = [];
  const remaining = segments.map((segment) => ({ segment, ends: segment.ends() }));
  let p = startPoint;
  let first = true;
  while (remaining.length > 0) {
    let best = 0;
    let bestDistance = Infinity;
    remaining.forEach(({ ends }, i) => {
      const distance = Math.min(ends.start.distance(p), ends.end.distance(p));
      if (distance < bestDistance) {
        best = i;
        bestDistance = distance;
      }
    });
    const { segment, ends } = remaining.splice(best, 1)[0]!;
    const reversed = ends.end.distance(p) < ends.start.distance(p);
    const nearOut = reversed ? ends.endOut : ends.startOut;
    const farOut = reversed ? ends.startOut : ends.endOut;
    if (first) {
      polyline.defaultUp = segment.pose.up;
      polyline.startDirection = nearOut.negate();
    }
    const points = segmentPoints(segment);
    if (reversed) points.reverse();
    const current = flat(p);
    let start = polyline.length;
    points.forEach((point, i) => {
      if (i > 0) polyline.addPoint(point);
      else {
        if (first || point.distance(p) > JOIN_DISTANCE) polyline.addPoint(point);
        start = polyline.length;
      }
    });
    curve.segments.push(...curvePieces(segment, reversed, current));
    runs.push({ segment, start, end: polyline.length, reversed });
    if (remaining.length === 0) polyline.endDirection = farOut;
    p = reversed ? ends.start : ends.end;
    first = false;
  }
  return { polyline, curve, runs };
}
