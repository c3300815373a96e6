// The path editor's point commands on a `Path2d`: combining two end points
// that lie on each other, splitting and deleting points, splitting a segment
// and changing the type of segments. Each answers the points to select after
// it, or the text of why it did nothing.
import { CubicSegment } from "../../track/geometry/bezier_segments";
import type { EditableSegmentType, Path2d } from "../../track/geometry/path2d";
import { CloseSegment, LineSegment, type CurveSegment } from "../../track/geometry/segment";
import { SubPath } from "../../track/geometry/sub_path";
import { changeSegmentType, incomingSegment, isEndPoint, outgoingSegment, pointAt, pointCount, samePoint, type PointRef } from "./path_points";

/** End points closer than this lie on each other. */
export const COMBINE_TOLERANCE = 1e-3;

export type CommandResult = { ok: true; selection: PointRef[] } | { ok: false; key: string; message: string };

const NO_OVERLAP: CommandResult = { ok: false, key: "no-overlapping-endpoint", message: "No overlapping endpoint found to combine" };
const SELECT_ENDS: CommandResult = { ok: false, key: "select-two-ends", message: "Select the two ends of the same sub-path" };

/** The segments between two selected points that follow each other. */
export function selectedSegments(path: Path2d, selection: readonly PointRef[]): { subPath: number; segment: number }[] {
  const found: { subPath: number; segment: number }[] = [];
  path.subPaths.forEach((sub, subPath) => {
    sub.segments.forEach((segment, index) => {
      if (segment.length() === 0 && segment.kind === "close") return;
      const start = { subPath, point: index };
      const endIndex = index + 1 < pointCount(sub) ? index + 1 : 0;
      const end = { subPath, point: endIndex };
      if (selection.some((p) => samePoint(p, start)) && selection.some((p) => samePoint(p, end))) found.push({ subPath, segment: index });
    });
  });
  return found;
}

/**
 * "Combine points": two selected ends of open sub-paths that lie on each
 * other become one point; the ends of one sub-path close it, the ends of two
 * join them into one.
 */
export function combinePoints(path: Path2d, selection: readonly PointRef[]): CommandResult {
  if (selection.length !== 2 || !selection.every((p) => isEndPoint(path, p))) return SELECT_ENDS;
  const [a, b] = selection as [PointRef, PointRef];
  const subA = path.subPaths[a.subPath]!;
  const subB = path.subPaths[b.subPath]!;
  if (pointAt(subA, a.point).distance(pointAt(subB, b.point)) > COMBINE_TOLERANCE) return NO_OVERLAP;
  if (a.subPath === b.subPath) {
    if (a.point === b.point) return SELECT_ENDS;
    const segments = subA.segments;
    const last = segments[segments.length - 1]!;
    const start = segments[0]!.a;
    segments[segments.length - 1] = last.withEnds(last.a, start);
    segments.push(new CloseSegment(start, start));
    return { ok: true, selection: [{ subPath: a.subPath, point: 0 }] };
  }
  // A's end meets B's start: A reversed when its start is the combined end, B when its end is.
  const first = a.point === 0 ? subA.reverse() : subA;
  const second = b.point === 0 ? subB : subB.reverse();
  const joined = first.clone();
  joined.append(second);
  const at = pointCount(first) - 1;
  const keep = Math.min(a.subPath, b.subPath);
  path.subPaths[keep] = joined;
  path.subPaths.splice(Math.max(a.subPath, b.subPath), 1);
  path.current = undefined;
  return { ok: true, selection: [{ subPath: keep, point: at }] };
}

/** "Split point": an open sub-path falls apart at the point, a closed one opens there. */
export function splitPoint(path: Path2d, selection: readonly PointRef[]): CommandResult {
  const ref = selection[0];
  const sub = ref === undefined ? undefined : path.subPaths[ref.subPath];
  if (ref === undefined || sub === undefined || isEndPoint(path, ref) || selection.length !== 1) return SPLIT_NEEDS_POINT;
  if (sub.closed) {
    const open = sub.withoutClose().segments.filter((s) => s.length() > 0);
    const rotated = [...open.slice(ref.point), ...open.slice(0, ref.point)];
    path.subPaths[ref.subPath] = new SubPath(rotated);
    return { ok: true, selection: [{ subPath: ref.subPath, point: 0 }] };
  }
  const [head, tail] = sub.splitAt(ref.point);
  path.subPaths.splice(ref.subPath, 1, head, tail);
  path.current = undefined;
  return { ok: true, selection: [{ subPath: ref.subPath, point: pointCount(head) - 1 }, { subPath: ref.subPath + 1, point: 0 }] };
}

