// Deep copies of document trees.
import { nodeItems, type DocumentNode } from "../../document/syntax/document_node";

export function copyNode(node: DocumentNode): DocumentNode {
  const copy: DocumentNode = { _type: node._type };
  for (const key of Object.keys(node)) {
    if (key === "_type" || key === "_items") continue;
    copy[key] = node[key] as string;
  }
  if (node._items !== undefined) copy._items = nodeItems(node).map(copyNode);
  return copy;
}
