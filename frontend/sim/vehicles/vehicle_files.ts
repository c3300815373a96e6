// The user's vehicle files and the definitions they hold: a layout document
// whose root `Vehicle` carries `modified` and the definition's `RepObject`;
// the file name from the definition's id (file-safe, "-2", "-3", ... while
// taken); the names a user vehicle may have (trimmed, not empty, not
// beginning with "quarn."); the definition hash (SHA-256 of the `RepObject`'s
// text without digit-only ids); and the running-gear definition read from it.
import { ElementRegistry } from "../../document/elements/element_registry";
import { ParameterSet } from "../../document/properties/parameter_set";
import { attributeText, nodeItems, type DocumentNode } from "../../document/syntax/document_node";
import { encodeUtf8 } from "../../document/syntax/encodings";
import { readDocument } from "../../document/syntax/layout_reader";
import { encodeUtf8Document, writeDocument } from "../../document/syntax/layout_writer";
import { uniquePlanFileName } from "../../platform/settings/file_names";
import { sha256, toHex } from "../../platform/sha256";
import { chassisFromParameters } from "./chassis_parameters";
import { PLACEHOLDER_WAGON, type VehicleDefinition } from "./vehicle_definitions";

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

/**
 * The running vehicle's definition from a `RepObject`: its id, label and the
 * first `Chassis` found; the body is drawn plain. None without a chassis.
 */
export function definitionFromNode(definition: DocumentNode): VehicleDefinition | undefined {
  const key = attributeText(definition, "id");
  const chassisNode = firstChassis(definition);
  if (key === undefined || chassisNode === undefined) return undefined;
  const parameters = new ParameterSet();
  const parametersNode = nodeItems(chassisNode).find((child) => child._type === "parameters");
  if (parametersNode !== undefined) parameters.read(parametersNode, false, new ElementRegistry());
  return { key, label: attributeText(definition, "label") ?? key, chassis: chassisFromParameters(parameters), body: PLACEHOLDER_WAGON.body };
}
