// `Image2d`: a picture of width x height in the plan, with an optional frame
// and background; drawn without the picture until its texture is loaded.
import type { Ray } from "../../platform/core/geometry3";
import type { Mat4 } from "../../platform/core/mat4";
import { Vec2 } from "../../platform/core/vec2";
import type { Vec3 } from "../../platform/core/vec3";
import type { PlanElement, WriteOptions } from "../elements/plan_element";
import { PositionedElement, type PickLine } from "../elements/positioned_element";
import { boxAnchors, resolveBoxPositionId, toWorld } from "../links/drawing_anchors";
import type { LinkAnchor } from "../links/link_types";
import type { DocumentNode } from "../syntax/document_node";
import { formatNumber } from "../syntax/attribute_texts";
import { isVisibleColor, type Drawing } from "./drawing_data";
import { boxOutline, nearestToRay, numberOrUndefined, unmirroredBox, TRANSPARENT, WHITE, type DrawingElement, type DrawingView, type TextBox } from "./drawing_element";
import { pictureReady } from "./picture_source";

export class Image2d extends PositionedElement implements DrawingElement {
  override type = "Image2d";
  declare textureId: string;
  declare width: number;
  declare height: number;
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
        return formatNumber(this.width);
      case "height":
        return formatNumber(this.height);
      case "line-width":
        return formatNumber(this.lineWidth);
      default:
        return super.ownAttribute(name);
    }
  }

  protected override writeAttributes(node: DocumentNode, legacy: boolean, options: WriteOptions): void {
    super.writeAttributes(node, legacy, options);
    if (this.textureId !== "") node["texture-id"] = this.textureId;
    node["width"] = formatNumber(this.width);
    node["height"] = formatNumber(this.height);
    node["line-width"] = formatNumber(this.lineWidth);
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
    const l = local.m;
    const determinant = l[0]! * l[5]! - l[4]! * l[1]!;
    const scale = Math.sqrt(Math.abs(determinant));
    this.width *= scale;
    this.height *= scale;
    if (determinant < 0) this.setPoseParts(unmirroredBox(this.pose, local, this.width, this.height).pose);
    return true;
  }

  drawLocal(drawing: Drawing, view: DrawingView): void {
    const corners = [new Vec2(0, 0), new Vec2(this.width, 0), new Vec2(this.width, this.height), new Vec2(0, this.height)];
    const fill = this.fillColor ?? TRANSPARENT;
    if (view === "2d") {
      drawing.fill([corners], fill);
      drawing.stroke(corners, true, this.lineColor ?? TRANSPARENT, this.lineWidth);
    }
    if (pictureReady(this, this.textureId)) drawing.picture(this.width, this.height, this.textureId, view === "3d" && isVisibleColor(fill) ? fill : WHITE);
  }

  textBox(): TextBox | undefined {
    return undefined;
  }

  pickOutline(): { points: Vec2[]; closed: boolean }[] {
    return boxOutline(this.width, this.height);
  }

  picksInside(): boolean {
    return true;
  }

  nearestToRay(ray: Ray): Vec3 | undefined {
    return nearestToRay(this, ray);
  }

  override anchors(pickLine?: PickLine): LinkAnchor[] {
    return [...super.anchors(pickLine), ...toWorld(boxAnchors(this.width, this.height, this), this.worldTransform(true))];
  }

  override resolvePositionId(positionId: string): LinkAnchor | undefined {
    return resolveBoxPositionId(positionId, this.width, this.height);
  }
}
