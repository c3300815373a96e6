// The user's vehicle files and the definitions they hold: a layout document
// whose root `Vehicle` carries `modified` and the definition's `RepObject`;
// the file name from the definition's id (file-safe, "-2", "-3", ... while
// taken); the names a user vehicle may have (trimmed, not empty, not
// beginning with "quarn."); the definition hash (SHA-256 of the `RepObject`'s
// text without digit-only ids); and the running-gear definition read from it.
import { ElementRegistry, elementRegistry } from "../../document/elements/element_registry";
import { PositionedElement } from "../../document/elements/positioned_element";
import type { PlanElement } from "../../document/elements/plan_element";
import { readMeshAttributes } from "../../render/mesh/mesh_text";
import { appendMesh } from "../../render/mesh/mesh_combine";
import { TriMesh } from "../../render/mesh/tri_mesh";
import { ParameterSet } from "../../document/properties/parameter_set";
import { attributeText, nodeItems, type DocumentNode } from "../../document/syntax/document_node";
import { encodeUtf8 } from "../../document/syntax/encodings";
import { readDocument } from "../../document/syntax/layout_reader";
import { encodeUtf8Document, writeDocument } from "../../document/syntax/layout_writer";
import { uniquePlanFileName } from "../../platform/settings/file_names";
import { sha256, toHex } from "../../platform/sha256";
import { chassisFromParameters } from "./chassis_parameters";
import { PLACEHOLDER_WAGON, type BodyMeshes, type VehicleDefinition } from "./vehicle_definitions";

export const VEHICLE_ROOT = "Vehicle";
export const DEFINITION_TYPE = "RepObject";
export const CHASSIS_TYPE = "Chassis";
/** Keys of the shipped vehicles begin with this; user vehicles may not. */
export const SHIPPED_PREFIX = "quarn.";

export type VehicleNameProblem = "empty" | "reserved" | "taken";

/** Why a name cannot name a new user vehicle (after trimming), none when it can. */
export function vehicleNameProblem(name: string, taken: (name: string) => boolean = () => false): VehicleNameProblem | undefined {
  const trimmed = name.trim();
  if (trimmed === "") return "empty";
  if (trimmed.startsWith(SHIPPED_PREFIX)) return "reserved";
  return taken(trimmed) ? "taken" : undefined;
}

/** The file name for a definition id: file-safe with the document extension, a counter before it while taken. */
export function vehicleFileName(id: string, taken: Iterable<string>): string {
  return uniquePlanFileName(id, taken);
}

function withoutNumericIds(node: DocumentNode): DocumentNode {
  const copy: DocumentNode = { _type: node._type };
  for (const [key, value] of Object.entries(node)) {
    if (key === "_items" || key === "_type") continue;
    if (key === "id" && typeof value === "string" && /^\d+$/.test(value)) continue;
    copy[key] = value;
  }
  const items = nodeItems(node);
  if (items.length > 0) copy._items = items.map(withoutNumericIds);
  return copy;
}

/** SHA-256 of the UTF-8 text of the definition without every id made of digits only, as lowercase hexadecimal. */
export function definitionHash(definition: DocumentNode): string {
  return toHex(sha256(encodeUtf8(writeDocument(withoutNumericIds(definition), true))));
}

/** The bytes of a vehicle file holding the definition. */
export function vehicleFileBytes(definition: DocumentNode, modified: number): Uint8Array {
  return encodeUtf8Document({ _type: VEHICLE_ROOT, modified: String(modified), _items: [definition] });
}

/** The definition in a vehicle file, none (with a console warning) when the file is not a user vehicle. */
export function readVehicleFile(bytes: Uint8Array, fileName: string): DocumentNode | undefined {
  let root: DocumentNode | undefined;
  try {
    root = readDocument(bytes);
  } catch {
    root = undefined;
  }
  const definition = root?._type === VEHICLE_ROOT ? nodeItems(root)[0] : undefined;
  const id = definition?._type === DEFINITION_TYPE ? attributeText(definition, "id") : undefined;
  if (definition === undefined || id === undefined || vehicleNameProblem(id) !== undefined || id.trim() !== id) {
    console.warn("Not a vehicle of the user's, ignored: " + fileName);
    return undefined;
  }
  return definition;
}

/** The first `Chassis` among the node's descendants, depth first. */
function firstChassis(node: DocumentNode): DocumentNode | undefined {
  for (const child of nodeItems(node)) {
    if (child._type === CHASSIS_TYPE) return child;
    const found = firstChassis(child);
    if (found !== undefined) return found;
  }
  return undefined;
}

function isWithin(element: PlanElement, ancestor: PlanElement): boolean {
  for (let e: PlanElement | undefined = element; e !== undefined; e = e.parent) if (e === ancestor) return true;
  return false;
}

/**
 * The body of a `RepObject`: every mesh element outside its (first) chassis,
 * brought into the chassis frame, with the definition's `scale`; none
 * without meshes.
 */
export function bodyMeshesOf(definition: DocumentNode, registry: ElementRegistry = elementRegistry): BodyMeshes | undefined {
  let root: PlanElement;
  try {
    root = registry.build(definition, false, undefined);
  } catch (error) {
    console.warn("Could not read the body of vehicle", attributeText(definition, "id"), error);
    return undefined;
  }
  const elements = [...root.walk()];
  const chassis = elements.find((element): element is PositionedElement => element.type === CHASSIS_TYPE && element instanceof PositionedElement);
  const toChassis = chassis?.worldTransform(true).inverse();
  if (chassis === undefined || toChassis === undefined || toChassis === null) return undefined;
  const mesh = new TriMesh(false);
  for (const element of elements) {
    if (element.type !== "TriangleMesh" || !(element instanceof PositionedElement) || isWithin(element, chassis)) continue;
    appendMesh(mesh, readMeshAttributes(element.toNode()), toChassis.multiply(element.worldTransform(true)));
  }
  if (mesh.triangleCount === 0) return undefined;
  return { mesh, scale: definitionScale(definition) };
}

/** The model scale a definition's `scale` names; none when it has no usable one. */
export function definitionScale(definition: DocumentNode): number | undefined {
  const scale = Number(attributeText(definition, "scale"));
  return Number.isFinite(scale) && scale > 0 ? scale : undefined;
}

/**
 * The running vehicle's definition from a `RepObject`: its id, label, the
 * first `Chassis` found and its body meshes (without them the body is drawn
 * plain). None without a chassis.
 */
export function definitionFromNode(definition: DocumentNode, registry: ElementRegistry = elementRegistry): VehicleDefinition | undefined {
  const key = attributeText(definition, "id");
  const chassisNode = firstChassis(definition);
  if (key === undefined || chassisNode === undefined) return undefined;
  const parameters = new ParameterSet();
  const parametersNode = nodeItems(chassisNode).find((child) => child._type === "parameters");
  if (parametersNode !== undefined) parameters.read(parametersNode, false, new ElementRegistry());
  const bodyMeshes = bodyMeshesOf(definition, registry);
  return { key, label: attributeText(definition, "label") ?? key, chassis: chassisFromParameters(parameters), body: PLACEHOLDER_WAGON.body, ...(bodyMeshes === undefined ? {} : { bodyMeshes }) };
}
