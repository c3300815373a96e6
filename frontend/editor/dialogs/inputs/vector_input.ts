// Vector input: three number fields for a point or a direction. The frame
// names the axes the numbers follow (the world's or the object's, as
// positions or as deltas) and shows its icon; delta frames label the fields
// "Δx", "Δy", "Δz". The numbers carry one unit of a quantity (millimetres of
// length unless given) and are read in another unit of the same quantity.
import { NumberInput } from "../../../io/widgets/number_input";
import { Vec3 } from "../../../platform/core/vec3";
import { iconSvg } from "../../../platform/ui/icons";
import { element } from "../../../platform/ui/element";
import { tr } from "../../../platform/i18n/page_translator";
import { convert, MODEL_LENGTH_UNIT, unitById, type Quantity } from "../../units/units";

export type VectorFrame = "none" | "world" | "worldDelta" | "object" | "objectDelta";

export type UnitResult = { ok: true; value: Vec3 } | { ok: false; error: string };

const AXES = ["x", "y", "z"] as const;

/** The fields' labels: "Δx", "Δy", "Δz" for the delta frames, else "x", "y", "z". */
export function axisLabels(frame: VectorFrame): readonly string[] {
  return frame === "worldDelta" || frame === "objectDelta" ? AXES.map((axis) => `Δ${axis}`) : AXES;
}

/** The unit a quantity's numbers carry unless one is given: model millimetres for length, none for a plain number. */
export function defaultUnitOf(quantity: Quantity): string {
  return quantity === "length" ? MODEL_LENGTH_UNIT : quantity === "angle" ? "°" : "scalar";
}

/** A vector in `unit` (of `quantity`) read in `target`; fails for a unit of another quantity or an unknown one. */
export function vectorInUnit(value: Vec3, quantity: Quantity, unit: string, target: string): UnitResult {
  const other = unitById(target);
  if (other === undefined || other.quantity !== quantity) {
    return { ok: false, error: `cannot get value in different unit: ${quantity}, ${other?.quantity ?? target}` };
  }
  return { ok: true, value: new Vec3(convert(value.x, unit, target), convert(value.y, unit, target), convert(value.z, unit, target)) };
}

/** The frame icons: a set of axes, drawn with arrow heads for the delta frames and turned for the object's frames. */
const FRAME_ICONS: Readonly<Record<Exclude<VectorFrame, "none">, { path: string; key: string; text: string }>> = {
  world: { path: "M20 80 L80 80 M20 80 L20 20 M20 80 L52 52", key: "vector-input/frame-world", text: "World coordinates" },
  worldDelta: { path: "M20 80 L80 80 L68 70 M80 80 L68 90 M20 80 L20 20 L10 32 M20 20 L30 32", key: "vector-input/frame-world-delta", text: "Offset along the world axes" },
  object: { path: "M14 66 L66 86 M14 66 L34 14 M14 66 L56 44", key: "vector-input/frame-object", text: "Object coordinates" },
  objectDelta: { path: "M14 66 L66 86 L52 90 M66 86 L58 74 M14 66 L34 14 L22 22 M34 14 L38 28", key: "vector-input/frame-object-delta", text: "Offset along the object's axes" },
};

export interface VectorInputOptions {
  /** Names the fields in `data-field` and as a class: "name-x", "name-y", "name-z". */
  name: string;
  frame?: VectorFrame;
  quantity?: Quantity;
  unit?: string;
  decimals?: number;
  value?: Vec3;
  onChange?(value: Vec3): void;
}

export class VectorInput {
  readonly element = element("span", "vector-input");
  readonly quantity: Quantity;
  readonly unit: string;
  private readonly fields: NumberInput[];

  constructor(options: VectorInputOptions) {
    const frame = options.frame ?? "none";
    this.quantity = options.quantity ?? "length";
    this.unit = options.unit ?? defaultUnitOf(this.quantity);
    const shownUnit = this.unit === "scalar" ? undefined : (unitById(this.unit)?.symbol ?? this.unit);
    const labels = axisLabels(frame);
    const start = options.value ?? new Vec3();
    if (frame !== "none") {
      const icon = FRAME_ICONS[frame];
      const badge = element("span", `vector-input-frame vector-input-frame-${frame}`);
      badge.title = tr(icon.key, icon.text);
      badge.append(iconSvg(icon.path, { width: 16, height: 16, strokeWidth: 8 }));
      this.element.append(badge);
    }
    this.fields = AXES.map((axis, k) => {
      const field = new NumberInput({
        value: [start.x, start.y, start.z][k]!,
        decimals: options.decimals ?? 3,
        ...(shownUnit === undefined ? {} : { unit: shownUnit }),
        onChange: () => options.onChange?.(this.value),
      });
      field.input.dataset.field = `${options.name}-${axis}`;
      field.input.classList.add(`${options.name}-${axis}`);
      const label = element("label", "vector-input-axis");
      label.append(element("span", "vector-input-label", labels[k]!), field.element);
      this.element.append(label);
      return field;
    });
  }

  /** The vector in the input's own unit. */
  get value(): Vec3 {
    const [x, y, z] = this.fields.map((field) => field.value);
    return new Vec3(x!, y!, z!);
  }

  /** The vector in another unit of the same quantity. */
  valueIn(unit: string): UnitResult {
    return vectorInUnit(this.value, this.quantity, this.unit, unit);
  }

  set(value: Vec3): void {
    this.fields[0]!.set(value.x);
    this.fields[1]!.set(value.y);
    this.fields[2]!.set(value.z);
  }
}
