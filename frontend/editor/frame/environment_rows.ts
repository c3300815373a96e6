// The rows of the "Environment" window: a label and one control each (number,
// check box, choice, colour, text, button, read-out), each shown by its own
// rule; rows marked advanced show only with "All settings". A committed
// control runs its setter, then `commit`, and every row's rule is asked again.
import { formatColor, parseColor, type Rgba } from "../../document/syntax/attribute_texts";
import { NumberInput } from "../../io/widgets/number_input";
import { tr } from "../../platform/i18n/page_translator";
import { element } from "../../platform/ui/element";

export interface NumberField {
  key: string;
  text: string;
  get(): number;
  set(value: number): void;
  minimum?: number;
  maximum?: number;
  decimals?: number;
  step?: number;
  unit?: string;
}

export interface RowRule {
  /** When the row applies; always when not given. */
  shown?: () => boolean;
  /** Shown only with "All settings". */
  advanced?: boolean;
  /** The control changes the window or the clock, not the plan's records: no commit. */
  keepsPlan?: boolean;
}

export type Choices<T> = ReadonlyArray<[value: T, key: string, text: string]>;

export class EnvironmentRows {
  private readonly rows: Array<{ row: HTMLElement; rule: RowRule }> = [];
  /** Read-outs and fields that follow values changing outside the window. */
  private readonly followers: Array<() => void> = [];

  constructor(
    private readonly commit: () => void,
    private readonly allSettings: () => boolean,
  ) {}

  /** Asks every row whether it is shown. */
  refresh(): void {
    for (const { row, rule } of this.rows) row.hidden = (rule.advanced === true && !this.allSettings()) || rule.shown?.() === false;
  }

  /** Refreshes the read-outs and the fields that follow outside changes. */
  follow(): void {
    for (const follower of this.followers) follower();
  }

  private committed(rule: RowRule | undefined): void {
    this.refresh();
    if (rule?.keepsPlan !== true) this.commit();
  }

  row(key: string, text: string, control: HTMLElement, rule: RowRule = {}): HTMLElement {
    const line = element("label", "environment-row");
    line.append(element("span", "environment-label", tr(key, text)), control);
    this.rows.push({ row: line, rule });
    return line;
  }

  number(field: NumberField, rule?: RowRule): HTMLElement {
    const input = new NumberInput({
      value: field.get(),
      decimals: field.decimals ?? 1,
      ...(field.minimum === undefined ? {} : { minimum: field.minimum }),
      ...(field.maximum === undefined ? {} : { maximum: field.maximum }),
      ...(field.step === undefined ? {} : { step: field.step }),
      ...(field.unit === undefined ? {} : { unit: field.unit }),
      onChange: (value) => {
        field.set(value);
        this.committed(rule);
      },
    });
    input.input.dataset.field = field.key;
    return this.row(field.key, field.text, input.element, rule);
  }

  check(key: string, text: string, get: () => boolean, set: (on: boolean) => void, rule?: RowRule & { follows?: boolean }): HTMLElement {
    const box = document.createElement("input");
    box.type = "checkbox";
    box.checked = get();
    box.dataset.field = key;
    box.addEventListener("change", () => {
      set(box.checked);
      this.committed(rule);
    });
    if (rule?.follows === true) this.followers.push(() => (box.checked = get()));
    return this.row(key, text, box, rule);
  }

  choice<T extends string | number>(key: string, text: string, options: Choices<T>, get: () => T, set: (value: T) => void, rule?: RowRule & { follows?: boolean }): HTMLElement {
    const select = document.createElement("select");
    select.dataset.field = key;
    for (const [value, optionKey, optionText] of options) {
      const option = document.createElement("option");
      option.value = String(value);
      option.textContent = tr(optionKey, optionText);
      select.append(option);
    }
    select.value = String(get());
    select.addEventListener("change", () => {
      const picked = options.find(([value]) => String(value) === select.value);
      if (picked === undefined) return;
      set(picked[0]);
      this.committed(rule);
    });
    if (rule?.follows === true) this.followers.push(() => document.activeElement !== select && (select.value = String(get())));
    return this.row(key, text, select, rule);
  }

  color(key: string, text: string, get: () => Rgba, set: (color: Rgba) => void, rule?: RowRule): HTMLElement {
    const input = document.createElement("input");
    input.type = "color";
    input.dataset.field = key;
    input.value = `#${formatColor({ ...get(), a: 1 }, "translucent")}`;
    input.addEventListener("change", () => {
      const parsed = parseColor(input.value);
      if (parsed === undefined) return;
      set(parsed);
      this.committed(rule);
    });
    return this.row(key, text, input, rule);
  }

  /**
   * A text field read on commit: `set` answers false for a text it cannot
   * read, which then shows the value again. With `follows` the field shows
   * outside changes while it does not have the focus.
   */
  text(key: string, text: string, get: () => string, set: (text: string) => boolean, rule?: RowRule & { placeholder?: string; follows?: boolean }): HTMLElement {
    const input = document.createElement("input");
    input.type = "text";
    input.dataset.field = key;
    input.value = get();
    if (rule?.placeholder !== undefined) input.placeholder = rule.placeholder;
    input.addEventListener("change", () => {
      if (set(input.value.trim())) this.committed(rule);
      input.value = get();
    });
    if (rule?.follows === true) this.followers.push(() => document.activeElement !== input && (input.value = get()));
    return this.row(key, text, input, rule);
  }

  /** A button filling the row; `run` is the whole action (it commits itself where it changes the plan). */
  button(key: string, text: string, run: () => void, rule?: RowRule): HTMLElement {
    const button = element("button", "environment-button", tr(key, text));
    button.type = "button";
    button.dataset.field = key;
    button.addEventListener("click", () => {
      run();
      this.refresh();
    });
    const line = element("div", "environment-row environment-button-row");
    line.append(button);
    this.rows.push({ row: line, rule: rule ?? {} });
    return line;
  }

  /** A read-out refreshed with the others. */
  readout(key: string, text: string, value: () => string, rule?: RowRule): HTMLElement {
    const shown = element("span", "environment-readout");
    shown.dataset.field = key;
    const update = () => (shown.textContent = value());
    update();
    this.followers.push(update);
    return this.row(key, text, shown, rule);
  }
}
