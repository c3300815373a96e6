// `RichText`: styled text as a list of runs (units, start, length, character
// and paragraph style), with insertion, deletion, copies and style changes
// that keep one paragraph style per paragraph, change listeners, batches,
// position trackers and an optional undo history.
import type { StyledRun } from "../properties/rich_text_runs";
import {
  applyCharacterChange,
  applyParagraphChange,
  characterStylesEqual,
  copyCharacterStyle,
  copyParagraphStyle,
  defaultCharacterStyle,
  defaultParagraphStyle,
  paragraphStylesEqual,
  type CharacterStyle,
  type CharacterStyleChange,
  type ParagraphStyle,
  type ParagraphStyleChange,
} from "./text_styles";
import { concatUnits, PARAGRAPH_END, sameUnitKind, sliceUnits, toUnits, unitAt, unitsText, type Units } from "./text_units";
import { TextEditHistory, type EditRecord } from "./text_edit_history";

export interface TextRun {
  units: Units;
  start: number;
  length: number;
  character: CharacterStyle;
  paragraph: ParagraphStyle;
}

/** 1 insert, 2 delete, 3 character style, 4 paragraph style. */
export type ChangeKind = 1 | 2 | 3 | 4;
export type ChangeListener = (kind: ChangeKind, start: number, length: number) => void;

export interface PositionTracker {
  position: number;
}

function copyRun(run: TextRun): TextRun {
  return { ...run, character: copyCharacterStyle(run.character), paragraph: copyParagraphStyle(run.paragraph) };
}

function sameStyles(a: TextRun, b: TextRun): boolean {
  return characterStylesEqual(a.character, b.character) && paragraphStylesEqual(a.paragraph, b.paragraph);
}

export class RichText {
  runs: TextRun[] = [];
  length = 0;
  defaultCharacter: CharacterStyle = defaultCharacterStyle();
  defaultParagraph: ParagraphStyle = defaultParagraphStyle();
  history: TextEditHistory | undefined = undefined;
  private readonly trackers = new Set<PositionTracker>();
  private readonly listeners = new Set<ChangeListener>();
  private batchDepth = 0;
  private pending: { kind: ChangeKind; start: number; end: number } | undefined;
  /** Set while the history applies a record, so that the change is not recorded again. */
  private replaying = false;

  static plain(text: string, character?: CharacterStyle, paragraph?: ParagraphStyle): RichText {
    const rich = new RichText();
    rich.rawInsert(0, [{ units: toUnits(text), character: character ?? rich.defaultCharacter, paragraph: paragraph ?? rich.defaultParagraph }]);
    return rich;
  }

  /** From the stored runs of the `text` typed value. */
  static fromStyledRuns(runs: readonly StyledRun[]): RichText {
    const rich = new RichText();
    rich.rawInsert(
      0,
      runs.map((run) => ({ units: toUnits(run.text), character: run.character, paragraph: run.paragraph })),
    );
    return rich;
  }

  toStyledRuns(): StyledRun[] {
    return this.runs.map((run) => ({
      text: unitsText(run.units),
      character: copyCharacterStyle(run.character),
      paragraph: copyParagraphStyle(run.paragraph),
    }));
  }

  // ---- queries ----

  plainString(): string {
    return this.runs.map((run) => unitsText(run.units)).join("");
  }

  private runIndexAt(position: number): number {
    let lo = 0;
    let hi = this.runs.length - 1;
    while (lo <= hi) {
      const mid = (lo + hi) >> 1;
      const run = this.runs[mid]!;
      if (position < run.start) hi = mid - 1;
      else if (position >= run.start + run.length) lo = mid + 1;
      else return mid;
    }
    return -1;
  }

  unitAt(position: number): string {
    const index = this.runIndexAt(position);
    if (index < 0) return "";
    const run = this.runs[index]!;
    return unitAt(run.units, position - run.start);
  }

