// Reshaping flex track: the single segment of a piece's rail, a straight
// trimmed at both ends, a segment turned into a cubic Bezier, and rails of a
// new straight or curve laid from connector c0 (or ending at c1 when only c1
// is joined). Every result is a modified rail with route "p0" from "c0" to
// "c1" and the piece's old connectors moved to the segment's ends.
import { Pose } from "../../platform/core/pose";
import { Vec3, Z_AXIS } from "../../platform/core/vec3";
import { Connector } from "../model/connector";
import type { Rail } from "../model/rail";
import { RoutePath } from "../model/route_path";
import { BezSeg, CSeg, LSeg, type TrackSegment } from "../model/track_segments";
import type { RefExt } from "./ref_ext";

/** Control length of a cubic that follows a circular arc of radius r and angle α. */
export function arcControlLength(radius: number, angle: number): number {
  return (4 / 3) * radius * Math.tan(angle / 4);
}

const DEFAULT_BEZIER_LENGTH = 300;

/** The rail's only track segment when it has one route of one segment. */
export function singleSegment(rail: Rail | undefined): TrackSegment | undefined {
  if (rail === undefined || rail.paths.length !== 1) return undefined;
  const segments = rail.paths[0]!.segments();
  return segments.length === 1 ? segments[0] : undefined;
}

/** Segment ends in the rail's frame: points and travel directions from start to end. */
export function segmentEnds(segment: TrackSegment): { start: Vec3; end: Vec3; startTravel: Vec3; endTravel: Vec3 } {
  const ends = segment.ends();
  return { start: ends.start, end: ends.end, startTravel: ends.startOut.negate(), endTravel: ends.endOut };
}

function connector(name: string, position: Vec3, direction: Vec3, up: Vec3 = Z_AXIS): Connector {
  const c = new Connector();
  c.id = name;
  c.setPoseParts(new Pose(position, direction, up));
  return c;
}

/** A copy of the rail whose only route is "p0" from "c0" to "c1" over the segment, with connectors at its ends. */
export function railWithSegment(base: Rail, segment: TrackSegment, c0: Pose, c1: Pose): Rail {
  const rail = base.clone() as Rail;
  const path = new RoutePath();
  path.id = "p0";
  path.from = "c0";
  path.to = "c1";
  segment.isTrack = true;
  segment.parent = path;
  path.children = [segment];
  path.parent = rail;
  rail.paths = [path];
  const connectors = new Map<string, Connector>();
  for (const [name, pose] of [["c0", c0], ["c1", c1]] as const) {
    const c = connector(name, pose.position, pose.direction, pose.up);
    c.parent = rail;
    connectors.set(name, c);
  }
  rail.connectors = connectors;
  if (rail.settings.size === 0) rail.settings = new Map([["s0", new Map([["c0", "c1"], ["c1", "c0"]])]]);
  rail.markModified();
  return rail;
}

function straight(start: Vec3, travel: Vec3, length: number): LSeg {
  const seg = new LSeg();
  seg.setPoseParts(new Pose(start, travel));
  seg.len = length;
  return seg;
}

/**
 * A straight flex piece trimmed to [start, end] along its segment (distances
 * from the segment's start); the connector that sat at the start stays at the start.
 */
export function trimmedStraight(rail: Rail, start: number, end: number): Rail | undefined {
  const segment = singleSegment(rail);
  if (!(segment instanceof LSeg)) return undefined;
  const origin = segment.position;
  const u = segment.direction;
  const a = origin.add(u.scale(start));
  const b = origin.add(u.scale(end));
  const names = [...rail.connectors.keys()];
  const first = names.find((name) => rail.connectors.get(name)!.position.distance(origin) <= rail.connectors.get(name)!.position.distance(origin.add(u.scale(segment.len)))) ?? "c0";
  const trimmed = rail.clone() as Rail;
  const seg = singleSegment(trimmed) as LSeg;
  seg.setPoseParts(new Pose(a, u, seg.up));
  seg.len = end - start;
  for (const [name, c] of trimmed.connectors) c.setPoseParts(name === first ? new Pose(a, u.negate(), c.up) : new Pose(b, u, c.up));
  trimmed.markModified();
  return trimmed;
}

/** Moves one end of a trimmed straight, keeping it at least 1 from the other end. */
export function clampTrim(start: number, end: number, moving: "start" | "end", to: number): [number, number] {
  return moving === "start" ? [Math.min(to, end - 1), end] : [start, Math.max(to, start + 1)];
}

/** Degree elevation until the curve has four control points; the curve itself does not change. */
export function elevatedToCubic(points: readonly Vec3[]): Vec3[] {
  let out = [...points];
  while (out.length < 4) {
    const n = out.length;
    const next = [out[0]!];
    for (let i = 1; i < n; i++) next.push(out[i - 1]!.scale(i / n).add(out[i]!.scale(1 - i / n)));
    next.push(out[n - 1]!);
    out = next;
  }
  return out;
}

