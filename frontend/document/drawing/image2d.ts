// `Image2d`: a picture of width x height in the plan, with an optional frame
// and background; drawn without the picture until its texture is loaded.
import type { Mat4 } from "../../platform/core/mat4";
import type { PlanElement, WriteOptions } from "../elements/plan_element";
import { PositionedElement } from "../elements/positioned_element";
import type { DocumentNode } from "../syntax/document_node";
import { isVisibleColor, type Drawing } from "./drawing_data";
import { drawBoxFrame, frameAttributes, planarScale, withBoxFootprint } from "./box_footprint";
import { numberOrUndefined, unmirroredBox, TRANSPARENT, WHITE, type DrawingView, type TextBox } from "./drawing_element";
import { pictureReady } from "./picture_source";

export class Image2d extends withBoxFootprint(PositionedElement) {
  override type = "Image2d";
  declare textureId: string;
  declare lineWidth: number;

  protected override resetState(): void {
    super.resetState();
    this.textureId = "";
    this.width = 100;
    this.height = 100;
    this.lineWidth = 0;
  }

  protected override applyAttribute(name: string, text: string, legacy: boolean): boolean {
    switch (name) {
      case "texture-id":
      case "textureId":
      case "src":
        this.textureId = text;
        return true;
      case "width":
        this.width = numberOrUndefined(text) ?? 100;
        return true;
      case "height":
        this.height = numberOrUndefined(text) ?? 100;
        return true;
      case "line-width":
        this.lineWidth = numberOrUndefined(text) ?? 0;
        return true;
      default:
        return super.applyAttribute(name, text, legacy);
    }
  }

  protected override ownAttribute(name: string): string | undefined {
    switch (name) {
      case "texture-id":
        return this.textureId;
      case "width":
      case "height":
      case "line-width":
        return frameAttributes(this)[name];
      default:
        return super.ownAttribute(name);
    }
  }

  protected override writeAttributes(node: DocumentNode, legacy: boolean, options: WriteOptions): void {
    super.writeAttributes(node, legacy, options);
    if (this.textureId !== "") node["texture-id"] = this.textureId;
    Object.assign(node, frameAttributes(this));
  }

  override assignFrom(source: PlanElement): void {
    super.assignFrom(source);
    const image = source as Image2d;
    this.textureId = image.textureId;
    this.width = image.width;
    this.height = image.height;
    this.lineWidth = image.lineWidth;
  }

  /** Scales go into the size; a mirror places the unmirrored picture where the mirror puts it. */
  protected override applyLocalTransform(local: Mat4): boolean {
    const { determinant, scale } = planarScale(local);
    this.width *= scale;
    this.height *= scale;
    if (determinant < 0) this.setPoseParts(unmirroredBox(this.pose, local, this.width, this.height).pose);
    return true;
  }

  drawLocal(drawing: Drawing, view: DrawingView): void {
    const fill = this.fillColor ?? TRANSPARENT;
    if (view === "2d") drawBoxFrame(drawing, this.width, this.height, fill, this.lineColor ?? TRANSPARENT, this.lineWidth);
    if (pictureReady(this, this.textureId)) drawing.picture(this.width, this.height, this.textureId, view === "3d" && isVisibleColor(fill) ? fill : WHITE);
  }

  textBox(): TextBox | undefined {
    return undefined;
  }
}
