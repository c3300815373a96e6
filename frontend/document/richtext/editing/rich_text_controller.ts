// `RichTextController`: the caret, the selection and the visible lines of one
// `RichText` in a box, with the editing keys, word and line selection by a
// second press, and scrolling that keeps the caret in view. Positions are
// text positions; box coordinates are millimetres from the box's top left.
import { RichText, type PositionTracker } from "../rich_text";
import { TextEditHistory } from "../text_edit_history";
import { anchorShift, type VerticalAnchor } from "../text_drawing";
import { TextLayout, type LayoutLine } from "../text_layout";
import { pointsToMm, type TextMetrics } from "../text_metrics";
import {
  copyParagraphStyle,
  type CharacterStyle,
  type CharacterStyleChange,
  type ParagraphStyle,
  type ParagraphStyleChange,
} from "../text_styles";
import { LINE_BREAK, PARAGRAPH_END } from "../text_units";

const DELIMITERS = new Set(["\t", "\r", "\n", " ", ",", ".", "?", "!", ":", ";", "{", "}", "(", ")", "_", '"', "'", "-", "+"]);
const DOUBLE_PRESS_MS = 500;

export function isWordDelimiter(unit: string): boolean {
  return DELIMITERS.has(unit);
}

export interface CaretGeometry {
  x: number;
  y: number;
  height: number;
  side: "left" | "right";
}

export interface KeyInput {
  key: string;
  shiftKey: boolean;
  ctrlKey: boolean;
  altKey: boolean;
  metaKey: boolean;
}

export interface ControllerListeners {
  caretMoved?(): void;
  textChanged?(): void;
  scrolled?(): void;
  selectionChanged?(): void;
}

export class RichTextController {
  text: RichText;
  readonly layout: TextLayout;
  width = 100;
  height = 100;
  anchor: VerticalAnchor = "top";
  firstVisibleLine = 0;
  private caretTracker: PositionTracker;
  private anchorTracker: PositionTracker;
  desiredX: number | undefined;
  autoScroll = true;
  /** Line-selection mode: a double press selects the whole line. A third quick press turns it on for its gesture. */
  lineSelection = false;
  private lastPressTime: number | undefined;
  /** Presses in a row, each within 500 ms of the one before: 1 to 3. */
  private pressCount = 0;
  /** The word (or line) around the double press; dragging then extends by whole words (or lines). */
  private dragWord: { start: number; end: number } | undefined;
  private dragLines = false;
  private dragging = false;
  typingStyle: () => CharacterStyle;
  readonly listeners: ControllerListeners = {};

  constructor(metrics: TextMetrics, text: RichText = new RichText()) {
    this.layout = new TextLayout(metrics);
    this.layout.setWrap("word");
    this.text = text;
    this.caretTracker = text.track(0);
    this.anchorTracker = text.track(0);
    this.adopt(text);
    this.typingStyle = () => this.text.characterStyleAt(Math.max(0, this.caret - 1));
  }

  private adopt(text: RichText): void {
    text.history ??= new TextEditHistory();
    text.addListener(this.changed);
    this.layout.setText(text);
    this.layout.setWidth(this.width);
  }

  private readonly changed = () => {
    this.listeners.textChanged?.();
  };

  // ---- setup ----

  setText(text: RichText): void {
    this.text.removeListener(this.changed);
    this.text.untrack(this.caretTracker);
    this.text.untrack(this.anchorTracker);
    this.text = text;
    this.caretTracker = text.track(0);
    this.anchorTracker = text.track(0);
    this.firstVisibleLine = 0;
    this.adopt(text);
    this.listeners.textChanged?.();
    this.listeners.caretMoved?.();
  }

  setWidth(width: number): void {
    this.width = Math.max(1, width);
    this.layout.setWidth(this.width);
  }

  setHeight(height: number): void {
    this.height = Math.max(1, height);
  }

  setAnchor(anchor: VerticalAnchor): void {
    this.anchor = anchor;
  }

  // ---- caret and selection ----

  get caret(): number {
    return this.caretTracker.position;
  }

  get selectionStart(): number {
    return Math.min(this.caretTracker.position, this.anchorTracker.position);
  }

  get selectionEnd(): number {
    return Math.max(this.caretTracker.position, this.anchorTracker.position);
  }

  hasSelection(): boolean {
    return this.selectionEnd > this.selectionStart;
  }

