// The "Set Layer" dialog: a choice of the plan's layers (sorted, hidden and
// locked ones marked, "No layer" first) with "Add layer…", which adds a layer
// under the next free number; OK sets the layer of every selected element in
// one step.
import { tr } from "../../platform/i18n/page_translator";
import { openDialog } from "../../platform/ui/dialog";
import { promptText } from "../../platform/ui/message_dialogs";
import { PositionedElement } from "../../document/elements/positioned_element";
import { newLayer, type LayerRecord, type LayerSet } from "../../document/plan/layers";
import type { VectorEditor } from "../core/vector_editor";

const NO_LAYER = "";

function layerText(layer: LayerRecord): string {
  const marks = [!layer.visible ? tr("layer-picker/hidden", "hidden") : "", layer.locked ? tr("layer-picker/locked", "locked") : ""].filter((m) => m !== "");
  return [layer.alias || layer.name, ...marks].join(" ");
}

/** The next free numeric layer name. */
export function nextLayerName(layers: LayerSet): string {
  let number = 0;
  for (const layer of layers.layers) if (/^\d+$/.test(layer.name)) number = Math.max(number, Number(layer.name) + 1);
  return String(number);
}

function fillChoice(select: HTMLSelectElement, layers: LayerSet, chosen: string): void {
  select.replaceChildren();
  const option = (value: string, text: string) => {
    const element = select.ownerDocument.createElement("option");
    element.value = value;
    element.textContent = text;
    select.append(element);
  };
  option(NO_LAYER, tr("layer-picker/no-layer", "No layer"));
  const sorted = [...layers.layers].sort((a, b) => a.name.localeCompare(b.name, undefined, { numeric: true }));
  for (const layer of sorted) option(layer.name, layerText(layer));
  select.value = chosen;
}

/** Sets the layer of the positioned elements of the selection, "No layer" clearing it. */
export function setLayerOf(editor: VectorEditor, elements: readonly PositionedElement[], layer: string): void {
  const model = editor.model;
  model.inChangeGroup(() => {
    if (layer !== NO_LAYER) {
      model.setAttribute(elements, "layer", layer);
      return;
    }
    for (const element of elements) {
      const copy = element.clone() as PositionedElement;
      copy.layer = undefined;
      model.replace(element.id, copy);
    }
  });
  editor.rebuildScene();
}

export async function setLayerDialog(editor: VectorEditor): Promise<void> {
  const layers = editor.layers;
  const elements = editor.selection.normalised().filter((e): e is PositionedElement => e instanceof PositionedElement);
  if (layers === undefined || elements.length === 0) return;
  const content = document.createElement("div");
  content.className = "set-layer-dialog";
  const caption = document.createElement("label");
  caption.textContent = tr("layer-picker/choose", "Choose layer");
  const select = document.createElement("select");
  select.className = "layer-choice";
  caption.append(select);
  fillChoice(select, layers, elements[0]!.layer ?? NO_LAYER);
  const add = document.createElement("button");
  add.type = "button";
  add.className = "add-layer";
  add.textContent = tr("layer-picker/add", "Add layer…");
  add.addEventListener("click", () => {
    const name = nextLayerName(layers);
    void promptText(tr("layer-picker/name", "Layer name"), `${tr("layer-picker/default-name", "Layer")} ${name}`).then((alias) => {
      if (alias === null || alias === "") return;
      layers.add({ ...newLayer(name), alias });
      fillChoice(select, layers, name);
    });
  });
  content.append(caption, add);
  const result = await openDialog(tr("layer-picker/set-layer", "Set Layer"), content, ["CLOSE", "OK"]);
  if (result === "OK") setLayerOf(editor, elements, select.value);
}