  /** Every unit in order with its run. */
  *unitsWithRuns(): Generator<{ unit: string; position: number; run: TextRun }> {
    for (const run of this.runs) {
      for (let i = 0; i < run.length; i++) yield { unit: unitAt(run.units, i), position: run.start + i, run };
    }
  }

  runAt(position: number): TextRun | undefined {
    const index = this.runIndexAt(position);
    return index < 0 ? undefined : this.runs[index];
  }

  characterStyleAt(position: number): CharacterStyle {
    return (this.runAt(position) ?? this.runAt(position - 1))?.character ?? this.defaultCharacter;
  }

  paragraphStyleAt(position: number): ParagraphStyle {
    return (this.runAt(position) ?? this.runAt(position - 1))?.paragraph ?? this.defaultParagraph;
  }

  /** The paragraph around a position: from its start to just after its "\r" (or the end of the text). */
  paragraphRange(position: number): { start: number; end: number } {
    let start = Math.min(Math.max(0, position), this.length);
    while (start > 0 && this.unitAt(start - 1) !== PARAGRAPH_END) start--;
    let end = Math.min(Math.max(0, position), this.length);
    while (end < this.length && this.unitAt(end) !== PARAGRAPH_END) end++;
    return { start, end: Math.min(this.length, end + 1) };
  }

  copy(start: number, length: number): RichText {
    const from = Math.min(Math.max(0, start), this.length);
    const to = Math.min(this.length, from + Math.max(0, length));
    const copy = new RichText();
    const pieces: Omit<TextRun, "start" | "length">[] = [];
    for (const run of this.runs) {
      const a = Math.max(from, run.start);
      const b = Math.min(to, run.start + run.length);
      if (a >= b) continue;
      pieces.push({ units: sliceUnits(run.units, a - run.start, b - run.start), character: run.character, paragraph: run.paragraph });
    }
    copy.rawInsert(0, pieces);
    return copy;
  }

  // ---- listeners, batches, trackers ----

  addListener(listener: ChangeListener): void {
    this.listeners.add(listener);
  }

  removeListener(listener: ChangeListener): void {
    this.listeners.delete(listener);
  }

  /** Runs the changes of `body` and tells the listeners once, with the last kind and the union of the ranges. */
  batch(body: () => void): void {
    this.batchDepth++;
    try {
      body();
    } finally {
      this.batchDepth--;
      if (this.batchDepth === 0 && this.pending !== undefined) {
        const { kind, start, end } = this.pending;
        this.pending = undefined;
        for (const listener of [...this.listeners]) listener(kind, start, end - start);
      }
    }
  }

  private notify(kind: ChangeKind, start: number, length: number): void {
    if (this.batchDepth > 0) {
      const pending = this.pending;
      this.pending = pending === undefined ? { kind, start, end: start + length } : { kind, start: Math.min(pending.start, start), end: Math.max(pending.end, start + length) };
      return;
    }
    for (const listener of [...this.listeners]) listener(kind, start, length);
  }

  track(position: number): PositionTracker {
    const tracker = { position: Math.min(Math.max(0, position), this.length) };
    this.trackers.add(tracker);
    return tracker;
  }

  untrack(tracker: PositionTracker): void {
    this.trackers.delete(tracker);
  }

  // ---- edits ----

  private record(record: EditRecord): void {
    if (!this.replaying) this.history?.record(record);
  }

  /** Inserts a text or a rich text; answers the number of units inserted. */
  insert(position: number, text: string | RichText, character?: CharacterStyle, paragraph?: ParagraphStyle): number {
    const at = Math.min(Math.max(0, position), this.length);
    const before = at > 0 ? this.runAt(at - 1) : undefined;
    const inherited = before ?? this.runAt(at);
    const pieces =
      typeof text === "string"
        ? [{ units: toUnits(text), character: character ?? inherited?.character ?? this.defaultCharacter, paragraph: paragraph ?? inherited?.paragraph ?? this.defaultParagraph }]
        : text.runs.map((run) => ({ units: run.units, character: character ?? run.character, paragraph: paragraph ?? run.paragraph }));
    const count = this.insertWithParagraphs(at, pieces);
    if (count === 0) return 0;
    this.record({ kind: "insert", position: at, length: count, time: 0 });
    this.notify(1, at, count);
    return count;
  }

