// Bending a segment of a path by dragging a point on it: the point at the
// grabbed parameter t follows the pointer. The move Δ is shared between the
// two controls with the weight c = 1 − 1 / (1 + e^(16 (t − 0.5))): the first
// control moves by Δ (1 − c) / (3 (1 − t)² t), the second by
// Δ c / (3 (1 − t) t²), so that the curve point moves by exactly Δ. Both
// divisors vanish at the ends, where the nearest-point search can land, so t
// is held inside [0.05, 0.95]: near an end the curve bends about the nearest
// parameter that the controls can still carry.
import type { Vec2 } from "../../platform/core/vec2";
import { CubicSegment } from "../../track/geometry/bezier_segments";
import type { Path2d } from "../../track/geometry/path2d";
import type { Continuity } from "../../track/geometry/sub_path";
import { changeSegmentType, moveControl } from "./path_points";

export const BEND_T_MIN = 0.05;
export const BEND_T_MAX = 0.95;

/** The parameter a bend works at: t held away from the segment's ends. */
export function bendParameter(t: number): number {
  return Number.isFinite(t) ? Math.min(BEND_T_MAX, Math.max(BEND_T_MIN, t)) : 0.5;
}

/** The moves of the two controls per unit move of the curve point at t. */
export function bendWeights(t: number): { first: number; second: number } {
  const u = bendParameter(t);
  const c = 1 - 1 / (1 + Math.exp(16 * (u - 0.5)));
  return { first: (1 - c) / (3 * (1 - u) ** 2 * u), second: c / (3 * (1 - u) * u * u) };
}

/** Where a grab on the segment holds it: the bend parameter and the grab point's offset from the curve point there. */
export interface BendGrab {
  subPath: number;
  segment: number;
  t: number;
  offset: Vec2;
}

/** Starts a bend: a straight or quadratic segment becomes a cubic first. */
export function grabSegment(path: Path2d, subPath: number, segment: number, t: number, grabPoint: Vec2): BendGrab | undefined {
  const current = path.subPaths[subPath]?.segments[segment];
  if (current === undefined) return undefined;
  if (!(current instanceof CubicSegment)) changeSegmentType(path, subPath, segment, "cubic");
  const cubic = path.subPaths[subPath]!.segments[segment]!;
  const u = bendParameter(t);
  return { subPath, segment, t: u, offset: grabPoint.sub(cubic.pointAt(u)) };
}

/** Bends the grabbed segment so that its point at the grab's t lies at the pointer less the grab offset; smooth and symmetric joints keep their class. */
export function bendTo(path: Path2d, grab: BendGrab, pointer: Vec2, classes: readonly (readonly Continuity[])[]): void {
  const segment = path.subPaths[grab.subPath]?.segments[grab.segment];
  if (!(segment instanceof CubicSegment)) return;
  const delta = pointer.sub(grab.offset).sub(segment.pointAt(grab.t));
  const { first, second } = bendWeights(grab.t);
  const c1 = segment.c1.add(delta.scale(first));
  const c2 = segment.c2.add(delta.scale(second));
  moveControl(path, { subPath: grab.subPath, segment: grab.segment, which: "c1" }, c1, classes);
  moveControl(path, { subPath: grab.subPath, segment: grab.segment, which: "c2" }, c2, classes);
}
