// What the single-element editors that edit a working copy share: the copy,
// the changed flag, the element's frame for handles placed in the world, and
// writing the copy in one step when the mode ends (an unchanged edit, or an
// element deleted meanwhile, leaves the plan untouched).
import type { Vec3 } from "../../platform/core/vec3";
import type { PositionedElement } from "../../document/elements/positioned_element";
import type { VectorEditor } from "../core/vector_editor";
import { EditorMode } from "../modes/editor_mode";

export abstract class WorkingCopyEditor<T extends PositionedElement> extends EditorMode {
  changed = false;
  readonly working: T;

  constructor(
    protected readonly editor: VectorEditor,
    readonly element: T,
  ) {
    super();
    this.working = element.clone() as T;
  }

  protected world(p: Vec3): Vec3 {
    return this.element.worldTransform(true).applyToPoint(p);
  }

  protected local(p: Vec3): Vec3 {
    const inverse = this.element.worldTransform(true).inverse();
    return inverse === null ? p : inverse.applyToPoint(p);
  }

  leave(): void {
    if (!this.changed || this.editor.model.find(this.element.id) === undefined) return;
    this.editor.model.replace(this.element.id, this.working.clone());
  }
}
