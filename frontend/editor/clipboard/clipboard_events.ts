// The page's copy, cut and paste events for one plan editor, while the page
// has no edit-action routing of its own: when the focus is not in a field
// that keeps its clipboard, copy and cut write the editor's payload (text and
// the element JSON) into the event's clipboard data, and paste hands the
// event's text and JSON to the editor.
import { keyBelongsToTarget } from "../commands/key_events";
import type { VectorEditor } from "../core/vector_editor";

export const JSON_TYPE = "text/json";

function ownsClipboard(target: EventTarget | null): boolean {
  return keyBelongsToTarget(target, "v");
}

/** Listens on the document; answers the remover. */
export function attachClipboardEvents(editor: VectorEditor, doc: Document = document): () => void {
  const copy = (cut: boolean) => (event: ClipboardEvent) => {
    if (ownsClipboard(event.target) || !editor.canPerform("copy") || event.clipboardData === null) return;
    event.preventDefault();
    const data = event.clipboardData;
    const payload = editor.copyPayloadNow();
    data.setData("text/plain", payload.text);
    data.setData(JSON_TYPE, payload.json);
    if (payload.svg !== undefined) data.setData("image/svg+xml", payload.svg);
    if (cut) editor.perform("delete");
  };
  const paste = (event: ClipboardEvent) => {
    if (ownsClipboard(event.target) || !editor.canPerform("paste") || event.clipboardData === null) return;
    event.preventDefault();
    const json = event.clipboardData.getData(JSON_TYPE);
    const text = event.clipboardData.getData("text/plain");
    void editor.pasteClipboard(json === "" ? { text } : { text, json });
  };
  const onCopy = copy(false);
  const onCut = copy(true);
  doc.addEventListener("copy", onCopy);
  doc.addEventListener("cut", onCut);
  doc.addEventListener("paste", paste);
  return () => {
    doc.removeEventListener("copy", onCopy);
    doc.removeEventListener("cut", onCut);
    doc.removeEventListener("paste", paste);
  };
}
