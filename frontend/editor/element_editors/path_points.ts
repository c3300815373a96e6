// The points of a `Path2d` as the path editor sees them: a point is a
// segment joint, a start or an end of a sub-path (the joint where a closed
// sub-path closes counts once), addressed by sub-path and point index; the
// Bezier control points next to a point; moving points and controls; and the
// joint classes (corner, smooth, symmetric) that a control move keeps.
import { Vec2 } from "../../platform/core/vec2";
import { CubicSegment, QuadSegment } from "../../track/geometry/bezier_segments";
import type { EditableSegmentType, Path2d } from "../../track/geometry/path2d";
import { CloseSegment, type CurveSegment } from "../../track/geometry/segment";
import type { Continuity, SubPath } from "../../track/geometry/sub_path";

export interface PointRef {
  subPath: number;
  point: number;
}

/** A control point: of segment `segment`, the one next to its start ("c1") or its end ("c2"); a quadratic's only control is "c". */
export interface ControlRef {
  subPath: number;
  segment: number;
  which: "c1" | "c2" | "c";
}

/** A closed sub-path whose closing segment has no length (the last curve ends on the start). */
function closesOnStart(sub: SubPath): boolean {
  const n = sub.segments.length;
  return sub.closed && n > 1 && sub.segments[n - 1]!.length() === 0;
}

export function pointCount(sub: SubPath): number {
  const n = sub.segments.length;
  if (n === 0) return 0;
  if (!sub.closed) return n + 1;
  return closesOnStart(sub) ? n - 1 : n;
}

/** The segment that starts at the point, if any. */
export function outgoingSegment(sub: SubPath, point: number): number | undefined {
  return point < sub.segments.length && point < pointCount(sub) ? point : undefined;
}

/** The segment that ends at the point, if any (for a closed sub-path's start: the last segment with a length). */
export function incomingSegment(sub: SubPath, point: number): number | undefined {
  if (point > 0) return point - 1;
  if (!sub.closed) return undefined;
  return sub.segments.length - (closesOnStart(sub) ? 2 : 1);
}

export function pointAt(sub: SubPath, point: number): Vec2 {
  const outgoing = outgoingSegment(sub, point);
  return outgoing !== undefined ? sub.segments[outgoing]!.a : sub.segments[point - 1]!.b;
}

export function samePoint(a: PointRef, b: PointRef): boolean {
  return a.subPath === b.subPath && a.point === b.point;
}

export function allPoints(path: Path2d): PointRef[] {
  return path.subPaths.flatMap((sub, subPath) => Array.from({ length: pointCount(sub) }, (_, point) => ({ subPath, point })));
}

/** Whether the point starts or ends an open sub-path. */
export function isEndPoint(path: Path2d, ref: PointRef): boolean {
  const sub = path.subPaths[ref.subPath];
  return sub !== undefined && !sub.closed && (ref.point === 0 || ref.point === pointCount(sub) - 1);
}

function withControl(segment: CurveSegment, which: ControlRef["which"], p: Vec2): CurveSegment {
  if (segment instanceof CubicSegment) return which === "c1" ? new CubicSegment(segment.a, p, segment.c2, segment.b) : new CubicSegment(segment.a, segment.c1, p, segment.b);
  if (segment instanceof QuadSegment) return new QuadSegment(segment.a, p, segment.b);
  return segment;
}

export function controlAt(path: Path2d, ref: ControlRef): Vec2 | undefined {
  const segment = path.subPaths[ref.subPath]?.segments[ref.segment];
  if (segment instanceof CubicSegment) return ref.which === "c1" ? segment.c1 : segment.c2;
  if (segment instanceof QuadSegment) return segment.c;
  return undefined;
}

/** The controls next to the point: the outgoing segment's first and the incoming segment's last. */
export function controlsOf(path: Path2d, ref: PointRef): ControlRef[] {
  const sub = path.subPaths[ref.subPath];
  if (sub === undefined) return [];
  const controls: ControlRef[] = [];
  const add = (segment: number | undefined, end: "c1" | "c2") => {
    const s = segment === undefined ? undefined : sub.segments[segment];
    if (s instanceof CubicSegment) controls.push({ subPath: ref.subPath, segment: segment!, which: end });
    else if (s instanceof QuadSegment) controls.push({ subPath: ref.subPath, segment: segment!, which: "c" });
  };
  add(incomingSegment(sub, ref.point), "c2");
  add(outgoingSegment(sub, ref.point), "c1");
  return controls;
}

