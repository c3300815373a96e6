// `Setting`: one switch position of a piece, the passages (from connector →
// to connector) it opens, read from `AP` (older `ActivePath`) children.
import type { ElementRegistry } from "../../document/elements/element_registry";
import { PlanElement, type WriteOptions } from "../../document/elements/plan_element";
import { attributeText, type DocumentNode } from "../../document/syntax/document_node";

/** Passages of one setting: from connector → to connector, in order. */
export type Passages = Map<string, string>;

export class Setting extends PlanElement {
  override type = "Setting";
  declare passages: Passages;

  protected override resetState(): void {
    super.resetState();
    this.passages = new Map();
  }

  protected override consumeChild(node: DocumentNode, _legacy: boolean, _registry: ElementRegistry): boolean {
    if (node._type === "AP" || node._type === "ActivePath") {
      this.passages.set(attributeText(node, "from") ?? "", attributeText(node, "to") ?? "");
    } else {
      console.warn(`Unexpected setting element ${node._type}`);
    }
    return true;
  }

  protected override childNodes(legacy: boolean, _options: WriteOptions): DocumentNode[] {
    return settingPassageNodes(this.passages, legacy);
  }
}

/** The passages as `AP` children named "ap0", "ap1", … in map order. */
export function settingPassageNodes(passages: Passages, legacy: boolean): DocumentNode[] {
  return [...passages].map(([from, to], i) => ({ _type: "AP", [legacy ? "name" : "id"]: `ap${i}`, from, to }));
}

/** The `Setting` node of a named setting. */
export function settingNode(name: string, passages: Passages, legacy: boolean): DocumentNode {
  return { _type: "Setting", [legacy ? "name" : "id"]: name, _items: settingPassageNodes(passages, legacy) };
}
