// The picture editor ("image2d-editor") for an `Image2d`: "Width" and
// "Height" in the panel, and scaling by a measured distance: "Start
// measuring" takes the next two presses on the picture as the ends of a known
// length, "Target length" is what that distance should be, and "Apply scale"
// scales the picture about its origin so that it is. The edit is a working
// copy written in one step when the mode ends.
import type { Vec3 } from "../../platform/core/vec3";
import { tr } from "../../platform/i18n/page_translator";
import { Image2d } from "../../document/drawing/image2d";
import type { PlanElement } from "../../document/elements/plan_element";
import type { VectorEditor } from "../core/vector_editor";
import type { ModeContext, ModePointerDown, ModeViewKind } from "../modes/editor_mode";
import { numberRow } from "./panel_rows";
import { WorkingCopyEditor } from "./working_copy_editor";

const PREFIX = "image2d-editor";
const HINT_COLOR = { r: 0.1, g: 0.6, b: 1, a: 1 };
/** The smallest side a picture keeps. */
const MINIMUM_SIZE = 0.01;

/** The factor that makes the measured distance the target length; undefined while either is not positive. */
export function measuredScale(measured: number, target: number): number | undefined {
  return measured > 0 && target > 0 && Number.isFinite(measured) && Number.isFinite(target) ? target / measured : undefined;
}

export class Image2dEditor extends WorkingCopyEditor<Image2d> {
  readonly name = "image2d-editor";
  /** The picked ends while measuring (local points), or undefined when not measuring. */
  picked: Vec3[] | undefined;
  measured = 0;
  target = 100;
  private status: HTMLElement | undefined;
  private apply: HTMLButtonElement | undefined;

  override enter(context: ModeContext, viewKind: ModeViewKind): void {
    super.enter(context, viewKind);
    this.fillPanel();
  }

  override staysOnOutsideClick(): boolean {
    return this.picked !== undefined;
  }

  /** While measuring, a press picks the next end. */
  override pointerDown(input: ModePointerDown): boolean {
    if (this.picked === undefined || input.worldPoint === undefined || input.button !== 0) return false;
    this.picked.push(this.local(input.worldPoint));
    if (this.picked.length === 2) {
      this.measured = this.picked[0]!.distance(this.picked[1]!);
      this.showMeasure();
      this.picked = undefined;
    }
    this.refresh();
    return true;
  }

  startMeasuring(): void {
    this.picked = [];
    this.measured = 0;
    this.refresh();
  }

  /** Scales the picture so that the measured distance becomes the target length; false when there is nothing to apply. */
  applyScale(): boolean {
    const factor = measuredScale(this.measured, this.target);
    if (factor === undefined) return false;
    this.working.width = Math.max(MINIMUM_SIZE, this.working.width * factor);
    this.working.height = Math.max(MINIMUM_SIZE, this.working.height * factor);
    this.measured *= factor;
    this.touched();
    this.refillPanel();
    return true;
  }

  private touched(): void {
    this.changed = true;
    this.working.markModified(true);
    this.context?.requestRedraw();
  }

  private showMeasure(): void {
    const context = this.context;
    if (context === undefined || this.picked === undefined) return;
    context.hints.clear();
    if (this.picked.length === 2) context.hints.addPath(this.picked.map((p) => this.world(p)), HINT_COLOR);
    context.hints.update();
  }

  private refresh(): void {
    if (this.status !== undefined) {
      this.status.textContent =
        this.picked !== undefined
          ? tr(`${PREFIX}/pick-${this.picked.length === 0 ? "first" : "second"}`, this.picked.length === 0 ? "Click the first end of the known length" : "Click its second end")
          : this.measured > 0
            ? tr(`${PREFIX}/measured`, "Measured: {0}").replace("{0}", String(Math.round(this.measured * 100) / 100))
            : "";
    }
    if (this.apply !== undefined) this.apply.disabled = measuredScale(this.measured, this.target) === undefined;
  }

  private refillPanel(): void {
    const container = this.propertyContainer;
    if (container === undefined) return;
    container.replaceChildren();
    this.fillPanel();
  }

  private fillPanel(): void {
    const container = this.propertyContainer;
    if (container === undefined) return;
    const size = (key: "width" | "height", label: string) =>
      numberRow(container, `${PREFIX}/${key}`, label, {
        value: this.working[key],
        minimum: MINIMUM_SIZE,
        decimals: 2,
        onChange: (value) => {
          this.working[key] = Math.max(MINIMUM_SIZE, value);
          this.touched();
        },
      });
    size("width", "Width");
    size("height", "Height");
    numberRow(container, `${PREFIX}/target-length`, "Target length", {
      value: this.target,
      minimum: 0,
      decimals: 2,
      onChange: (value) => {
        this.target = value;
        this.refresh();
      },
    });
    const measure = document.createElement("button");
    measure.type = "button";
    measure.className = `${PREFIX}-start-measuring`;
    measure.textContent = tr(`${PREFIX}/start-measuring`, "Start measuring");
    measure.addEventListener("click", () => this.startMeasuring());
    const apply = document.createElement("button");
    apply.type = "button";
    apply.className = `${PREFIX}-apply-scale`;
    apply.textContent = tr(`${PREFIX}/apply-scale`, "Apply scale");
    apply.addEventListener("click", () => this.applyScale());
    const status = document.createElement("div");
    status.className = `${PREFIX}-status`;
    container.append(measure, apply, status);
    this.apply = apply;
    this.status = status;
    this.refresh();
  }
}

export function createImage2dEditor(editor: VectorEditor, element: PlanElement): Image2dEditor | undefined {
  return element instanceof Image2d && !editor.is3d() ? new Image2dEditor(editor, element) : undefined;
}
