// The common part of `Shape` and `TextRect`: a box of width x height in the
// element's frame with a rich text laid out inside it minus the paddings,
// placed vertically by `vAlign`, and the mirror rules that keep the box readable.
import type { Mat4 } from "../../platform/core/mat4";
import { ParametricElement } from "../elements/parametric_element";
import type { PlanElement } from "../elements/plan_element";
import type { Alignment, StyledRun } from "../properties/rich_text_runs";
import { RichText } from "../richtext/rich_text";
import type { VerticalAnchor } from "../richtext/text_drawing";
import { planarScale, withBoxFootprint } from "./box_footprint";
import { unmirroredBox, type Padding, type TextBox } from "./drawing_element";

const SWAPPED_ALIGNMENTS: Partial<Record<Alignment, Alignment>> = { left: "right", right: "left", start: "end", end: "start" };

export abstract class BoxElement extends withBoxFootprint(ParametricElement) {
  protected abstract defaultVAlign(): VerticalAnchor;

  override assignFrom(source: PlanElement): void {
    super.assignFrom(source);
    this.width = (source as BoxElement).width;
    this.height = (source as BoxElement).height;
  }

  vAlign(): VerticalAnchor {
    const value = this.parameters.get("vAlign", "enum") ?? this.parameters.get("vAlign", "s");
    return value === "top" || value === "center" || value === "bottom" ? value : this.defaultVAlign();
  }

  padding(): Padding {
    const f = (name: string) => this.parameters.get(name, "f");
    const all = f("padding") ?? 0;
    return { left: f("paddingLeft") ?? all, top: f("paddingTop") ?? all, right: f("paddingRight") ?? all, bottom: f("paddingBottom") ?? all };
  }

  richText(): RichText | undefined {
    const runs = this.parameters.get("text", "text");
    return runs === undefined || runs.length === 0 ? undefined : RichText.fromStyledRuns(runs);
  }

  textBox(): TextBox | undefined {
    const text = this.richText();
    if (text === undefined) return undefined;
    return { text, width: this.width, height: this.height, anchor: this.vAlign(), padding: this.padding(), transform: this.worldTransform(true) };
  }

  /** Toggles the type's own flip flags for a mirror (shapes). */
  protected mirrorFlags(_leftRight: boolean): void {}

  /**
   * The box is never mirrored: the mirror becomes left-right or top-bottom in
   * the box's own frame, whichever keeps the text upright on the sheet; the
   * paddings, paragraph alignments or vertical alignment swap, and the box
   * moves so that it covers the mirrored place.
   */
  protected override applyLocalTransform(local: Mat4): boolean {
    const { determinant, scale } = planarScale(local);
    if (Math.abs(scale - 1) > 1e-9) {
      this.width *= scale;
      this.height *= scale;
    }
    if (determinant >= 0) return true;
    const { leftRight, pose } = unmirroredBox(this.pose, local, this.width, this.height);
    const padding = this.padding();
    const set = (name: string, value: number) => this.parameters.silentSet(name, "f", value);
    if (leftRight) {
      set("paddingLeft", padding.right);
      set("paddingRight", padding.left);
      const runs = this.parameters.get("text", "text");
      if (runs !== undefined) {
        const swapped: StyledRun[] = runs.map((run) => ({ ...run, paragraph: { ...run.paragraph, alignment: SWAPPED_ALIGNMENTS[run.paragraph.alignment] ?? run.paragraph.alignment } }));
        this.parameters.silentSet("text", "text", swapped);
      }
    } else {
      set("paddingTop", padding.bottom);
      set("paddingBottom", padding.top);
      const v = this.vAlign();
      this.parameters.silentSet("vAlign", "s", v === "top" ? "bottom" : v === "bottom" ? "top" : v);
    }
    this.mirrorFlags(leftRight);
    this.setPoseParts(pose);
    return true;
  }
}
