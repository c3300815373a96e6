// The vehicle entries of the editor's context menu and the dialog "Save to my
// vehicles": a group holding a chassis is saved into the user's vehicles
// under a name the dialog accepts (trimmed, not empty, not beginning with
// "quarn.", not used yet), or saved again under its name; the chassis then
// names the vehicle, as one undo step. Vehicle names stand in the menu as
// plain text. A saved vehicle unchanged since is offered "Put on track"; a
// group with a body besides its chassis also offers "Fit chassis to body".
import type { PlanElement } from "../document/elements/plan_element";
import type { VectorEditor } from "../editor/core/vector_editor";
import { tr } from "../platform/i18n/page_translator";
import type { MenuTreeEntry } from "../platform/ui/menu_tree";
import { fitChassisToBody, hasBody } from "./chassis_fitting";
import type { UserVehicles } from "./vehicles/user_vehicles";
import { acceptsVehicleName, VEHICLE_ATTRIBUTE, vehicleDefinition, vehicleMenuChoices, vehicleTarget, type VehicleMenuChoice, type VehicleTarget } from "./vehicles/vehicle_menu";

export const FIT_CHASSIS = "fit-chassis-to-body";
export const PUT_ON_TRACK = "put-vehicle-on-track";

/** Asks for the name of a new vehicle, proposing one; null when cancelled. */
export type VehicleNameAsker = (proposed: string, accepts: (name: string) => boolean) => Promise<string | null>;

/** Asks through the editor's prompt, OK enabled only for a name the validator accepts. */
export const askVehicleName =
  (editor: VectorEditor): VehicleNameAsker =>
  (proposed, accepts) =>
    editor.ui.prompt({ label: tr("vehicles/save-label", "Name, different from your other vehicles"), initial: proposed, title: tr("vehicles/save-title", "Save to my vehicles"), validator: accepts });

async function saveVehicle(editor: VectorEditor, vehicles: UserVehicles, target: VehicleTarget, name: string): Promise<void> {
  const result = await vehicles.save(vehicleDefinition(target, name));
  editor.ui.notify(result.level, result.message);
  const chassis = editor.model.find(target.chassis.id);
  if (chassis !== undefined && chassis.getAttribute(VEHICLE_ATTRIBUTE) !== name) {
    editor.model.inChangeGroup(() => editor.model.setAttribute([chassis], VEHICLE_ATTRIBUTE, name));
  }
}

async function saveAsked(editor: VectorEditor, vehicles: UserVehicles, target: VehicleTarget, proposed: string, ask: VehicleNameAsker): Promise<void> {
  const answer = await ask(proposed, (name) => acceptsVehicleName(name, vehicles));
  if (answer === null) return;
  const name = answer.trim();
  if (!acceptsVehicleName(name, vehicles)) return;
  await saveVehicle(editor, vehicles, target, name);
}

/** Puts a train of the saved vehicle of that name on the track near the group. */
export type VehicleOnTrack = (name: string, group: PlanElement) => void;

function entryOf(choice: VehicleMenuChoice, run: (work: () => Promise<void>) => void, editor: VectorEditor, vehicles: UserVehicles, target: VehicleTarget, ask: VehicleNameAsker, putOnTrack: VehicleOnTrack): MenuTreeEntry {
  switch (choice.kind) {
    case "put-on-track":
      return { id: PUT_ON_TRACK, key: PUT_ON_TRACK, title: "Put on track", action: () => putOnTrack(choice.name, target.group) };
    case "update": {
      const template = tr("vehicles/update", 'Update "{0}"');
      // No key: the title is already translated and holds the user's name, shown as text.
      return { id: "update-vehicle", title: template.replace("{0}", () => choice.name), action: () => run(() => saveVehicle(editor, vehicles, target, choice.name)) };
    }
    case "save-new":
      return { id: "save-vehicle-as-new", key: "save-vehicle-as-new", title: "Save as new vehicle…", action: () => run(() => saveAsked(editor, vehicles, target, choice.proposed, ask)) };
    case "save":
      return { id: "save-vehicle", key: "save-vehicle", title: "Save to my vehicles…", action: () => run(() => saveAsked(editor, vehicles, target, choice.proposed, ask)) };
  }
}

/** Adds the vehicle entries to the editor's context menu; answers the remover. */
export function installVehicleMenu(editor: VectorEditor, vehicles: UserVehicles, putOnTrack: VehicleOnTrack, ask: VehicleNameAsker = askVehicleName(editor)): () => void {
  const run = (work: () => Promise<void>) => {
    work().catch((error: unknown) => console.error("Failed saving the vehicle", error));
  };
  const before = editor.menuSources.element;
  editor.menuSources.element = (element): MenuTreeEntry[] => {
    const entries = before?.(element) ?? [];
    const target = vehicleTarget(element);
    if (target === undefined) return entries;
    const fit: MenuTreeEntry[] = hasBody(target) ? [{ id: FIT_CHASSIS, key: FIT_CHASSIS, title: "Fit chassis to body", action: () => void fitChassisToBody(editor, target) }] : [];
    return [...entries, ...fit, ...vehicleMenuChoices(target, vehicles).map((choice) => entryOf(choice, run, editor, vehicles, target, ask, putOnTrack))];
  };
  return () => {
    editor.menuSources.element = before;
  };
}
