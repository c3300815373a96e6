// The form over a rail display record shared by "Rail display" and "Display
// Settings": sections of rows, each a three-way flag choice (unset, on, off),
// a colour button that allows no colour (unset), a number field whose empty
// text is unset, or a choice whose first entry is unset. The dialogs give the
// rows and their texts; the form reports every change with the whole record.
import { ColorButton } from "../../io/widgets/color_button";
import type { SettingsRegistry } from "../../platform/settings/settings_registry";
import { element } from "../../platform/ui/element";
import type { RailDisplay } from "../../track/drawing/display_bits";

type FlagKey = { [K in keyof RailDisplay]-?: NonNullable<RailDisplay[K]> extends boolean ? K : never }[keyof RailDisplay];
type NumberKey = "textHeight" | "lineWidth";
type ColorKey = "color" | "beddingColor" | "sleeperColor";
type ChoiceKey = "lineStyle" | "showElementName";

export type FormRow =
  | { kind: "flag"; key: FlagKey; label: string; hint?: string; color?: ColorKey }
  | { kind: "color"; key: ColorKey; label: string }
  | { kind: "number"; key: NumberKey; label: string; minimum: number; step: number; read: (value: number) => number; shown?: (value: number) => number }
  | { kind: "choice"; key: ChoiceKey; label: string; choices: readonly [value: string, text: string][] };

export interface FormSection {
  id: string;
  title: string;
  rows: FormRow[];
}

export interface RailDisplayFormOptions {
  start: RailDisplay;
  sections: FormSection[];
  /** The texts of unset, on and off. */
  flagTexts: readonly [string, string, string];
  /** The keys marked with the text, for example those the display overrides force. */
  marked?: { keys: ReadonlySet<keyof RailDisplay>; text: string };
  settings: SettingsRegistry;
  saveSettings?: () => void;
  onChange?(display: RailDisplay): void;
}

export interface RailDisplayForm {
  readonly element: HTMLElement;
  value(): RailDisplay;
  /** Shows a record without reporting it. */
  show(display: RailDisplay): void;
}

const FLAG_VALUES = ["", "on", "off"] as const;

export function railDisplayForm(options: RailDisplayFormOptions): RailDisplayForm {
  let current: RailDisplay = { ...options.start };
  const refreshers: (() => void)[] = [];
  const changed = () => options.onChange?.({ ...current });
  const assign = (key: keyof RailDisplay, value: unknown) => {
    const next = { ...current } as Record<string, unknown>;
    if (value === undefined) delete next[key];
    else next[key] = value;
    current = next as RailDisplay;
    changed();
  };

  const mark = (key: keyof RailDisplay, row: HTMLElement) => {
    if (options.marked?.keys.has(key)) row.append(element("span", "rail-display-overridden", options.marked.text));
  };

  const colorButton = (key: ColorKey, label: string) => {
    const button = new ColorButton({
      color: current[key],
      allowTransparency: true,
      allowUnset: true,
      settings: options.settings,
      ...(options.saveSettings ? { saveSettings: options.saveSettings } : {}),
      hint: label,
      onChange: (color) => assign(key, color),
    });
    button.element.dataset.field = key;
    refreshers.push(() => button.setColor(current[key]));
    return button.element;
  };

  const select = (key: string, choices: readonly (readonly [string, string])[], value: () => string, set: (text: string) => void) => {
    const box = element("select", "rail-display-select");
    box.dataset.field = key;
    for (const [choice, text] of choices) {
      const option = element("option", "", text);
      option.value = choice;
      box.append(option);
    }
    box.addEventListener("change", () => set(box.value));
    refreshers.push(() => (box.value = value()));
    return box;
  };

  const rowOf = (row: FormRow): HTMLElement => {
    const line = element("div", "rail-display-row");
    const label = element("label", "rail-display-label", row.label);
    line.append(label);
    switch (row.kind) {
      case "flag": {
        const choices = FLAG_VALUES.map((value, i) => [value, options.flagTexts[i]!] as const);
        const flag = row.key;
        const box = select(flag, choices, () => (current[flag] === undefined ? "" : current[flag] ? "on" : "off"), (text) => assign(flag, text === "" ? undefined : text === "on"));
        if (row.hint !== undefined) label.title = row.hint;
        line.append(box);
        if (row.color !== undefined) line.append(colorButton(row.color, row.label));
        break;
      }
      case "color":
        line.append(colorButton(row.key, row.label));
        break;
      case "number": {
        const field = element("input", "rail-display-number");
        field.type = "number";
        field.min = String(row.minimum);
        field.step = String(row.step);
        field.dataset.field = row.key;
        const key = row.key;
        field.addEventListener("change", () => {
          const text = field.value.trim();
          const number = Number(text);
          if (text === "") assign(key, undefined);
          else if (Number.isFinite(number)) assign(key, row.read(Math.max(row.minimum, number)));
          refresh();
        });
        refreshers.push(() => {
          const value = current[key];
          field.value = value === undefined ? "" : String(row.shown?.(value) ?? value);
        });
        line.append(field);
        break;
      }
      case "choice": {
        const key = row.key;
        line.append(select(key, row.choices, () => current[key] ?? "", (text) => assign(key, text === "" ? undefined : text)));
        break;
      }
    }
    mark(row.key, line);
    return line;
  };

  const refresh = () => {
    for (const refresher of refreshers) refresher();
  };

  const form = element("div", "rail-display-form");
  for (const section of options.sections) {
    const part = element("fieldset", "rail-display-section");
    part.dataset.section = section.id;
    part.append(element("legend", "", section.title), ...section.rows.map(rowOf));
    form.append(part);
  }
  refresh();
  return {
    element: form,
    value: () => ({ ...current }),
    show(display) {
      current = { ...display };
      refresh();
    },
  };
}
