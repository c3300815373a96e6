// "Insert bridge": the new-element dialog for a bridge offers the nine kinds
// (starting from the last choice); the bridge of the chosen kind then hangs
// at the pointer until it is dropped.
import type { ElementContext } from "../../document/elements/element_context";
import type { VectorEditor } from "../../editor/core/vector_editor";
import type { NewElementDialogSetup } from "../../editor/frame/new_element_dialog";
import type { NewElementMemory, NewElementResult, RestoredChoice } from "../../editor/frame/new_element_memory";
import type { ParametricObject } from "../framework/parametric_object";
import { elementOfKind, insertOfKind, kindDialogSetup, type KindDialog } from "../types/insert_of_kind";
import { BRIDGE } from "./bridge";

/** The dialog's entry (its title "New bridge") and the kinds in their order. */
export const BRIDGE_DIALOG_TYPE = "bridge";
const BRIDGE_DIALOG: KindDialog = { dialogType: BRIDGE_DIALOG_TYPE, type: BRIDGE };

export function bridgeDialogSetup(): NewElementDialogSetup {
  return kindDialogSetup(BRIDGE_DIALOG);
}

/** A bridge of the chosen kind (an unknown one gives the first kind). */
export function bridgeFromChoice(choice: NewElementResult, context: ElementContext | undefined): ParametricObject {
  return elementOfKind(BRIDGE, choice, context);
}

export async function insertBridge(
  editor: VectorEditor,
  memory: NewElementMemory,
  dialog?: (setup: NewElementDialogSetup, restored: RestoredChoice) => Promise<NewElementResult | null>,
): Promise<ParametricObject | undefined> {
  return insertOfKind(editor, memory, BRIDGE_DIALOG, dialog);
}
