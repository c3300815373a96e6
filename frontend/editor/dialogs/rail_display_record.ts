// The rail display record of track pieces: a piece's own choices as a record,
// the choices common to several pieces, the attribute changes that give a
// piece the answered choices, and the record's JSON form (stored display
// overrides, presets and the defaults for new pieces).
import { colorsEqual, formatColor, formatNumber, parseColor, type Rgba } from "../../document/syntax/attribute_texts";
import { effectiveBits, FLAG_BITS, flagOf, NAME_MODES, type NameMode, type RailDisplay } from "../../track/drawing/display_bits";
import { storedTextHeight } from "../../track/placed/new_piece_display";
import type { RefExt } from "../../track/placed/ref_ext";

export const LINE_STYLES = ["solid", "dashed", "dotted"] as const;
export const COLOR_KEYS = ["color", "beddingColor", "sleeperColor"] as const;
const NUMBER_KEYS = ["textHeight", "lineWidth"] as const;
const BOOLEAN_KEYS = ["centerLine", "bedding", "beddingLines", "trackLines", "separatorLines", "connectionLines", "sleepers", "wireframe", "textHorizontal", "real3d", "railRusty", "railTopRusty", "markings"] as const;

/** The record's keys in their written order. */
export const RAIL_DISPLAY_KEYS: readonly (keyof RailDisplay)[] = [...BOOLEAN_KEYS, ...NUMBER_KEYS, "lineStyle", "showElementName", ...COLOR_KEYS];

/** A piece's own choices, every key set (colours only when the piece has them). */
export function pieceDisplay(piece: RefExt): RailDisplay {
  const display: RailDisplay = {};
  for (const [flag, bit] of FLAG_BITS) display[flag] = flagOf(piece.displayBits, flag, bit);
  display.textHeight = piece.nameHeight;
  display.textHorizontal = piece.textHorizontal;
  display.lineWidth = piece.lineWidth;
  display.lineStyle = piece.lineStyle;
  display.showElementName = NAME_MODES[piece.nameShown] ?? "none";
  if (piece.lineColor !== undefined) display.color = piece.lineColor;
  if (piece.beddingColor !== undefined) display.beddingColor = piece.beddingColor;
  if (piece.sleeperColor !== undefined) display.sleeperColor = piece.sleeperColor;
  return display;
}

function sameValue(a: unknown, b: unknown): boolean {
  if (typeof a === "object" || typeof b === "object") return colorsEqual(a as Rgba | undefined, b as Rgba | undefined);
  return a === b;
}

/** The choices shared by all pieces; any choice that differs between them is left out. */
export function commonDisplay(pieces: readonly RefExt[]): RailDisplay {
  const [first, ...rest] = pieces.map(pieceDisplay);
  if (first === undefined) return {};
  const common: Record<string, unknown> = {};
  for (const key of RAIL_DISPLAY_KEYS) {
    const value = first[key];
    if (value !== undefined && rest.every((other) => sameValue(other[key], value))) common[key] = value;
  }
  return common as RailDisplay;
}

/** The attribute texts that give the piece the answered choices, only those that differ from its own. */
export function displayAttributeChanges(piece: RefExt, answer: RailDisplay): Map<string, string> {
  const changes = new Map<string, string>();
  const bits = effectiveBits(piece.displayBits, answer);
  if (bits !== piece.displayBits) changes.set("vm", String(bits));
  const colour = (name: string, wanted: Rgba | undefined, own: Rgba | undefined) => {
    if (wanted !== undefined && !colorsEqual(wanted, own)) changes.set(name, formatColor(wanted, "translucent"));
  };
  colour("bc", answer.beddingColor, piece.beddingColor);
  colour("sc", answer.sleeperColor, piece.sleeperColor);
  colour("color", answer.color, piece.lineColor);
  if (answer.showElementName !== undefined) {
    const shown = NAME_MODES.indexOf(answer.showElementName);
    if (shown !== piece.nameShown) changes.set("rns", String(shown));
  }
  if (answer.textHeight !== undefined) {
    const height = storedTextHeight(answer.textHeight);
    if (height !== Math.trunc(piece.nameHeight)) changes.set("rnh", String(height));
  }
  if (answer.textHorizontal !== undefined && answer.textHorizontal !== piece.textHorizontal) changes.set("textHorizontal", String(answer.textHorizontal));
  if (answer.lineWidth !== undefined && answer.lineWidth !== piece.lineWidth) changes.set("lineWidth", formatNumber(answer.lineWidth));
  if (answer.lineStyle !== undefined && answer.lineStyle !== piece.lineStyle) changes.set("lineStyle", answer.lineStyle);
  return changes;
}

/** What the change needs of the plan. */
export interface AttributeSetter {
  inChangeGroup(work: () => void): void;
  setAttribute(elements: readonly RefExt[], name: string, value: string): void;
}

/** Gives every piece the answered choices where they differ, in one undo step; answers whether anything changed. */
export function applyRailDisplay(model: AttributeSetter, pieces: readonly RefExt[], answer: RailDisplay): boolean {
  const changes = pieces.map((piece) => [piece, displayAttributeChanges(piece, answer)] as const).filter(([, changed]) => changed.size > 0);
  if (changes.length === 0) return false;
  model.inChangeGroup(() => {
    for (const [piece, changed] of changes) for (const [name, value] of changed) model.setAttribute([piece], name, value);
  });
  return true;
}

// ---- JSON form ----

/** The JSON form: every key, an unset value written as null. */
export function railDisplayJson(display: RailDisplay): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  for (const key of RAIL_DISPLAY_KEYS) {
    const value = display[key];
    out[key] = value === undefined ? null : typeof value === "object" ? formatColor(value) : value;
  }
  return out;
}

/**
 * Reads the JSON form: a missing or null key, or one of the wrong type, is
 * unset; a line style other than "dashed" or "dotted" reads as "solid"; an
 * unreadable colour is unset; without `real3d` the older `experimentalReal3d`
 * is read. Anything but an object reads as nothing set.
 */
export function readRailDisplay(value: unknown): RailDisplay {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return {};
  const record = value as Record<string, unknown>;
  const out: Record<string, unknown> = {};
  for (const key of BOOLEAN_KEYS) if (typeof record[key] === "boolean") out[key] = record[key];
  if (out.real3d === undefined && typeof record.experimentalReal3d === "boolean") out.real3d = record.experimentalReal3d;
  for (const key of NUMBER_KEYS) {
    const number = record[key];
    if (typeof number === "number" && Number.isFinite(number)) out[key] = number;
  }
  const style = record.lineStyle;
  if (style !== undefined && style !== null) out.lineStyle = style === "dashed" || style === "dotted" ? style : "solid";
  if (NAME_MODES.includes(record.showElementName as NameMode)) out.showElementName = record.showElementName;
  for (const key of COLOR_KEYS) {
    const text = record[key];
    const color = typeof text === "string" ? parseColor(text) : undefined;
    if (color !== undefined) out[key] = color;
  }
  return out as RailDisplay;
}

/** Whether the record sets anything. */
export function setsAnything(display: RailDisplay): boolean {
  return RAIL_DISPLAY_KEYS.some((key) => display[key] !== undefined);
}
