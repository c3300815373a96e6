// Rectangle selection: the rectangle from the press point to the pointer in
// the work-plane frame, drawn into the hints layer; every element whose box
// lies entirely inside is selected while it grows (on the ground plane). With
// Shift it is a zoom rectangle that the view zooms to on release.
import { Box3 } from "../../platform/core/box";
import type { Ray } from "../../platform/core/geometry3";
import { Vec3 } from "../../platform/core/vec3";
import type { PlanElement } from "../../document/elements/plan_element";
import { PositionedElement } from "../../document/elements/positioned_element";
import type { VectorEditor } from "../core/vector_editor";

const RECTANGLE_COLOR = { r: 0.2, g: 0.4, b: 1, a: 1 };
const ZOOM_COLOR = { r: 0.4, g: 0.4, b: 0.4, a: 1 };

/** Elements whose boxes lie entirely inside the x-y extent of the box. */
export function elementsInside(elements: readonly PlanElement[], box: Box3, bounds: (e: PositionedElement) => Box3): PlanElement[] {
  return elements.filter((e) => {
    if (!(e instanceof PositionedElement)) return false;
    const b = bounds(e);
    return !b.isEmpty() && b.lower.x >= box.lower.x && b.lower.y >= box.lower.y && b.upper.x <= box.upper.x && b.upper.y <= box.upper.y;
  });
}

export class RectangleSelection {
  private box = new Box3();

  constructor(
    private readonly editor: VectorEditor,
    private readonly start: Vec3,
    readonly zoom: boolean,
  ) {}

  update(ray: Ray): void {
    const editor = this.editor;
    const here = editor.workPlanePoint(ray);
    if (here === undefined) return;
    this.box = Box3.of([this.start, here]);
    const z = this.start.z;
    const { lower, upper } = this.box;
    editor.hints.clear();
    editor.hints.addPath(
      [new Vec3(lower.x, lower.y, z), new Vec3(upper.x, lower.y, z), new Vec3(upper.x, upper.y, z), new Vec3(lower.x, upper.y, z), new Vec3(lower.x, lower.y, z)],
      this.zoom ? ZOOM_COLOR : RECTANGLE_COLOR,
    );
    editor.hints.update();
    const ground = Math.abs(Math.abs(editor.workPlane().normal.z) - 1) < 1e-9 && Math.abs(editor.workPlane().offset) < 1e-9;
    if (!this.zoom && ground) {
      const inside = elementsInside(editor.levelElements(), this.box, (e) => editor.kinds.bounds(e)).filter((e) => editor.selection.isSelectable(e));
      editor.select(inside, true, true);
    }
  }

  finish(): void {
    const editor = this.editor;
    editor.hints.clear();
    editor.hints.update();
    if (this.zoom) {
      if (!this.box.isEmpty()) editor.camera.fit(this.box, 0);
      editor.requestRedraw();
      return;
    }
    editor.announceSelection();
  }
}
