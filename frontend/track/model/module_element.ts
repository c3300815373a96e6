// `Module` as an element: a track-system library carried inside a plan's
// library container. It keeps the module's document tree as it was read and
// writes it back unchanged; the library registry reads the tree itself.
import type { ElementRegistry } from "../../document/elements/element_registry";
import { PlanElement, type WriteOptions } from "../../document/elements/plan_element";
import { attributeText, type DocumentNode } from "../../document/syntax/document_node";
import { copyNode } from "./document_nodes";

export class ModuleElement extends PlanElement {
  override type = "Module";
  /** The module's document tree (legacy form). */
  declare tree: DocumentNode;

  protected override resetState(): void {
    super.resetState();
    this.tree = { _type: "Module" };
  }

  /** The library name. */
  get moduleName(): string {
    return attributeText(this.tree, "name") ?? "";
  }

  override read(node: DocumentNode, legacy = false, _registry?: ElementRegistry): void {
    this.resetState();
    this.tree = copyNode(node);
    this.id = attributeText(node, legacy ? "name" : "id") ?? "";
  }

  /** Replaces the carried tree (a new version of the library written into the plan). */
  setTree(tree: DocumentNode): void {
    const id = attributeText(this.tree, "id");
    this.tree = copyNode(tree);
    if (id !== undefined) this.tree["id"] = id;
    this.markModified();
  }

  override toNode(legacy = false, _options: WriteOptions = {}): DocumentNode {
    const node = copyNode(this.tree);
    if (!legacy && this.id !== "") node["id"] = this.id;
    return node;
  }

  override assignFrom(source: PlanElement): void {
    super.assignFrom(source);
    this.tree = copyNode((source as ModuleElement).tree);
  }
}
