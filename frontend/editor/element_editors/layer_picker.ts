// The layer picker: a choice of the plan's layers (sorted, hidden and locked
// ones marked, "No layer" first) with "Add layer…" (a layer under the next
// free number, named by the user) and "Rename layer…"; and the "Set Layer"
// dialog built on it, whose OK sets the layer of every selected element in
// one step. Adding and renaming are steps of their own.
import { tr } from "../../platform/i18n/page_translator";
import { openDialog } from "../../platform/ui/dialog";
import { promptText } from "../../platform/ui/message_dialogs";
import { PositionedElement } from "../../document/elements/positioned_element";
import { newLayer, type LayerRecord, type LayerSet } from "../../document/plan/layers";
import type { VectorEditor } from "../core/vector_editor";
import type { LayerEdits } from "./layer_edits";

const NO_LAYER = "";

export function layerText(layer: LayerRecord): string {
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

/** Sets the layer of the positioned elements of the selection, "No layer" clearing it; the model's change rebuilds the scene. */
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
}

/** Asks for a name and adds a layer under the next free number (mode 3); answers its name, or none when cancelled. */
export async function addLayer(edits: LayerEdits): Promise<string | undefined> {
  const name = nextLayerName(edits.layers);
  const alias = await promptText(tr("layer-picker/name", "Layer name"), `${tr("layer-picker/default-name", "Layer")} ${name}`);
  if (alias === null || alias === "") return undefined;
  edits.change((layers) => layers.add({ ...newLayer(name), alias }));
  return name;
}

/** Asks for the layer's new display name and sets it. */
export async function renameLayer(edits: LayerEdits, name: string, label = tr("layer-picker/name", "Layer name"), title?: string): Promise<void> {
  const layer = edits.layers.get(name);
  if (layer === undefined) return;
  const alias = await promptText(label, layer.alias || layer.name, title);
  if (alias === null || alias === "") return;
  edits.change((layers) => {
    const record = layers.get(name);
    if (record !== undefined) record.alias = alias;
  });
}

/** The picker's controls: the choice, "Add layer…" and "Rename layer…". */
export function layerPicker(edits: LayerEdits, chosen: string): { element: HTMLElement; select: HTMLSelectElement } {
  const layers = edits.layers;
  const element = document.createElement("div");
  element.className = "layer-picker";
  const caption = document.createElement("label");
  caption.textContent = tr("layer-picker/choose", "Choose layer");
  const select = document.createElement("select");
  select.className = "layer-choice";
  caption.append(select);
  fillChoice(select, layers, chosen);
  const button = (className: string, text: string, run: () => Promise<void>) => {
    const b = document.createElement("button");
    b.type = "button";
    b.className = className;
    b.textContent = text;
    b.addEventListener("click", () => void run());
    return b;
  };
  const add = button("add-layer", tr("layer-picker/add", "Add layer…"), async () => {
    const name = await addLayer(edits);
    fillChoice(select, layers, name ?? select.value);
  });
  const rename = button("rename-layer", tr("layer-picker/rename", "Rename layer…"), async () => {
    if (select.value === NO_LAYER) return;
    await renameLayer(edits, select.value);
    fillChoice(select, layers, select.value);
  });
  element.append(caption, add, rename);
  return { element, select };
}

export async function setLayerDialog(editor: VectorEditor, edits: LayerEdits): Promise<void> {
  const elements = editor.selection.normalised().filter((e): e is PositionedElement => e instanceof PositionedElement);
  if (elements.length === 0) return;
  const picker = layerPicker(edits, elements[0]!.layer ?? NO_LAYER);
  const content = document.createElement("div");
  content.className = "set-layer-dialog";
  content.append(picker.element);
  const result = await openDialog(tr("layer-picker/set-layer", "Set Layer"), content, ["CLOSE", "OK"]);
  if (result === "OK") setLayerOf(editor, elements, picker.select.value);
}
