// What the context menu offers for a vehicle being built in the plan: a
// single group whose descendants hold a `Chassis` (or the `Chassis` itself).
// A chassis whose `vehicle` names a saved vehicle offers to update it while
// the group differs from what was saved (else to put it on the track), and to
// save a copy under a new name;
// one without a name offers to save it to the user's vehicles. The definition
// saved is a `RepObject` named after the vehicle holding the group, its
// chassis carrying that name.
import { ParametricElement } from "../../document/elements/parametric_element";
import type { PlanElement } from "../../document/elements/plan_element";
import { PositionedElement } from "../../document/elements/positioned_element";
import { Pose } from "../../platform/core/pose";
import type { DocumentNode } from "../../document/syntax/document_node";
import { nodeItems } from "../../document/syntax/document_node";
import { isUsableChassis } from "./chassis";
import { chassisFromParameters } from "./chassis_parameters";
import { CHASSIS_TYPE, DEFINITION_TYPE, definitionHash, vehicleNameProblem } from "./vehicle_files";

/** The attribute of a `Chassis` naming the user vehicle it was saved as. */
export const VEHICLE_ATTRIBUTE = "vehicle";

export interface VehicleTarget {
  /** What is saved: the group, or the chassis alone when it was picked outside a group. */
  group: PlanElement;
  chassis: ParametricElement;
}

/** The user's vehicles as the menu asks them. */
export interface SavedVehicles {
  has(name: string): boolean;
  hash(name: string): string | undefined;
}

export type VehicleMenuChoice =
  | { kind: "update"; name: string }
  | { kind: "put-on-track"; name: string }
  | { kind: "save-new"; proposed: string }
  | { kind: "save"; proposed: string };

function firstChassis(element: PlanElement): ParametricElement | undefined {
  for (const child of element.children ?? []) {
    if (child.type === CHASSIS_TYPE && child instanceof ParametricElement) return child;
    const found = firstChassis(child);
    if (found !== undefined) return found;
  }
  return undefined;
}

/** The vehicle the element is: the chassis and the group around it, none when it holds no chassis. */
export function vehicleTarget(element: PlanElement): VehicleTarget | undefined {
  if (element.type === CHASSIS_TYPE && element instanceof ParametricElement) {
    const parent = element.parent;
    return { group: parent?.type === "Group" ? parent : element, chassis: element };
  }
  if (element.type !== "Group") return undefined;
  const chassis = firstChassis(element);
  return chassis === undefined ? undefined : { group: element, chassis };
}

function withChassisNamed(node: DocumentNode, chassisId: string, name: string): DocumentNode {
  const copy: DocumentNode = { ...node };
  if (node._type === CHASSIS_TYPE && node["id"] === chassisId) copy[VEHICLE_ATTRIBUTE] = name;
  const items = nodeItems(node);
  if (items.length > 0) copy._items = items.map((item) => withChassisNamed(item, chassisId, name));
  return copy;
}

/** The group as it is saved: at the origin and unturned, so that moving or turning it in the plan leaves the definition as it was. */
function groupAtOrigin(group: PlanElement): DocumentNode {
  if (!(group instanceof PositionedElement)) return group.toNode();
  const copy = group.clone() as PositionedElement;
  copy.setPoseParts(new Pose());
  return copy.toNode();
}

/** The definition of the vehicle saved under a name: a `RepObject` holding the group at the origin, its chassis naming the vehicle. */
export function vehicleDefinition(target: VehicleTarget, name: string): DocumentNode {
  return { _type: DEFINITION_TYPE, id: name, label: name, _items: [withChassisNamed(groupAtOrigin(target.group), target.chassis.id, name)] };
}

function labelOf(element: PlanElement): string {
  return element instanceof PositionedElement ? element.label.trim() : "";
}

/** The menu's vehicle entries: update while changed, else put on track, then save as new, for a saved vehicle; else save. */
export function vehicleMenuChoices(target: VehicleTarget, saved: SavedVehicles): VehicleMenuChoice[] {
  const name = target.chassis.getAttribute(VEHICLE_ATTRIBUTE)?.trim() ?? "";
  if (name !== "" && saved.has(name) && isUsableChassis(chassisFromParameters(target.chassis.parameters))) {
    const changed = saved.hash(name) !== definitionHash(vehicleDefinition(target, name));
    return [changed ? ({ kind: "update", name } as const) : ({ kind: "put-on-track", name } as const), { kind: "save-new", proposed: `${name} 2` }];
  }
  return [{ kind: "save", proposed: labelOf(target.group) || labelOf(target.chassis) }];
}

/** Whether a typed name may name a new vehicle: trimmed, not empty, not reserved, not taken. */
export function acceptsVehicleName(text: string, saved: Pick<SavedVehicles, "has">): boolean {
  return vehicleNameProblem(text, (name) => saved.has(name)) === undefined;
}

/** The factor bringing a vehicle drawn at 1:`vehicleScale` to a plan at 1:`planScale`; 1 for a vehicle without its own scale. */
export function copyScaleFactor(vehicleScale: number | undefined, planScale: number): number {
  if (vehicleScale === undefined || !(vehicleScale > 0) || !Number.isFinite(vehicleScale) || !(planScale > 0) || !Number.isFinite(planScale)) return 1;
  return vehicleScale / planScale;
}