  /** Deletes a range; answers what was removed. */
  delete(position: number, length: number): RichText {
    const from = Math.min(Math.max(0, position), this.length);
    const to = Math.min(this.length, from + Math.max(0, length));
    const removed = this.deleteWithParagraphs(from, to);
    if (removed.length > 0) {
      this.record({ kind: "delete", position: from, removed, time: 0 });
      this.notify(2, from, removed.length);
    }
    return removed;
  }

  setCharacterStyle(start: number, length: number, change: CharacterStyleChange): void {
    const from = Math.min(Math.max(0, start), this.length);
    const to = Math.min(this.length, from + Math.max(0, length));
    if (from >= to) return;
    this.record({ kind: "replace", position: from, length: to - from, text: this.copy(from, to - from), time: 0 });
    this.restyle(from, to, (run) => ({ ...run, character: applyCharacterChange(run.character, change) }));
    this.notify(3, from, to - from);
  }

  /** Changes the paragraph style of every paragraph the range touches. */
  setParagraphStyle(start: number, length: number, change: ParagraphStyleChange): void {
    const from = this.paragraphRange(start).start;
    const to = this.paragraphRange(Math.max(start, start + Math.max(0, length) - (length > 0 ? 1 : 0))).end;
    if (from >= to) {
      this.defaultParagraph = applyParagraphChange(this.defaultParagraph, change);
      return;
    }
    this.record({ kind: "replace", position: from, length: to - from, text: this.copy(from, to - from), time: 0 });
    this.restyle(from, to, (run) => ({ ...run, paragraph: applyParagraphChange(run.paragraph, change) }));
    this.notify(4, from, to - from);
  }

  /** Applies a history record and answers its inverse (used by `TextEditHistory`). */
  applyRecord(record: EditRecord): EditRecord {
    this.replaying = true;
    try {
      switch (record.kind) {
        case "insert": {
          const removed = this.deleteWithParagraphs(record.position, record.position + record.length);
          this.notify(2, record.position, removed.length);
          return { kind: "delete", position: record.position, removed, time: record.time };
        }
        case "delete": {
          const count = this.insertWithParagraphs(record.position, record.removed.runs);
          this.notify(1, record.position, count);
          return { kind: "insert", position: record.position, length: count, time: record.time };
        }
        case "replace": {
          const removed = this.deleteWithParagraphs(record.position, record.position + record.length);
          const count = this.insertWithParagraphs(record.position, record.text.runs);
          this.notify(1, record.position, count);
          return { kind: "replace", position: record.position, length: count, text: removed, time: record.time };
        }
      }
    } finally {
      this.replaying = false;
    }
  }

  undo(): boolean {
    return this.history?.undo(this) ?? false;
  }

  redo(): boolean {
    return this.history?.redo(this) ?? false;
  }

  // ---- run surgery ----

  private reindex(): void {
    let start = 0;
    for (const run of this.runs) {
      run.start = start;
      run.length = run.units.length;
      start += run.length;
    }
    this.length = start;
  }

  /** Merges neighbouring runs of equal styles and unit kind, and drops empty ones. */
  private mergeRuns(): void {
    const merged: TextRun[] = [];
    for (const run of this.runs) {
      if (run.units.length === 0) continue;
      const last = merged[merged.length - 1];
      if (last !== undefined && sameStyles(last, run) && sameUnitKind(last.units, run.units)) last.units = concatUnits(last.units, run.units);
      else merged.push(run);
    }
    this.runs = merged;
    this.reindex();
  }

