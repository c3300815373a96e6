// `TextLayout`: lines of a rich text for a width and wrap mode — line
// breaking, heights, justification, list numbers, bidi runs — and the caret
// geometry on them (caret x, hit testing, visual left and right moves).
// Lengths are in millimetres; the layout is recomputed only when the text,
// the width or the wrap mode changes.
import type { RichText } from "./rich_text";
import { bidiRuns, paragraphDirection, type BidiRun, type ResolvedDirection } from "./bidi";
import { ListCounters } from "./list_markers";
import type { TextMetrics } from "./text_metrics";
import { INDENT_STEP, type CharacterStyle, type ParagraphStyle } from "./text_styles";
import { LINE_BREAK, PARAGRAPH_END } from "./text_units";

export type WrapMode = "none" | "word";
export type HorizontalAlignment = "left" | "center" | "right" | "justify";

export interface LayoutLine {
  start: number;
  length: number;
  height: number;
  /** Right edge of the last non-blank unit, from the line start. */
  width: number;
  /** Advance of all units but the break. */
  advance: number;
  ascent: number;
  descent: number;
  leading: number;
  justification: number;
  paragraphStart: boolean;
  endsWithBreak: boolean;
  direction: ResolvedDirection;
  /** Where the line starts, from the box's left edge. */
  indent: number;
  /** Width available to the line. */
  available: number;
  alignment: HorizontalAlignment;
  listNumber: number | undefined;
  /** Bidi runs in visual order; starts are text positions. */
  bidiRuns: BidiRun[];
  mixedDirections: boolean;
  hasRightToLeft: boolean;
  /** Left edge of the line's first visual unit, from the box's left edge. */
  x: number;
  /** Top of the line, from the layout's top. */
  top: number;
}

function isBlank(unit: string): boolean {
  return unit === " " || unit === "\t" || unit === "\u00a0";
}

function resolveAlignment(paragraph: ParagraphStyle, direction: ResolvedDirection): HorizontalAlignment {
  switch (paragraph.alignment) {
    case "start":
      return direction === "rtl" ? "right" : "left";
    case "end":
      return direction === "rtl" ? "left" : "right";
    default:
      return paragraph.alignment;
  }
}

export class TextLayout {
  private text: RichText | undefined;
  private boxWidth = 0;
  private wrap: WrapMode = "word";
  private computed: LayoutLine[] | undefined;
  private units: string[] = [];
  private styles: CharacterStyle[] = [];
  private paragraphs: ParagraphStyle[] = [];
  private widths: number[] = [];

  constructor(readonly metrics: TextMetrics) {}

  setText(text: RichText): void {
    if (this.text === text) return;
    this.text?.removeListener(this.invalidate);
    this.text = text;
    text.addListener(this.invalidate);
    this.computed = undefined;
  }

  setWidth(width: number): void {
    if (width === this.boxWidth) return;
    this.boxWidth = width;
    this.computed = undefined;
  }

  setWrap(wrap: WrapMode): void {
    if (wrap === this.wrap) return;
    this.wrap = wrap;
    this.computed = undefined;
  }

  private readonly invalidate = () => {
    this.computed = undefined;
  };

  /** The unit at a position and the style it is drawn in (after `lines`). */
  unit(position: number): { unit: string; style: CharacterStyle; width: number } {
    return { unit: this.units[position] ?? "", style: this.styles[position] ?? this.text!.defaultCharacter, width: this.widths[position] ?? 0 };
  }

  paragraphStyle(position: number): ParagraphStyle {
    return this.paragraphs[position] ?? this.text?.paragraphStyleAt(position) ?? this.text!.defaultParagraph;
  }

  lines(): readonly LayoutLine[] {
    this.computed ??= this.compute();
    return this.computed;
  }

  textHeight(): number {
    return this.lines().reduce((sum, line) => sum + line.height, 0);
  }

  textWidth(): number {
    return this.lines().reduce((most, line) => Math.max(most, line.advance), 0);
  }

