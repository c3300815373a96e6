// A registry with the document and track element types for tests, and
// readers of rails and documents from text.
import { ElementRegistry } from "../../document/elements/element_registry";
import { registerElementTypes } from "../../document/elements/element_types";
import { readDocumentText } from "../../document/syntax/layout_reader";
import type { DocumentNode } from "../../document/syntax/document_node";
import { Rail } from "../model/rail";
import { registerTrackElementTypes } from "../register";

export function trackRegistry(): ElementRegistry {
  const registry = new ElementRegistry();
  registerElementTypes(registry);
  registerTrackElementTypes(registry);
  return registry;
}

export function nodeOf(text: string): DocumentNode {
  const node = readDocumentText(text);
  if (node === undefined) throw new Error("not a layout document");
  return node;
}

/** A rail read from its text in the legacy form (names and "x,z,y"), as in a library. */
export function railOf(text: string, registry = trackRegistry()): Rail {
  const rail = registry.build(nodeOf(text), true, undefined);
  if (!(rail instanceof Rail)) throw new Error("not a rail");
  return rail;
}
