// `TextEditHistory`: the undo and redo lists of one rich text. Each record
// holds what undoes a change (insert: position and length; delete: position and
// the removed text; replace: position, length and the text to put back), with
// a time stamp; quick typing is merged into one record.
import type { RichText } from "./rich_text";

export type EditRecord =
  | { kind: "insert"; position: number; length: number; time: number }
  | { kind: "delete"; position: number; removed: RichText; time: number }
  | { kind: "replace"; position: number; length: number; text: RichText; time: number };

const MAX_RECORDS = 1000;
const MERGE_WINDOW_MS = 1000;
const MERGE_MAX_LENGTH = 5;

export class TextEditHistory {
  readonly undoList: EditRecord[] = [];
  readonly redoList: EditRecord[] = [];

  constructor(private readonly now: () => number = () => Date.now()) {}

  /** A new edit: merged into the previous quick single-unit insert where it continues it; clears the redo list. */
  record(record: EditRecord): void {
    const stamped = { ...record, time: this.now() };
    this.redoList.length = 0;
    const previous = this.undoList[this.undoList.length - 1];
    if (
      stamped.kind === "insert" &&
      stamped.length === 1 &&
      previous?.kind === "insert" &&
      previous.position + previous.length === stamped.position &&
      stamped.time - previous.time < MERGE_WINDOW_MS &&
      previous.length < MERGE_MAX_LENGTH
    ) {
      this.undoList[this.undoList.length - 1] = { ...previous, length: previous.length + 1, time: stamped.time };
      return;
    }
    push(this.undoList, stamped);
  }

  undo(text: RichText): boolean {
    const record = this.undoList.pop();
    if (record === undefined) return false;
    pushMerged(this.redoList, text.applyRecord(record));
    return true;
  }

  redo(text: RichText): boolean {
    const record = this.redoList.pop();
    if (record === undefined) return false;
    pushMerged(this.undoList, text.applyRecord(record));
    return true;
  }

  clear(): void {
    this.undoList.length = 0;
    this.redoList.length = 0;
  }
}

function push(list: EditRecord[], record: EditRecord): void {
  list.push(record);
  if (list.length > MAX_RECORDS) list.shift();
}

/** A delete directly followed by an insert at the same place becomes one replace record. */
function pushMerged(list: EditRecord[], record: EditRecord): void {
  const top = list[list.length - 1];
  if (record.kind === "insert" && top?.kind === "delete" && top.position === record.position) {
    list[list.length - 1] = { kind: "replace", position: record.position, length: record.length, text: top.removed, time: record.time };
    return;
  }
  push(list, record);
}
