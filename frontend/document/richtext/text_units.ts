// Text units of rich text: one character each while every character is
// Latin-1 (kept as a plain string), else grapheme clusters (kept as a list),
// where a carriage return followed by a line feed still counts as two units.
export type Units = string | readonly string[];

export const PARAGRAPH_END = "\r";
export const LINE_BREAK = "\n";

let segmenter: Intl.Segmenter | undefined;

/** Whether every character has a code point of at most 255. */
export function isLatin1(text: string): boolean {
  for (let i = 0; i < text.length; i++) if (text.charCodeAt(i) > 255) return false;
  return true;
}

/** The units of a text: the text itself when Latin-1, else its grapheme clusters. */
export function toUnits(text: string): Units {
  if (isLatin1(text)) return text;
  segmenter ??= new Intl.Segmenter("en", { granularity: "grapheme" });
  const units: string[] = [];
  for (const { segment } of segmenter.segment(text)) {
    if (segment === "\r\n") units.push("\r", "\n");
    else units.push(segment);
  }
  return units;
}

export function unitAt(units: Units, index: number): string {
  return units[index] ?? "";
}

export function sliceUnits(units: Units, start: number, end?: number): Units {
  return units.slice(start, end);
}

/** Joins two unit sequences; the result is a plain string only when both are. */
export function concatUnits(a: Units, b: Units): Units {
  if (typeof a === "string" && typeof b === "string") return a + b;
  return [...asList(a), ...asList(b)];
}

export function asList(units: Units): readonly string[] {
  return typeof units === "string" ? [...units] : units;
}

export function unitsText(units: Units): string {
  return typeof units === "string" ? units : units.join("");
}

/** Whether the two sequences are of the same kind (both plain strings or both lists). */
export function sameUnitKind(a: Units, b: Units): boolean {
  return (typeof a === "string") === (typeof b === "string");
}
