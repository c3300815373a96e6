// The stroke and fill colour buttons: the colour selector for the selection's
// "color" or "fillcolor" attribute (with the plan's used colours), previewed live inside one transaction
// (kept on "OK", rolled back otherwise); the chosen colour becomes the
// editor's colour for new drawing elements.
import { tr } from "../../platform/i18n/page_translator";
import { openDialog } from "../../platform/ui/dialog";
import { formatColor, parseColor, type Rgba } from "../../document/syntax/attribute_texts";
import type { VectorEditor } from "../core/vector_editor";
import { ColorSelector } from "../../io/widgets/color_dialog";

/** The distinct colours of an attribute over the plan's elements, at most `limit`, in the order met. */
export function usedColors(editor: VectorEditor, attribute: "color" | "fillcolor", limit = 40): Rgba[] {
  const seen = new Set<string>();
  const colors: Rgba[] = [];
  for (const element of editor.model.allElements()) {
    const text = element.getAttribute(attribute);
    const color = text === undefined ? undefined : parseColor(text);
    if (color === undefined || seen.has(formatColor(color))) continue;
    seen.add(formatColor(color));
    colors.push(color);
    if (colors.length >= limit) break;
  }
  return colors;
}

/** Opens the dialog; answers the chosen colour, or undefined when cancelled. */
export async function chooseColor(editor: VectorEditor, attribute: "color" | "fillcolor", saveSettings?: () => void): Promise<Rgba | undefined> {
  const current = attribute === "color" ? editor.strokeColor : editor.fillColor;
  const selected = editor.selectedElements();
  const first = selected[0]?.getAttribute(attribute);
  const start = (first !== undefined ? parseColor(first) : undefined) ?? current;
  const model = editor.model;
  const previewing = selected.length > 0;
  if (previewing) model.beginChangeGroup();
  const selector = new ColorSelector({
    color: start,
    allowTransparency: true,
    settings: editor.settings,
    ...(saveSettings ? { saveSettings } : {}),
    used: { stroke: usedColors(editor, "color"), fill: usedColors(editor, "fillcolor") },
    onChange: (color) => {
      if (color === undefined || !previewing) return;
      model.setAttribute(selected, attribute, formatColor(color));
      editor.rebuildScene();
    },
  });
  const title = attribute === "color" ? tr("drawing-toolbar/set-stroke-color", "Set stroke color") : tr("drawing-toolbar/set-fill-color", "Set fill color");
  const result = await openDialog(title, selector.element, ["CLOSE", "OK"]);
  selector.close();
  const chosen = result === "OK" ? selector.color : undefined;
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
