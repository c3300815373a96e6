// Array input: a table of entries, one row each, with a column per field
// (a number with its unit, a check box or a choice). Each row has "Remove
// entry", "Move up" and "Move down"; below the table "Add", "Copy the list as
// text" and "Replace the list from the clipboard". The widget keeps no
// values of its own: every change goes to its owner as one `ArrayEdit`, and
// the owner shows the entries anew with `show`.
//
// The list text is one entry per line with its cells separated by tabs
// (numbers with "." as decimal point, check boxes as "true" / "false",
// choices by id), which spreadsheets read and write as well.
import { tr } from "../../platform/i18n/page_translator";
import { element } from "../../platform/ui/element";
import { ICON_PATHS, iconSvg } from "../../platform/ui/icons";
import { readClipboardText } from "../../platform/clipboard";
import { platformBridge } from "../../platform/platform_bridge";
import { numberText } from "../../editor/units/number_text";
import { parseNumberText } from "./number_input";

export type ArrayCell = number | boolean | string;

export interface ArrayColumn {
  label: string;
  kind: "number" | "check" | "choice";
  /** For numbers: the unit shown in the header, the decimals shown (0: whole numbers) and the bounds. */
  unit?: string;
  decimals?: number;
  minimum?: number;
  maximum?: number;
  /** For choices: the ids with their shown texts. */
  options?: readonly { id: string; text: string }[];
}

export type ArrayEdit =
  | { kind: "add" }
  | { kind: "remove"; index: number }
  | { kind: "move"; from: number; to: number }
  | { kind: "set"; index: number; column: number; value: ArrayCell }
  | { kind: "replace"; entries: ArrayCell[][] };

export interface ArrayInputOptions {
  columns: readonly ArrayColumn[];
  onEdit(edit: ArrayEdit): void;
  /** After Enter took a field's value: where the focus goes (the field's row by default). */
  afterEnter?(row: HTMLElement): void;
  /** The clipboard (the window's by default). */
  copyText?(text: string): Promise<void>;
  pasteText?(): Promise<string>;
}

export const NOT_A_LIST = "Nothing to paste: the clipboard is not a list";

const clamp = (value: number, column: ArrayColumn) => Math.min(column.maximum ?? Infinity, Math.max(column.minimum ?? -Infinity, value));

/** A cell's value from a typed text (a number in the locale's notation, clamped), or undefined when it is none. */
export function cellValue(column: ArrayColumn, text: string, separator?: string): ArrayCell | undefined {
  switch (column.kind) {
    case "number": {
      const value = parseNumberText(text, column.decimals === 0 ? 0 : undefined, separator);
      return value === undefined ? undefined : clamp(value, column);
    }
    case "check":
      return text.trim() === "true" ? true : text.trim() === "false" ? false : undefined;
    default:
      return column.options?.some((option) => option.id === text.trim()) ? text.trim() : undefined;
  }
}

/** The list as text: one entry a line, cells separated by tabs. */
export function arrayText(entries: readonly (readonly ArrayCell[])[]): string {
  return entries.map((entry) => entry.map((cell) => String(cell)).join("\t")).join("\n");
}

/** The entries a list text stands for, or the reason it is none (a line with a wrong cell count or value). */
export function parseArrayText(columns: readonly ArrayColumn[], text: string): ArrayCell[][] | string {
  const lines = text.split(/\r?\n/).filter((line) => line.trim() !== "");
  if (lines.length === 0) return NOT_A_LIST;
  const entries: ArrayCell[][] = [];
  for (const line of lines) {
    const cells = line.split("\t");
    if (cells.length !== columns.length) return NOT_A_LIST;
    const entry: ArrayCell[] = [];
    for (const [i, column] of columns.entries()) {
      const value = cellValue(column, cells[i]!, ".");
      if (value === undefined) return NOT_A_LIST;
      entry.push(value);
    }
    entries.push(entry);
  }
  return entries;
}

/** The icons of the row and list buttons (100 x 100 view box). */
const ICONS = {
  up: "M26 62 L50 38 L74 62",
  down: ICON_PATHS["arrow-down"],
  remove: ICON_PATHS.close,
  copy: "M34 32 L82 32 L82 88 L34 88 Z M20 72 L20 14 L66 14",
  paste: "M26 20 L74 20 L74 88 L26 88 Z M38 12 L62 12 L62 28 L38 28 Z M38 50 L62 50 M38 66 L62 66",
};

/** An icon button (its text the title and accessible name) or, without an icon, a text button. */
function button(className: string, title: string, icon?: keyof typeof ICONS): HTMLButtonElement {
  const result = element("button", className, icon === undefined ? title : "");
  result.type = "button";
  result.title = title;
  result.setAttribute("aria-label", title);
  if (icon !== undefined) result.append(iconSvg(ICONS[icon], { width: 14, height: 14, strokeWidth: 8 }));
  return result;
}

export class ArrayInput {
  readonly element = element("div", "array-input");
  private readonly body = element("div", "array-input-entries");
  private readonly message = element("div", "array-input-message");
  private entries: readonly (readonly ArrayCell[])[] = [];
  /** The entry count the rows were built for. */
  private builtFor = -1;

