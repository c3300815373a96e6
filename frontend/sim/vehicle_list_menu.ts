// The menu of one of the user's vehicles in the train tab's list: "Edit"
// while the plan may be edited, which inserts a copy of the vehicle brought
// from its scale to the plan scale and labelled with its name; "Earlier
// versions…", which puts a version kept in the trash back; and "Remove from
// my vehicles…", asked first.
// Names stand in titles and messages as plain text.
import { elementRegistry, type ElementRegistry } from "../document/elements/element_registry";
import { scaleMatrix } from "../document/elements/pose_matrix";
import { ParametricElement } from "../document/elements/parametric_element";
import { PositionedElement } from "../document/elements/positioned_element";
import type { DocumentNode } from "../document/syntax/document_node";
import { nodeItems } from "../document/syntax/document_node";
import { insertionPose } from "../editor/core/insertion";
import type { VectorEditor } from "../editor/core/vector_editor";
import { tr } from "../platform/i18n/page_translator";
import { chooseEarlierVersion } from "../platform/ui/earlier_versions_dialog";
import type { MenuTreeEntry } from "../platform/ui/menu_tree";
import { confirmDialog } from "../platform/ui/message_dialogs";
import { openPopupMenu } from "../platform/ui/popup_menu";
import { CHASSIS_TYPE, definitionScale } from "./vehicles/vehicle_files";
import { copyScaleFactor } from "./vehicles/vehicle_menu";
import type { UserVehicles } from "./vehicles/user_vehicles";

export interface VehicleListActions {
  edit(): void;
  earlierVersions(): void;
  remove(): void;
}

const named = (template: string, name: string) => template.replace("{0}", () => name);

/** The entries for one of the user's vehicles: editing while the plan may be edited, earlier versions, removal. */
export function vehicleListEntries(editingAllowed: boolean, actions: VehicleListActions): MenuTreeEntry[] {
  const edit: MenuTreeEntry[] = editingAllowed ? [{ id: "edit-vehicle", title: tr("vehicles/edit", "Edit"), action: actions.edit }] : [];
  return [
    ...edit,
    { id: "vehicle-earlier-versions", title: tr("vehicles/earlier-versions", "Earlier versions…"), action: actions.earlierVersions },
    { id: "remove-vehicle", title: tr("vehicles/remove", "Remove from my vehicles…"), action: actions.remove },
  ];
}

/** The element scaled about its origin, its chassis only moved: a chassis measures the prototype, whatever the model scale. */
function rescaled(element: PositionedElement, factor: number): PositionedElement | undefined {
  const copy = element.transformedCopy(scaleMatrix(factor));
  if (copy === undefined) return undefined;
  const originals = new Map([...element.walk()].map((original) => [original.id, original]));
  for (const chassis of copy.walk()) {
    const original = originals.get(chassis.id);
    if (chassis.type === CHASSIS_TYPE && chassis instanceof ParametricElement && original instanceof ParametricElement) chassis.parameters.assignFrom(original.parameters);
  }
  return copy;
}

/**
 * Inserts a copy of the vehicle's group into the plan, brought from the
 * vehicle's scale to the plan's, labelled with the name, placed where new
 * elements go and selected, as one undo step; none when the definition holds
 * no placeable element.
 */
export function insertVehicleCopy(editor: VectorEditor, definition: DocumentNode, name: string, registry: ElementRegistry = elementRegistry): PositionedElement | undefined {
  const group = nodeItems(definition)[0];
  if (group === undefined) return undefined;
  const model = editor.model;
  const built = registry.build(group, false, model.context);
  if (!(built instanceof PositionedElement)) return undefined;
  const factor = copyScaleFactor(definitionScale(definition), model.context.scale);
  const copy = factor === 1 ? built : rescaled(built, factor);
  if (copy === undefined) return undefined;
  copy.label = name;
  copy.setPoseParts(insertionPose(editor, copy));
  model.renumber([copy]);
  model.inChangeGroup(() => model.add([copy]));
  const placed = model.find(copy.id);
  if (placed !== undefined) editor.select([placed], true);
  return placed instanceof PositionedElement ? placed : undefined;
}

async function putEarlierVersionBack(editor: VectorEditor, vehicles: UserVehicles, name: string): Promise<void> {
  const stamps = await vehicles.earlierVersions(name);
  const chosen = await chooseEarlierVersion(name, stamps.map((time) => ({ time })));
  if (chosen === undefined) return;
  const result = await vehicles.restore(name, chosen.time);
  editor.ui.notify(result.level, result.message);
}

async function removeAsked(editor: VectorEditor, vehicles: UserVehicles, name: string): Promise<void> {
  const question = named(tr("vehicles/remove-question", 'Remove "{0}" from your vehicles? Plans that use it keep their own copy.'), name);
  const answer = await confirmDialog(question, { title: tr("vehicles/remove-title", "Remove from my vehicles") });
  if (answer !== "OK") return;
  if (!(await vehicles.remove(name))) editor.ui.notify("warning", named(tr("vehicles/remove-partial", '"{0}" could not be removed everywhere, and may come back.'), name));
}

/** Opens the menu of the user's vehicle of that name at a client point. */
export function openVehicleListMenu(editor: VectorEditor, vehicles: UserVehicles, name: string, x: number, y: number): void {
  const entry = vehicles.entry(name);
  if (entry === undefined) return;
  const run = (work: () => Promise<void>) => {
    work().catch((error: unknown) => console.error(`Failed changing vehicle ${name}`, error));
  };
  const entries = vehicleListEntries(editor.selectionEnabled && !editor.model.historyBlocked, {
    edit: () => void insertVehicleCopy(editor, entry.definition, name),
    earlierVersions: () => run(() => putEarlierVersionBack(editor, vehicles, name)),
    remove: () => run(() => removeAsked(editor, vehicles, name)),
  });
  void openPopupMenu(entries, { left: x, top: y, right: x, bottom: y });
}
