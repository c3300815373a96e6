// The name command of the context menu for exactly one element: "Set name…"
// or, when it has a label, "Rename…"; the answer becomes its label (empty
// clears it, cancelling changes nothing).
import { tr } from "../../platform/i18n/page_translator";
import type { MenuTreeEntry } from "../../platform/ui/menu_tree";
import { PositionedElement } from "../../document/elements/positioned_element";
import type { PlanModel } from "../../document/plan/plan_model";
import type { EditorUi } from "./editor_services";

export function nameEntry(element: PositionedElement, model: PlanModel, ui: EditorUi): MenuTreeEntry {
  const renaming = element.label !== "";
  return {
    id: renaming ? "rename-context-menu" : "set-name-context-menu",
    key: renaming ? "rename-context-menu" : "set-name-context-menu",
    title: renaming ? "Rename…" : "Set name…",
    action: () => renameElement(element, model, ui),
  };
}

/** Asks for the name; an empty answer clears the label. */
export async function renameElement(element: PositionedElement, model: PlanModel, ui: EditorUi): Promise<void> {
  const answer = await ui.prompt({
    title: tr("name-element/title", "Name this element"),
    label: tr("name-element/label", "Name"),
    initial: element.label,
    // The name users know the element by (a track piece: its rail), never an internal type name.
    placeholder: element.displayName(),
  });
  if (answer === null) return;
  const current = model.find(element.id);
  if (!(current instanceof PositionedElement)) return;
  model.inChangeGroup(() => model.setAttribute([current], "label", answer.trim()));
}
