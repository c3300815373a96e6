// Edits of a circular segment (`CSeg`, which always turns left from its
// pose): dragging its end, its start, its radius, turning it about its start
// and moving its centre. Every edit answers a new pose, radius and angle; the
// plane is the segment's own (its up vector).
import { Mat4 } from "../../platform/core/mat4";
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import type { CSeg } from "../../track/model/track_segments";

export interface ArcShape {
  pose: Pose;
  radius: number;
  /** Radians, turning left. */
  angle: number;
}

const TWO_PI = 2 * Math.PI;

export function arcOf(seg: CSeg): ArcShape {
  return { pose: seg.pose, radius: seg.rad, angle: seg.arc };
}

function left(pose: Pose): Vec3 {
  return pose.up.cross(pose.direction).normalize();
}

export function arcCentre(arc: ArcShape): Vec3 {
  return arc.pose.position.add(left(arc.pose).scale(arc.radius));
}

/** The point at a turned angle from the start. */
export function arcPoint(arc: ArcShape, turned: number): Vec3 {
  const c = arcCentre(arc);
  const toStart = arc.pose.position.sub(c);
  return c.add(Mat4.rotationAxis(arc.pose.up, turned).applyToDirection(toStart));
}

/** The signed angle from a to b about the axis, in (−π, π]. */
function signedAngle(a: Vec3, b: Vec3, axis: Vec3): number {
  return Math.atan2(axis.dot(a.cross(b)), a.dot(b));
}

function positive(angle: number): number {
  const a = angle % TWO_PI;
  return a <= 0 ? a + TWO_PI : a;
}

/** The end dragged to a point: the angle becomes the direction from the centre. */
export function dragEnd(arc: ArcShape, point: Vec3): ArcShape {
  const c = arcCentre(arc);
  return { ...arc, angle: positive(signedAngle(arc.pose.position.sub(c), point.sub(c), arc.pose.up)) };
}

/** The start turned about the centre towards a point; the end stays, so the angle changes by the same amount. */
export function dragStart(arc: ArcShape, point: Vec3): ArcShape {
  const c = arcCentre(arc);
  const turn = signedAngle(arc.pose.position.sub(c), point.sub(c), arc.pose.up);
  const rotation = rotationAbout(c, arc.pose.up, turn);
  const pose = new Pose(rotation.applyToPoint(arc.pose.position), rotation.applyToDirection(arc.pose.direction), arc.pose.up);
  return { pose, radius: arc.radius, angle: positive(arc.angle - turn) };
}

/** The radius from the centre to a point (the centre stays). */
export function dragRadius(arc: ArcShape, point: Vec3): ArcShape {
  const c = arcCentre(arc);
  const radius = Math.max(1e-6, point.sub(c).sub(arc.pose.up.scale(point.sub(c).dot(arc.pose.up))).length());
  const start = c.sub(left(arc.pose).scale(radius));
  return { pose: new Pose(start, arc.pose.direction, arc.pose.up), radius, angle: arc.angle };
}

/** The arc turned about its start by an angle. */
export function turnAboutStart(arc: ArcShape, turn: number): ArcShape {
  const rotation = rotationAbout(arc.pose.position, arc.pose.up, turn);
  return { ...arc, pose: new Pose(arc.pose.position, rotation.applyToDirection(arc.pose.direction), arc.pose.up) };
}

/** The arc moved so that its centre lies at the point. */
export function moveCentre(arc: ArcShape, point: Vec3): ArcShape {
  const delta = point.sub(arcCentre(arc));
  return { ...arc, pose: new Pose(arc.pose.position.add(delta), arc.pose.direction, arc.pose.up) };
}

function rotationAbout(centre: Vec3, axis: Vec3, angle: number): Mat4 {
  return Mat4.translation(centre.x, centre.y, centre.z).multiply(Mat4.rotationAxis(axis, angle)).multiply(Mat4.translation(-centre.x, -centre.y, -centre.z));
}

/** A full circle about a centre in a plane with the up vector. */
export function fullCircle(centre: Vec3, radius: number, up: Vec3): ArcShape {
  const helper = Math.abs(up.x) < 0.9 ? new Vec3(1, 0, 0) : new Vec3(0, 1, 0);
  const direction = helper.sub(up.scale(helper.dot(up))).normalize();
  const leftOf = up.cross(direction).normalize();
  return { pose: new Pose(centre.sub(leftOf.scale(radius)), direction, up), radius, angle: TWO_PI };
}