  constructor(private readonly options: ArrayInputOptions) {
    this.element.style.setProperty("--array-columns", String(options.columns.length));
    const header = element("div", "array-input-header");
    header.append(element("span", "array-input-number"));
    for (const column of options.columns) header.append(element("span", "array-input-caption", column.unit ? `${column.label} (${column.unit})` : column.label));
    const add = button("array-input-add", tr("array-input/add", "Add"));
    add.addEventListener("click", () => options.onEdit({ kind: "add" }));
    const copy = button("array-input-copy", tr("array-input/copy", "Copy the list as text"), "copy");
    copy.addEventListener("click", () => void this.copy());
    const paste = button("array-input-paste", tr("array-input/paste", "Replace the list from the clipboard"), "paste");
    paste.addEventListener("click", () => void this.paste());
    const actions = element("div", "array-input-actions");
    actions.append(add, copy, paste);
    this.element.append(header, this.body, actions, this.message);
  }

  /** Shows the entries: rows are rebuilt when their count changed, else refreshed except the field holding the focus. */
  show(entries: readonly (readonly ArrayCell[])[]): void {
    this.entries = entries;
    if (entries.length !== this.builtFor) this.build(entries.length);
    [...this.body.children].forEach((row, index) => {
      row.querySelectorAll<HTMLInputElement | HTMLSelectElement>("[data-column]").forEach((field) => {
        const column = this.options.columns[Number(field.dataset.column)]!;
        const value = entries[index]![Number(field.dataset.column)]!;
        if (field instanceof HTMLInputElement && field.type === "checkbox") field.checked = value === true;
        else if (field.ownerDocument.activeElement !== field) {
          field.value = column.kind === "number" ? numberText(value as number, column.decimals ?? 1) : String(value);
          field.classList.remove("invalid");
        }
      });
      (row.querySelector(".array-input-up") as HTMLButtonElement).disabled = index === 0;
      (row.querySelector(".array-input-down") as HTMLButtonElement).disabled = index === entries.length - 1;
    });
  }

  private build(count: number): void {
    this.builtFor = count;
    const rows = Array.from({ length: count }, (_, index) => {
      const row = element("div", "array-input-row");
      row.dataset.index = String(index);
      row.append(element("span", "array-input-number", String(index + 1)));
      this.options.columns.forEach((column, c) => row.append(this.field(row, index, column, c)));
      const remove = button("array-input-remove", tr("array-input/remove", "Remove entry"), "remove");
      remove.addEventListener("click", () => this.options.onEdit({ kind: "remove", index }));
      const up = button("array-input-up", tr("array-input/up", "Move up"), "up");
      up.addEventListener("click", () => this.options.onEdit({ kind: "move", from: index, to: index - 1 }));
      const down = button("array-input-down", tr("array-input/down", "Move down"), "down");
      down.addEventListener("click", () => this.options.onEdit({ kind: "move", from: index, to: index + 1 }));
      row.append(up, down, remove);
      return row;
    });
    this.body.replaceChildren(...rows);
  }

  private field(row: HTMLElement, index: number, column: ArrayColumn, c: number): HTMLElement {
    const set = (value: ArrayCell) => {
      if (value !== this.entries[index]?.[c]) this.options.onEdit({ kind: "set", index, column: c, value });
    };
    if (column.kind === "check") {
      const box = element("input", "array-input-check");
      box.type = "checkbox";
      box.addEventListener("change", () => set(box.checked));
      return this.marked(box, column, c);
    }
    if (column.kind === "choice") {
      const select = element("select", "array-input-choice");
      for (const option of column.options ?? []) {
        const item = element("option", "", option.text);
        item.value = option.id;
        select.append(item);
      }
      select.addEventListener("change", () => set(select.value));
      return this.marked(select, column, c);
    }
    const input = element("input", "array-input-field");
    input.type = "text";
    input.spellcheck = false;
    /** Takes the field's value; false when it is no number (the field is marked and keeps it). */
    const commit = (): boolean => {
      const value = cellValue(column, input.value);
      input.classList.toggle("invalid", value === undefined);
      if (value === undefined) return false;
      set(value);
      return true;
    };
    input.addEventListener("change", commit);
    input.addEventListener("keydown", (event) => {
      if (event.key !== "Enter") return;
      event.preventDefault();
      if (!commit()) return;
      if (this.options.afterEnter) this.options.afterEnter(row);
      else {
        row.tabIndex = -1;
        row.focus({ preventScroll: true });
      }
      // The field no longer holds the focus: it shows the value as stored (formatted, clamped).
      this.show(this.entries);
    });
    return this.marked(input, column, c);
  }

  private marked<T extends HTMLElement>(field: T, column: ArrayColumn, c: number): T {
    field.dataset.column = String(c);
    field.title = column.unit ? `${column.label} (${column.unit})` : column.label;
    field.setAttribute("aria-label", column.label);
    return field;
  }

  private async copy(): Promise<void> {
    const text = arrayText(this.entries);
    try {
      await (this.options.copyText ?? ((t: string) => platformBridge().writeClipboard({ text: t })))(text);
      this.message.textContent = tr("array-input/copied", "Copied to clipboard");
    } catch (error) {
      console.error("Failed to copy content to clipboard:", error);
      this.message.textContent = tr("array-input/copy-failed", "Copy failed");
    }
  }

  private async paste(): Promise<void> {
    let text: string;
    try {
      text = this.options.pasteText ? await this.options.pasteText() : await readClipboardText();
    } catch (error) {
      console.error("Paste failed:", error);
      this.message.textContent = tr("array-input/paste-failed", "Paste failed");
      return;
    }
    const entries = parseArrayText(this.options.columns, text);
    if (typeof entries === "string") {
      this.message.textContent = tr("array-input/not-a-list", entries);
      return;
    }
    this.message.textContent = "";
    this.options.onEdit({ kind: "replace", entries });
  }
}
