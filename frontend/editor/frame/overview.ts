// The overview of the left tools: the whole plan drawn by the software 2-D
// renderer into a 120-px high canvas, fitted again after every plan change;
// pressing or dragging in it centres the main view on that point.
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import { SceneViewer } from "../../render/viewer/scene_viewer";
import type { VectorEditor } from "../core/vector_editor";
import { ViewCamera } from "../core/view_camera";

export const OVERVIEW_HEIGHT = 120;

export class Overview {
  readonly element: HTMLElement;
  private readonly canvas: HTMLCanvasElement;
  private readonly camera = new ViewCamera();
  private viewer: SceneViewer | undefined;
  private pending = false;

  constructor(private readonly editor: VectorEditor) {
    this.element = document.createElement("div");
    this.element.className = "overview";
    this.element.style.height = `${OVERVIEW_HEIGHT}px`;
    this.canvas = document.createElement("canvas");
    this.canvas.className = "overview-canvas";
    this.element.append(this.canvas);
    editor.model.onChange(() => this.refit());
    let pressed = false;
    this.canvas.addEventListener("pointerdown", (event) => {
      pressed = true;
      this.canvas.setPointerCapture?.(event.pointerId);
      this.centreAt(event);
    });
    this.canvas.addEventListener("pointermove", (event) => {
      if (pressed) this.centreAt(event);
    });
    this.canvas.addEventListener("pointerup", () => (pressed = false));
  }

  private centreAt(event: PointerEvent): void {
    const rect = this.canvas.getBoundingClientRect();
    const scale = this.canvas.width / Math.max(rect.width, 1);
    const ray = this.camera.ray(new Vec2((event.clientX - rect.left) * scale, (rect.bottom - event.clientY) * scale));
    const editor = this.editor;
    editor.camera.center = new Vec3(ray.origin.x, ray.origin.y, 0);
    editor.camera.changed();
    editor.requestRedraw();
  }

  /** Fits the plan into the canvas and draws it (on the next frame). */
  refit(): void {
    if (this.pending) return;
    this.pending = true;
    requestAnimationFrame(() => {
      this.pending = false;
      this.draw();
    });
  }

  private draw(): void {
    if (!this.element.isConnected || this.element.offsetParent === null) return;
    const width = Math.max(1, Math.round(this.canvas.clientWidth));
    const height = OVERVIEW_HEIGHT;
    if (this.canvas.width !== width) this.canvas.width = width;
    if (this.canvas.height !== height) this.canvas.height = height;
    this.viewer ??= new SceneViewer(this.canvas, this.editor.scene, "software-2d", { log: { log() {}, warn: console.warn, error: console.error } });
    const viewer = this.viewer;
    this.camera.resize(width, height);
    this.camera.fit(this.editor.sceneBounds(false));
    void viewer.ready.then(() => {
      viewer.resize();
      viewer.setOrthographic(true);
      viewer.setZoom(this.camera.zoom);
      viewer.setPainterOrder2d(true);
      viewer.camera = this.camera.cameraPose();
      viewer.draw();
    });
  }
}