  /** Moves the caret (clamped), forgets the desired x, sets or extends the selection and scrolls it into view. */
  moveCaret(position: number, extend = false, keepDesiredX = false): void {
    const clamped = Math.min(Math.max(0, position), this.text.length);
    const hadSelection = this.hasSelection();
    this.caretTracker.position = clamped;
    if (!extend) this.anchorTracker.position = clamped;
    if (!keepDesiredX) this.desiredX = undefined;
    if (this.autoScroll) this.scrollToCaret();
    this.listeners.caretMoved?.();
    if (hadSelection || this.hasSelection()) this.listeners.selectionChanged?.();
  }

  selectRange(start: number, end: number): void {
    this.moveCaret(start);
    this.moveCaret(end, true);
  }

  selectAll(): void {
    this.selectRange(0, this.text.length);
  }

  // ---- edits ----

  /** The paragraph style typed text takes: that of the character before the caret. */
  paragraphStyleForTyping(): ParagraphStyle {
    return this.text.paragraphStyleAt(Math.max(0, this.caret - 1));
  }

  /** Inserts at the caret, replacing the selection; a plain text takes the typing style. */
  insert(content: string | RichText): number {
    if (typeof content === "string" && content === "") return 0;
    let count = 0;
    let at = this.caret;
    this.text.batch(() => {
      if (this.hasSelection()) {
        at = this.selectionStart;
        this.text.delete(at, this.selectionEnd - at);
      }
      const character = this.typingStyle();
      const paragraph = copyParagraphStyle(this.text.paragraphStyleAt(Math.max(0, at - 1)));
      count = typeof content === "string" ? this.text.insert(at, content, character, paragraph) : this.text.insert(at, content);
    });
    this.moveCaret(at + count);
    return count;
  }

  deleteSelection(): boolean {
    if (!this.hasSelection()) return false;
    const start = this.selectionStart;
    this.text.delete(start, this.selectionEnd - start);
    this.moveCaret(start);
    return true;
  }

  /** Delete: the selection, else up to the next word delimiter (word-wise, at least one unit), else the next unit. */
  deleteForward(wordWise = false): void {
    if (this.deleteSelection()) return;
    const at = this.caret;
    const end = wordWise ? Math.max(at + 1, this.nextDelimiter(at)) : Math.max(this.layout.nextVisualPosition(at), at + 1);
    if (at >= this.text.length) return;
    this.text.delete(at, Math.min(this.text.length, end) - at);
    this.moveCaret(at);
  }

  /** Backspace, with the list rules at the start of a list paragraph. */
  deleteBackward(wordWise = false): void {
    const at = this.caret;
    if (!this.hasSelection()) {
      const range = this.text.paragraphRange(at);
      const style = this.text.paragraphStyleAt(at);
      const nonEmpty = range.end > range.start && this.text.unitAt(range.start) !== PARAGRAPH_END;
      if (at === range.start && style.listType !== "none" && nonEmpty) {
        this.text.setParagraphStyle(at, 0, style.listLevel > 0 ? { listLevelDelta: -1 } : { listType: "none" });
        this.moveCaret(at);
        return;
      }
    }
    if (this.deleteSelection() || at === 0) return;
    const start = wordWise ? this.previousWordStart(at) : Math.min(this.layout.previousVisualPosition(at), at - 1);
    this.text.delete(start, at - start);
    this.moveCaret(start);
  }

  /** Enter: a paragraph end; in an empty list paragraph the list ends there. Shift+Enter: a line break. */
  enter(lineBreak = false): void {
    if (lineBreak) {
      this.insert(LINE_BREAK);
      return;
    }
    const range = this.text.paragraphRange(this.caret);
    const style = this.text.paragraphStyleAt(this.caret);
    const empty = range.end === range.start || (range.end - range.start === 1 && this.text.unitAt(range.start) === PARAGRAPH_END);
    if (!this.hasSelection() && empty && style.listType !== "none") {
      const ended: ParagraphStyle = { ...copyParagraphStyle(style), listType: "none", listLevel: 0, leftIndent: 0, firstIndent: 0, rightIndent: 0 };
      const at = this.caret;
      this.text.batch(() => {
        this.text.insert(at, PARAGRAPH_END, this.typingStyle(), ended);
        this.text.setParagraphStyle(at + 1, 0, { listType: "none", listLevelDelta: -style.listLevel, leftIndent: 0, firstIndent: 0, rightIndent: 0 });
      });
      this.moveCaret(at + 1);
      return;
    }
    this.insert(PARAGRAPH_END);
  }

  setCharacterStyle(change: CharacterStyleChange): void {
    if (!this.hasSelection()) return;
    this.text.setCharacterStyle(this.selectionStart, this.selectionEnd - this.selectionStart, change);
  }

