// `PlanElement`: the base of every element of a plan or library — a typed
// node with an id, attributes, child elements and the reading from and
// writing to `DocumentNode`s. Attributes a type does not understand are kept
// and written back unchanged.
import { nodeItems, type DocumentNode } from "../syntax/document_node";
import type { ElementContext } from "./element_context";
import { elementRegistry, type ElementRegistry } from "./element_registry";

export type ElementFactory = () => PlanElement;
export type FactoryMap = ReadonlyMap<string, ElementFactory>;

/** When a `MeshCache` child is written (the setting "csgStoreCache", or a caller that wants no caches). */
export type MeshCachePolicy = "time" | "none" | "top" | "all";

export interface WriteOptions {
  meshCachePolicy?: MeshCachePolicy;
  /**
   * Nodes already made for some elements in the same form with the same
   * options; a parent takes them for its children instead of writing those
   * again (the time-sliced writer makes a large subtree's nodes piecewise).
   */
  madeNodes?: ReadonlyMap<PlanElement, DocumentNode>;
}

export class PlanElement {
  /** Set when the element enters a document. */
  context: ElementContext | undefined = undefined;
  /** The document tag. */
  type = "element";
  declare id: string;
  declare children: PlanElement[] | undefined;
  /** Attributes the type does not understand, kept and written back unchanged. */
  declare storedAttributes: Map<string, string> | undefined;
  /** Set by every change. */
  declare modified: boolean;
  parent: PlanElement | undefined = undefined;

  constructor() {
    this.resetState();
  }

  /** Puts the element into its type's initial state (context, type and parent stay). */
  protected resetState(): void {
    this.id = "";
    this.children = undefined;
    this.storedAttributes = undefined;
    this.modified = false;
  }

  /** Whether the element enters the document's id map and is renumbered. */
  hasModelId(): boolean {
    return true;
  }

  /** Factories looked at first for this element's children. */
  childFactories(): FactoryMap | undefined {
    return undefined;
  }

  /** Factories looked at last for this element's children. */
  fallbackFactories(): FactoryMap | undefined {
    return undefined;
  }

  /** Applies an attribute of the type's own; false when the type does not know the name. */
  protected applyAttribute(_name: string, _text: string, _legacy: boolean): boolean {
    return false;
  }

  /** The text of an attribute of the type's own, or undefined. */
  protected ownAttribute(_name: string): string | undefined {
    return undefined;
  }

  /** Whether an unknown attribute of that name is kept without a warning. Plain elements keep everything quietly. */
  protected isQuietlyKept(_name: string): boolean {
    return true;
  }

  /** Applies one attribute; true when the type understood it. Unknown names are stored. */
  setAttribute(name: string, text: string, legacy = false, propagate = false): boolean {
    let understood: boolean;
    if (name === "id") {
      this.id = text;
      understood = true;
    } else {
      understood = this.applyAttribute(name, text, legacy);
    }
    if (!understood) {
      (this.storedAttributes ??= new Map()).set(name, text);
      if (!this.isQuietlyKept(name)) console.warn(`Stored unknown attribute ${name}=${text} for ${this.type}`);
    }
    if (propagate) for (const child of this.children ?? []) child.setAttribute(name, text, legacy, true);
    return understood;
  }

  /** "id", the type's own attributes, else the stored attribute. */
  getAttribute(name: string): string | undefined {
    if (name === "id") return this.id;
    return this.ownAttribute(name) ?? this.storedAttributes?.get(name);
  }

  /** Takes a child node the type keeps as data of its own; false to build it as a child element. */
  protected consumeChild(_node: DocumentNode, _legacy: boolean, _registry: ElementRegistry): boolean {
    return false;
  }

  /** Runs once all attributes and children are read. */
  protected afterRead(_legacy: boolean): void {}

