// A line diff with an in-line character diff for the lines that changed a
// little. The common first and last lines are taken off; the rest is walked
// over a table of longest common subsequences while it stays within a cell
// limit, and over the matched lines of the linear-space method beyond it.
import { commonSubsequence, commonSubsequenceLength } from "./common_subsequence";

export type DiffType = "equal" | "delete" | "insert";

export interface DiffPart {
  type: DiffType;
  text: string;
}

export interface DiffLine {
  type: DiffType;
  line: string;
  /** For a changed line: its equal parts and its deleted (old line) or inserted (new line) parts. */
  parts?: DiffPart[];
}

/** Table cells (lines × lines) up to which the walk uses the full table. */
export const DIFF_TABLE_CELL_LIMIT = 4_000_000;

export interface LineDiffOptions {
  characterDiff?: boolean;
  similarityThreshold?: number;
  cellLimit?: number;
}

function splitLines(text: string): string[] {
  return text.split(/\r\n|\r|\n/).map((line) => line.trim());
}

function codes(text: string): Uint16Array {
  const out = new Uint16Array(text.length);
  for (let i = 0; i < text.length; i++) out[i] = text.charCodeAt(i);
  return out;
}

/** Characters in common (by longest common subsequence) over the longer length; 1 for two empty lines. */
export function lineSimilarity(a: string, b: string): number {
  const longer = Math.max(a.length, b.length);
  return longer === 0 ? 1 : commonSubsequenceLength(codes(a), codes(b)) / longer;
}

/**
 * Whether two lines are alike enough to be shown as one changed line. Two
 * cheap upper bounds of the common characters (the shorter length, and the
 * characters both lines hold whatever their order) settle most unlike pairs
 * before the exact count.
 */
function alike(a: string, b: string, threshold: number): boolean {
  const longer = Math.max(a.length, b.length);
  if (longer === 0) return 1 >= threshold;
  if (Math.min(a.length, b.length) < threshold * longer) return false;
  const counts = new Map<number, number>();
  for (let i = 0; i < a.length; i++) counts.set(a.charCodeAt(i), (counts.get(a.charCodeAt(i)) ?? 0) + 1);
  let shared = 0;
  for (let i = 0; i < b.length; i++) {
    const left = counts.get(b.charCodeAt(i)) ?? 0;
    if (left > 0) {
      counts.set(b.charCodeAt(i), left - 1);
      shared++;
    }
  }
  return shared >= threshold * longer && lineSimilarity(a, b) >= threshold;
}

/** The parts of a changed line pair: equal and deleted parts of the old line, equal and inserted ones of the new. */
function characterParts(oldLine: string, newLine: string): [DiffPart[], DiffPart[]] {
  const pairs = commonSubsequence(codes(oldLine), codes(newLine));
  const parts = (text: string, matched: number[], changed: DiffType): DiffPart[] => {
    const out: DiffPart[] = [];
    let next = 0;
    for (let i = 0; i < text.length; i++) {
      const isEqual = next < matched.length && matched[next] === i;
      if (isEqual) next++;
      const type = isEqual ? "equal" : changed;
      const last = out[out.length - 1];
      if (last && last.type === type) last.text += text[i];
      else out.push({ type, text: text[i] });
    }
    return out;
  };
  return [parts(oldLine, pairs.old, "delete"), parts(newLine, pairs.new, "insert")];
}

export function diffLines(oldText: string, newText: string, options: LineDiffOptions = {}): DiffLine[] {
  const characterDiff = options.characterDiff ?? true;
  const threshold = options.similarityThreshold ?? 0.5;
  const cellLimit = options.cellLimit ?? DIFF_TABLE_CELL_LIMIT;
  const a = splitLines(oldText);
  const b = splitLines(newText);
  const out: DiffLine[] = [];
  let start = 0;
  while (start < a.length && start < b.length && a[start] === b[start]) out.push({ type: "equal", line: a[start++] });
  let suffix = 0;
  while (suffix < a.length - start && suffix < b.length - start && a[a.length - 1 - suffix] === b[b.length - 1 - suffix]) suffix++;
  const oldLines = a.slice(start, a.length - suffix);
  const newLines = b.slice(start, b.length - suffix);

  /** Emits an unequal old and new line as a changed pair when they are alike enough; false otherwise. */
  const pairIfSimilar = (oldLine: string, newLine: string): boolean => {
    if (!characterDiff || !alike(oldLine, newLine, threshold)) return false;
    const [oldParts, newParts] = characterParts(oldLine, newLine);
    out.push({ type: "delete", line: oldLine, parts: oldParts }, { type: "insert", line: newLine, parts: newParts });
    return true;
  };
  const walk = (oldRun: string[], newRun: string[], deleteFirst: (i: number, j: number) => boolean) => {
    let i = 0;
    let j = 0;
    while (i < oldRun.length && j < newRun.length) {
      if (oldRun[i] === newRun[j]) {
        out.push({ type: "equal", line: oldRun[i] });
        i++;
        j++;
      } else if (pairIfSimilar(oldRun[i], newRun[j])) {
        i++;
        j++;
      } else if (deleteFirst(i, j)) out.push({ type: "delete", line: oldRun[i++] });
      else out.push({ type: "insert", line: newRun[j++] });
    }
    for (; i < oldRun.length; i++) out.push({ type: "delete", line: oldRun[i] });
    for (; j < newRun.length; j++) out.push({ type: "insert", line: newRun[j] });
  };

  const n = oldLines.length;
  const m = newLines.length;
  if ((n + 1) * (m + 1) <= cellLimit) {
    const table = suffixTable(oldLines, newLines);
    walk(oldLines, newLines, (i, j) => table[(i + 1) * (m + 1) + j] >= table[i * (m + 1) + j + 1]);
  } else {
    // Between two matched lines nothing is in common, so the old line goes first, as in the table walk's ties.
    const ids = new Map<string, number>();
    const id = (line: string) => ids.get(line) ?? ids.set(line, ids.size).size - 1;
    const pairs = commonSubsequence(oldLines.map(id), newLines.map(id));
    let i = 0;
    let j = 0;
    for (let k = 0; k <= pairs.old.length; k++) {
      const oldStop = k < pairs.old.length ? pairs.old[k] : n;
      const newStop = k < pairs.new.length ? pairs.new[k] : m;
      walk(oldLines.slice(i, oldStop), newLines.slice(j, newStop), () => true);
      if (k < pairs.old.length) out.push({ type: "equal", line: oldLines[oldStop] });
      i = oldStop + 1;
      j = newStop + 1;
    }
  }
  for (let k = a.length - suffix; k < a.length; k++) out.push({ type: "equal", line: a[k] });
  return out;
}

/** table[i (m + 1) + j]: the longest common subsequence of old lines from i and new lines from j. */
function suffixTable(oldLines: string[], newLines: string[]): Uint32Array {
  const n = oldLines.length;
  const m = newLines.length;
  const table = new Uint32Array((n + 1) * (m + 1));
  for (let i = n - 1; i >= 0; i--) {
    for (let j = m - 1; j >= 0; j--) {
      const at = i * (m + 1) + j;
      table[at] = oldLines[i] === newLines[j] ? table[at + m + 2] + 1 : Math.max(table[at + m + 1], table[at + 1]);
    }
  }
  return table;
}
