// The "Layers" tool window: one row per layer with "Visibility", "Lock",
// "Display" (normal, faint, wireframe), the layer's number and "Name", the
// row actions "Rename" and "Delete Layer" (never for the last layer), and
// "Add Layer" and "Show all layers" below. Every change is one step of the
// plan's history; deleting a layer takes its elements to no layer in the same
// step.
import { tr } from "../../platform/i18n/page_translator";
import type { LayerDisplay, LayerRecord } from "../../document/plan/layers";
import type { VectorEditor } from "../core/vector_editor";
import type { ToolWindow } from "../modes/tool_window";
import type { LayerEdits } from "./layer_edits";
import { addLayer, renameLayer, setLayerOf } from "./layer_picker";
import { elementsOfLayer } from "../../document/plan/model_helpers";

const PREFIX = "layers-tool";
const DISPLAYS: readonly LayerDisplay[] = ["normal", "faint", "wireframe"];

function text(key: string, fallback: string): string {
  return tr(`${PREFIX}/${key}`, fallback);
}

/** Deletes a layer; its elements are on no layer afterwards. The last layer stays. */
export function deleteLayer(editor: VectorEditor, edits: LayerEdits, name: string): boolean {
  if (edits.layers.size <= 1 || edits.layers.get(name) === undefined) return false;
  const onLayer = elementsOfLayer(editor.model, name);
  editor.model.inChangeGroup(() => {
    if (onLayer.length > 0) setLayerOf(editor, onLayer, "");
    edits.change((layers) => {
      const rest = layers.layers.filter((layer) => layer.name !== name).map((layer) => ({ ...layer }));
      layers.clear();
      for (const layer of rest) layers.add(layer);
    });
  });
  return true;
}

/** Changes one layer's record in one step. */
export function updateLayer(edits: LayerEdits, name: string, change: (layer: LayerRecord) => void): void {
  edits.change((layers) => {
    const layer = layers.get(name);
    if (layer !== undefined) change(layer);
  });
}

export function showAllLayers(edits: LayerEdits): void {
  edits.change((layers) => {
    for (const layer of layers.layers) layers.get(layer.name)!.visible = true;
  });
}

function cell(row: HTMLElement, content: Node | string, className: string): void {
  const td = document.createElement("td");
  td.className = className;
  td.append(content);
  row.append(td);
}

function checkbox(checked: boolean, title: string, change: (on: boolean) => void): HTMLInputElement {
  const box = document.createElement("input");
  box.type = "checkbox";
  box.checked = checked;
  box.title = title;
  box.addEventListener("change", () => change(box.checked));
  return box;
}

function button(className: string, label: string, action: () => void): HTMLButtonElement {
  const b = document.createElement("button");
  b.type = "button";
  b.className = className;
  b.textContent = label;
  b.addEventListener("click", action);
  return b;
}

/** The window's content for the layers as they are now. */
export function layersTable(editor: VectorEditor, edits: LayerEdits): HTMLElement {
  const form = document.createElement("div");
  form.className = "layers-tool";
  const table = document.createElement("table");
  const head = document.createElement("tr");
  for (const [key, label] of [
    ["visibility", "Visibility"],
    ["lock", "Lock"],
    ["display", "Display"],
    ["number", "#"],
    ["name", "Name"],
    ["actions", ""],
  ] as const) {
    const th = document.createElement("th");
    th.textContent = label === "" || label === "#" ? label : text(key, label);
    head.append(th);
  }
  table.append(head);
  const sorted = [...edits.layers.layers].sort((a, b) => a.name.localeCompare(b.name, undefined, { numeric: true }));
  for (const layer of sorted) {
    const row = document.createElement("tr");
    row.className = "layer-row";
    row.dataset.layer = layer.name;
    cell(row, checkbox(layer.visible, text("visibility", "Visibility"), (on) => updateLayer(edits, layer.name, (l) => (l.visible = on))), "layer-visible");
    cell(row, checkbox(layer.locked, text("lock", "Lock"), (on) => updateLayer(edits, layer.name, (l) => (l.locked = on))), "layer-locked");
    const display = document.createElement("select");
    for (const value of DISPLAYS) {
      const option = document.createElement("option");
      option.value = value;
      option.textContent = text(`display-${value}`, value);
      display.append(option);
    }
    display.value = DISPLAYS.includes(layer.display) ? layer.display : "normal";
    display.addEventListener("change", () => updateLayer(edits, layer.name, (l) => (l.display = display.value as LayerDisplay)));
    cell(row, display, "layer-display");
    cell(row, layer.name, "layer-number");
    cell(row, layer.alias || layer.name, "layer-name");
    const actions = document.createElement("span");
    actions.append(button("rename-layer", text("rename", "Rename"), () => void renameLayer(edits, layer.name, text("new-name", "New name"), text("rename-title", "Rename Layer"))));
    if (edits.layers.size > 1) actions.append(button("delete-layer", text("delete", "Delete Layer"), () => void deleteLayer(editor, edits, layer.name)));
    cell(row, actions, "layer-actions");
    table.append(row);
  }
  const footer = document.createElement("div");
  footer.className = "layers-tool-footer";
  footer.append(button("add-layer", text("add", "Add Layer"), () => void addLayer(edits)), button("show-all-layers", text("show-all", "Show all layers"), () => showAllLayers(edits)));
  form.append(table, footer);
  return form;
}

/** Opens the "Layers" window, or closes it when it is open; it follows every change of the layers. */
export function layersToolToggle(editor: VectorEditor, edits: LayerEdits): () => void {
  let open: ToolWindow | undefined;
  const fill = () => {
    if (open === undefined || !open.isOpen) return;
    open.body.replaceChildren(layersTable(editor, edits));
    open.fitHeightToContent();
  };
  edits.onChange(fill);
  return () => {
    if (open?.isOpen) {
      open.close();
      open = undefined;
      return;
    }
    open = editor.ui.openToolWindow({ id: "layers-tool", title: text("title", "Layers") });
    fill();
  };
}
