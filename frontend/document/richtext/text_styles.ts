// Character and paragraph styles of rich text: copies, equality and the
// changes that the style operations apply to a range.
import type { Rgba } from "../syntax/attribute_texts";
import type { Alignment, CharacterStyle, Direction, ListType, ParagraphStyle } from "../properties/rich_text_runs";

export type { Alignment, CharacterStyle, Direction, ListType, ParagraphStyle };
export { defaultCharacterStyle, defaultParagraphStyle } from "../properties/rich_text_runs";

/** The indent a step of the indent buttons adds, in millimetres. */
export const INDENT_STEP = 12.5;

export function copyCharacterStyle(style: CharacterStyle): CharacterStyle {
  return { ...style, color: { ...style.color }, background: { ...style.background } };
}

export function copyParagraphStyle(style: ParagraphStyle): ParagraphStyle {
  return { ...style };
}

function rgbaEqual(a: Rgba, b: Rgba): boolean {
  return a.r === b.r && a.g === b.g && a.b === b.b && a.a === b.a;
}

export function characterStylesEqual(a: CharacterStyle, b: CharacterStyle): boolean {
  return (
    rgbaEqual(a.color, b.color) &&
    rgbaEqual(a.background, b.background) &&
    a.size === b.size &&
    a.font === b.font &&
    a.bold === b.bold &&
    a.italic === b.italic &&
    a.underline === b.underline &&
    a.strikeThrough === b.strikeThrough
  );
}

export function paragraphStylesEqual(a: ParagraphStyle, b: ParagraphStyle): boolean {
  return (
    a.alignment === b.alignment &&
    a.listType === b.listType &&
    a.listLevel === b.listLevel &&
    a.listStartNumber === b.listStartNumber &&
    a.listContinue === b.listContinue &&
    a.firstIndent === b.firstIndent &&
    a.leftIndent === b.leftIndent &&
    a.rightIndent === b.rightIndent &&
    a.spaceBefore === b.spaceBefore &&
    a.spaceAfter === b.spaceAfter &&
    a.direction === b.direction
  );
}

/** What a character style operation changes; `sizeDelta` adds to the size (never below 1). */
export interface CharacterStyleChange {
  color?: Rgba;
  background?: Rgba;
  underline?: boolean;
  strikeThrough?: boolean;
  bold?: boolean;
  italic?: boolean;
  font?: string;
  size?: number;
  sizeDelta?: number;
}

export function applyCharacterChange(style: CharacterStyle, change: CharacterStyleChange): CharacterStyle {
  const next = copyCharacterStyle(style);
  if (change.color !== undefined) next.color = { ...change.color };
  if (change.background !== undefined) next.background = { ...change.background };
  if (change.underline !== undefined) next.underline = change.underline;
  if (change.strikeThrough !== undefined) next.strikeThrough = change.strikeThrough;
  if (change.bold !== undefined) next.bold = change.bold;
  if (change.italic !== undefined) next.italic = change.italic;
  if (change.font !== undefined) next.font = change.font;
  if (change.size !== undefined) next.size = change.size;
  if (change.sizeDelta !== undefined) next.size = Math.max(1, next.size + change.sizeDelta);
  return next;
}

/** What a paragraph style operation changes. */
export interface ParagraphStyleChange {
  alignment?: Alignment;
  spaceBefore?: number;
  spaceAfter?: number;
  leftIndent?: number;
  rightIndent?: number;
  firstIndent?: number;
  indentDelta?: number;
  firstIndentDelta?: number;
  direction?: Direction;
  listType?: ListType;
  listLevelDelta?: number;
  /** +1 or -1: a list level for list paragraphs, else one indent step on the left and first-line indents. */
  indentStep?: number;
  listStartNumber?: number;
  listContinue?: boolean;
}

export function applyParagraphChange(style: ParagraphStyle, change: ParagraphStyleChange): ParagraphStyle {
  const next = copyParagraphStyle(style);
  if (change.alignment !== undefined) next.alignment = change.alignment;
  if (change.spaceBefore !== undefined) next.spaceBefore = change.spaceBefore;
  if (change.spaceAfter !== undefined) next.spaceAfter = change.spaceAfter;
  if (change.leftIndent !== undefined) next.leftIndent = change.leftIndent;
  if (change.rightIndent !== undefined) next.rightIndent = change.rightIndent;
  if (change.firstIndent !== undefined) next.firstIndent = change.firstIndent;
  if (change.indentDelta !== undefined) next.leftIndent += change.indentDelta;
  if (change.firstIndentDelta !== undefined) next.firstIndent += change.firstIndentDelta;
  if (change.direction !== undefined) next.direction = change.direction;
  if (change.listType !== undefined) next.listType = change.listType;
  if (change.listLevelDelta !== undefined) next.listLevel += change.listLevelDelta;
  if (change.indentStep !== undefined && change.indentStep !== 0) {
    if (next.listType !== "none") next.listLevel += Math.sign(change.indentStep);
    else {
      next.leftIndent += Math.sign(change.indentStep) * INDENT_STEP;
      next.firstIndent += Math.sign(change.indentStep) * INDENT_STEP;
    }
  }
  if (change.listStartNumber !== undefined) next.listStartNumber = change.listStartNumber;
  if (change.listContinue !== undefined) next.listContinue = change.listContinue;
  next.leftIndent = Math.max(0, next.leftIndent);
  next.rightIndent = Math.max(0, next.rightIndent);
  next.firstIndent = Math.max(0, next.firstIndent);
  next.listLevel = Math.max(0, next.listLevel);
  return next;
}
