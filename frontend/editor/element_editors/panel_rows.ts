// Rows of an editor's property panel, each bound to one value: a labelled
// check box and a labelled number field. The caption is the text of the
// given key (namespace "app"); the row's class is the key with "-" for "/".
import { tr } from "../../platform/i18n/page_translator";
import { NumberInput, type NumberInputOptions } from "../../io/widgets/number_input";

function captionRow(container: HTMLElement, key: string): HTMLLabelElement {
  const row = container.ownerDocument.createElement("label");
  row.className = key.replace(/\//g, "-");
  container.append(row);
  return row;
}

export function checkRow(container: HTMLElement, key: string, label: string, value: boolean, onChange: (on: boolean) => void): HTMLInputElement {
  const row = captionRow(container, key);
  const box = container.ownerDocument.createElement("input");
  box.type = "checkbox";
  box.checked = value;
  box.addEventListener("change", () => onChange(box.checked));
  row.append(box, tr(key, label));
  return box;
}

export function numberRow(container: HTMLElement, key: string, label: string, options: NumberInputOptions): NumberInput {
  const row = captionRow(container, key);
  row.textContent = tr(key, label);
  const input = new NumberInput(options);
  row.append(input.element);
  return input;
}
