// The handles an editor shows: their layout on the current view (kept while
// one is dragged), the handle under a screen point, and their drawing into
// the "handles" layer.
import { Plane3 } from "../../platform/core/geometry3";
import type { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import type { Scene } from "../../render/scene/scene";
import type { ViewCamera } from "../core/view_camera";
import type { Handle } from "./handle";
import { drawHandles, handleAt } from "./handle_drawing";
import { layoutHandles, type HandleLayout } from "./handle_layout";

export class HandleSet {
  handles: Handle[] = [];
  layout: HandleLayout | undefined;

  set(handles: readonly Handle[]): void {
    this.handles = [...handles];
    this.layout = undefined;
  }

  /** Lays the handles out on the view; while one is dragged the fan-out stays. */
  laidOut(camera: ViewCamera, size: number, dragging: boolean): HandleLayout {
    this.layout = layoutHandles(this.handles, (p) => camera.worldToScreen(p), size, camera.deviceScale, this.layout, dragging);
    return this.layout;
  }

  under(screen: Vec2, camera: ViewCamera, size: number, dragging: boolean): Handle | undefined {
    if (this.handles.length === 0) return undefined;
    return handleAt(this.layout ?? this.laidOut(camera, size, dragging), screen, (p) => camera.worldToScreen(p), camera.unitsPerPixel());
  }

  draw(scene: Scene, camera: ViewCamera, size: number, dragging: boolean): void {
    scene.clearLayer("handles");
    if (this.handles.length === 0) return;
    const layout = this.laidOut(camera, size, dragging);
    // Seen from above, a handle is drawn over the top of everything in the plan: at its own height a
    // handle inside an object's outline (a chimney's base, once the zoom no longer fans it out) is covered.
    const top = camera.orthographic ? drawnTop(scene) : undefined;
    const toWorld = (screen: Vec2, depth: Vec3) => {
      const ray = camera.ray(screen);
      const at = top === undefined ? depth : new Vec3(depth.x, depth.y, Math.max(depth.z, top));
      const t = Plane3.fromPointNormal(at, camera.orthographic ? new Vec3(0, 0, 1) : camera.state().back).intersectRay(ray);
      return t === null ? at : ray.at(t);
    };
    scene.addObject("handles", drawHandles(layout, (p) => camera.worldToScreen(p), toWorld, camera.unitsPerPixel()));
  }
}

/** A height just above the drawn objects of the scene; undefined for an empty scene. */
function drawnTop(scene: Scene): number | undefined {
  const extent = scene.extent();
  return extent.isEmpty() ? undefined : extent.upper.z + 1;
}