  /** Makes a run boundary at the position; answers the index of the run that starts there. */
  private splitAt(position: number): number {
    const index = this.runIndexAt(position);
    if (index < 0) return this.runs.length;
    const run = this.runs[index]!;
    if (run.start === position) return index;
    const offset = position - run.start;
    const tail = { ...copyRun(run), units: sliceUnits(run.units, offset), start: position, length: run.length - offset };
    run.units = sliceUnits(run.units, 0, offset);
    run.length = offset;
    this.runs.splice(index + 1, 0, tail);
    return index + 1;
  }

  private restyle(from: number, to: number, change: (run: TextRun) => TextRun): void {
    const first = this.splitAt(from);
    const last = this.splitAt(to);
    for (let i = first; i < last; i++) this.runs[i] = change(this.runs[i]!);
    this.mergeRuns();
  }

  private setParagraphRange(from: number, to: number, style: ParagraphStyle): void {
    if (from >= to) return;
    this.restyle(from, to, (run) => ({ ...run, paragraph: copyParagraphStyle(style) }));
  }

  /** Splices runs in without touching paragraph styles; answers the units inserted. */
  private rawInsert(position: number, pieces: readonly Pick<TextRun, "units" | "character" | "paragraph">[]): number {
    const index = this.splitAt(position);
    const runs = pieces
      .filter((piece) => piece.units.length > 0)
      .map((piece) => ({ units: piece.units, start: 0, length: piece.units.length, character: copyCharacterStyle(piece.character), paragraph: copyParagraphStyle(piece.paragraph) }));
    // concat, not a spread splice: a long paste holds more runs than a call takes arguments.
    this.runs = this.runs.slice(0, index).concat(runs, this.runs.slice(index));
    const before = this.length;
    this.mergeRuns();
    return this.length - before;
  }

  private insertWithParagraphs(at: number, pieces: readonly Pick<TextRun, "units" | "character" | "paragraph">[]): number {
    const paragraphStart = this.paragraphRange(at).start;
    const original = paragraphStart < this.length ? this.runAt(paragraphStart)?.paragraph : undefined;
    const originalStyle = original === undefined ? undefined : copyParagraphStyle(original);
    const count = this.rawInsert(at, pieces);
    if (count === 0) return 0;
    for (const tracker of this.trackers) if (tracker.position > at) tracker.position += count;
    const insertedUnits = [...this.copy(at, count).unitsWithRuns()].map((u) => u.unit);
    const firstEnd = insertedUnits.indexOf(PARAGRAPH_END);
    if (firstEnd < 0) {
      this.setParagraphRange(paragraphStart, this.paragraphRange(at).end, originalStyle ?? this.paragraphStyleAt(at));
      return count;
    }
    // Only units up to the first inserted paragraph end and after the last one are touched.
    const lastEnd = insertedUnits.lastIndexOf(PARAGRAPH_END);
    this.setParagraphRange(paragraphStart, at + firstEnd + 1, this.paragraphStyleAt(at + firstEnd));
    const tailStart = at + lastEnd + 1;
    if (originalStyle !== undefined && tailStart < this.length) this.setParagraphRange(tailStart, this.paragraphRange(tailStart).end, originalStyle);
    return count;
  }

  private deleteWithParagraphs(from: number, to: number): RichText {
    if (from >= to) return new RichText();
    const removed = this.copy(from, to - from);
    const first = this.splitAt(from);
    const last = this.splitAt(to);
    this.runs.splice(first, last - first);
    this.mergeRuns();
    const count = to - from;
    for (const tracker of this.trackers) {
      if (tracker.position >= to) tracker.position -= count;
      else if (tracker.position > from) tracker.position = from;
    }
    if (removed.plainString().includes(PARAGRAPH_END) && from < this.length) {
      this.setParagraphRange(this.paragraphRange(from).start, from, this.paragraphStyleAt(from));
    }
    return removed;
  }
}
