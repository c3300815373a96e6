// The popup list of single-choice fields: entries below an anchor, arrow keys
// moving over the choosable ones cyclically, Enter or Space choosing; a
// choice or a click outside closes it and answers the selected id (unchanged
// after a click outside).
import { focusLayers } from "./focus_layers";
import { iconSvg } from "./icons";
import { placeElement, type Rect } from "./placement";

export interface ListOption {
  id: string;
  text: string;
  /** SVG path data of the option's icons. */
  icons?: string[];
  title?: string;
  bold?: boolean;
  disabled?: boolean;
  /** A header row that cannot be chosen. */
  header?: boolean;
}

export const isChoosableOption = (option: ListOption) => !option.disabled && !option.header;

export function optionContent(option: ListOption): Node[] {
  const nodes: Node[] = (option.icons ?? []).map((icon) => iconSvg(icon, { width: 16, height: 16 }));
  const text = document.createElement("span");
  text.textContent = option.text;
  if (option.bold) text.style.fontWeight = "bold";
  nodes.push(text);
  return nodes;
}

export function openPopupList(options: readonly ListOption[], selected: string, anchor: Rect): Promise<string> {
  const blanket = document.createElement("div");
  blanket.className = "popup-blanket";
  blanket.dataset.transient = "true";
  const list = document.createElement("div");
  list.className = "popup-menu popup-list";
  list.setAttribute("role", "listbox");
  const rows = options.map((option) => {
    const row = document.createElement("div");
    row.className = "popup-menu-entry";
    row.dataset.id = option.id;
    row.setAttribute("role", "option");
    row.setAttribute("aria-selected", String(option.id === selected));
    if (option.header) row.classList.add("header");
    if (option.disabled) row.classList.add("disabled");
    row.tabIndex = isChoosableOption(option) ? 0 : -1;
    if (option.title !== undefined) row.title = option.title;
    row.append(...optionContent(option));
    list.append(row);
    return row;
  });
  blanket.append(list);
  document.body.append(blanket);
  placeElement(list, anchor, "below");
  const layers = focusLayers();
  const layer = layers.push(blanket);

  return new Promise<string>((resolve) => {
    const finish = (id: string) => {
      layers.remove(layer);
      blanket.remove();
      resolve(id);
    };
    const move = (step: 1 | -1) => {
      const at = rows.indexOf(document.activeElement as HTMLDivElement);
      for (let i = 1; i <= rows.length; i++) {
        const next = (((at + step * i) % rows.length) + rows.length) % rows.length;
        if (isChoosableOption(options[next]!)) return rows[next]!.focus({ preventScroll: true });
      }
    };
    rows.forEach((row, index) =>
      row.addEventListener("click", () => {
        if (isChoosableOption(options[index]!)) finish(options[index]!.id);
      }),
    );
    layer.on(document, "keydown", (event) => {
      if (event.key === "ArrowDown" || event.key === "ArrowUp") {
        event.preventDefault();
        move(event.key === "ArrowDown" ? 1 : -1);
      } else if (event.key === "Enter" || event.key === " ") {
        const at = rows.indexOf(document.activeElement as HTMLDivElement);
        if (at >= 0 && isChoosableOption(options[at]!)) {
          event.preventDefault();
          finish(options[at]!.id);
        }
      } else if (event.key === "Escape") {
        event.preventDefault();
        finish(selected);
      }
    });
    layer.on(document, "pointerdown", (event) => {
      if (!(event.target instanceof Node && list.contains(event.target))) finish(selected);
    });
    const current = rows[options.findIndex((option) => option.id === selected)];
    if (current && current.tabIndex === 0) current.focus({ preventScroll: true });
    else move(1);
  });
}
