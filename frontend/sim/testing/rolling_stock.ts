// The shipped rolling-stock library `objects/rolling-stock.qzf`: an object
// library holding one `RepObject` per shipped vehicle (tank locomotive,
// coach, freight wagon; ids beginning with "quarn."), each a group of its
// body (one mesh of the plain body's boxes, in prototype millimetres at
// scale 1) and its `Chassis`. Written from the shipped definitions; the test
// of the library compares the shipped file with what this writes.
import { ElementRegistry } from "../../document/elements/element_registry";
import { registerElementTypes } from "../../document/elements/element_types";
import { PositionedElement } from "../../document/elements/positioned_element";
import type { DocumentNode } from "../../document/syntax/document_node";
import { encodeUtf8Document } from "../../document/syntax/layout_writer";
import { colorMaterial } from "../../render/materials/material";
import { boxMesh } from "../../render/mesh/box_builder";
import { mergeMeshes } from "../../render/mesh/mesh_combine";
import { writeMeshAttributes } from "../../render/mesh/mesh_text";
import { chassisParametersNode } from "../vehicles/chassis_parameters";
import { plainBodyBoxes } from "../vehicles/plain_bodies";
import { ROLLING_STOCK_ASSET, ROLLING_STOCK_ROOT } from "../vehicles/rolling_stock";
import { SHIPPED_VEHICLES, type VehicleDefinition } from "../vehicles/vehicle_definitions";

export { ROLLING_STOCK_ASSET };

function bodyNode(definition: VehicleDefinition): DocumentNode {
  const boxes = plainBodyBoxes(definition.body, definition.chassis.length).map(({ lower, upper, color }) =>
    boxMesh({ x: (lower[0] + upper[0]) / 2, y: (lower[1] + upper[1]) / 2, z: (lower[2] + upper[2]) / 2 }, upper[0] - lower[0], upper[1] - lower[1], upper[2] - lower[2], colorMaterial(color)),
  );
  const node: DocumentNode = { _type: "TriangleMesh", id: "2", label: "Body" };
  writeMeshAttributes(mergeMeshes(boxes), node);
  return node;
}

function vehicleNode(definition: VehicleDefinition): DocumentNode {
  const chassis: DocumentNode = { _type: "Chassis", id: "3", kind: "chassis", _items: [chassisParametersNode(definition.chassis)] };
  const group: DocumentNode = { _type: "Group", id: "1", label: definition.label, _items: [bodyNode(definition), chassis] };
  return { _type: "RepObject", id: definition.key, name: definition.key, label: definition.label, scale: "1", _items: [group] };
}

/** The bytes of the shipped rolling-stock library. */
export function rollingStockBytes(): Uint8Array {
  return encodeUtf8Document({ _type: ROLLING_STOCK_ROOT, _items: SHIPPED_VEHICLES.map(vehicleNode) });
}

/** The element types vehicle definitions are read with in tests; the chassis counts only as the frame the body is brought into. */
export function definitionRegistry(): ElementRegistry {
  const types = new ElementRegistry();
  registerElementTypes(types);
  if (!(types.create("Chassis", undefined) instanceof PositionedElement)) types.register("Chassis", () => new PositionedElement());
  return types;
}
