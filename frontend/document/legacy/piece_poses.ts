// The poses of the track pieces of version-3 plans: a tilted piece turns
// about its reference connector; a flexible piece is placed at its first or
// last point and carries its points in its own frame.
import { Mat4 } from "../../platform/core/mat4";
import { Pose } from "../../platform/core/pose";
import { Vec3, X_AXIS, Z_AXIS } from "../../platform/core/vec3";
import type { FlexibleRail } from "./legacy_plan";

const ORIGIN = new Vec3(0, 0, 0);

/**
 * A piece of position `position` (y already turned), tilt `tilt` and rotation
 * `rotation` whose rail has its reference connector at `connector` (rail frame).
 */
export function tiltedPose(position: Vec3, tilt: number, rotation: number, connector: Pose): Pose {
  const p = connector.position;
  const { x: dx, y: dy } = connector.direction;
  const placing = Mat4.rotationZ(rotation)
    .multiply(Mat4.translation(p.x, p.y, p.z))
    .multiply(Mat4.rotationAxis(new Vec3(-dy, dx, 0), tilt))
    .multiply(Mat4.translation(-p.x, -p.y, -p.z));
  const turning = Mat4.rotationAxis(new Vec3(dy, -dx, 0), tilt).multiply(Mat4.rotationZ(rotation)).inverse() ?? Mat4.identity();
  return new Pose(position.add(placing.applyToPoint(ORIGIN)), turning.applyToDirection(X_AXIS), turning.applyToDirection(Z_AXIS));
}

/** A piece without a known reference connector: the rotation alone. */
export function untiltedPose(position: Vec3, rotation: number): Pose {
  return new Pose(position, new Vec3(Math.cos(rotation), -Math.sin(rotation), 0));
}

const flipY = (v: Vec3) => new Vec3(v.x, -v.y, v.z);

/**
 * A flexible version-3 piece placed at `anchor` (y turned, at the stored
 * height) with heading `heading`; `points` are the stored points with y turned.
 */
export function flexiblePlacement(points: Vec3[], anchor: Vec3, heading: number, tilt: number): { pose: Pose; rail: FlexibleRail } {
  const turn = Mat4.rotationZ(heading).multiply(Mat4.rotationY(tilt));
  const pose = new Pose(anchor, flipY(turn.applyToDirection(X_AXIS)), flipY(turn.applyToDirection(Z_AXIS)));
  const toFrame = Mat4.rotationZ(heading).multiply(Mat4.translation(-anchor.x, -anchor.y, -anchor.z));
  const local = points.map((point) => toFrame.applyToPoint(point));
  return { pose, rail: railThrough(local) };
}

/** The own rail through points of the piece frame: "c0" points from the second point to the first, "c1" from the second-last to the last. */
export function railThrough(points: Vec3[], startDirection?: Vec3, endDirection?: Vec3): FlexibleRail {
  const n = points.length;
  return {
    points,
    startDirection: (startDirection ?? points[0]!.sub(points[1]!)).normalize(),
    endDirection: (endDirection ?? points[n - 1]!.sub(points[n - 2]!)).normalize(),
  };
}

/** The inverse of a flat pose (position, direction (cos a, -sin a, 0)): into the piece frame. */
export function intoFlatFrame(position: Vec3, angle: number): Mat4 {
  return Mat4.rotationZ(angle).multiply(Mat4.translation(-position.x, -position.y, -position.z));
}
