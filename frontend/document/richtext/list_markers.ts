// List markers: the counters of list paragraphs per level and the marker text
// of a list type ("•", "3.", "ab.", "xiv.").
import type { ListType, ParagraphStyle } from "./text_styles";

/** Bijective base 26: 1 a, 26 z, 27 aa. */
export function letterNumber(n: number, upper: boolean): string {
  let text = "";
  for (let k = Math.max(1, Math.floor(n)); k > 0; k = Math.floor((k - 1) / 26)) text = String.fromCharCode(97 + ((k - 1) % 26)) + text;
  return upper ? text.toUpperCase() : text;
}

const ROMAN: readonly [number, string][] = [
  [1000, "m"],
  [900, "cm"],
  [500, "d"],
  [400, "cd"],
  [100, "c"],
  [90, "xc"],
  [50, "l"],
  [40, "xl"],
  [10, "x"],
  [9, "ix"],
  [5, "v"],
  [4, "iv"],
  [1, "i"],
];

/** Roman numerals in subtractive form. */
export function romanNumber(n: number, upper: boolean): string {
  let rest = Math.max(1, Math.floor(n));
  let text = "";
  for (const [value, digits] of ROMAN) {
    while (rest >= value) {
      text += digits;
      rest -= value;
    }
  }
  return upper ? text.toUpperCase() : text;
}

/** The marker drawn before the first line of a list paragraph; "" for "none". */
export function listMarker(type: ListType, n: number): string {
  switch (type) {
    case "none":
      return "";
    case "bullet":
      return "•";
    case "1":
      return `${n}.`;
    case "a":
    case "A":
      return `${letterNumber(n, type === "A")}.`;
    case "i":
    case "I":
      return `${romanNumber(n, type === "I")}.`;
  }
}

/** Counts list paragraphs per level: continued lists go on, others restart; a shallower paragraph resets the deeper counters. */
export class ListCounters {
  private readonly counters = new Map<number, number>();

  /** The number of the next paragraph, or undefined when it is not a list paragraph. */
  next(style: ParagraphStyle): number | undefined {
    if (style.listType === "none") return undefined;
    const level = style.listLevel;
    const current = this.counters.get(level);
    const n = style.listContinue && current !== undefined ? current + 1 : style.listStartNumber;
    this.counters.set(level, n);
    for (const deeper of [...this.counters.keys()]) if (deeper > level) this.counters.delete(deeper);
    return n;
  }
}
