// Length texts for the status bar and labels: millimetres with one digit,
// metric units at a resolution of 0.1 mm, inches and feet as a whole number
// and a binary fraction down to 1/64; and the pointer position read-out.
import { numberText } from "./number_text";
import { convert, MODEL_LENGTH_UNIT } from "./units";

const RESOLUTION_M = 0.0001;
const FRACTION_TOLERANCE = 1 / 64;
const DENOMINATORS = [2, 4, 8, 16, 32, 64];

function greatestCommonDivisor(a: number, b: number): number {
  return b === 0 ? a : greatestCommonDivisor(b, a % b);
}

/** Digits that show 0.1 mm in the unit ("cm" 2, "m" 4, "km" 7), at least 1. */
function digitsFor(unit: string): number {
  const exponent = Math.round(Math.log10(convert(RESOLUTION_M, "m", unit)));
  return exponent < 0 ? Math.abs(exponent) : 1;
}

/** "1 1/2in", "-0 3/8in": the whole part and the nearest fraction n/d with d a power of two. */
function fractionText(value: number, unit: string): string {
  const magnitude = Math.abs(value);
  let whole = Math.floor(magnitude);
  const fraction = magnitude - whole;
  let numerator = Math.round(fraction);
  let denominator = 1;
  let error = Math.abs(fraction - numerator);
  for (const d of DENOMINATORS) {
    if (error <= FRACTION_TOLERANCE) break;
    const n = Math.round(fraction * d);
    const candidate = Math.abs(fraction - n / d);
    if (candidate < error) {
      numerator = n;
      denominator = d;
      error = candidate;
    }
  }
  const divisor = greatestCommonDivisor(numerator, denominator);
  numerator /= divisor;
  denominator /= divisor;
  if (numerator === denominator) {
    whole += 1;
    numerator = 0;
  }
  const shownAsZero = whole === 0 && numerator === 0;
  const sign = value < 0 && !shownAsZero ? "-" : "";
  return `${sign}${whole}${numerator > 0 ? ` ${numerator}/${denominator}` : ""}${unit}`;
}

/** A length given in model millimetres, as text in the unit `unit` ("mm", "cm", "in", "ft", "m", …). */
export function lengthText(millimetres: number, unit: string): string {
  if (unit === MODEL_LENGTH_UNIT) return `${numberText(millimetres, 1)}mm`;
  const value = convert(millimetres / 1000, "m", unit);
  if (unit === "in" || unit === "ft") return fractionText(value, unit);
  return `${numberText(value, digitsFor(unit))}${unit}`;
}

export interface PositionLike {
  x: number;
  y: number;
  z: number;
}

/** The pointer position: "(x, y, z mm)" with one decimal each in millimetres, else each coordinate as a length text. */
export function positionText(position: PositionLike, unit: string): string {
  const coordinates = [position.x, position.y, position.z];
  if (unit === MODEL_LENGTH_UNIT) return `(${coordinates.map((c) => c.toFixed(1)).join(", ")} mm)`;
  return `(${coordinates.map((c) => lengthText(c, unit)).join(", ")})`;
}

/** The hovered element beside the position: "id:" + id, and the piece name of a track piece. */
export function hoveredElementText(id: string, pieceName?: string): string {
  return pieceName ? `id:${id} ${pieceName}` : `id:${id}`;
}
