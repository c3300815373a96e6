// Guidelines as the rulers edit them: a new guideline stays a pending line
// until its drag is committed (then it enters the plan, red, with its offset
// and orientation), a dragged one moves on screen and is written once on
// release, and the popup's offset and colour are committed in one step.
import { PlanElement } from "../../document/elements/plan_element";
import { formatColor, formatNumber, type Rgba } from "../../document/syntax/attribute_texts";
import type { VectorEditor } from "../core/vector_editor";
import type { RulerActions, RulerOrientation } from "./rulers";

export const GUIDELINE_TYPE = "Guideline";
const RED: Rgba = { r: 1, g: 0, b: 0, a: 1 };

/** A new guideline element. */
export function guidelineElement(horizontal: boolean, offset: number, color: Rgba = RED): PlanElement {
  const element = new PlanElement();
  element.type = GUIDELINE_TYPE;
  element.setAttribute("offset", formatNumber(offset));
  element.setAttribute("color", formatColor(color, "translucent"));
  element.setAttribute("horizontal", horizontal ? "true" : "false");
  return element;
}

export class GuidelineEdits implements RulerActions {
  /** The index of the pending (not yet added) guideline. */
  private pending: number | undefined;

  constructor(
    private readonly editor: VectorEditor,
    /** Which ruler these edits come from (it decides the panning axis). */
    private readonly orientation: RulerOrientation,
    private readonly onPopup: (index: number, along: number, across: number) => void = () => undefined,
  ) {}

  editingAllowed(): boolean {
    return this.editor.selectionEnabled && !this.editor.model.historyBlocked;
  }

  snapStep(): number {
    return this.editor.gridSpacing.x;
  }

  snapToGrid(): boolean {
    return !this.editor.settings.isRegisteredAs("snapGrid", "BOOLEAN") || this.editor.settings.getBoolean("snapGrid");
  }

  create(horizontal: boolean, offset: number): number {
    this.editor.guidelines.push({ horizontal, offset });
    this.editor.guidelineColors.push(RED);
    this.editor.guidelineIds.push(undefined);
    this.pending = this.editor.guidelines.length - 1;
    this.editor.requestRedraw();
    return this.pending;
  }

  moveDragged(index: number, offset: number): void {
    const line = this.editor.guidelines[index];
    if (line === undefined) return;
    this.editor.guidelines[index] = { ...line, offset };
    this.editor.requestRedraw();
  }

  removeCreated(index: number): void {
    if (this.pending !== index) return;
    this.pending = undefined;
    this.editor.reloadGuidelines();
  }

  commit(index: number, offset: number | undefined, color: Rgba | undefined): void {
    const line = this.editor.guidelines[index];
    if (line === undefined) return;
    const model = this.editor.model;
    if (this.pending === index) {
      this.pending = undefined;
      const element = guidelineElement(line.horizontal, offset ?? line.offset, color ?? RED);
      element.id = model.newId();
      model.inChangeGroup(() => model.add([element]));
      return;
    }
    const id = this.editor.guidelineIds[index];
    const element = id === undefined ? undefined : model.find(id);
    if (element === undefined) return;
    model.inChangeGroup(() => {
      if (offset !== undefined) model.setAttribute([element], "offset", formatNumber(offset));
      if (color !== undefined) model.setAttribute([element], "color", formatColor(color, "translucent"));
    });
  }

  /** Deletes the guideline (the popup's delete button). */
  remove(index: number): void {
    const id = this.editor.guidelineIds[index];
    const element = id === undefined ? undefined : this.editor.model.find(id);
    if (element !== undefined) this.editor.model.delete([element]);
  }

  /** Rulers measure in CSS pixels, the camera in device pixels. */
  panAlong(deltaPixels: number): void {
    const camera = this.editor.camera;
    const delta = deltaPixels * camera.deviceScale;
    if (this.orientation === "horizontal") camera.pan(delta, 0);
    else camera.pan(0, delta);
    this.editor.requestRedraw();
  }

  openPopup(index: number, along: number, across: number): void {
    this.onPopup(index, along, across);
  }
}
