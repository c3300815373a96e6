// The stroke and fill colour buttons: a colour dialog for the selection's
// "color" or "fillcolor" attribute, previewed live inside one transaction
// (kept on "OK", rolled back otherwise); the chosen colour becomes the
// editor's colour for new drawing elements.
import { tr } from "../../platform/i18n/page_translator";
import { openDialog } from "../../platform/ui/dialog";
import { formatColor, parseColor, type Rgba } from "../../document/syntax/attribute_texts";
import type { VectorEditor } from "../core/vector_editor";

function hex(color: Rgba): string {
  const byte = (v: number) => Math.round(Math.min(1, Math.max(0, v)) * 255).toString(16).padStart(2, "0");
  return `#${byte(color.r)}${byte(color.g)}${byte(color.b)}`;
}

function fromHex(text: string): Rgba | undefined {
  const match = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(text);
  if (match === null) return undefined;
  return { r: parseInt(match[1]!, 16) / 255, g: parseInt(match[2]!, 16) / 255, b: parseInt(match[3]!, 16) / 255, a: 1 };
}

/** Opens the dialog; answers the chosen colour, or undefined when cancelled. */
export async function chooseColor(editor: VectorEditor, attribute: "color" | "fillcolor"): Promise<Rgba | undefined> {
  const current = attribute === "color" ? editor.strokeColor : editor.fillColor;
  const selected = editor.selectedElements();
  const first = selected[0]?.getAttribute(attribute);
  const start = (first !== undefined ? parseColor(first) : undefined) ?? current;
  const input = document.createElement("input");
  input.type = "color";
  input.className = "color-choice-input";
  input.value = hex(start);
  const model = editor.model;
  const previewing = selected.length > 0;
  if (previewing) model.beginChangeGroup();
  input.addEventListener("input", () => {
    const color = fromHex(input.value);
    if (color === undefined || !previewing) return;
    model.setAttribute(selected, attribute, formatColor(color));
    editor.rebuildScene();
  });
  const title = attribute === "color" ? tr("drawing-toolbar/set-stroke-color", "Set stroke color") : tr("drawing-toolbar/set-fill-color", "Set fill color");
  const result = await openDialog(title, input, ["CLOSE", "OK"]);
  const chosen = result === "OK" ? fromHex(input.value) : undefined;
  if (previewing) {
    if (chosen !== undefined) {
      model.setAttribute(selected, attribute, formatColor(chosen));
      model.endChangeGroup();
    } else {
      model.discardChangeGroup();
    }
    editor.rebuildScene();
  }
  if (chosen === undefined) return undefined;
  if (attribute === "color") editor.strokeColor = chosen;
  else editor.fillColor = chosen;
  return chosen;
}
