// View navigation of the plan editor: in "3d_quarn" drags orbit the camera
// about its target, in "3d_trackball" they turn it freely about the target;
// with both buttons held a drag changes the distance; an Alt-click moves the
// target to the picked point; the wheel and pinches change the distance. The
// 2-D view pans by drags and zooms about the pointer, wheel steps of one
// direction within a burst adding up. The camera counts as moving from a
// gesture's first step until its drag ends or 200 ms pass without a step.
import type { Box3 } from "../../platform/core/box";
import { Vec2 } from "../../platform/core/vec2";
import { Vec3, type Point3Like } from "../../platform/core/vec3";
import type { CameraPose } from "../../render/scene/camera";
import { freeRotate, movementScale, OrbitCamera, WheelZoom } from "../../render/viewer/camera_navigation";
import type { ViewCamera } from "../core/view_camera";
import { orbitFrame } from "../views/view_framing";
import type { ViewKind } from "../views/view_kinds";

export interface NavigationHost {
  readonly camera: ViewCamera;
  kind(): ViewKind;
  /** The extent the movement scale follows. */
  sceneExtent(): Box3;
  now(): number;
  redraw(): void;
  /** Runs the callback after the delay; the answer cancels it. */
  later(callback: () => void, milliseconds: number): () => void;
}

/** How long after the last navigation step the camera counts as settled. */
export const SETTLE_MILLISECONDS = 200;

/** Screen deltas in CSS pixels with y down, as the navigation rules count them. */
function screenDelta(camera: ViewCamera, from: Vec2, to: Vec2): Vec2 {
  const scale = camera.deviceScale > 0 ? camera.deviceScale : 1;
  return new Vec2((to.x - from.x) / scale, (from.y - to.y) / scale);
}

export class ViewNavigation {
  readonly orbit = new OrbitCamera();
  /** The point the trackball turns about. */
  trackballTarget = new Vec3();
  private readonly wheelZoom = new WheelZoom();
  /** The pose the orbit last produced; another pose means the camera was placed from outside. */
  private orbitPose: CameraPose | undefined;
  private cancelSettling: (() => void) | undefined;

  constructor(private readonly host: NavigationHost) {}

  private get camera(): ViewCamera {
    return this.host.camera;
  }

  private scale(): number {
    return movementScale(this.host.sceneExtent());
  }

  /** Frames the plan's bounds: target at their centre, twice the largest extent away, 30 degrees up. */
  frame(bounds: Box3): void {
    const { target, radius, height } = orbitFrame(bounds);
    this.orbit.target = target;
    this.orbit.distance = radius;
    this.orbit.height = height;
    this.orbit.angle = -Math.PI / 2;
    this.trackballTarget = target;
    this.applyOrbit();
  }

  /** Takes a camera placed from outside (a stored view, a riding view left) as the orbit's state. */
  private syncOrbit(): void {
    const pose = this.camera.pose;
    if (this.orbitPose === pose) return;
    const eye = Vec3.from(pose.position);
    const back = Vec3.from(pose.direction).normalize();
    // The target stays at its height; the camera looks at the point of that height on its axis.
    const reach = back.z > 1e-6 ? (eye.z - this.orbit.target.z) / back.z : this.orbit.distance;
    const target = reach > 0 && Number.isFinite(reach) ? eye.sub(back.scale(reach)) : this.orbit.target;
    const offset = eye.sub(target);
    this.orbit.target = target;
    this.orbit.distance = Math.hypot(offset.x, offset.y);
    this.orbit.height = offset.z;
    this.orbit.angle = Math.atan2(offset.y, offset.x);
  }

  private applyOrbit(): void {
    this.setPose(this.orbit.pose());
    this.orbitPose = this.camera.pose;
  }

  private setPose(pose: CameraPose): void {
    this.camera.pose = pose;
    this.camera.changed();
    this.host.redraw();
  }

