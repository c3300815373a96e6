// `Polygon`: a list of points drawn as an outline (closed or open), filled
// when asked, and a solid baseboard when it is a filled table with a height.
import type { Ray } from "../../platform/core/geometry3";
import type { Mat4 } from "../../platform/core/mat4";
import { Vec2 } from "../../platform/core/vec2";
import { linearDeterminant } from "../elements/pose_matrix";
import type { Vec3 } from "../../platform/core/vec3";
import type { ElementRegistry } from "../elements/element_registry";
import type { PlanElement, WriteOptions } from "../elements/plan_element";
import { PositionedElement, type PickLine, type ScalingMode } from "../elements/positioned_element";
import { polygonAnchors, resolvePolygonPositionId, toWorld } from "../links/drawing_anchors";
import type { LinkAnchor } from "../links/link_types";
import { attributeText, type DocumentNode } from "../syntax/document_node";
import { formatNumber, formatVec3, parseVec3 } from "../syntax/attribute_texts";
import type { Drawing } from "./drawing_data";
import { BLACK, LIGHT_GREY, nearestToRay, numberOrUndefined, type DrawingElement, type DrawingView, type TextBox } from "./drawing_element";

export class PolygonElement extends PositionedElement implements DrawingElement {
  override type = "Polygon";
  declare points: Vec3[];
  declare closed: boolean;
  declare filled: boolean;
  declare table: boolean;
  declare height: number;

  protected override resetState(): void {
    super.resetState();
    this.points = [];
    this.closed = false;
    this.filled = false;
    this.table = false;
    this.height = 0;
  }

  protected override applyAttribute(name: string, text: string, legacy: boolean): boolean {
    switch (name) {
      case "closed":
        this.closed = text === "true";
        return true;
      case "filled":
        this.filled = text === "true";
        return true;
      case "table":
        this.table = text === "true";
        return true;
      case "height":
        this.height = numberOrUndefined(text) ?? 0;
        return true;
      default:
        return super.applyAttribute(name, text, legacy);
    }
  }

  protected override ownAttribute(name: string): string | undefined {
    switch (name) {
      case "closed":
        return String(this.closed);
      case "filled":
        return String(this.filled);
      case "table":
        return String(this.table);
      case "height":
        return formatNumber(this.height);
      default:
        return super.ownAttribute(name);
    }
  }

  protected override consumeChild(node: DocumentNode, legacy: boolean, registry: ElementRegistry): boolean {
    if (node._type !== "P") return super.consumeChild(node, legacy, registry);
    const text = attributeText(node, "pos") ?? attributeText(node, "Point");
    if (text !== undefined) this.points.push(parseVec3(text, legacy));
    return true;
  }

  protected override writeAttributes(node: DocumentNode, legacy: boolean, options: WriteOptions): void {
    super.writeAttributes(node, legacy, options);
    if (this.closed) node["closed"] = "true";
    if (this.filled) node["filled"] = "true";
    if (this.table) node["table"] = "true";
    if (this.height !== 0) node["height"] = formatNumber(this.height);
  }

  /** The point children come after any other children. */
  override toNode(legacy = false, options: WriteOptions = {}): DocumentNode {
    const node = super.toNode(legacy, options);
    const items = [...((node._items as DocumentNode[] | undefined) ?? []), ...this.points.map((p) => ({ _type: "P", pos: formatVec3(p, legacy) }))];
    if (items.length > 0) node._items = items;
    return node;
  }

  override assignFrom(source: PlanElement): void {
    super.assignFrom(source);
    const polygon = source as PolygonElement;
    this.points = [...polygon.points];
    this.closed = polygon.closed;
    this.filled = polygon.filled;
    this.table = polygon.table;
    this.height = polygon.height;
  }

  override scalingMode(): ScalingMode {
    return "non-uniform";
  }

  /** The points follow the local transform (mirrors and scales). */
  protected override applyLocalTransform(local: Mat4): boolean {
    this.points = this.points.map((p) => local.applyToPoint(p));
    const scale = Math.cbrt(Math.abs(linearDeterminant(local)));
    this.height *= scale;
    return true;
  }

  /** A baseboard: a filled table of at least three points with a height. */
  isSolid(): boolean {
    return this.table && this.filled && this.height > 0 && this.points.length >= 3;
  }

  private outline(): Vec2[] {
    return this.points.map((p) => new Vec2(p.x, p.y));
  }

  drawLocal(drawing: Drawing, view: DrawingView): void {
    const outline = this.outline();
    const fillable = this.filled && outline.length >= 3;
    const fill = this.fillColor ?? LIGHT_GREY;
    if (view === "3d" && fillable && this.height > 0) drawing.extrude([outline], 0, this.height, fill);
    else if (fillable) drawing.fill([outline], fill, view === "3d" ? this.height : 0);
    drawing.stroke(outline, this.closed, this.lineColor ?? BLACK, 0, { z: view === "3d" ? this.height : 0 });
  }

  textBox(): TextBox | undefined {
    return undefined;
  }

  pickOutline(): { points: Vec2[]; closed: boolean }[] {
    return [{ points: this.outline(), closed: this.closed }];
  }

  picksInside(): boolean {
    return false;
  }

  nearestToRay(ray: Ray): Vec3 | undefined {
    return nearestToRay(this, ray);
  }

  override anchors(pickLine?: PickLine): LinkAnchor[] {
    return [...super.anchors(pickLine), ...toWorld(polygonAnchors(this.points, this), this.worldTransform(true))];
  }

  override resolvePositionId(positionId: string): LinkAnchor | undefined {
    return resolvePolygonPositionId(this.points, positionId);
  }
}
