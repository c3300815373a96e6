// `TextRect` (kind "text_rect"): a text box with background, frame and a
// rich text; its size mode tells the text editor how to size the box.
import type { PlanElement, WriteOptions } from "../elements/plan_element";
import type { DocumentNode } from "../syntax/document_node";
import type { VerticalAnchor } from "../richtext/text_drawing";
import { BoxElement } from "./box_element";
import { drawBoxFrame, frameAttributes } from "./box_footprint";
import type { Drawing } from "./drawing_data";
import { numberOrUndefined, TRANSPARENT, type DrawingView } from "./drawing_element";
import { drawTextPicture, renders3dText } from "./text_pictures";

export type SizeMode = "limitedWidth" | "fixedSize" | "unlimited";
const SIZE_MODES: readonly SizeMode[] = ["limitedWidth", "fixedSize", "unlimited"];

export class TextRect extends BoxElement {
  override type = "TextRect";
  declare lineWidth: number;
  declare sizeMode: SizeMode;

  protected override resetState(): void {
    super.resetState();
    this.width = 100;
    this.height = 30;
    this.lineWidth = 0;
    this.sizeMode = "unlimited";
  }

  protected defaultVAlign(): VerticalAnchor {
    return "top";
  }

  protected override applyAttribute(name: string, text: string, legacy: boolean): boolean {
    switch (name) {
      case "width":
        this.width = numberOrUndefined(text) ?? 100;
        return true;
      case "height":
        this.height = numberOrUndefined(text) ?? 30;
        return true;
      case "line-width":
        this.lineWidth = numberOrUndefined(text) ?? 0;
        return true;
      case "size-mode":
        this.sizeMode = (SIZE_MODES as readonly string[]).includes(text) ? (text as SizeMode) : "unlimited";
        return true;
      default:
        return super.applyAttribute(name, text, legacy);
    }
  }

  protected override ownAttribute(name: string): string | undefined {
    switch (name) {
      case "width":
      case "height":
      case "line-width":
        return frameAttributes(this)[name];
      case "size-mode":
        return this.sizeMode;
      default:
        return super.ownAttribute(name);
    }
  }

  protected override writeAttributes(node: DocumentNode, legacy: boolean, options: WriteOptions): void {
    super.writeAttributes(node, legacy, options);
    Object.assign(node, frameAttributes(this));
    if (this.sizeMode !== "unlimited") node["size-mode"] = this.sizeMode;
  }

  override assignFrom(source: PlanElement): void {
    super.assignFrom(source);
    this.lineWidth = (source as TextRect).lineWidth;
    this.sizeMode = (source as TextRect).sizeMode;
  }

  drawLocal(drawing: Drawing, view: DrawingView): void {
    const box = this.textBox();
    if (view === "3d" && box !== undefined && renders3dText(this)) {
      drawTextPicture(drawing, this, box, this.fillColor, this.lineColor, this.lineWidth);
      return;
    }
    drawBoxFrame(drawing, this.width, this.height, this.fillColor ?? TRANSPARENT, this.lineColor ?? TRANSPARENT, this.lineWidth);
  }
}