  setParagraphStyle(change: ParagraphStyleChange): void {
    this.text.setParagraphStyle(this.selectionStart, this.selectionEnd - this.selectionStart, change);
  }

  /** One indent step (+1 or -1) on the selected paragraphs. */
  indent(step: 1 | -1): void {
    this.setParagraphStyle({ indentStep: step });
  }

  undo(): boolean {
    const done = this.text.undo();
    if (done) this.moveCaret(this.caret);
    return done;
  }

  redo(): boolean {
    const done = this.text.redo();
    if (done) this.moveCaret(this.caret);
    return done;
  }

  // ---- words and lines ----

  private unit(position: number): string {
    return this.text.unitAt(position);
  }

  /** The next word delimiter after the position (the end of the text when none). */
  nextDelimiter(position: number): number {
    let p = position + 1;
    while (p < this.text.length && !isWordDelimiter(this.unit(p))) p++;
    return Math.min(p, this.text.length);
  }

  /** The position after the previous word delimiter before the position. */
  previousWordStart(position: number): number {
    let p = Math.max(0, position - 1);
    while (p > 0 && !isWordDelimiter(this.unit(p - 1))) p--;
    return p;
  }

  wordAt(position: number): { start: number; end: number } {
    let start = position;
    while (start > 0 && !isWordDelimiter(this.unit(start - 1))) start--;
    let end = position;
    while (end < this.text.length && !isWordDelimiter(this.unit(end))) end++;
    return { start, end };
  }

  /** The hard line around the position: after the preceding and before the next line break or paragraph end. */
  hardLineAt(position: number): { start: number; end: number } {
    const isBreak = (unit: string) => unit === PARAGRAPH_END || unit === LINE_BREAK;
    let start = position;
    while (start > 0 && !isBreak(this.unit(start - 1))) start--;
    let end = position;
    while (end < this.text.length && !isBreak(this.unit(end))) end++;
    return { start, end };
  }

  // ---- geometry and scrolling ----

  private lines(): readonly LayoutLine[] {
    return this.layout.lines();
  }

  /** The top of the first visible line in box coordinates. */
  private firstLineTop(): number {
    const lines = this.lines();
    const visible = lines.slice(this.firstVisibleLine);
    const height = visible.reduce((sum, line) => sum + line.height, 0);
    return anchorShift(this.anchor, this.height, height);
  }

  /** The last line that is shown whole in the box from the first visible line. */
  lastVisibleLine(): number {
    const lines = this.lines();
    let top = this.firstLineTop();
    let last = this.firstVisibleLine;
    for (let i = this.firstVisibleLine; i < lines.length; i++) {
      if (top + lines[i]!.height > this.height + 1e-9 && i > this.firstVisibleLine) break;
      last = i;
      top += lines[i]!.height;
    }
    return last;
  }

  /** The first and last text position shown. */
  visibleRange(): { first: number; last: number } {
    const lines = this.lines();
    const first = lines[this.firstVisibleLine];
    const last = lines[this.lastVisibleLine()];
    return { first: first?.start ?? 0, last: last === undefined ? this.text.length : last.start + last.length };
  }

  scroll(lines: number): void {
    const count = this.lines().length;
    const next = Math.min(Math.max(0, this.firstVisibleLine + Math.trunc(lines)), Math.max(0, count - 1));
    if (next === this.firstVisibleLine) return;
    this.firstVisibleLine = next;
    this.listeners.scrolled?.();
  }

  private scrollToCaret(): void {
    const line = this.layout.lineOf(this.caret);
    if (line < this.firstVisibleLine) {
      this.firstVisibleLine = line;
      this.listeners.scrolled?.();
      return;
    }
    if (line <= this.lastVisibleLine()) return;
    // The caret's line becomes the last line that still fits.
    const lines = this.lines();
    let first = line;
    let height = lines[line]!.height;
    while (first > 0 && height + lines[first - 1]!.height <= this.height + 1e-9) height += lines[--first]!.height;
    this.firstVisibleLine = first;
    this.listeners.scrolled?.();
  }

  /** The caret for drawing: its top in box coordinates, height and side. */
  caretGeometry(): CaretGeometry {
    const lines = this.lines();
    const offset = this.firstLineTop();
    if (lines.length === 0) {
      const height = pointsToMm(12);
      return { x: 0, y: offset - height / 2, height, side: "right" };
    }
    const { line, x } = this.layout.caret(this.caret);
    const top = lines[this.firstVisibleLine]?.top ?? 0;
    const current = lines[line]!;
    return { x, y: offset + current.top - top, height: current.height, side: current.direction === "rtl" ? "left" : "right" };
  }

