// The editor's camera: the canvas size in device pixels, the device scale,
// the 2-D view (centre and zoom, orthographic from above) or the 3-D pose, and
// the conversions between world points, screen points (device pixels, y up
// from the bottom) and pointer rays.
import { Box3 } from "../../platform/core/box";
import { Ray } from "../../platform/core/geometry3";
import { Vec2 } from "../../platform/core/vec2";
import { Vec3, type Point3Like } from "../../platform/core/vec3";
import { cameraState, projectPoint, screenRay, type CameraPose, type CameraState } from "../../render/scene/camera";

const EYE_HEIGHT = 10_000;
const MIN_ZOOM = 1e-6;
const MAX_ZOOM = 1e6;

export class ViewCamera {
  /** Canvas size in device pixels. */
  width = 1;
  height = 1;
  /** Device pixels per CSS pixel. */
  deviceScale = 1;
  orthographic = true;
  /** 2-D: the world point shown at the centre of the canvas. */
  center = new Vec3();
  /** 2-D: device pixels per model unit. */
  zoom = 1;
  /** 3-D: the camera pose. */
  pose: CameraPose = { position: new Vec3(0, -2000, 1000), direction: new Vec3(0, -2, 1).normalize(), up: new Vec3(0, 0, 1) };
  fieldOfView = 45;
  /** The extent the perspective projection adapts to. */
  extent: () => Box3 = () => new Box3();
  /** Rises with every change. */
  revision = 0;
  /** True while a navigation gesture moves the camera (frames may be drawn lighter until it settles). */
  moving = false;
  private cached: { revision: number; state: CameraState } | undefined;

  changed(): void {
    this.revision++;
  }

  resize(width: number, height: number, deviceScale = this.deviceScale): void {
    if (width === this.width && height === this.height && deviceScale === this.deviceScale) return;
    this.width = Math.max(1, width);
    this.height = Math.max(1, height);
    this.deviceScale = deviceScale > 0 ? deviceScale : 1;
    this.changed();
  }

  /** The pose a renderer gets: from above in 2-D. */
  cameraPose(): CameraPose {
    if (!this.orthographic) return this.pose;
    return { position: new Vec3(this.center.x, this.center.y, EYE_HEIGHT), direction: new Vec3(0, 0, 1), up: new Vec3(0, 1, 0) };
  }

  state(): CameraState {
    if (this.cached?.revision === this.revision) return this.cached.state;
    const state = cameraState(
      this.cameraPose(),
      { width: this.width, height: this.height, orthographic: this.orthographic, zoom: this.zoom, fieldOfView: this.fieldOfView },
      this.orthographic ? new Box3() : this.extent(),
    );
    this.cached = { revision: this.revision, state };
    return state;
  }

  /** The screen point of a world point (device pixels, y up). */
  worldToScreen(p: Point3Like): Vec2 {
    if (this.orthographic) {
      return new Vec2(this.width / 2 + (p.x - this.center.x) * this.zoom, this.height / 2 + (p.y - this.center.y) * this.zoom);
    }
    return projectPoint(this.state(), p);
  }

  /** The pointer ray of a screen point. */
  ray(screen: Vec2): Ray {
    if (this.orthographic) {
      const x = this.center.x + (screen.x - this.width / 2) / this.zoom;
      const y = this.center.y + (screen.y - this.height / 2) / this.zoom;
      return new Ray(new Vec3(x, y, EYE_HEIGHT), new Vec3(0, 0, -1));
    }
    const r = screenRay(this.state(), screen.x, screen.y);
    return new Ray(r.origin, r.direction);
  }

  /** Model units per device pixel at a world point. */
  unitsPerPixel(at?: Point3Like): number {
    if (this.orthographic || at === undefined) return 1 / this.zoom;
    const a = this.worldToScreen(at);
    const state = this.state();
    const b = this.worldToScreen(Vec3.from(at).add(state.right));
    const pixels = a.distance(b);
    return pixels > 0 ? 1 / pixels : 1 / this.zoom;
  }

  /** Screen distance in device pixels between two world points. */
  screenDistance(a: Point3Like, b: Point3Like): number {
    return this.worldToScreen(a).distance(this.worldToScreen(b));
  }

  /** The world rectangle the 2-D view shows. */
  visibleBox(): Box3 {
    const half = new Vec3(this.width / 2 / this.zoom, this.height / 2 / this.zoom, 0);
    return Box3.of([this.center.sub(half), this.center.add(half)]);
  }

  /** Moves the 2-D view by a screen delta in device pixels (the content follows the pointer). */
  pan(dx: number, dy: number): void {
    this.center = this.center.sub(new Vec3(dx / this.zoom, dy / this.zoom, 0));
    this.changed();
  }

  /** Zooms the 2-D view by a factor keeping the world point under the screen point. */
  zoomAt(factor: number, screen: Vec2): void {
    if (!(factor > 0) || !Number.isFinite(factor)) return;
    const before = this.ray(screen).origin;
    this.zoom = Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, this.zoom * factor));
    this.changed();
    const after = this.ray(screen).origin;
    this.center = this.center.add(new Vec3(before.x - after.x, before.y - after.y, 0));
    this.changed();
  }

  /** Shows the box in the 2-D view with a margin in device pixels. */
  fit(box: Box3, margin = 5): void {
    if (box.isEmpty()) return;
    const size = box.size();
    const zx = (this.width - 2 * margin) / Math.max(size.x, 1e-9);
    const zy = (this.height - 2 * margin) / Math.max(size.y, 1e-9);
    this.zoom = Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, Math.min(zx, zy)));
    const c = box.center();
    this.center = new Vec3(c.x, c.y, 0);
    this.changed();
  }
}