  private compute(): LayoutLine[] {
    const text = this.text;
    this.units = [];
    this.styles = [];
    this.paragraphs = [];
    this.widths = [];
    if (text === undefined) return [];
    for (const { unit, run } of text.unitsWithRuns()) {
      this.units.push(unit);
      this.styles.push(run.character);
      this.paragraphs.push(run.paragraph);
      this.widths.push(unit === PARAGRAPH_END || unit === LINE_BREAK ? 0 : this.metrics.unitWidth(run.character, unit));
    }
    const lines: LayoutLine[] = [];
    const counters = new ListCounters();
    const n = this.units.length;
    let start = 0;
    while (start < n || (start === 0 && n === 0)) {
      let end = start;
      while (end < n && this.units[end] !== PARAGRAPH_END) end++;
      end = Math.min(n, end + 1);
      const paragraph = this.paragraphs[start] ?? text.paragraphStyleAt(start);
      const direction = paragraphDirection(paragraph.direction, this.units.slice(start, end));
      const listNumber = counters.next(paragraph);
      this.paragraphLines(start, end, paragraph, direction, listNumber, lines);
      if (n === 0) break;
      start = end;
    }
    const last = this.units[n - 1];
    if (last === PARAGRAPH_END || last === LINE_BREAK) {
      const paragraph = text.paragraphStyleAt(n);
      this.paragraphLines(n, n, paragraph, paragraphDirection(paragraph.direction, []), last === PARAGRAPH_END ? counters.next(paragraph) : undefined, lines, last === PARAGRAPH_END);
    }
    let top = 0;
    for (const line of lines) {
      line.top = top;
      top += line.height;
    }
    return lines;
  }

  private paragraphLines(
    start: number,
    end: number,
    paragraph: ParagraphStyle,
    direction: ResolvedDirection,
    listNumber: number | undefined,
    out: LayoutLine[],
    paragraphStart = true,
  ): void {
    let lineStart = start;
    let first = paragraphStart;
    do {
      const indent = paragraph.listType !== "none" ? (paragraph.listLevel + 1) * INDENT_STEP : first ? paragraph.firstIndent : paragraph.leftIndent;
      const available = this.boxWidth - indent - paragraph.rightIndent;
      let x = 0;
      let lastBlankEnd = -1;
      let i = lineStart;
      let endsWithBreak = false;
      while (i < end) {
        const unit = this.units[i]!;
        if (unit === PARAGRAPH_END || unit === LINE_BREAK) {
          i++;
          endsWithBreak = true;
          break;
        }
        const w = this.widths[i]!;
        if (this.wrap === "word" && !isBlank(unit) && x + w > available && i > lineStart) {
          if (lastBlankEnd > lineStart) i = lastBlankEnd;
          break;
        }
        x += w;
        if (isBlank(unit)) lastBlankEnd = i + 1;
        i++;
      }
      out.push(this.makeLine(lineStart, i, paragraph, direction, first ? listNumber : undefined, first, endsWithBreak, indent, available, i >= end));
      lineStart = i;
      first = false;
    } while (lineStart < end);
  }

  private makeLine(
    start: number,
    end: number,
    paragraph: ParagraphStyle,
    direction: ResolvedDirection,
    listNumber: number | undefined,
    paragraphStart: boolean,
    endsWithBreak: boolean,
    indent: number,
    available: number,
    endsParagraph: boolean,
  ): LayoutLine {
    const content = endsWithBreak ? end - 1 : end;
    let ascent = 0;
    let descent = 0;
    let leading = 0;
    const styles = end > start ? this.styles.slice(start, end) : [this.text!.characterStyleAt(start)];
    for (const style of styles) {
      const m = this.metrics.metrics(style);
      ascent = Math.max(ascent, m.ascent);
      descent = Math.max(descent, m.descent);
      leading = Math.max(leading, m.leading);
    }
    let advance = 0;
    let width = 0;
    let blankWidth = 0;
    let pendingBlank = 0;
    for (let i = start; i < content; i++) {
      const w = this.widths[i]!;
      advance += w;
      if (isBlank(this.units[i]!)) pendingBlank += w;
      else {
        blankWidth += pendingBlank;
        pendingBlank = 0;
        width = advance;
      }
    }
    let alignment = resolveAlignment(paragraph, direction);
    const endsText = end >= this.units.length;
    let justification = 1;
    if (alignment === "justify") {
      const lastOfParagraph = endsParagraph || (endsWithBreak && this.units[end - 1] === PARAGRAPH_END) || endsText;
      if (!lastOfParagraph && blankWidth > 0) justification = Math.max(1, (blankWidth + available - width) / blankWidth);
      if (lastOfParagraph) alignment = direction === "rtl" ? "right" : "left";
      else {
        width += blankWidth * (justification - 1);
        advance += blankWidth * (justification - 1);
      }
    }
    const runs = bidiRuns(this.units.slice(start, content), direction).map((run) => ({ ...run, start: run.start + start }));
    const hasRightToLeft = runs.some((run) => run.direction === "rtl");
    const x =
      alignment === "center" ? indent + (available - width) / 2 : alignment === "right" ? indent + (available - width) : indent;
    return {
      start,
      length: end - start,
      height: ascent + descent + leading,
      width,
      advance,
      ascent,
      descent,
      leading,
      justification,
      paragraphStart,
      endsWithBreak,
      direction,
      indent,
      available,
      alignment,
      listNumber,
      bidiRuns: runs,
      mixedDirections: runs.some((run) => run.direction !== runs[0]!.direction),
      hasRightToLeft,
      x,
      top: 0,
    };
  }

