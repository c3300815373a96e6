// "Auto connect" of the module editor: the gap between two connectors of a
// rail's draft filled with straights and arcs (radius at least 10), each
// drawn as a track segment in the rail's frame.
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import type { Connector } from "../../track/model/connector";
import { CSeg, LSeg, type TrackSegment } from "../../track/model/track_segments";
import { lineArcFit, type FitSegment } from "../../track/tools/line_arc_fit";

export const AUTO_CONNECT_MINIMUM_RADIUS = 10;

const flat = (v: Vec3) => new Vec2(v.x, v.y);
const leftOf = (v: Vec2) => new Vec2(-v.y, v.x);

function trackSegment(fit: FitSegment): TrackSegment {
  if (fit.kind === "straight") {
    const segment = new LSeg();
    const along = fit.to.sub(fit.from);
    segment.len = along.length();
    segment.position = new Vec3(fit.from.x, fit.from.y, 0);
    segment.direction = new Vec3(along.x, along.y, 0).normalize();
    segment.isTrack = true;
    return segment;
  }
  // A curve always turns left from its start: a right turn is drawn from its far end back.
  const start = fit.angle >= 0 ? fit.from : fit.to;
  const tangent = leftOf(start.sub(fit.centre)).normalize();
  const segment = new CSeg();
  segment.rad = fit.radius;
  segment.arc = Math.abs(fit.angle);
  segment.position = new Vec3(start.x, start.y, 0);
  segment.direction = new Vec3(tangent.x, tangent.y, 0);
  segment.isTrack = true;
  return segment;
}

/** The track segments from one connector into the piece to the other, or undefined when no fit exists. */
export function autoConnect(from: Connector, to: Connector): TrackSegment[] | undefined {
  const fits = lineArcFit(flat(from.position), flat(from.direction).negate(), flat(to.position), flat(to.direction).negate(), AUTO_CONNECT_MINIMUM_RADIUS);
  return fits?.map(trackSegment);
}
