// Formula-valued bounds of typed parameters, the one evaluation that every
// parameter set uses: a minimum or maximum given as a formula is evaluated
// against the set's values before a value is clamped. A failing bound (one
// that does not parse or evaluate, or comes out infinite or not a number) is
// logged and ignored, so that a bad formula never blocks writing a value.
import { evaluate } from "./formula/evaluate";
import type { Expression } from "./formula/expression";
import { parseExpression } from "./formula/parser";
import { convert } from "./units";

/** Where failing bounds and unknown names are reported. */
export interface BoundLog {
  warn(text: string, detail?: unknown): void;
}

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
  /** The console unless given. */
  log?: BoundLog;
  /** Parsed bound texts the caller keeps between evaluations (a failed parse is kept as its error). */
  parsed?: Map<string, Expression | Error>;
}

function parsedBound(text: string, context: BoundContext): Expression {
  const cache = context.parsed;
  let parsed = cache?.get(text);
  if (parsed === undefined) {
    try {
      parsed = parseExpression(text);
    } catch (error) {
      parsed = error instanceof Error ? error : new Error(String(error));
    }
    cache?.set(text, parsed);
  }
  if (parsed instanceof Error) throw parsed;
  return parsed;
}

function variableValue(name: string, context: BoundContext): number {
  const overridden = context.override(name);
  if (overridden !== undefined) return overridden;
  const declared = context.declaration(name);
  if (declared === undefined) {
    (context.log ?? console).warn(`Unknown config key: ${name}`);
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
  const log = context.log ?? console;
  try {
    const value = evaluate(parsedBound(bound, context), (name) => variableValue(name, context));
    if (Number.isFinite(value)) return value;
    log.warn(`Failed to evaluate expression: ${bound}`);
  } catch (error) {
    log.warn(`Failed to evaluate expression: ${bound}`, error);
  }
  return undefined;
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
