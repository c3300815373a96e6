// `LinkRef`: a child element holding one link of its parent to an endpoint of
// another element; without a target the link is open.
import type { DocumentNode } from "../syntax/document_node";
import { PlanElement } from "../elements/plan_element";
import { parseLinkType, type LinkEndpoint, type LinkType } from "./link_types";

export class LinkRef extends PlanElement {
  override type = "LinkRef";
  declare target: LinkEndpoint | undefined;
  declare linkType: LinkType;
  private declare pendingElementId: string | undefined;
  private declare pendingLinkId: string | undefined;

  protected override resetState(): void {
    super.resetState();
    this.target = undefined;
    this.linkType = "soft";
    this.pendingElementId = undefined;
    this.pendingLinkId = undefined;
  }

  override hasModelId(): boolean {
    return false;
  }

  /** The parent's link id. */
  get linkId(): string {
    return this.id;
  }

  protected override applyAttribute(name: string, text: string): boolean {
    switch (name) {
      case "toElementId":
        this.pendingElementId = text;
        return true;
      case "toLinkId":
        this.pendingLinkId = text;
        return true;
      case "linkType":
        this.linkType = parseLinkType(text);
        return true;
      default:
        return false;
    }
  }

  protected override afterRead(): void {
    this.target =
      this.pendingElementId !== undefined && this.pendingElementId !== ""
        ? { eid: this.pendingElementId, lid: this.pendingLinkId ?? "" }
        : undefined;
    this.pendingElementId = undefined;
    this.pendingLinkId = undefined;
  }

  protected override writeAttributes(node: DocumentNode): void {
    if (this.target !== undefined) {
      node["toElementId"] = this.target.eid;
      node["toLinkId"] = this.target.lid;
    }
    node["linkType"] = this.linkType;
  }

  override assignFrom(source: PlanElement): void {
    if (!(source instanceof LinkRef)) throw new Error("assignFrom must be instance of LinkRef");
    super.assignFrom(source);
    this.target = source.target === undefined ? undefined : { ...source.target };
    this.linkType = source.linkType;
  }

  override remapIds(ids: ReadonlyMap<string, string>): void {
    const renamed = this.target === undefined ? undefined : ids.get(this.target.eid);
    if (renamed !== undefined && this.target !== undefined) this.target = { eid: renamed, lid: this.target.lid };
  }
}
