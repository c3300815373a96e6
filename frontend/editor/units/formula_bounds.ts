// Formula-valued bounds of typed parameters: a minimum or maximum given as a
// formula is evaluated against the set's values before a value is clamped.
// A failing bound is logged and ignored, so that a bad formula never blocks
// writing a value.
import { evaluate } from "./formula/evaluate";
import { parseExpression } from "./formula/parser";
import { convert } from "./units";

/** What a bound formula may read of a parameter declaration. */
export interface BoundDeclaration {
  /** "f" float, "i" integer; any other type cannot take part in a bound. */
  type: string;
  value: number;
  /** The unit of a float parameter's value; "scalar" or none for plain numbers. */
  unit?: string;
}

export interface BoundContext {
  /** Values that override the declarations (the set's current values). */
  override(name: string): number | undefined;
  declaration(name: string): BoundDeclaration | undefined;
  /** The unit the bound is wanted in; float values with a unit are converted to it. */
  unit?: string;
}

function variableValue(name: string, context: BoundContext): number {
  const overridden = context.override(name);
  if (overridden !== undefined) return overridden;
  const declared = context.declaration(name);
  if (declared === undefined) {
    console.warn(`Unknown config key: ${name}`);
    return 0;
  }
  if (declared.type === "i") return declared.value;
  if (declared.type !== "f") throw new Error(`Unexpected type: ${JSON.stringify(declared)}`);
  const unit = declared.unit;
  if (unit === undefined || unit === "scalar" || context.unit === undefined) return declared.value;
  return convert(declared.value, unit, context.unit);
}

/** A number bound as is; a text bound evaluated; undefined when there is none or it fails. */
export function boundValue(bound: number | string | undefined, context: BoundContext): number | undefined {
  if (bound === undefined || typeof bound === "number") return bound;
  try {
    return evaluate(parseExpression(bound), (name) => variableValue(name, context));
  } catch (error) {
    console.warn(`Failed to evaluate expression: ${bound}`, error);
    return undefined;
  }
}

/** The value clamped to the bounds that evaluate. */
export function clampToBounds(value: number, minimum: number | string | undefined, maximum: number | string | undefined, context: BoundContext): number {
  const low = boundValue(minimum, context);
  const high = boundValue(maximum, context);
  let result = value;
  if (low !== undefined && result < low) result = low;
  if (high !== undefined && result > high) result = high;
  return result;
}
