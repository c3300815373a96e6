// The shipped rolling stock as the page loads it: the object library
// `objects/rolling-stock.qzf`, whose `RepObject`s are the shipped vehicle
// definitions (ids beginning with "quarn.") with their bodies and chassis,
// read as the user's vehicles are. A library that cannot be read leaves the
// built-in definitions (plain bodies) in use.
import { elementRegistry, type ElementRegistry } from "../../document/elements/element_registry";
import { nodeItems } from "../../document/syntax/document_node";
import { readDocument } from "../../document/syntax/layout_reader";
import type { VehicleDefinition } from "./vehicle_definitions";
import { DEFINITION_TYPE, definitionFromNode, SHIPPED_PREFIX } from "./vehicle_files";

export const ROLLING_STOCK_ASSET = "objects/rolling-stock.qzf";
export const ROLLING_STOCK_ROOT = "ObjectRepository";

/** The shipped definitions in the library's bytes, by key; fails with a short text when the bytes are not such a library. */
export function readRollingStock(bytes: Uint8Array, registry: ElementRegistry = elementRegistry): Map<string, VehicleDefinition> {
  const root = readDocument(bytes);
  if (root?._type !== ROLLING_STOCK_ROOT) throw new Error("rolling stock: not an object library");
  const definitions = new Map<string, VehicleDefinition>();
  for (const node of nodeItems(root)) {
    if (node._type !== DEFINITION_TYPE) continue;
    const definition = definitionFromNode(node, registry);
    if (definition !== undefined && definition.key.startsWith(SHIPPED_PREFIX)) definitions.set(definition.key, definition);
  }
  return definitions;
}