/** Moves a point; the controls next to it travel with it. */
export function movePoint(path: Path2d, ref: PointRef, to: Vec2): void {
  const sub = path.subPaths[ref.subPath];
  if (sub === undefined) return;
  const delta = to.sub(pointAt(sub, ref.point));
  const segments = sub.segments;
  const shift = (index: number | undefined, end: "a" | "b") => {
    const s = index === undefined ? undefined : segments[index];
    if (s === undefined) return;
    let moved = end === "a" ? s.withEnds(to, s.b) : s.withEnds(s.a, to);
    if (s instanceof CubicSegment) moved = end === "a" ? new CubicSegment(to, s.c1.add(delta), s.c2, s.b) : new CubicSegment(moved.a, s.c1, s.c2.add(delta), to);
    segments[index!] = moved;
  };
  shift(outgoingSegment(sub, ref.point), "a");
  shift(incomingSegment(sub, ref.point), "b");
  // The zero-length closing segment sits on the start and follows it.
  if (ref.point === 0 && closesOnStart(sub)) segments[segments.length - 1] = segments[segments.length - 1]!.withEnds(to, to);
}

/** Changes a segment's type; a closing edge made a curve leaves a closing segment of no length behind, so the sub-path stays closed. */
export function changeSegmentType(path: Path2d, subPath: number, segment: number, type: EditableSegmentType): void {
  const sub = path.subPaths[subPath];
  const closing = sub?.segments[segment]?.kind === "close";
  if (sub === undefined || (closing && type === "line")) return;
  path.changeSegmentType(subPath, segment, type);
  if (closing) sub.segments.push(new CloseSegment(sub.segments[0]!.a, sub.segments[0]!.a));
}

/** The joint classes of every point of every sub-path, from the geometry. */
export function jointClasses(path: Path2d): Continuity[][] {
  return path.subPaths.map((sub) => sub.continuity().slice(0, pointCount(sub)));
}

/** The control on the other side of the point the control belongs to, for a cubic there. */
function oppositeControl(path: Path2d, ref: ControlRef): { control: ControlRef; point: PointRef } | undefined {
  const sub = path.subPaths[ref.subPath];
  if (sub === undefined || ref.which === "c") return undefined;
  const point = ref.which === "c1" ? ref.segment : ref.segment + 1 === pointCount(sub) && sub.closed ? 0 : ref.segment + 1;
  if (point >= pointCount(sub)) return undefined;
  const other = ref.which === "c1" ? incomingSegment(sub, point) : outgoingSegment(sub, point);
  if (other === undefined || other === ref.segment || !(sub.segments[other] instanceof CubicSegment)) return undefined;
  return { control: { subPath: ref.subPath, segment: other, which: ref.which === "c1" ? "c2" : "c1" }, point: { subPath: ref.subPath, point } };
}

/** Places a control; a smooth joint turns the opposite control to stay in line, a symmetric one mirrors it. */
export function moveControl(path: Path2d, ref: ControlRef, to: Vec2, classes: readonly (readonly Continuity[])[]): void {
  const segments = path.subPaths[ref.subPath]?.segments;
  const segment = segments?.[ref.segment];
  if (segments === undefined || segment === undefined) return;
  segments[ref.segment] = withControl(segment, ref.which, to);
  const opposite = oppositeControl(path, ref);
  if (opposite === undefined) return;
  const joint = classes[ref.subPath]?.[opposite.point.point] ?? 0;
  if (joint === 0) return;
  const centre = pointAt(path.subPaths[ref.subPath]!, opposite.point.point);
  const away = centre.sub(to);
  if (away.length() < 1e-12) return;
  const current = controlAt(path, opposite.control)!;
  const length = joint === 2 ? away.length() : current.distance(centre);
  segments[opposite.control.segment] = withControl(segments[opposite.control.segment]!, opposite.control.which, centre.add(away.normalize().scale(length)));
}

/**
 * Gives a point a joint class. Smooth and symmetric joints make the straight
 * segments next to the point cubic, then line the two controls up through the
 * point (symmetric: at their mean distance).
 */
export function setJointClass(path: Path2d, ref: PointRef, joint: Continuity, classes: Continuity[][]): void {
  const sub = path.subPaths[ref.subPath];
  if (sub === undefined) return;
  classes[ref.subPath]![ref.point] = joint;
  if (joint === 0) return;
  const incoming = incomingSegment(sub, ref.point);
  const outgoing = outgoingSegment(sub, ref.point);
  if (incoming === undefined || outgoing === undefined || incoming === outgoing) return;
  for (const index of [incoming, outgoing]) if (!(sub.segments[index] instanceof CubicSegment)) changeSegmentType(path, ref.subPath, index, "cubic");
  const before = sub.segments[incoming] as CubicSegment;
  const after = sub.segments[outgoing] as CubicSegment;
  const centre = after.a;
  let direction = after.c1.sub(before.c2);
  if (direction.length() < 1e-12) direction = after.b.sub(before.a);
  if (direction.length() < 1e-12) return;
  const unit = direction.normalize();
  let back = before.c2.distance(centre);
  let ahead = after.c1.distance(centre);
  if (joint === 2) back = ahead = (back + ahead) / 2;
  sub.segments[incoming] = new CubicSegment(before.a, before.c1, centre.sub(unit.scale(back)), before.b);
  sub.segments[outgoing] = new CubicSegment(after.a, centre.add(unit.scale(ahead)), after.c2, after.b);
}
