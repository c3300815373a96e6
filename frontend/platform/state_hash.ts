// The state hash of a plan for automated checks: equal for plans that differ only
// in the view (camera, environment, location, annotation scale) or in the
// numbering of their element ids.
import { nodeItems, type DocumentNode } from "../document/syntax/document_node";
import { readDocumentText } from "../document/syntax/layout_reader";
import { writeDocument } from "../document/syntax/layout_writer";
import { sha256, toHex } from "./sha256";

const VIEW_PROPERTIES = new Set(["viewCfg", "envCfg", "locationCfg", "annotationScale"]);
const RENUMBERED = ["id", "to"];

const hashOf = (text: string): string => toHex(sha256(text)).slice(0, 16);

/** The plan's tree, or undefined for a text that is no layout document. */
function planTree(documentText: string): DocumentNode | undefined {
  try {
    return readDocumentText(documentText);
  } catch {
    return undefined;
  }
}

function dropViewProperties(node: DocumentNode): void {
  if (node._type === "Properties" && Array.isArray(node._items)) {
    node._items = node._items.filter((child) => !VIEW_PROPERTIES.has(child._type));
  }
  for (const child of nodeItems(node)) dropViewProperties(child);
}

function renumber(node: DocumentNode, ordinals: Map<string, number>): void {
  for (const name of Object.keys(node)) {
    if (!RENUMBERED.includes(name)) continue;
    const value = node[name];
    if (typeof value !== "string") continue;
    let ordinal = ordinals.get(value);
    if (ordinal === undefined) {
      ordinal = ordinals.size;
      ordinals.set(value, ordinal);
    }
    node[name] = String(ordinal);
  }
  for (const child of nodeItems(node)) renumber(child, ordinals);
}

/**
 * The first 16 hexadecimal digits of the SHA-256 of the plan's document text,
 * written after dropping the view children of `Properties` and replacing every
 * `id` and `to` value by the ordinal of its first appearance. The plan is read
 * and written by the layout document's own reader and writer, so that every
 * value the writer writes ("<" and ">" included) hashes alike; a text that is
 * no layout document hashes as it stands.
 */
export function stateHash(documentText: string): string {
  const root = planTree(documentText);
  if (root === undefined) return hashOf(documentText);
  dropViewProperties(root);
  renumber(root, new Map());
  return hashOf(writeDocument(root));
}