  /** Builds the element from a node; in the legacy form the key `name` is the id. */
  read(node: DocumentNode, legacy = false, registry: ElementRegistry = elementRegistry): void {
    this.resetState();
    for (const key in node) {
      if (key.charCodeAt(0) === 0x5f) continue;
      const value = node[key];
      if (value === null || value === undefined || typeof value === "object") continue;
      const text = typeof value === "string" ? value : String(value);
      if (legacy && key === "name") this.id = text;
      else this.setAttribute(key, text, legacy, false);
    }
    if (node._items !== undefined) {
      const children: PlanElement[] = [];
      this.children = children;
      for (const childNode of nodeItems(node)) {
        if (this.consumeChild(childNode, legacy, registry)) continue;
        const child = registry.build(childNode, legacy, this.context, this.childFactories(), this.fallbackFactories());
        child.parent = this;
        children.push(child);
      }
    }
    this.afterRead(legacy);
  }

  /** Writes the type's own attributes into the node (after the id, before the stored attributes). */
  protected writeAttributes(_node: DocumentNode, _legacy: boolean, _options: WriteOptions): void {}

  /** The child nodes, in the order they are written. */
  protected childNodes(legacy: boolean, options: WriteOptions): DocumentNode[] {
    const made = options.madeNodes;
    return (this.children ?? []).map((child) => made?.get(child) ?? child.toNode(legacy, options));
  }

  /** The node of the element and its children. */
  toNode(legacy = false, options: WriteOptions = {}): DocumentNode {
    const node: DocumentNode = { _type: this.type };
    if (this.id !== "") node[legacy ? "name" : "id"] = this.id;
    if (this.children !== undefined) node._items = this.childNodes(legacy, options);
    this.writeAttributes(node, legacy, options);
    if (this.storedAttributes !== undefined) {
      for (const [name, text] of this.storedAttributes) if (!(name in node)) node[name] = text;
    }
    return node;
  }

  /** A fresh element of the same class, for copies. */
  protected newInstance(): PlanElement {
    return new (this.constructor as new () => PlanElement)();
  }

  /** Copies fields, stored attributes and cloned children from an element of the same class. */
  assignFrom(source: PlanElement): void {
    this.context = source.context;
    this.type = source.type;
    this.id = source.id;
    this.modified = source.modified;
    this.storedAttributes = source.storedAttributes === undefined ? undefined : new Map(source.storedAttributes);
    this.children = source.children?.map((child) => {
      const copy = child.clone();
      copy.parent = this;
      return copy;
    });
  }

  /** A deep copy, independent of its source. */
  /**
   * Takes over the run-time state (animation phases, pressed states, a
   * driven pose) of the object this one replaces in the model, so that an
   * edit does not stop or reset what is moving. Plain elements keep none.
   */
  takeRunTimeStateFrom(_previous: PlanElement): void {}

  clone(): PlanElement {
    const copy = this.newInstance();
    copy.assignFrom(this);
    return copy;
  }

  /** Inserts at index (clamped at 0 and the end) or appends, and sets the parent. */
  addChildren(elements: readonly PlanElement[], index?: number): void {
    const children = (this.children ??= []);
    const at = index === undefined ? children.length : Math.min(Math.max(0, index), children.length);
    children.splice(at, 0, ...elements);
    for (const element of elements) element.parent = this;
  }

  /** Takes a child out of the children; false when it is not one. */
  removeChild(element: PlanElement): boolean {
    const index = this.children?.indexOf(element) ?? -1;
    if (index < 0) return false;
    this.children!.splice(index, 1);
    element.parent = undefined;
    return true;
  }

  /** An element of the same document, through the context. */
  findElement(id: string): PlanElement | undefined {
    if (this.context === undefined) {
      console.warn("no context to find element");
      return undefined;
    }
    return this.context.findElement(id);
  }

  /** Rewrites references to other elements through the old-to-new id map. */
  remapIds(ids: ReadonlyMap<string, string>): void {
    for (const child of this.children ?? []) child.remapIds(ids);
  }

  /** Sets the modified flag. */
  markModified(_geometry = true): void {
    this.modified = true;
  }

  /** The type's own name for users; the type name unless a type says otherwise. */
  typeDisplayName(): string {
    return this.type;
  }

  displayName(): string {
    return this.typeDisplayName();
  }

  /** The element and all its descendants, depth first, parents before children. */
  *walk(): Generator<PlanElement> {
    yield this;
    for (const child of this.children ?? []) yield* child.walk();
  }
}
