// Small form pieces of the terrain dialogs and panel: a labelled field and a
// number input.

/** A label of the class holding the text and the input. */
export function labelledField(className: string, label: string, input: HTMLElement): HTMLElement {
  const row = document.createElement("label");
  row.className = className;
  const text = document.createElement("span");
  text.textContent = label;
  row.append(text, input);
  return row;
}

export function numberInput(value: number): HTMLInputElement {
  const input = document.createElement("input");
  input.type = "number";
  input.step = "any";
  input.value = String(value);
  return input;
}
