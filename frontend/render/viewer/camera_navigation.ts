// Camera navigation of the 3-D and 2-D views: orbiting about a target, free rotation,
// wheel and pinch distance changes, and panning, wheel zoom about the pointer and
// fitting a box in orthographic views. Pointer movements are in pixels.
import type { Box3 } from "../../platform/core/box";
import { Mat4 } from "../../platform/core/mat4";
import { Vec3, type Point3Like } from "../../platform/core/vec3";
import { cameraAxes, type CameraPose } from "../scene/camera";

/** The largest side of the scene extent / 4000, or 1 for an empty scene. */
export function movementScale(extent: Box3): number {
  if (extent.isEmpty()) return 1;
  const size = extent.size();
  return Math.max(size.x, size.y, size.z) / 4000;
}

export class OrbitCamera {
  target: Vec3;
  /** Horizontal distance from the target. */
  distance: number;
  /** Height of the eye above the target. */
  height: number;
  /** Angle about the vertical axis, radians. */
  angle: number;
  minimumHeight: number | undefined;
  /** The wheel multiplies the distance by 1.1^(delta/100) instead of adding to it. */
  multiplicativeWheel = false;

  constructor(target: Point3Like = new Vec3(), distance = 1000, height = 500, angle = -Math.PI / 2) {
    this.target = Vec3.from(target);
    this.distance = distance;
    this.height = height;
    this.angle = angle;
  }

  /** The eye at target + (cos a x d, sin a x d, h), looking at the target. */
  pose(): CameraPose {
    const a = this.angle;
    const d = this.distance;
    const position = this.target.add(new Vec3(Math.cos(a) * d, Math.sin(a) * d, this.height));
    if (d < 0.01) {
      const direction = this.target.z > this.height ? new Vec3(0, 0, -1) : new Vec3(0, 1, 1).normalize();
      return { position, direction, up: new Vec3(-Math.cos(a), 0, -Math.sin(a)) };
    }
    return { position, direction: position.sub(this.target).normalize(), up: new Vec3(0, 0, 1) };
  }

  /** A drag changes height and angle; with both buttons it changes the distance. */
  drag(dx: number, dy: number, bothButtons: boolean, scale: number): void {
    if (bothButtons) {
      this.distance = Math.max(0, this.distance + dy * scale);
      return;
    }
    this.height -= dy * scale;
    if (this.minimumHeight !== undefined) this.height = Math.max(this.minimumHeight, this.height);
    this.angle -= (dx / 360) * Math.PI;
  }

  wheel(delta: number, scale: number): void {
    const d = this.distance;
    this.distance = this.multiplicativeWheel
      ? Math.max(0.01, d * Math.pow(1.1, delta / 100))
      : Math.max(0.01, d + delta * (d < 1 ? 0.1 * d : scale));
  }

  pinch(factor: number): void {
    if (factor > 0) this.distance = Math.max(0.01, this.distance / factor);
  }

  /** Alt-click: the picked point becomes the target. */
  setTarget(point: Point3Like): void {
    this.target = Vec3.from(point);
  }
}

/** Free rotation: a drag above 0.1 pixels turns the camera about the target by -2π x length / the larger canvas side. */
export function freeRotate(pose: CameraPose, target: Point3Like, dx: number, dy: number, width: number, height: number): CameraPose {
  const length = Math.hypot(dx, dy);
  if (length <= 0.1) return pose;
  const { right, up, back } = cameraAxes(pose);
  const axis = right.scale(dx).sub(up.scale(dy)).cross(back);
  if (axis.lengthSquared() === 0) return pose;
  const rotation = Mat4.rotationAxis(axis, (-2 * Math.PI * length) / Math.max(width, height, 1));
  const centre = Vec3.from(target);
  return {
    position: rotation.applyToDirection(Vec3.from(pose.position).sub(centre)).add(centre),
    direction: rotation.applyToDirection(back).normalize(),
    up: rotation.applyToDirection(up).normalize(),
  };
}

/** Orthographic pan: the view follows the pointer (dy downwards on screen). */
export function pan(pose: CameraPose, dx: number, dy: number, zoom: number): CameraPose {
  const { right, up } = cameraAxes(pose);
  const position = Vec3.from(pose.position).addScaled(right, -dx / zoom).addScaled(up, dy / zoom);
  return { position, direction: pose.direction, up: pose.up };
}

const BURST_MS = 150;

/** Wheel zoom of orthographic views: one direction's steps within 150 ms add up, at least one full step per burst. */
export class WheelZoom {
  private accumulated = 0;
  private direction = 0;
  private last = -Infinity;

  /** The zoom factor for this wheel event (above 1 zooms in). */
  factor(delta: number, now: number): number {
    const direction = Math.sign(delta);
    if (direction === 0) return 1;
    if (direction !== this.direction || now - this.last > BURST_MS) {
      this.accumulated = 0;
      this.direction = direction;
    }
    this.last = now;
    const before = Math.max(this.accumulated, 1);
    const first = this.accumulated === 0;
    this.accumulated += Math.abs(delta) / 100;
    const growth = Math.pow(1.1, Math.max(this.accumulated, 1) - (first ? 0 : before));
    return direction < 0 ? growth : 1 / growth;
  }
}

/**
 * Zooms about a view position (pixels, y down from the top left): the world point
 * under the pointer stays put. Answers the new pose and zoom.
 */
export function zoomAbout(pose: CameraPose, zoom: number, factor: number, x: number, y: number, width: number, height: number): { pose: CameraPose; zoom: number } {
  const next = zoom * factor;
  const { right, up } = cameraAxes(pose);
  const ox = x - width / 2;
  const oy = height / 2 - y;
  const shift = 1 / zoom - 1 / next;
  const position = Vec3.from(pose.position).addScaled(right, ox * shift).addScaled(up, oy * shift);
  return { pose: { position, direction: pose.direction, up: pose.up }, zoom: next };
}

/** Zoom and pose that fit the box in the canvas; an empty box counts as 210 x 297, looked at straight down. */
export function fitToBox(box: Box3, width: number, height: number, margin = 0, top = 0): { pose: CameraPose; zoom: number } {
  const empty = box.isEmpty();
  const size = empty ? new Vec3(210, 297, 0) : box.size();
  const center = empty ? new Vec3(105, 148.5, 0) : box.center();
  const zoom = Math.min((width - 2 * margin) / (size.x || 1), (height - 2 * margin - top) / (size.y || 1));
  return {
    pose: { position: new Vec3(center.x, center.y, Math.max(center.z, empty ? 0 : box.upper.z) + 1000), direction: new Vec3(0, 0, 1), up: new Vec3(0, 1, 0) },
    zoom,
  };
}
