// `LinkChild`: the base of the child elements that stand for one link of their
// parent element (its slots and its link references): the element id is the
// link id, the link has a type, and the child takes no model id.
import { PlanElement } from "../elements/plan_element";
import { parseLinkType, type LinkType } from "./link_types";

export abstract class LinkChild extends PlanElement {
  declare linkType: LinkType;

  protected override resetState(): void {
    super.resetState();
    this.linkType = "soft";
  }

  override hasModelId(): boolean {
    return false;
  }

  /** The link id, which is the element id: the link a slot offers, or the parent's link a reference holds. */
  get linkId(): string {
    return this.id;
  }

  protected override applyAttribute(name: string, text: string, legacy: boolean): boolean {
    if (name !== "linkType") return super.applyAttribute(name, text, legacy);
    this.linkType = parseLinkType(text);
    return true;
  }

  override assignFrom(source: PlanElement): void {
    super.assignFrom(source);
    if (source instanceof LinkChild) this.linkType = source.linkType;
  }
}
