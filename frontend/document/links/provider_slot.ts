// `ProviderSlot`: a child element naming a place an element offers for links,
// with its pose in the element's own frame. Slots only receive links.
import type { Mat4 } from "../../platform/core/mat4";
import type { Vec3 } from "../../platform/core/vec3";
import type { DocumentNode } from "../syntax/document_node";
import { formatVec3 } from "../syntax/attribute_texts";
import type { PlanElement } from "../elements/plan_element";
import { applyPoseAttribute } from "../elements/pose_attributes";
import { LinkChild } from "./link_child";

export class ProviderSlot extends LinkChild {
  override type = "ProviderSlot";
  declare position: Vec3 | undefined;
  declare direction: Vec3 | undefined;
  declare up: Vec3 | undefined;
  /** The position id the slot follows when its element changes shape. */
  declare positionId: string | undefined;

  protected override resetState(): void {
    super.resetState();
    this.position = undefined;
    this.direction = undefined;
    this.up = undefined;
    this.positionId = undefined;
  }

  protected override applyAttribute(name: string, text: string, legacy: boolean): boolean {
    if (applyPoseAttribute(this, name, text, legacy)) return true;
    switch (name) {
      case "linkId":
        this.id = text;
        return true;
      case "posId":
        this.positionId = text;
        return true;
      default:
        return super.applyAttribute(name, text, legacy);
    }
  }

  protected override writeAttributes(node: DocumentNode, legacy: boolean): void {
    node["linkId"] = this.id;
    if (this.position !== undefined) node["pos"] = formatVec3(this.position, legacy);
    if (this.direction !== undefined) node["dir"] = formatVec3(this.direction, legacy);
    if (this.up !== undefined) node["up"] = formatVec3(this.up, legacy);
    if (this.positionId !== undefined) node["posId"] = this.positionId;
    node["linkType"] = this.linkType;
  }

  override assignFrom(source: PlanElement): void {
    if (!(source instanceof ProviderSlot)) throw new Error("assignFrom must be instance of ProviderSlot");
    super.assignFrom(source);
    this.position = source.position;
    this.direction = source.direction;
    this.up = source.up;
    this.positionId = source.positionId;
  }

  /** Maps the slot pose by a transform of the element's own frame. */
  transformBy(transform: Mat4): void {
    if (this.position !== undefined) this.position = transform.applyToPoint(this.position);
    if (this.direction !== undefined) this.direction = transform.applyToDirection(this.direction).normalize();
    if (this.up !== undefined) this.up = transform.applyToDirection(this.up).normalize();
  }
}