  /** Width of a unit as drawn on its line (blanks widened by the justification). */
  drawnWidth(line: LayoutLine, position: number): number {
    const unit = this.units[position] ?? "";
    const w = this.widths[position] ?? 0;
    return isBlank(unit) && line.justification !== 1 && position < line.start + line.length ? w * line.justification : w;
  }

  /** The index of the line holding a position (the last line for the end of the text). */
  lineOf(position: number): number {
    const lines = this.lines();
    for (let i = 0; i < lines.length; i++) {
      const line = lines[i]!;
      const contentEnd = line.start + line.length - (line.endsWithBreak ? 1 : 0);
      const last = i === lines.length - 1;
      if (position >= line.start && position <= contentEnd && (line.endsWithBreak || position < line.start + line.length || last)) return i;
    }
    return Math.max(0, lines.length - 1);
  }

  /** Visual runs of a line with their left x (from the box's left edge) and widths. */
  visualRuns(line: LayoutLine): { run: BidiRun; x: number; width: number }[] {
    let x = line.x;
    return line.bidiRuns.map((run) => {
      let width = 0;
      for (let p = run.start; p < run.start + run.length; p++) width += this.drawnWidth(line, p);
      const placed = { run, x, width };
      x += width;
      return placed;
    });
  }

  /** The caret of a position: its line and x from the box's left edge. */
  caret(position: number): { line: number; x: number } {
    const index = this.lineOf(position);
    const line = this.lines()[index];
    if (line === undefined) return { line: 0, x: 0 };
    const runs = this.visualRuns(line);
    const offsetIn = (run: BidiRun, p: number) => {
      let w = 0;
      for (let q = run.start; q < p; q++) w += this.drawnWidth(line, q);
      return w;
    };
    for (const { run, x, width } of runs) {
      if (position >= run.start && position < run.start + run.length) {
        const w = offsetIn(run, position);
        return { line: index, x: run.direction === "rtl" ? x + width - w : x + w };
      }
    }
    const lastLogical = runs.reduce<{ run: BidiRun; x: number; width: number } | undefined>(
      (best, r) => (best === undefined || r.run.start > best.run.start ? r : best),
      undefined,
    );
    if (lastLogical === undefined) return { line: index, x: line.direction === "rtl" ? line.x + line.width : line.x };
    return { line: index, x: lastLogical.run.direction === "rtl" ? lastLogical.x : lastLogical.x + lastLogical.width };
  }

  private linePositions(line: LayoutLine): number[] {
    const end = line.start + line.length - (line.endsWithBreak ? 1 : 0);
    const positions: number[] = [];
    for (let p = line.start; p <= end; p++) positions.push(p);
    return positions;
  }

  /** The position on a line whose caret is nearest to an x. */
  positionAt(lineIndex: number, x: number): number {
    const line = this.lines()[Math.min(Math.max(0, lineIndex), this.lines().length - 1)];
    if (line === undefined) return 0;
    let best = line.start;
    let distance = Infinity;
    for (const p of this.linePositions(line)) {
      const d = Math.abs(this.caret(p).x - x);
      if (d < distance) {
        distance = d;
        best = p;
      }
    }
    return best;
  }

  /** The position one step to the right (+1) or left (-1) on screen; lines continue at the next or previous line. */
  visualStep(position: number, step: 1 | -1): number {
    const index = this.lineOf(position);
    const line = this.lines()[index];
    if (line === undefined) return position;
    const x = this.caret(position).x;
    const candidates = this.linePositions(line)
      .map((p) => ({ p, x: this.caret(p).x }))
      .filter((c) => (step > 0 ? c.x > x + 1e-9 : c.x < x - 1e-9))
      .sort((a, b) => (step > 0 ? a.x - b.x : b.x - a.x));
    if (candidates.length > 0) return candidates[0]!.p;
    const next = this.lines()[index + step];
    if (next === undefined) return position;
    return step > 0 ? next.start : next.start + next.length - (next.endsWithBreak ? 1 : 0);
  }

  nextVisualPosition(position: number): number {
    return this.visualStep(position, 1);
  }

  previousVisualPosition(position: number): number {
    return this.visualStep(position, -1);
  }
}
