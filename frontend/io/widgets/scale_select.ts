// Scale select: the model-railway scale presets plus "Custom", beside a "1:"
// field for the ratio; a typed ratio within 1e-6 of a preset selects that
// preset, and each preset's hint shows as the list's tooltip.
import { tr } from "../../platform/i18n/page_translator";
import { NumberInput } from "./number_input";

export interface ScalePreset {
  id: string;
  name: string;
  ratio: number;
  /** The i18n key and English text of the one-line hint; S has none. */
  hint?: readonly [key: string, english: string];
}

export const SCALE_PRESETS: readonly ScalePreset[] = [
  { id: "G", name: "G (1:22.5)", ratio: 22.5, hint: ["hint-g", "Garden railways, built to last outdoors"] },
  { id: "1", name: "1 (1:32)", ratio: 32, hint: ["hint-1", "Large models for garden and hall layouts"] },
  { id: "O", name: "O (1:43.5 / 1:45 / 1:48)", ratio: 43.5, hint: ["hint-o", "Classic large scale, rich in detail"] },
  { id: "S", name: "S (1:64)", ratio: 64 },
  { id: "OO", name: "OO (1:76.2)", ratio: 76.2, hint: ["hint-oo", "British outline models on HO track"] },
  { id: "HO", name: "HO (1:87)", ratio: 87, hint: ["hint-ho", "Most popular worldwide"] },
  { id: "TT", name: "TT (1:120)", ratio: 120, hint: ["hint-tt", "Between HO and N in size"] },
  { id: "N", name: "N (1:160)", ratio: 160, hint: ["hint-n", "Long trains in a small room"] },
  { id: "Z", name: "Z (1:220)", ratio: 220, hint: ["hint-z", "A whole layout on a shelf"] },
  { id: "T", name: "T (1:450)", ratio: 450, hint: ["hint-t", "The smallest scale on the market"] },
];

export const CUSTOM_SCALE = "custom";

function text(key: string, english: string): string {
  return tr(`scale-select/${key}`, english, "app");
}

/** The preset of a ratio (within 1e-6), else "custom". */
export function presetOfRatio(ratio: number): string {
  return SCALE_PRESETS.find((preset) => Math.abs(preset.ratio - ratio) <= 1e-6)?.id ?? CUSTOM_SCALE;
}

/** What the list shows for a ratio: the preset's name, or "Custom". */
export function scaleSelectText(ratio: number): string {
  const id = presetOfRatio(ratio);
  return SCALE_PRESETS.find((preset) => preset.id === id)?.name ?? text("custom", "Custom");
}

export interface ScaleSelectOptions {
  /** The ratio (the N of 1:N). */
  value: number;
  /** The accessible name of the list and the field. */
  label: string;
  onChange?(ratio: number): void;
}

export class ScaleSelect {
  readonly element: HTMLElement;
  private readonly list: HTMLSelectElement;
  private readonly field: NumberInput;

  constructor(private readonly options: ScaleSelectOptions) {
    this.element = document.createElement("span");
    this.element.className = "scale-select";
    this.list = document.createElement("select");
    this.list.setAttribute("aria-label", options.label);
    const option = (label: string, value: string) => {
      const entry = document.createElement("option");
      entry.value = value;
      entry.textContent = label;
      return entry;
    };
    this.list.append(...SCALE_PRESETS.map((preset) => option(preset.name, preset.id)), option(text("custom", "Custom"), CUSTOM_SCALE));
    const prefix = document.createElement("span");
    prefix.className = "scale-select-prefix";
    prefix.textContent = "1:";
    this.field = new NumberInput({ value: options.value, minimum: 0.1, step: 0.1, decimals: 1, onChange: () => this.changed() });
    this.field.input.setAttribute("aria-label", options.label);
    this.list.addEventListener("change", () => {
      const preset = SCALE_PRESETS.find((p) => p.id === this.list.value);
      if (preset !== undefined) this.field.set(preset.ratio);
      this.changed();
    });
    this.element.append(this.list, prefix, this.field.element);
    this.showPreset();
  }

  get ratio(): number {
    return this.field.value;
  }

  private changed(): void {
    this.showPreset();
    this.options.onChange?.(this.field.value);
  }

  private showPreset(): void {
    this.list.value = presetOfRatio(this.field.value);
    const hint = SCALE_PRESETS.find((p) => p.id === this.list.value)?.hint;
    this.list.title = hint === undefined ? "" : text(hint[0], hint[1]);
  }
}
