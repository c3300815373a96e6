// Sampling frames of a sweep or ribbon along a 3-D path: at the path's points
// or uniformly by arc length, with the start and end directions at the ends;
// a path whose first and last frames meet is closed.
import type { Mat4 } from "../../../platform/core/mat4";
import { Vec3 } from "../../../platform/core/vec3";
import type { Polyline3d } from "../../../track/geometry/polyline3d";
import { segmentCount } from "../builder_mesh";

export const EMPTY_PATH = "empty path";

export interface SweepFrame {
  position: Vec3;
  /** Unit path tangent. */
  direction: Vec3;
  /** The profile's y axis. */
  up: Vec3;
  /** direction x up, normalised: the profile's x axis. */
  right: Vec3;
  /** Arc length. */
  s: number;
}

export interface SweepFrames {
  frames: SweepFrame[];
  closed: boolean;
  length: number;
  startDirection: Vec3;
  endDirection: Vec3;
  /** Every point of the path has the same up vector. */
  uniformUp: boolean;
}

export interface SamplingOptions {
  /** Uniform sampling count, at least 2. */
  segments?: number;
  forceVertexSampling?: boolean;
  frameTransform?: Mat4;
}

const CLOSED = 1e-5;
const SMALLEST_TURN = 1e-6;

type Sampling = { uniform: false } | { uniform: true; segments: number };

function distinctPoints(path: Polyline3d): number {
  let count = 0;
  path.points.forEach((p, i) => {
    if (i === 0 || p.distance(path.points[i - 1]!) > 1e-12) count++;
  });
  return count;
}

function endDirections(path: Polyline3d): [Vec3, Vec3] {
  const n = path.points.length;
  const first = path.points[1]!.sub(path.points[0]!);
  const last = path.points[n - 1]!.sub(path.points[n - 2]!);
  return [(path.startDirection ?? first).normalize(), (path.endDirection ?? last).normalize()];
}

/** The smallest corner radius over interior points: min(adjacent segment lengths) / turn angle. */
function smallestCornerRadius(path: Polyline3d): number {
  let smallest = Infinity;
  for (let i = 1; i + 1 < path.points.length; i++) {
    const a = path.points[i]!.sub(path.points[i - 1]!);
    const b = path.points[i + 1]!.sub(path.points[i]!);
    const la = a.length();
    const lb = b.length();
    if (la === 0 || lb === 0) continue;
    const turn = a.angleTo(b);
    if (turn > SMALLEST_TURN) smallest = Math.min(smallest, Math.min(la, lb) / turn);
  }
  return smallest;
}

function chooseSampling(path: Polyline3d, options: SamplingOptions, profileRadius: number): Sampling {
  const [start, end] = endDirections(path);
  const parallelEnds = Math.abs(start.dot(end)) >= 0.99;
  const twoPoints = path.points.length === 2;
  if (options.segments === undefined) return twoPoints && !parallelEnds ? { uniform: true, segments: 10 } : { uniform: false };
  const segments = segmentCount(options.segments, 2, 2);
  if (options.forceVertexSampling || path.keepsUps) return { uniform: false };
  if (twoPoints && parallelEnds) return { uniform: false };
  if (!parallelEnds) return { uniform: true, segments };
  return profileRadius > smallestCornerRadius(path) / 3 ? { uniform: true, segments } : { uniform: false };
}

function upAt(path: Polyline3d, s: number): Vec3 {
  if (!path.ups) return path.defaultUp;
  return path.poseAt(s).up;
}

function frame(position: Vec3, direction: Vec3, up: Vec3, s: number): SweepFrame {
  let right = direction.cross(up);
  if (right.length() < 1e-12) right = direction.cross(new Vec3(0, 1, 0)).length() > 1e-12 ? direction.cross(new Vec3(0, 1, 0)) : direction.cross(new Vec3(1, 0, 0));
  return { position, direction, up, right: right.normalize(), s };
}

/**
 * The frames of the path (after the frame transform) for a profile of the
 * given largest radius; fails with "empty path" for a path without two
 * distinct points.
 */
export function sweepFrames(input: Polyline3d, options: SamplingOptions, profileRadius: number): SweepFrames | string {
  if (distinctPoints(input) < 2) return EMPTY_PATH;
  const path = options.frameTransform ? input.transform(options.frameTransform) : input;
  const [startDirection, endDirection] = endDirections(path);
  const length = path.length;
  const endTolerance = Math.max(1e-9, length * 1e-9);
  const directionAt = (s: number, fallback: Vec3) => (s <= endTolerance ? startDirection : s >= length - endTolerance ? endDirection : fallback);
  const sampling = chooseSampling(path, options, profileRadius);
  const frames: SweepFrame[] = [];
  if (sampling.uniform) {
    for (let i = 0; i <= sampling.segments; i++) {
      const s = (i / sampling.segments) * length;
      const pose = path.poseAt(s);
      frames.push(frame(pose.position, directionAt(s, pose.direction), upAt(path, s), s));
    }
  } else {
    const points = path.points;
    points.forEach((p, i) => {
      if (i > 0 && p.distance(points[i - 1]!) <= 1e-12) return;
      const s = path.lengths[i]!;
      const before = i > 0 ? p.sub(points[i - 1]!).normalize() : undefined;
      const after = i + 1 < points.length ? points[i + 1]!.sub(p).normalize() : undefined;
      const tangent = before && after ? before.add(after) : (before ?? after)!;
      const direction = tangent.length() > 1e-12 ? tangent.normalize() : (after ?? before)!;
      frames.push(frame(p, directionAt(s, direction), path.ups?.[i] ?? path.defaultUp, s));
    });
  }
  const closed = frames.length > 3 && frames[0]!.position.distance(frames[frames.length - 1]!.position) <= CLOSED;
  if (closed) {
    frames.pop();
    // The closing point's tangent: halfway between the last and the first segment.
    const incoming = frames[0]!.position.sub(frames[frames.length - 1]!.position).normalize();
    const outgoing = frames[1]!.position.sub(frames[0]!.position).normalize();
    const tangent = incoming.add(outgoing);
    const first = frames[0]!;
    frames[0] = frame(first.position, tangent.length() > 1e-12 ? tangent.normalize() : outgoing, first.up, 0);
  }
  const ups = path.ups;
  const uniformUp = !ups || ups.every((u) => u.distance(ups[0]!) <= 1e-12);
  return { frames, closed, length, startDirection, endDirection, uniformUp };
}
