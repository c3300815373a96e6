// The material dialog's preview: a standard shape (a cube) in the edited
// material or, when the dialog was opened for an element, that element built
// with the edited material ("Element preview", chosen beside "Standard
// preview"), drawn by the 3-D software renderer on a small canvas of its own
// and viewed by an orbit camera fitted to the shape; a drag turns it, the
// wheel zooms ("Drag to rotate, scroll to zoom."). Each edit redraws it.
import { Vec3 } from "../../platform/core/vec3";
import { tr } from "../../platform/i18n/page_translator";
import { element } from "../../platform/ui/element";
import type { MaterialData } from "../../document/properties/material_value";
import { materialFromData } from "../../render/materials/material";
import { boxMesh } from "../../render/mesh/box_builder";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { meshToRenderBuffers } from "../../render/mesh/render_conversion";
import { RenderGroup } from "../../render/scene/render_object";
import { Scene } from "../../render/scene/scene";
import { movementScale, OrbitCamera } from "../../render/viewer/camera_navigation";
import { SceneViewer } from "../../render/viewer/scene_viewer";

const NS = "material-selector";
/** Side of the cube, model units. */
const SIDE = 100;
/** The cube's bounding-sphere radius in sides. */
const CUBE_RADIUS = Math.sqrt(3) / 2;
const CANVAS_WIDTH = 220;
const CANVAS_HEIGHT = 160;

/** The element the dialog edits a material of, built with the material given (element frame). */
export type ElementMesh = (material: MaterialData) => TriMesh;

type PreviewMode = "element" | "standard";

export class MaterialPreview {
  readonly element = element("div", "material-dialog-preview");
  private readonly scene = new Scene();
  private readonly viewer: SceneViewer;
  private readonly orbit = new OrbitCamera(new Vec3(0, 0, 0), 2.2 * SIDE, 1.4 * SIDE, -Math.PI / 3);
  private object: RenderGroup | undefined;
  /** Why the element preview shows the cube instead. */
  private readonly failure = element("div", "material-dialog-preview-failure");
  private mode: PreviewMode;
  private shown: MaterialData | undefined;
  /** The mode the camera was last fitted for: a new shape refits it, an edit of the material keeps the user's view. */
  private fitted: PreviewMode | undefined;

  constructor(private readonly elementMesh?: ElementMesh) {
    this.mode = elementMesh === undefined ? "standard" : "element";
    const canvas = element("canvas", "material-dialog-preview-canvas");
    canvas.width = CANVAS_WIDTH;
    canvas.height = CANVAS_HEIGHT;
    canvas.style.width = `${CANVAS_WIDTH}px`;
    canvas.style.height = `${CANVAS_HEIGHT}px`;
    canvas.title = tr("preview-hint", "Drag to rotate, scroll to zoom.", NS);
    this.orbit.multiplicativeWheel = true;
    this.failure.hidden = true;
    this.element.append(this.modeControl(), canvas, this.failure);
    this.viewer = new SceneViewer(canvas, this.scene, "software-3d", { log: { log() {}, warn: console.warn, error: console.error } });
    this.viewer.setClearColor({ r: 0.93, g: 0.93, b: 0.93, a: 1 });
    void this.viewer.ready.then(() => this.draw());
    this.listen(canvas);
  }

  /** Shows the material on the element or the cube, as the mode says. */
  show(material: MaterialData): void {
    this.shown = material;
    const mesh = this.mesh(material);
    if (this.object !== undefined) this.scene.removeObject("static", this.object);
    this.object = new RenderGroup(meshToRenderBuffers(mesh));
    this.scene.addObject("static", this.object);
    if (this.fitted !== this.mode) this.fit(mesh);
    this.draw();
  }

  /** "Element preview" and "Standard preview" as a choice when there is an element, else the standard label alone. */
  private modeControl(): HTMLElement {
    const standard = tr("preview-standard", "Standard preview", NS);
    if (this.elementMesh === undefined) return element("div", "material-dialog-preview-label", standard);
    const select = element("select", "material-dialog-preview-mode");
    for (const [value, text] of [
      ["element", tr("preview-element", "Element preview", NS)],
      ["standard", standard],
    ] as const) {
      const option = element("option", "", text);
      option.value = value;
      select.append(option);
    }
    select.value = this.mode;
    select.addEventListener("change", () => {
      this.mode = select.value === "standard" ? "standard" : "element";
      if (this.shown !== undefined) this.show(this.shown);
    });
    return select;
  }

  /** The element built with the material, or the cube (also where the element builds no triangles or fails, said below the picture). */
  private mesh(material: MaterialData): TriMesh {
    let failure: string | undefined;
    if (this.mode === "element" && this.elementMesh !== undefined) {
      try {
        const built = this.elementMesh(material);
        if (built.triangleCount > 0) {
          this.failure.hidden = true;
          return built;
        }
        failure = tr("preview-element-empty", "The element has no surfaces to show.", NS);
      } catch (error) {
        failure = `${tr("preview-element-failed", "Building the element failed:", NS)} ${error instanceof Error ? error.message : String(error)}`;
      }
    }
    this.failure.hidden = failure === undefined;
    this.failure.textContent = failure ?? "";
    return boxMesh(new Vec3(0, 0, 0), SIDE, SIDE, SIDE, materialFromData(material));
  }

  /** The camera looks at the shape's centre from three times the radius of its bounding sphere (the cube's 220 by 140). */
  private fit(mesh: TriMesh): void {
    const box = mesh.bounds();
    if (box.isEmpty()) return;
    const radius = Math.max(box.size().length() / 2, 1e-6);
    this.orbit.target = box.center();
    this.orbit.distance = (2.2 / CUBE_RADIUS) * radius;
    this.orbit.height = (1.4 / CUBE_RADIUS) * radius;
    this.fitted = this.mode;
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
