// Scale-factor calculator: two scale selects ("From", "To", 1 each at first)
// and the factor from / to, recomputed when either changes; the factor can
// also be typed (4 decimals, at least 0.0001). Callers may rename the three
// labels ("Model scale", "Target scale", "Scale factor" in the import dialogs).
import { tr } from "../../platform/i18n/page_translator";
import { element } from "../../platform/ui/element";
import { NumberInput } from "./number_input";
import { ScaleSelect } from "./scale_select";

export interface ScaleFactorLabels {
  from: string;
  to: string;
  factor: string;
}

export function defaultScaleFactorLabels(): ScaleFactorLabels {
  return {
    from: tr("scale-factor-calculator/from", "From", "app"),
    to: tr("scale-factor-calculator/to", "To", "app"),
    factor: tr("scale-factor-calculator/factor", "Scale factor", "app"),
  };
}

export const MIN_SCALE_FACTOR = 0.0001;

/** from / to, as the calculator shows it. */
export function scaleFactorOf(from: number, to: number): number {
  return from / to;
}

export class ScaleFactorCalculator {
  readonly element: HTMLElement;
  private readonly from: ScaleSelect;
  private readonly to: ScaleSelect;
  private readonly field: NumberInput;

  constructor(labels: ScaleFactorLabels = defaultScaleFactorLabels(), onChange?: (factor: number) => void) {
    this.element = document.createElement("div");
    this.element.className = "scale-factor-calculator";
    const recompute = () => {
      this.field.set(scaleFactorOf(this.from.ratio, this.to.ratio));
      onChange?.(this.field.value);
    };
    this.from = new ScaleSelect({ value: 1, label: labels.from, onChange: recompute });
    this.to = new ScaleSelect({ value: 1, label: labels.to, onChange: recompute });
    this.field = new NumberInput({ value: 1, minimum: MIN_SCALE_FACTOR, step: 0.001, decimals: 4, ...(onChange !== undefined ? { onChange } : {}) });
    this.field.input.setAttribute("aria-label", labels.factor);
    this.field.input.classList.add("scale-factor-input");
    const line = (label: string, control: HTMLElement) => {
      const row = element("label", "scale-factor-row");
      row.append(element("span", "scale-factor-label", label), control);
      return row;
    };
    this.element.append(line(labels.from, this.from.element), line(labels.to, this.to.element), line(labels.factor, this.field.element));
  }

  get factor(): number {
    return this.field.value;
  }

  /** Sets the factor field (the two scales stay). */
  setFactor(factor: number): void {
    this.field.set(factor);
  }
}
