// The scale calculator: "From scale" and "To scale" (1:N each) and the
// "Factor" that brings a thing built at the first to the second (from / to).
// Typing into either scale shows the factor anew; a scale that is not a
// positive number gives no factor.
import { tr } from "../../../platform/i18n/page_translator";
import { element } from "../../../platform/ui/element";

const NS = "scale-calculator";

/** The factor bringing an object built at 1:`from` to 1:`to`; none when either is not a positive number. */
export function scaleFactor(from: number, to: number): number | undefined {
  if (!(from > 0) || !(to > 0) || !Number.isFinite(from) || !Number.isFinite(to)) return undefined;
  return from / to;
}

export class ScaleCalculator {
  readonly element = element("div", "scale-calculator");
  private readonly from = element("input", "scale-calculator-from");
  private readonly to = element("input", "scale-calculator-to");
  private readonly factorText = element("output", "scale-calculator-factor");

  constructor(from: number, to: number) {
    const row = (key: string, english: string, control: HTMLElement) => {
      const label = element("label", "scale-calculator-row");
      label.append(element("span", "scale-calculator-label", tr(`${NS}/${key}`, english)), control);
      return label;
    };
    for (const input of [this.from, this.to]) {
      input.type = "number";
      input.min = "1";
      input.step = "any";
      input.addEventListener("input", () => this.showFactor());
    }
    this.element.append(row("from", "From scale", this.from), row("to", "To scale", this.to), row("factor", "Factor", this.factorText));
    this.setFrom(from);
    this.to.value = String(to);
    this.showFactor();
  }

  setFrom(scale: number): void {
    this.from.value = String(scale);
    this.showFactor();
  }

  /** The factor of the scales as typed; none while either is not a positive number. */
  factor(): number | undefined {
    return scaleFactor(Number(this.from.value), Number(this.to.value));
  }

  private showFactor(): void {
    const factor = this.factor();
    this.factorText.textContent = factor === undefined ? "–" : String(Math.round(factor * 10000) / 10000);
  }
}
