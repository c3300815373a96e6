// Number input: a text field showing a value with a fixed number of decimals
// and the locale's decimal point, read back from plain numbers and from a
// whole number with a fraction ("1 1/2"), clamped on commit to its bounds;
// ArrowUp and ArrowDown step it. A unit label follows the field.
import { decimalSeparator, numberText } from "../../editor/units/number_text";

export interface NumberInputOptions {
  value: number;
  minimum?: number;
  maximum?: number;
  step?: number;
  /** Decimals shown; 0 reads whole numbers (rounded). */
  decimals?: number;
  /** The unit shown after the field. */
  unit?: string;
  onChange?(value: number): void;
}

/** The number a text stands for, or undefined when it is none; a fraction after a whole number adds to it by the text's sign. */
export function parseNumberText(text: string, decimals: number | undefined, separator = decimalSeparator()): number | undefined {
  const group = separator === "," ? "." : ",";
  const trimmed = text.trim().split(group).join("").replace(separator, ".");
  if (trimmed === "") return undefined;
  const mixed = /^([+-]?)(\d+)\s+(\d+)\s*\/\s*(\d+)$/.exec(trimmed);
  let value: number;
  if (mixed) {
    const denominator = Number(mixed[4]);
    if (denominator === 0) return undefined;
    const magnitude = Number(mixed[2]) + Number(mixed[3]) / denominator;
    value = mixed[1] === "-" ? -magnitude : magnitude;
  } else {
    if (!/^[+-]?(\d+\.?\d*|\.\d+)(e[+-]?\d+)?$/i.test(trimmed)) return undefined;
    value = Number(trimmed);
  }
  if (!Number.isFinite(value)) return undefined;
  return decimals === 0 ? Math.round(value) : value;
}

export class NumberInput {
  readonly element: HTMLElement;
  readonly input: HTMLInputElement;
  private current: number;

  constructor(private readonly options: NumberInputOptions) {
    this.current = this.clamp(options.value);
    this.element = document.createElement("span");
    this.element.className = "number-input";
    this.input = document.createElement("input");
    this.input.type = "text";
    this.input.inputMode = "decimal";
    this.element.append(this.input);
    if (options.unit !== undefined && options.unit !== "") {
      const unit = document.createElement("span");
      unit.className = "number-input-unit";
      unit.textContent = options.unit;
      this.element.append(unit);
    }
    this.show();
    this.input.addEventListener("change", () => this.commit());
    this.input.addEventListener("keydown", (event) => {
      if (event.key === "Enter") this.commit();
      else if (event.key === "ArrowUp" || event.key === "ArrowDown") {
        event.preventDefault();
        this.set(this.current + (event.key === "ArrowUp" ? 1 : -1) * (options.step ?? 1), true);
      }
    });
  }

  get value(): number {
    return this.current;
  }

  /** Sets the value (clamped); `report` tells the change callback. */
  set(value: number, report = false): void {
    const next = this.clamp(value);
    const changed = next !== this.current;
    this.current = next;
    this.show();
    if (changed && report) this.options.onChange?.(next);
  }

  private commit(): void {
    const parsed = parseNumberText(this.input.value, this.options.decimals);
    if (parsed === undefined) this.show();
    else this.set(parsed, true);
  }

  private clamp(value: number): number {
    let out = value;
    if (this.options.minimum !== undefined) out = Math.max(this.options.minimum, out);
    if (this.options.maximum !== undefined) out = Math.min(this.options.maximum, out);
    return out;
  }

  private show(): void {
    this.input.value = numberText(this.current, this.options.decimals ?? 2);
  }
}
