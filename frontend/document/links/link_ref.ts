// `LinkRef`: a child element holding one link of its parent to an endpoint of
// another element; without a target the link is open.
import type { DocumentNode } from "../syntax/document_node";
import type { PlanElement } from "../elements/plan_element";
import { LinkChild } from "./link_child";
import type { LinkEndpoint } from "./link_types";

export class LinkRef extends LinkChild {
  override type = "LinkRef";
  declare target: LinkEndpoint | undefined;
  private declare pendingElementId: string | undefined;
  private declare pendingLinkId: string | undefined;

  protected override resetState(): void {
    super.resetState();
    this.target = undefined;
    this.pendingElementId = undefined;
    this.pendingLinkId = undefined;
  }

  protected override applyAttribute(name: string, text: string, legacy: boolean): boolean {
    switch (name) {
      case "toElementId":
        this.pendingElementId = text;
        return true;
      case "toLinkId":
        this.pendingLinkId = text;
        return true;
      default:
        return super.applyAttribute(name, text, legacy);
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
  }

  override remapIds(ids: ReadonlyMap<string, string>): void {
    const renamed = this.target === undefined ? undefined : ids.get(this.target.eid);
    if (renamed !== undefined && this.target !== undefined) this.target = { eid: renamed, lid: this.target.lid };
  }
}