const SPLIT_NEEDS_POINT: CommandResult = { ok: false, key: "select-inner-point", message: "Select one point inside a sub-path" };

/** The segment from the incoming segment's start to the outgoing one's end, keeping the outer controls of cubics. */
function bridge(before: CurveSegment, after: CurveSegment): CurveSegment {
  if (before instanceof CubicSegment || after instanceof CubicSegment) {
    const c1 = before instanceof CubicSegment ? before.c1 : before.a.lerp(after.b, 1 / 3);
    const c2 = after instanceof CubicSegment ? after.c2 : before.a.lerp(after.b, 2 / 3);
    return new CubicSegment(before.a, c1, c2, after.b);
  }
  return after.kind === "close" ? new CloseSegment(before.a, after.b) : new LineSegment(before.a, after.b);
}

/** Deletes one point; sub-paths left without a segment go. Points are deleted from the last so that the earlier indices hold. */
function deleteOne(path: Path2d, ref: PointRef): void {
  const sub = path.subPaths[ref.subPath];
  if (sub === undefined) return;
  const segments = sub.segments;
  const incoming = incomingSegment(sub, ref.point);
  const outgoing = outgoingSegment(sub, ref.point);
  if (!sub.closed && (incoming === undefined || outgoing === undefined)) {
    segments.splice(incoming === undefined ? 0 : segments.length - 1, 1);
  } else if (sub.closed && pointCount(sub) <= 2) {
    segments.length = 0;
  } else if (sub.closed && ref.point === 0) {
    // The closing joint: the sub-path starts at the next point and closes there.
    const open = sub.withoutClose().segments.filter((s) => s.length() > 0);
    const merged = bridge(open[open.length - 1]!, open[0]!);
    const rest = [...open.slice(1, -1), merged];
    segments.splice(0, segments.length, ...rest, new CloseSegment(merged.b, merged.b));
  } else {
    segments.splice(incoming!, 2, bridge(segments[incoming!]!, segments[outgoing!]!));
  }
  if (segments.length === 0 || (segments.length === 1 && sub.closed)) path.subPaths.splice(ref.subPath, 1);
  path.current = undefined;
}

/** "Delete point" (also the Delete key): every selected point. */
export function deletePoints(path: Path2d, selection: readonly PointRef[]): CommandResult {
  if (selection.length === 0) return { ok: false, key: "select-points", message: "Select the points first" };
  const ordered = [...selection].sort((a, b) => b.subPath - a.subPath || b.point - a.point);
  for (const ref of ordered) deleteOne(path, ref);
  return { ok: true, selection: [] };
}

/** "Split segment": each segment between two selected points, else the segment last grabbed, is halved. */
export function splitSegments(path: Path2d, selection: readonly PointRef[], grabbed: { subPath: number; segment: number } | undefined): CommandResult {
  const chosen = selectedSegments(path, selection);
  const targets = chosen.length > 0 ? chosen : grabbed !== undefined ? [grabbed] : [];
  if (targets.length === 0) return SELECT_SEGMENT;
  const selected: PointRef[] = [];
  for (const target of [...targets].sort((a, b) => b.subPath - a.subPath || b.segment - a.segment)) {
    const segments = path.subPaths[target.subPath]?.segments;
    const segment = segments?.[target.segment];
    if (segments === undefined || segment === undefined) continue;
    segments.splice(target.segment, 1, ...segment.split(0.5));
    selected.push({ subPath: target.subPath, point: target.segment + 1 });
  }
  return { ok: true, selection: selected };
}

const SELECT_SEGMENT: CommandResult = { ok: false, key: "select-segment", message: "Select the two points of a segment" };

/** "Straighten segment", "Make cubic bezier", "Make quadratic bezier" on the selected segments, else the segment last grabbed. */
export function changeSegmentTypes(path: Path2d, selection: readonly PointRef[], grabbed: { subPath: number; segment: number } | undefined, type: EditableSegmentType): CommandResult {
  const chosen = selectedSegments(path, selection);
  const targets = chosen.length > 0 ? chosen : grabbed !== undefined ? [grabbed] : [];
  if (targets.length === 0) return SELECT_SEGMENT;
  for (const target of targets) {
    changeSegmentType(path, target.subPath, target.segment, type);
  }
  return { ok: true, selection: [...selection] };
}
