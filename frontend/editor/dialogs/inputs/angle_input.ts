// Angle input: a field in degrees (0 to 360, to 0.01°) and a choice of how the
// shown number is read: counter-clockwise or clockwise from the x or the y
// axis. The value is always the counter-clockwise angle from the x axis;
// changing the reading keeps it and changes the shown number.
import { NumberInput } from "../../../io/widgets/number_input";
import { tr } from "../../../platform/i18n/page_translator";
import { element } from "../../../platform/ui/element";

export type AngleReference = "from_x" | "from_x_neg" | "from_y" | "from_y_neg";

/** The references in the order the choice offers them, with their keys and texts. */
export const ANGLE_REFERENCES: readonly (readonly [AngleReference, string, string])[] = [
  ["from_x", "angle-input/from_x", "Counter-clockwise from x-axis"],
  ["from_x_neg", "angle-input/from_x_neg", "Clockwise from x-axis"],
  ["from_y", "angle-input/from_y", "Counter-clockwise from y-axis"],
  ["from_y_neg", "angle-input/from_y_neg", "Clockwise from y-axis"],
];

const PRECISION = 0.01;

/** Degrees brought into [0, 360) and rounded to 0.01°. */
export function normalizeDegrees(degrees: number): number {
  const rounded = Math.round(degrees / PRECISION) * PRECISION;
  const turned = ((rounded % 360) + 360) % 360;
  // Rounding may land on 360 itself, and -0 reads as "-0.00".
  const out = Math.round(turned * 100) / 100;
  return out >= 360 || out === 0 ? 0 : out;
}

/** Each reading as shown = sign · (angle − zero), with the angle counter-clockwise from x. */
const READINGS: Readonly<Record<AngleReference, { sign: 1 | -1; zero: number }>> = {
  from_x: { sign: 1, zero: 0 },
  from_x_neg: { sign: -1, zero: 0 },
  from_y: { sign: 1, zero: 90 },
  from_y_neg: { sign: -1, zero: 90 },
};

/** The number shown for the counter-clockwise angle from x under a reference. */
export function shownAngle(angle: number, reference: AngleReference): number {
  const { sign, zero } = READINGS[reference];
  return normalizeDegrees(sign * (angle - zero));
}

/** The counter-clockwise angle from x that a shown number stands for; the field's 0..360 bounds apply first. */
export function angleOfShown(shown: number, reference: AngleReference): number {
  const { sign, zero } = READINGS[reference];
  return normalizeDegrees(sign * Math.max(0, Math.min(360, shown)) + zero);
}

export interface AngleInputOptions {
  /** Degrees, counter-clockwise from x. */
  value?: number;
  reference?: AngleReference;
  /** The arrow keys' step in degrees (1 unless given). */
  step?: number;
  /** Names the field and the choice in `data-field` ("name" and "name-reference"). */
  name?: string;
  onChange?(degrees: number): void;
}

export class AngleInput {
  readonly element = element("span", "angle-input");
  private readonly field: NumberInput;
  private readonly referenceChoice = element("select", "angle-input-reference");
  private angle: number;
  private readingFrom: AngleReference;

  constructor(private readonly options: AngleInputOptions = {}) {
    this.angle = normalizeDegrees(options.value ?? 0);
    this.readingFrom = options.reference ?? "from_x";
    this.field = new NumberInput({
      value: shownAngle(this.angle, this.readingFrom),
      minimum: 0,
      maximum: 360,
      step: options.step ?? 1,
      decimals: 2,
      unit: "°",
      onChange: (shown) => this.changeTo(angleOfShown(shown, this.readingFrom), true),
    });
    for (const [value, key, text] of ANGLE_REFERENCES) {
      const option = element("option", "", tr(key, text));
      option.value = value;
      this.referenceChoice.append(option);
    }
    this.referenceChoice.value = this.readingFrom;
    this.referenceChoice.addEventListener("change", () => (this.reference = this.referenceChoice.value as AngleReference));
    if (options.name !== undefined) {
      this.field.input.dataset.field = options.name;
      this.referenceChoice.dataset.field = `${options.name}-reference`;
    }
    this.element.append(this.field.element, this.referenceChoice);
  }

  /** Degrees counter-clockwise from x, in [0, 360). */
  get value(): number {
    return this.angle;
  }

  set(degrees: number): void {
    this.changeTo(normalizeDegrees(degrees), false);
  }

  get reference(): AngleReference {
    return this.readingFrom;
  }

  set reference(reference: AngleReference) {
    this.readingFrom = reference;
    this.referenceChoice.value = reference;
    this.field.set(shownAngle(this.angle, reference));
  }

  private changeTo(angle: number, report: boolean): void {
    const changed = angle !== this.angle;
    this.angle = angle;
    // The shown number is normalised too: 360 typed reads 0.
    this.field.set(shownAngle(angle, this.readingFrom));
    if (changed && report) this.options.onChange?.(angle);
  }
}
