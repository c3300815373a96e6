// "Insert bridge": the new-element dialog for a bridge offers the nine kinds
// (starting from the last choice); the bridge of the chosen kind then hangs
// at the pointer until it is dropped.
import type { ElementContext } from "../../document/elements/element_context";
import type { VectorEditor } from "../../editor/core/vector_editor";
import { openNewElementDialog, type NewElementDialogSetup } from "../../editor/frame/new_element_dialog";
import { runNewElementDialog, type NewElementMemory, type NewElementResult, type RestoredChoice } from "../../editor/frame/new_element_memory";
import { tr } from "../../platform/i18n/page_translator";
import { labelKeys } from "../framework/label_keys";
import { ParametricObject } from "../framework/parametric_object";
import { BRIDGE, BRIDGE_TYPE } from "./bridge";
import { BRIDGE_KINDS } from "./bridge_declarations";

/** The dialog's entry (its title "New bridge") and the kinds in their order. */
export const BRIDGE_DIALOG_TYPE = "bridge";

export function bridgeDialogSetup(): NewElementDialogSetup {
  return { type: BRIDGE_DIALOG_TYPE, kinds: BRIDGE_KINDS.map((kind) => ({ id: kind.id, text: tr(labelKeys.kind(BRIDGE_TYPE, kind.id), kind.label) })) };
}

/** A bridge of the chosen kind (an unknown one gives the first kind). */
export function bridgeFromChoice(choice: NewElementResult, context: ElementContext | undefined): ParametricObject {
  const element = new ParametricObject(BRIDGE);
  element.context = context;
  element.setKind(choice.kind);
  return element;
}

export async function insertBridge(
  editor: VectorEditor,
  memory: NewElementMemory,
  dialog: (setup: NewElementDialogSetup, restored: RestoredChoice) => Promise<NewElementResult | null> = openNewElementDialog,
): Promise<ParametricObject | undefined> {
  const setup = bridgeDialogSetup();
  const choice = await runNewElementDialog(memory, setup.type, setup.kinds.map((kind) => kind.id), (restored) => dialog(setup, restored));
  if (choice === null) return undefined;
  const element = bridgeFromChoice(choice, editor.model.context);
  element.id = editor.model.newId();
  editor.insertElement(element);
  return element;
}
