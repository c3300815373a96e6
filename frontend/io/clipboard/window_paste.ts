// The window's paste and drop: the paste dispatch with the window's editor
// and import as its handlers, given to the editor as its paste handler (the
// paste event and the paste command), and the main drop handler on the page.
import { notify } from "../../platform/notices";
import { focusLayers } from "../../platform/ui/focus_layers";
import { pageMeasuringDevice } from "../../document/plan/plan_document";
import { MAX_PASTED_RECORDS, pasteRecords, refusedForNumber } from "./paste_records";
import { insertionPose } from "../../editor/core/insertion";
import type { VectorEditor } from "../../editor/core/vector_editor";
import type { DroppedFile } from "../import/import_files";
import { IMPORT_EXTENSIONS } from "../import/import_rank";
import { fillIn } from "../import/import_texts";
import { clipboardText } from "./clipboard_texts";
import { attachFileDrop, DROP_SIZE_CAP } from "./file_drop";
import { dispatchPaste, type PasteHandlers } from "./paste_dispatch";
import { pasteItems } from "./paste_items";
import { pastedTextBox } from "./pasted_text";

export interface WindowPasteParts {
  editor: VectorEditor;
  /** The window's import of a batch of files. */
  importFiles(batch: readonly DroppedFile[]): Promise<void>;
}

export function windowPasteHandlers(parts: WindowPasteParts): PasteHandlers {
  const { editor } = parts;
  return {
    elementData: (json) => {
      const pasted = pasteRecords(editor, json);
      if (typeof pasted !== "string") return "pasted";
      if (!refusedForNumber(pasted)) return "none";
      notify("warning", fillIn(clipboardText("too-many-records", "Nothing was pasted: one paste inserts at most {0} elements."), String(MAX_PASTED_RECORDS)));
      return "refused";
    },
    importFiles: async (files) => {
      if (files.length === 0) return false;
      await parts.importFiles(files);
      return true;
    },
    textBox: (text, html) => {
      const box = pastedTextBox(text, html, pageMeasuringDevice());
      if (box === undefined) return false;
      box.context = editor.model.context;
      box.setPoseParts(insertionPose(editor, box));
      editor.model.renumber([box]);
      editor.addElements(undefined, [box], true);
      return true;
    },
  };
}

/** Makes the dispatch the editor's paste handler and listens for drops on the page; answers the drop's remover. */
export function installWindowPaste(parts: WindowPasteParts): () => void {
  const handlers = windowPasteHandlers(parts);
  parts.editor.callbacks.pasteHandler = async (input) => {
    const taken = await dispatchPaste(pasteItems(input), handlers);
    if (taken === undefined) notify("info", clipboardText("nothing-to-paste", "Nothing to paste: the clipboard holds nothing the plan can take."));
    return taken !== undefined;
  };
  const accepted = new Set(IMPORT_EXTENSIONS);
  return attachFileDrop(document, {
    onMainPage: () => focusLayers().depth === 1,
    canEdit: () => true,
    accepts: (extension) => accepted.has(extension),
    dispatch: (items) => dispatchPaste(items, handlers),
    refused: (name, reason) =>
      notify(
        "warning",
        reason === "size"
          ? fillIn(clipboardText("drop-too-large", "{0} is larger than {1} MB and was not read."), name, String(DROP_SIZE_CAP / (1024 * 1024)))
          : fillIn(clipboardText("drop-not-importable", "{0} is not a kind of file the plan can import."), name),
      ),
    urlDropped: () => notify("info", clipboardText("url-dropped", "A web address cannot be dropped on the plan: save the file it names and drop the file.")),
    log: (message, error) => console.error(message, error),
  });
}
