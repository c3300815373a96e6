// Inserting a parametric object through the new-element dialog: the dialog
// offers the type's kinds by their labels (starting from the last choice for
// the dialog's entry); the object of the chosen kind then hangs at the
// pointer until it is dropped.
import type { ElementContext } from "../../document/elements/element_context";
import { elementRegistry } from "../../document/elements/element_registry";
import type { VectorEditor } from "../../editor/core/vector_editor";
import { openNewElementDialog, type NewElementDialogSetup } from "../../editor/frame/new_element_dialog";
import { runNewElementDialog, type NewElementMemory, type NewElementResult, type RestoredChoice } from "../../editor/frame/new_element_memory";
import { tr } from "../../platform/i18n/page_translator";
import { labelKeys } from "../framework/label_keys";
import { ParametricObject } from "../framework/parametric_object";
import type { ParametricType } from "../framework/parametric_type";

/** What a kind dialog shows: its entry in the dialog memory, the type, and a title of its own when the entry has none. */
export interface KindDialog {
  dialogType: string;
  type: ParametricType;
  title?: { key: string; text: string };
}

export function kindDialogSetup(dialog: KindDialog): NewElementDialogSetup {
  const kinds = dialog.type.kinds.map((kind) => ({
    id: kind.id,
    text: tr(labelKeys.kind(dialog.type.typeName, kind.id), kind.label),
    ...(kind.icon !== undefined ? { icons: [kind.icon] } : {}),
  }));
  return { type: dialog.dialogType, kinds, ...(dialog.title !== undefined ? { title: dialog.title } : {}) };
}

/** The element of the chosen kind (an unknown one gives the first kind): the registered element of the type, else a plain parametric object of it. */
export function elementOfKind(type: ParametricType, choice: NewElementResult, context: ElementContext | undefined): ParametricObject {
  const made = elementRegistry.create(type.typeName, context);
  const element = made instanceof ParametricObject && made.descriptor === type ? made : new ParametricObject(type);
  element.context = context;
  element.setKind(choice.kind);
  return element;
}

export async function insertOfKind(
  editor: VectorEditor,
  memory: NewElementMemory,
  dialog: KindDialog,
  show: (setup: NewElementDialogSetup, restored: RestoredChoice) => Promise<NewElementResult | null> = openNewElementDialog,
): Promise<ParametricObject | undefined> {
  const setup = kindDialogSetup(dialog);
  const choice = await runNewElementDialog(memory, setup.type, setup.kinds.map((kind) => kind.id), (restored) => show(setup, restored));
  if (choice === null) return undefined;
  const element = elementOfKind(dialog.type, choice, editor.model.context);
  element.id = editor.model.newId();
  editor.insertElement(element);
  return element;
}