/** The cubic control points (rail frame) that follow a segment. */
export function cubicControls(segment: TrackSegment | undefined, fallbackStart: Pose): Vec3[] {
  if (segment instanceof BezSeg && segment.controls.length >= 4) {
    const m = segment.poseFrame();
    return segment.controls.map((p) => m.applyToPoint(p));
  }
  if (segment instanceof CSeg && segment.rad > 0 && segment.arc !== 0) {
    const { start, end, startTravel, endTravel } = segmentEnds(segment);
    const k = arcControlLength(segment.rad, Math.abs(segment.walkedAngle()));
    return [start, start.add(startTravel.scale(k)), end.sub(endTravel.scale(k)), end];
  }
  if (segment instanceof BezSeg && segment.controls.length >= 2) {
    const m = segment.poseFrame();
    return elevatedToCubic(segment.controls.map((p) => m.applyToPoint(p)));
  }
  const start = segment === undefined ? fallbackStart.position : segmentEnds(segment).start;
  const travel = segment === undefined ? fallbackStart.direction.negate() : segmentEnds(segment).startTravel;
  const length = segment?.length() ?? DEFAULT_BEZIER_LENGTH;
  const L = length > 0 ? length : DEFAULT_BEZIER_LENGTH;
  return [0, 1, 2, 3].map((i) => start.add(travel.scale((L * i) / 3)));
}

/** A cubic `BezSeg` through the control points (rail frame). */
export function bezierSegment(controls: readonly Vec3[]): BezSeg {
  const seg = new BezSeg();
  seg.controls = controls.map((p) => p);
  return seg;
}

/** The connector poses at the ends of a Bezier: outward directions from the end tangents, horizontal unless kept. */
export function bezierConnectorPoses(controls: readonly Vec3[]): [Pose, Pose] {
  const flat = (v: Vec3) => new Vec3(v.x, v.y, 0);
  const first = controls[0]!;
  const last = controls[controls.length - 1]!;
  const startOut = first.sub(controls[1]!);
  const endOut = last.sub(controls[controls.length - 2]!);
  return [new Pose(first, flat(startOut)), new Pose(last, flat(endOut))];
}

/** The piece's rail turned into a cubic Bezier ("Edit as Bezier"). */
export function asBezierRail(piece: RefExt): Rail | undefined {
  const rail = piece.sourceRail();
  if (rail === undefined) return undefined;
  const c0 = rail.connectors.get("c0");
  const controls = cubicControls(singleSegment(rail), c0?.pose ?? new Pose(new Vec3(), new Vec3(-1, 0, 0)));
  const [p0, p1] = bezierConnectorPoses(controls);
  return railWithSegment(rail, bezierSegment(controls), p0, p1);
}

export type NewSegment = { kind: "straight"; length: number } | { kind: "curve"; radius: number; angle: number };

/** The segment laid from a start pose (position, travel direction), and its end pose (position, outward direction). */
function laidFrom(start: Vec3, travel: Vec3, shape: NewSegment): { segment: TrackSegment; end: Vec3; endOut: Vec3 } {
  const t = new Vec3(travel.x, travel.y, 0).normalize();
  if (shape.kind === "straight") return { segment: straight(start, t, shape.length), end: start.add(t.scale(shape.length)), endOut: t };
  const left = new Vec3(-t.y, t.x, 0);
  const a = Math.abs(shape.angle);
  const side = shape.angle >= 0 ? 1 : -1;
  const r = shape.radius;
  const end = start.add(t.scale(r * Math.sin(a))).add(left.scale(side * (r - r * Math.cos(a))));
  const endOut = t.scale(Math.cos(a)).add(left.scale(side * Math.sin(a)));
  const seg = new CSeg();
  seg.rad = r;
  seg.arc = a;
  // A right turn is the same left-turning arc described from its far end.
  seg.setPoseParts(side > 0 ? new Pose(start, t) : new Pose(end, endOut.negate()));
  return { segment: seg, end, endOut };
}

/**
 * The rail of a new straight or curve for the piece: laid from c0 (in its
 * reversed direction), or, when only c1 is joined, ending at c1.
 */
export function replacementRail(piece: RefExt, shape: NewSegment): Rail | undefined {
  const rail = piece.sourceRail();
  const c0 = piece.localConnectorPose("c0") ?? rail?.connectors.get("c0")?.pose;
  const c1 = piece.localConnectorPose("c1") ?? rail?.connectors.get("c1")?.pose;
  if (rail === undefined || c0 === undefined) return undefined;
  const fromEnd = c1 !== undefined && piece.connections.get("c1") !== undefined && piece.connections.get("c0") === undefined;
  if (fromEnd) {
    const mirrored: NewSegment = shape.kind === "curve" ? { ...shape, angle: -shape.angle } : shape;
    const laid = laidFrom(c1.position, c1.direction.negate(), mirrored);
    return railWithSegment(rail, laid.segment, new Pose(laid.end, laid.endOut), new Pose(c1.position, c1.direction));
  }
  const laid = laidFrom(c0.position, c0.direction.negate(), shape);
  return railWithSegment(rail, laid.segment, new Pose(c0.position, c0.direction), new Pose(laid.end, laid.endOut));
}

/** The current straight length, radius and angle of a piece's single segment (for the dialogs' defaults). */
export function currentShape(piece: RefExt): { length?: number; radius?: number; angle?: number } {
  const segment = singleSegment(piece.sourceRail());
  if (segment instanceof LSeg) return { length: segment.len };
  if (segment instanceof CSeg) return { radius: segment.rad, angle: segment.walkedAngle(), length: segment.length() };
  return segment === undefined ? {} : { length: segment.length() };
}
