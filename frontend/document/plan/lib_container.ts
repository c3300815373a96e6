// The plan's library container `Lib` (id "Lib"): elements that references
// still point to after they were deleted, and the copies of track-system
// libraries that the plan carries. A carried library is kept exactly as the
// track library store wrote it (a `Module` document in the legacy form), so
// its rails never enter the plan's id map.
import { PlanElement, type FactoryMap } from "../elements/plan_element";
import { attributeText, type DocumentNode } from "../syntax/document_node";

export const LIB_ID = "Lib";
export const LIB_TYPE = "Lib";
export const MODULE_TYPE = "Module";

/** A deep copy of a node tree (attributes are plain values, items lists or keyed maps). */
export function copyNode(node: DocumentNode): DocumentNode {
  const copy: DocumentNode = { _type: node._type };
  for (const key of Object.keys(node)) {
    if (key === "_type") continue;
    const value = node[key];
    if (key === "_items" && value !== undefined && value !== null && typeof value === "object") {
      copy._items = Array.isArray(value)
        ? value.map(copyNode)
        : Object.fromEntries(Object.entries(value).map(([k, child]) => [k, copyNode(child)]));
    } else {
      copy[key] = value;
    }
  }
  return copy;
}

/** A track-system library carried by the plan, inside `Lib`. */
export class CarriedLibrary extends PlanElement {
  override type = MODULE_TYPE;
  /** The library document as written by the store (legacy form). */
  declare document: DocumentNode;
  /** The store's revision of the library when this copy was installed or written; none when unknown. */
  declare revision: number | undefined;

  protected override resetState(): void {
    super.resetState();
    this.document = { _type: MODULE_TYPE };
    this.revision = undefined;
  }

  /** Not a plan element: neither it nor the rails inside it enter the id map. */
  override hasModelId(): boolean {
    return false;
  }

  override read(node: DocumentNode): void {
    this.resetState();
    this.document = copyNode(node);
  }

  override toNode(): DocumentNode {
    return copyNode(this.document);
  }

  override assignFrom(source: PlanElement): void {
    if (!(source instanceof CarriedLibrary)) throw new Error("assignFrom must be instance of CarriedLibrary");
    super.assignFrom(source);
    this.document = copyNode(source.document);
    this.revision = source.revision;
  }

  /** The library name: the legacy key `name`, else `id`. */
  get libraryName(): string {
    return attributeText(this.document, "name") ?? attributeText(this.document, "id") ?? "";
  }
}

const LIB_FACTORIES: FactoryMap = new Map([[MODULE_TYPE, () => new CarriedLibrary()]]);

export class LibContainer extends PlanElement {
  override type = LIB_TYPE;

  override childFactories(): FactoryMap {
    return LIB_FACTORIES;
  }

  /** The carried libraries, in document order. */
  carriedLibraries(): CarriedLibrary[] {
    return (this.children ?? []).filter((child): child is CarriedLibrary => child instanceof CarriedLibrary);
  }
}

/** A new, empty library container with its fixed id. */
export function newLibContainer(): LibContainer {
  const lib = new LibContainer();
  lib.id = LIB_ID;
  lib.children = [];
  return lib;
}
