// The CSS values pasted HTML may carry in its style attributes: declarations,
// colours (hexadecimal, rgb, rgba and the named colours), lengths in
// millimetres, font sizes in points and font family names reduced to a safe
// character set. Every number is checked to be finite and clamped, so that
// hostile values cannot blow up a layout.
import { CSS_COLOR_NAMES } from "../../../platform/core/css_colors";
import type { Rgba } from "../../syntax/attribute_texts";

const MAX_DECLARATIONS = 64;
/** The largest indent a paste may set, in millimetres. */
export const MAX_PASTED_INDENT = 1000;
const MIN_FONT_SIZE = 1;
const MAX_FONT_SIZE = 1000;
const MAX_FONT_NAME = 64;

/** The declarations of a style attribute by lower-case name (the last one of a name wins). */
export function cssDeclarations(style: string): Map<string, string> {
  const declarations = new Map<string, string>();
  let count = 0;
  for (const part of style.split(";")) {
    if (++count > MAX_DECLARATIONS) break;
    const colon = part.indexOf(":");
    if (colon < 0) continue;
    const name = part.slice(0, colon).trim().toLowerCase();
    const value = part.slice(colon + 1).replace(/!important/i, "").trim();
    if (name !== "" && value !== "") declarations.set(name, value);
  }
  return declarations;
}

function channel(text: string): number | undefined {
  const value = text.trim().endsWith("%") ? (Number(text.trim().slice(0, -1)) * 255) / 100 : Number(text.trim());
  return Number.isFinite(value) ? Math.min(255, Math.max(0, value)) / 255 : undefined;
}

/** The first colour found in a value: #rgb, #rrggbb, #rrggbbaa, rgb(...), rgba(...) or a colour name. */
export function parseCssColor(value: string): Rgba | undefined {
  const text = value.toLowerCase();
  const functional = /rgba?\(([^)]{0,80})\)/.exec(text);
  const hex = /#([0-9a-f]{8}|[0-9a-f]{6}|[0-9a-f]{3})(?![0-9a-f])/.exec(text);
  const candidates: { at: number; color: Rgba | undefined }[] = [];
  if (functional !== null) {
    const parts = functional[1]!.split(/[\s,/]+/).filter((p) => p !== "");
    const [r, g, b] = parts.slice(0, 3).map(channel);
    const alphaText = parts[3];
    const alpha = alphaText === undefined ? 1 : alphaText.endsWith("%") ? Number(alphaText.slice(0, -1)) / 100 : Number(alphaText);
    const color = r !== undefined && g !== undefined && b !== undefined && Number.isFinite(alpha) ? { r, g, b, a: Math.min(1, Math.max(0, alpha)) } : undefined;
    candidates.push({ at: functional.index, color });
  }
  if (hex !== null) {
    let digits = hex[1]!;
    if (digits.length === 3) digits = [...digits].map((d) => d + d).join("");
    const byte = (i: number) => parseInt(digits.slice(i, i + 2), 16) / 255;
    candidates.push({ at: hex.index, color: { r: byte(0), g: byte(2), b: byte(4), a: digits.length === 8 ? byte(6) : 1 } });
  }
  for (const match of text.matchAll(/[a-z]+/g)) {
    if (match[0] === "transparent") {
      candidates.push({ at: match.index, color: { r: 0, g: 0, b: 0, a: 0 } });
      break;
    }
    const named = CSS_COLOR_NAMES.get(match[0]);
    if (named === undefined) continue;
    const byte = (i: number) => parseInt(named.slice(i, i + 2), 16) / 255;
    candidates.push({ at: match.index, color: { r: byte(0), g: byte(2), b: byte(4), a: 1 } });
    break;
  }
  candidates.sort((a, b) => a.at - b.at);
  return candidates.find((c) => c.color !== undefined)?.color;
}

const MM_PER_UNIT: Readonly<Record<string, number>> = { mm: 1, cm: 10, in: 25.4, pt: 25.4 / 72, pc: 25.4 / 6, px: 25.4 / 96, "": 1 };

/** A length in millimetres (mm, cm, in, pt, pc, px; no unit = mm), clamped to ±`MAX_PASTED_INDENT`. */
export function cssLengthMm(value: string): number | undefined {
  const match = /^(-?[0-9]*\.?[0-9]+(?:e[+-]?[0-9]+)?)\s*(mm|cm|in|pt|pc|px|)$/i.exec(value.trim().split(/\s+/)[0] ?? "");
  if (match === null) return undefined;
  const mm = Number(match[1]) * MM_PER_UNIT[match[2]!.toLowerCase()]!;
  return Number.isFinite(mm) ? Math.min(MAX_PASTED_INDENT, Math.max(-MAX_PASTED_INDENT, mm)) : undefined;
}

function clampSize(size: number): number {
  return Number.isFinite(size) && size > 0 ? Math.min(MAX_FONT_SIZE, Math.max(MIN_FONT_SIZE, size)) : 12;
}

/** A font size in points: pt as points, em and rem x 12, % x 0.12, px or no unit as points; 12 when unreadable. */
export function cssFontSize(value: string): number {
  const match = /^(-?[0-9]*\.?[0-9]+(?:e[+-]?[0-9]+)?)\s*(pt|em|rem|%|px|)$/i.exec(value.trim());
  if (match === null) return 12;
  const n = Number(match[1]);
  switch (match[2]!.toLowerCase()) {
    case "em":
    case "rem":
      return clampSize(n * 12);
    case "%":
      return clampSize(n * 0.12);
    default:
      return clampSize(n);
  }
}

export function cssBold(value: string): boolean {
  const v = value.trim().toLowerCase();
  return v === "bold" || v === "bolder" || (/^[0-9]+$/.test(v) && Number(v) > 500);
}

/**
 * The first family of a font-family value with its quotes removed, keeping only
 * letters, digits, blanks, "-", "_" and "."; undefined when nothing is left.
 */
export function safeFontFamily(value: string): string | undefined {
  const first = value.split(",")[0] ?? "";
  const cleaned = first
    .replace(/["']/g, "")
    .replace(/[^\p{L}\p{N} ._-]/gu, "")
    .replace(/\s+/g, " ")
    .trim()
    .slice(0, MAX_FONT_NAME)
    .trim();
  return cleaned === "" || cleaned === "initial" || cleaned === "inherit" ? undefined : cleaned;
}

export interface FontShorthand {
  italic?: boolean;
  bold?: boolean;
  size?: number;
  family?: string;
}

/** The font shorthand: italic or oblique, a weight, a size ending in px, em, rem or pt; the rest is the family. */
export function cssFontShorthand(value: string): FontShorthand {
  const result: FontShorthand = {};
  const words = value.trim().split(/\s+/);
  let i = 0;
  for (; i < words.length; i++) {
    const word = words[i]!.toLowerCase();
    if (word === "italic" || word === "oblique") result.italic = true;
    else if (word === "bold" || word === "bolder" || /^[0-9]+$/.test(word)) result.bold = cssBold(word);
    else if (word === "normal" || word === "small-caps") continue;
    else if (/^[0-9.]+(px|em|rem|pt)(\/.*)?$/.test(word)) {
      result.size = cssFontSize(word.split("/")[0]!);
      i++;
      break;
    } else break;
  }
  const family = words.slice(i).join(" ");
  const safe = family === "" ? undefined : safeFontFamily(family);
  if (safe !== undefined) result.family = safe;
  return result;
}
