// `Group`: positioned children placed in the group's frame; its children
// list is always present (an empty one is not written). Anchors and link
// descriptors are those of its children on shown layers plus its own, so that
// links reach into a group but not to what the plan hides.
import type { LinkAnchor, LinkDescriptor, OpenFilter } from "../links/link_types";
import type { DocumentNode } from "../syntax/document_node";
import type { WriteOptions } from "./plan_element";
import { PositionedElement, type PickLine, type ScalingMode } from "./positioned_element";

/** The context data entry the document gives for the layer check: (layer name) => whether the layer is shown. */
export const LAYER_SHOWN_DATA = "layerShown";

export class GroupElement extends PositionedElement {
  override type = "Group";

  protected override resetState(): void {
    super.resetState();
    this.children = [];
  }

  override toNode(legacy = false, options: WriteOptions = {}): DocumentNode {
    const node = super.toNode(legacy, options);
    if (this.children?.length === 0) delete node._items;
    return node;
  }

  /** The positioned children in order. */
  members(): PositionedElement[] {
    return (this.children ?? []).filter((child): child is PositionedElement => child instanceof PositionedElement);
  }

  /** The members on shown layers (all of them when the document gives no layer check). */
  private shownMembers(): PositionedElement[] {
    const shown = this.context?.data.get(LAYER_SHOWN_DATA);
    if (typeof shown !== "function") return this.members();
    return this.members().filter((child) => child.layer === undefined || shown(child.layer) !== false);
  }

  /** "none" when any member cannot scale, "uniform" when any member needs equal factors, else "non-uniform". */
  override scalingMode(): ScalingMode {
    const modes = this.members().map((member) => member.scalingMode());
    if (modes.includes("none")) return "none";
    return modes.includes("uniform") ? "uniform" : "non-uniform";
  }

  override anchors(pickLine?: PickLine): LinkAnchor[] {
    return [...this.shownMembers().flatMap((child) => child.anchors(pickLine)), ...super.anchors(pickLine)];
  }

  override linkDescriptors(filter: OpenFilter = "any"): LinkDescriptor[] {
    return [...this.shownMembers().flatMap((child) => child.linkDescriptors(filter)), ...super.linkDescriptors(filter)];
  }
}
