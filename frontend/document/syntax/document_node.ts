// `DocumentNode`: the generic tree between the bytes of a layout document and
// the element objects built from it.

/** An attribute as a node may hold it; after reading it is always text, absent values are not written. */
export type AttributeValue = string | number | boolean | null | undefined;

export type NodeItems = DocumentNode[] | { [key: string]: DocumentNode };

/**
 * `_type` is the tag, `_items` the children (a list after reading; the writer
 * also takes a keyed map), `_content` text on its own line (writer only).
 * Every key not beginning with "_" is one attribute, in insertion order.
 */
export interface DocumentNode {
  _type: string;
  _items?: NodeItems;
  _content?: string;
  [attribute: string]: AttributeValue | NodeItems;
}

/** The attribute's value as text, or undefined when it is absent. */
export function attributeText(node: DocumentNode, name: string): string | undefined {
  const value = node[name];
  if (value === null || value === undefined || typeof value === "object") return undefined;
  return typeof value === "string" ? value : String(value);
}

/** The attribute names of a node in insertion order (keys not beginning with "_" whose value is present). */
export function attributeNames(node: DocumentNode): string[] {
  return Object.keys(node).filter((key) => key.charCodeAt(0) !== 0x5f && node[key] !== null && node[key] !== undefined);
}

/** The children of a node in document order, a keyed map's in its key order ([] when it has none). */
export function nodeItems(node: DocumentNode): DocumentNode[] {
  const items = node._items;
  if (items === undefined) return [];
  return Array.isArray(items) ? items : Object.values(items);
}