  /** A gesture step: the camera moves until the gesture ends or pauses. */
  private moving(): void {
    this.camera.moving = true;
    this.cancelSettling?.();
    this.cancelSettling = this.host.later(() => this.settle(), SETTLE_MILLISECONDS);
  }

  /** The gesture ended: the next frame is drawn in full. */
  settle(): void {
    this.cancelSettling?.();
    this.cancelSettling = undefined;
    if (!this.camera.moving) return;
    this.camera.moving = false;
    this.host.redraw();
  }

  /** A drag by screen points (device pixels, y up); both buttons change the distance in 3-D. */
  drag(from: Vec2, to: Vec2, bothButtons: boolean): void {
    this.moving();
    const camera = this.camera;
    if (camera.orthographic) {
      camera.pan(to.x - from.x, to.y - from.y);
      this.host.redraw();
      return;
    }
    const delta = screenDelta(camera, from, to);
    if (this.host.kind() === "3d_trackball") {
      if (bothButtons) return this.moveAlongView(delta.y * this.scale());
      const width = camera.width / camera.deviceScale;
      const height = camera.height / camera.deviceScale;
      return this.setPose(freeRotate(camera.pose, this.trackballTarget, delta.x, delta.y, width, height));
    }
    this.syncOrbit();
    this.orbit.drag(delta.x, delta.y, bothButtons, this.scale());
    this.applyOrbit();
  }

  /** A wheel zoom gesture: its amount in wheel pixels (positive moves away), about a screen point in 2-D. */
  wheel(amount: number, center: Vec2): void {
    this.moving();
    const camera = this.camera;
    if (camera.orthographic) {
      camera.zoomAt(this.wheelZoom.factor(amount, this.host.now()), center);
      this.host.redraw();
      return;
    }
    if (this.host.kind() === "3d_trackball") {
      const d = this.trackballDistance();
      const next = Math.max(0.01, d + amount * (d < 1 ? 0.1 * d : this.scale()));
      return this.moveAlongView(next - d);
    }
    this.syncOrbit();
    this.orbit.wheel(amount, this.scale());
    this.applyOrbit();
  }

  /** A pinch by a factor (above 1 spreads the fingers) about a screen point. */
  pinch(factor: number, center: Vec2): void {
    if (!(factor > 0) || factor === 1) return;
    this.moving();
    const camera = this.camera;
    if (camera.orthographic) {
      camera.zoomAt(factor, center);
      this.host.redraw();
      return;
    }
    if (this.host.kind() === "3d_trackball") {
      const d = this.trackballDistance();
      return this.moveAlongView(Math.max(0.01, d / factor) - d);
    }
    this.syncOrbit();
    this.orbit.pinch(factor);
    this.applyOrbit();
  }

  /** Alt-click: the picked point becomes the target the views turn about. */
  setTarget(point: Point3Like): void {
    if (this.camera.orthographic) return;
    if (this.host.kind() === "3d_trackball") {
      this.trackballTarget = Vec3.from(point);
      return;
    }
    this.syncOrbit();
    const eye = Vec3.from(this.camera.pose.position);
    this.orbit.setTarget(point);
    const offset = eye.sub(this.orbit.target);
    // The eye stays where it is and now looks at the new target.
    this.orbit.distance = Math.hypot(offset.x, offset.y);
    this.orbit.height = offset.z;
    this.orbit.angle = Math.atan2(offset.y, offset.x);
    this.applyOrbit();
  }

  private trackballDistance(): number {
    return Vec3.from(this.camera.pose.position).distance(this.trackballTarget);
  }

  /** Moves the eye along its view axis, away from the target for positive amounts, never past it. */
  private moveAlongView(amount: number): void {
    const pose = this.camera.pose;
    const d = this.trackballDistance();
    const step = Math.max(amount, 0.01 - d);
    const position = Vec3.from(pose.position).add(Vec3.from(pose.direction).normalize().scale(step));
    this.setPose({ position, direction: pose.direction, up: pose.up });
  }
}
