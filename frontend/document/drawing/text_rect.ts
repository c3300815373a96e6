// `TextRect` (kind "text_rect"): a text box with background, frame and a
// rich text; its size mode tells the text editor how to size the box.
import { Vec2 } from "../../platform/core/vec2";
import type { PlanElement, WriteOptions } from "../elements/plan_element";
import type { DocumentNode } from "../syntax/document_node";
import { formatNumber } from "../syntax/attribute_texts";
import type { VerticalAnchor } from "../richtext/text_drawing";
import { BoxElement } from "./box_element";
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
        return formatNumber(this.width);
      case "height":
        return formatNumber(this.height);
      case "line-width":
        return formatNumber(this.lineWidth);
      case "size-mode":
        return this.sizeMode;
      default:
        return super.ownAttribute(name);
    }
  }

  protected override writeAttributes(node: DocumentNode, legacy: boolean, options: WriteOptions): void {
    super.writeAttributes(node, legacy, options);
    node["width"] = formatNumber(this.width);
    node["height"] = formatNumber(this.height);
    node["line-width"] = formatNumber(this.lineWidth);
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
    const corners = [new Vec2(0, 0), new Vec2(this.width, 0), new Vec2(this.width, this.height), new Vec2(0, this.height)];
    drawing.fill([corners], this.fillColor ?? TRANSPARENT);
    drawing.stroke(corners, true, this.lineColor ?? TRANSPARENT, this.lineWidth);
  }
}
