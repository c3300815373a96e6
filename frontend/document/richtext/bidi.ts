// Bidirectional text: the character classes, the direction of a paragraph and
// the runs of one line in visual order with their embedding levels.
export type CharClass = "digit" | "rtl" | "ltr" | "neutral";
export type ResolvedDirection = "ltr" | "rtl";

export interface BidiRun {
  start: number;
  length: number;
  direction: ResolvedDirection;
  level: number;
}

const DIGIT_RANGES: readonly [number, number][] = [
  [0x30, 0x39],
  [0x660, 0x669],
  [0x6f0, 0x6f9],
  [0xff10, 0xff19],
];

const RTL_RANGES: readonly [number, number][] = [
  [0x590, 0x5ff],
  [0xfb1d, 0xfb4f],
  [0x600, 0x6ff],
  [0x700, 0x74f],
  [0x750, 0x77f],
  [0x780, 0x7bf],
  [0x7c0, 0x7ff],
  [0x800, 0x83f],
  [0x840, 0x85f],
  [0x8a0, 0x8ff],
  [0xfb50, 0xfdff],
  [0xfe70, 0xfeff],
  [0x200f, 0x200f],
  [0x202b, 0x202b],
  [0x202e, 0x202e],
];

const LTR_RANGES: readonly [number, number][] = [
  [0x200e, 0x200e],
  [0x202a, 0x202a],
  [0x202d, 0x202d],
  [0x41, 0x5a],
  [0x61, 0x7a],
  [0xc0, 0x24f],
  [0x370, 0x3ff],
  [0x400, 0x4ff],
  [0x900, 0x97f],
  [0x980, 0x9ff],
  [0xb80, 0xbff],
  [0xe00, 0xe7f],
  [0x10a0, 0x10ff],
  [0x1200, 0x137f],
  [0x3040, 0x30ff],
  [0x4e00, 0x9fff],
  [0xac00, 0xd7af],
];

function inRanges(code: number, ranges: readonly [number, number][]): boolean {
  for (const [lo, hi] of ranges) if (code >= lo && code <= hi) return true;
  return false;
}

/** The class of a unit, decided by its first code point. */
export function charClass(unit: string): CharClass {
  const code = unit.codePointAt(0);
  if (code === undefined) return "neutral";
  if (inRanges(code, DIGIT_RANGES)) return "digit";
  if (inRanges(code, RTL_RANGES)) return "rtl";
  if (inRanges(code, LTR_RANGES)) return "ltr";
  return "neutral";
}

/** An explicit direction, or for "auto" the first strong unit's ("ltr" when there is none). */
export function paragraphDirection(direction: "ltr" | "rtl" | "auto", units: readonly string[]): ResolvedDirection {
  if (direction !== "auto") return direction;
  for (const unit of units) {
    const c = charClass(unit);
    if (c === "rtl") return "rtl";
    if (c === "ltr") return "ltr";
  }
  return "ltr";
}

/** The runs of a line in visual order. */
export function bidiRuns(units: readonly string[], direction: ResolvedDirection): BidiRun[] {
  const n = units.length;
  if (n === 0) return [];
  const classes = units.map(charClass);
  // Digits after left-to-right context count as left-to-right.
  let lastStrong: CharClass = direction;
  for (let i = 0; i < n; i++) {
    const c = classes[i]!;
    if (c === "ltr" || c === "rtl") lastStrong = c;
    else if (c === "digit" && lastStrong === "ltr") classes[i] = "ltr";
  }
  const strongOf = (c: CharClass): "ltr" | "rtl" | undefined => (c === "ltr" ? "ltr" : c === "rtl" || c === "digit" ? "rtl" : undefined);
  const resolved: ("ltr" | "rtl" | "digit")[] = new Array(n);
  for (let i = 0; i < n; i++) {
    const c = classes[i]!;
    if (c !== "neutral") {
      resolved[i] = c;
      continue;
    }
    let before: "ltr" | "rtl" | undefined;
    for (let j = i - 1; j >= 0 && before === undefined; j--) before = strongOf(classes[j]!);
    let after: "ltr" | "rtl" | undefined;
    for (let j = i + 1; j < n && after === undefined; j++) after = strongOf(classes[j]!);
    resolved[i] = before !== undefined && before === after ? before : direction;
  }
  const levels = resolved.map((c) => (c === "digit" ? 2 : c === "rtl" ? 1 : direction === "rtl" ? 2 : 0));
  const runs: BidiRun[] = [];
  for (let i = 0; i < n; ) {
    let j = i + 1;
    while (j < n && levels[j] === levels[i]) j++;
    const level = levels[i]!;
    runs.push({ start: i, length: j - i, level, direction: level % 2 === 1 ? "rtl" : "ltr" });
    i = j;
  }
  // Reverse every maximal sequence at or above each level, from the highest down to 1.
  const highest = Math.max(...runs.map((run) => run.level));
  for (let level = highest; level >= 1; level--) {
    for (let i = 0; i < runs.length; ) {
      if (runs[i]!.level < level) {
        i++;
        continue;
      }
      let j = i;
      while (j < runs.length && runs[j]!.level >= level) j++;
      const reversed = runs.slice(i, j).reverse();
      runs.splice(i, j - i, ...reversed);
      i = j;
    }
  }
  return runs;
}
