// The material dialog's preview: a standard shape (a cube) in the edited
// material, drawn by the 3-D software renderer on a small canvas of its own
// and viewed by an orbit camera; a drag turns it, the wheel zooms ("Drag to
// rotate, scroll to zoom."). Each edit redraws it.
import { Vec3 } from "../../platform/core/vec3";
import { tr } from "../../platform/i18n/page_translator";
import { element } from "../../platform/ui/element";
import type { MaterialData } from "../../document/properties/material_value";
import { materialFromData } from "../../render/materials/material";
import { boxMesh } from "../../render/mesh/box_builder";
import { meshToRenderBuffers } from "../../render/mesh/render_conversion";
import { RenderGroup } from "../../render/scene/render_object";
import { Scene } from "../../render/scene/scene";
import { movementScale, OrbitCamera } from "../../render/viewer/camera_navigation";
import { SceneViewer } from "../../render/viewer/scene_viewer";

const NS = "material-selector";
/** Side of the cube, model units. */
const SIDE = 100;
const CANVAS_WIDTH = 220;
const CANVAS_HEIGHT = 160;

export class MaterialPreview {
  readonly element = element("div", "material-dialog-preview");
  private readonly scene = new Scene();
  private readonly viewer: SceneViewer;
  private readonly orbit = new OrbitCamera(new Vec3(0, 0, 0), 2.2 * SIDE, 1.4 * SIDE, -Math.PI / 3);
  private object: RenderGroup | undefined;

  constructor() {
    const canvas = element("canvas", "material-dialog-preview-canvas");
    canvas.width = CANVAS_WIDTH;
    canvas.height = CANVAS_HEIGHT;
    canvas.style.width = `${CANVAS_WIDTH}px`;
    canvas.style.height = `${CANVAS_HEIGHT}px`;
    canvas.title = tr("preview-hint", "Drag to rotate, scroll to zoom.", NS);
    this.orbit.multiplicativeWheel = true;
    this.element.append(element("div", "material-dialog-preview-label", tr("preview-standard", "Standard preview", NS)), canvas);
    this.viewer = new SceneViewer(canvas, this.scene, "software-3d", { log: { log() {}, warn: console.warn, error: console.error } });
    this.viewer.setClearColor({ r: 0.93, g: 0.93, b: 0.93, a: 1 });
    void this.viewer.ready.then(() => this.draw());
    this.listen(canvas);
  }

  /** Shows the material on the cube. */
  show(material: MaterialData): void {
    if (this.object !== undefined) this.scene.removeObject("static", this.object);
    this.object = new RenderGroup(meshToRenderBuffers(boxMesh(new Vec3(0, 0, 0), SIDE, SIDE, SIDE, materialFromData(material))));
    this.scene.addObject("static", this.object);
    this.draw();
  }

  destroy(): void {
    this.viewer.destroy();
  }

  private draw(): void {
    this.viewer.camera = this.orbit.pose();
    this.viewer.draw();
  }

  private listen(canvas: HTMLCanvasElement): void {
    let last: { x: number; y: number } | undefined;
    canvas.addEventListener("pointerdown", (event) => {
      last = { x: event.clientX, y: event.clientY };
      canvas.setPointerCapture?.(event.pointerId);
      event.preventDefault();
    });
    canvas.addEventListener("pointermove", (event) => {
      if (last === undefined) return;
      this.orbit.drag(event.clientX - last.x, event.clientY - last.y, false, movementScale(this.scene.extent()) * 40);
      last = { x: event.clientX, y: event.clientY };
      this.draw();
    });
    const end = () => (last = undefined);
    canvas.addEventListener("pointerup", end);
    canvas.addEventListener("pointercancel", end);
    canvas.addEventListener(
      "wheel",
      (event) => {
        event.preventDefault();
        this.orbit.wheel(event.deltaY, movementScale(this.scene.extent()));
        this.draw();
      },
      { passive: false },
    );
  }
}
