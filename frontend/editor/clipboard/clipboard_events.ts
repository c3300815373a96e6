// The plan editor as a component of the page's edit routing: copy and cut
// give the editor's payload (text, the element JSON and, when drawn, SVG),
// paste hands what the paste event holds (text, JSON, SVG, HTML, files) to
// the editor (in the desktop shell the events run the editor's own copy,
// cut and paste, which go through the shell's clipboard), and the other
// edit commands go to the editor's own actions. The routing asks the editor
// only when the focus is not in a field or editor that answers itself.
import { editRouting, registerEditComponent, type EditCommand, type EditTarget } from "../../platform/ui/edit_routing";
import type { VectorEditor } from "../core/vector_editor";

export const JSON_TYPE = "text/json";
export const SVG_TYPE = "image/svg+xml";

const editorTargets = new WeakSet<EditTarget>();

/** Whether a routing target is a plan editor (whose commands run through the editor itself). */
export function isPlanEditorTarget(target: EditTarget): boolean {
  return editorTargets.has(target);
}

export function editorEditTarget(editor: VectorEditor): EditTarget {
  const target: EditTarget = {
    // Its copy writes every format through the shell and its paste reads the shell's clipboard.
    clipboardCommands: true,
    canPerform: (command) => editor.canPerform(command),
    perform: (command) => editor.perform(command),
    copyPayload() {
      if (!editor.canPerform("copy")) return undefined;
      const payload = editor.copyPayloadNow();
      return { text: payload.text, formats: { [JSON_TYPE]: payload.json, ...(payload.svg === undefined ? {} : { [SVG_TYPE]: payload.svg }) } };
    },
    pasteClipboard(clipboard) {
      const json = clipboard.formats?.[JSON_TYPE];
      const svg = clipboard.formats?.[SVG_TYPE];
      return editor.pasteClipboard({
        text: clipboard.text,
        from: "event",
        ...(json === undefined ? {} : { json }),
        ...(svg === undefined ? {} : { svg }),
        ...(clipboard.html === undefined ? {} : { html: clipboard.html }),
        ...(clipboard.files === undefined || clipboard.files.length === 0 ? {} : { files: clipboard.files }),
      });
    },
  };
  editorTargets.add(target);
  return target;
}

/**
 * Runs an edit command where the page's routing sends it: a text editor or
 * field that answers it, else the plan editor.
 */
export function routedEditCommand(editor: VectorEditor, command: EditCommand): void {
  const target = typeof document === "undefined" ? undefined : editRouting().target(command);
  if (target !== undefined && !isPlanEditorTarget(target)) target.perform(command);
  else void editor.perform(command);
}

/** Registers the editor for the elements inside `element` (the page's body for the main window); answers the remover. */
export function attachClipboardEvents(editor: VectorEditor, element: Element = document.body): () => void {
  editRouting();
  return registerEditComponent(element, editorEditTarget(editor));
}