  /** The line under a box y (clamped to the lines). */
  lineAtY(y: number): number {
    const lines = this.lines();
    const top = lines[this.firstVisibleLine]?.top ?? 0;
    const layoutY = y - this.firstLineTop() + top;
    for (let i = 0; i < lines.length; i++) if (layoutY < lines[i]!.top + lines[i]!.height) return i;
    return Math.max(0, lines.length - 1);
  }

  positionAt(x: number, y: number): number {
    return this.layout.positionAt(this.lineAtY(y), x);
  }

  private verticalMove(targetLine: (line: number) => number, extend: boolean): void {
    const lines = this.lines();
    const { line, x } = this.layout.caret(this.caret);
    this.desiredX ??= x;
    const target = targetLine(line);
    if (target < 0) return this.moveCaret(0, extend);
    if (target >= lines.length) return this.moveCaret(this.text.length, extend);
    this.moveCaret(this.layout.positionAt(target, this.desiredX), extend, true);
  }

  /** The line whose top lies one box height above or below the line's top. */
  private pageLine(line: number, direction: 1 | -1): number {
    const lines = this.lines();
    const targetTop = lines[line]!.top + direction * this.height;
    if (targetTop < 0) return direction < 0 && line === 0 ? -1 : 0;
    for (let i = 0; i < lines.length; i++) if (targetTop < lines[i]!.top + lines[i]!.height) return i;
    return direction > 0 && line === lines.length - 1 ? lines.length : lines.length - 1;
  }

  // ---- pointer ----

  press(x: number, y: number, time: number): void {
    const position = this.positionAt(x, y);
    const quick = this.lastPressTime !== undefined && time - this.lastPressTime < DOUBLE_PRESS_MS;
    this.pressCount = quick ? Math.min(this.pressCount + 1, 3) : 1;
    this.lastPressTime = time;
    this.dragging = true;
    if (this.pressCount > 1) {
      this.dragLines = this.lineSelection || this.pressCount === 3;
      const range = this.dragLines ? this.hardLineAt(position) : this.wordAt(position);
      this.dragWord = range;
      this.selectRange(range.start, range.end);
      return;
    }
    this.dragWord = undefined;
    this.dragLines = false;
    this.moveCaret(position);
  }

  drag(x: number, y: number): void {
    if (!this.dragging) return;
    const position = this.positionAt(x, y);
    const word = this.dragWord;
    if (word === undefined) {
      this.moveCaret(position, true);
      return;
    }
    const around = this.dragLines ? this.hardLineAt(position) : this.wordAt(position);
    if (position < word.start) this.selectRange(word.end, around.start);
    else this.selectRange(word.start, Math.max(word.end, around.end));
  }

  release(): void {
    this.dragging = false;
  }

  // ---- keys ----

  /** Handles an editing key of the table; answers whether it was handled. */
  handleKey(event: KeyInput): boolean {
    const mod = event.ctrlKey || event.metaKey;
    const word = event.ctrlKey || event.altKey;
    const extend = event.shiftKey;
    switch (event.key) {
      case "Home":
        this.moveCaret(this.hardLineAt(this.caret).start, extend);
        return true;
      case "End":
        this.moveCaret(this.hardLineAt(this.caret).end, extend);
        return true;
      case "ArrowRight":
        this.moveCaret(word ? this.nextDelimiter(this.caret) : this.layout.nextVisualPosition(this.caret), extend);
        return true;
      case "ArrowLeft":
        this.moveCaret(word ? this.previousWordStart(this.caret) : this.layout.previousVisualPosition(this.caret), extend);
        return true;
      case "ArrowUp":
        this.verticalMove((line) => line - 1, extend);
        return true;
      case "ArrowDown":
        this.verticalMove((line) => line + 1, extend);
        return true;
      case "PageUp":
        this.verticalMove((line) => this.pageLine(line, -1), extend);
        return true;
      case "PageDown":
        this.verticalMove((line) => this.pageLine(line, 1), extend);
        return true;
      case "Delete":
        this.deleteForward(word);
        return true;
      case "Backspace":
        this.deleteBackward(word);
        return true;
      case "Enter":
        this.enter(event.shiftKey);
        return true;
    }
    if (!mod) return false;
    switch (event.key.toLowerCase()) {
      case "a":
        this.selectAll();
        return true;
      case "]":
        this.indent(1);
        return true;
      case "[":
        this.indent(-1);
        return true;
      case "z":
        if (event.shiftKey) this.redo();
        else this.undo();
        return true;
      case "y":
        this.redo();
        return true;
    }
    return false;
  }
}
