// A scrolling panel that shows a line diff: inserted lines in the success
// colour, deleted ones in the error colour, the changed characters of a line
// pair marked, optional "+ " and "- " prefixes, and runs of more than three
// unchanged lines folded into one line that says how many there are.
import type { DiffLine } from "../diff/line_diff";
import { tr } from "../i18n/page_translator";

export interface DiffLinesPanelOptions {
  /** "+ ", "- " or two blanks before each line (default on). */
  showPrefixes?: boolean;
  /** Runs of more than three unchanged lines become one line (default on). */
  skipUnchanged?: boolean;
}

/** Unchanged lines in a row up to which they are shown. */
const UNCHANGED_SHOWN = 3;
const PREFIXES = { equal: "  ", insert: "+ ", delete: "- " } as const;

function lineElement(line: DiffLine, showPrefixes: boolean): HTMLElement {
  const element = document.createElement("div");
  element.className = `diff-line diff-line-${line.type}`;
  if (showPrefixes) element.append(PREFIXES[line.type]);
  if (line.parts) {
    for (const part of line.parts) {
      const span = document.createElement("span");
      span.className = `diff-part-${part.type}`;
      span.textContent = part.text;
      element.append(span);
    }
  } else element.append(line.line);
  return element;
}

function foldedElement(count: number): HTMLElement {
  const element = document.createElement("div");
  element.className = "diff-line diff-line-folded";
  element.textContent = tr("diff-lines-panel/unchanged-lines", "<<< {0} unchanged lines >>>").replaceAll("{0}", String(count));
  return element;
}

export function diffLinesPanel(lines: DiffLine[], options: DiffLinesPanelOptions = {}): HTMLElement {
  const showPrefixes = options.showPrefixes ?? true;
  const skipUnchanged = options.skipUnchanged ?? true;
  const panel = document.createElement("div");
  panel.className = "diff-lines-panel";
  for (let i = 0; i < lines.length; ) {
    let run = 0;
    while (i + run < lines.length && lines[i + run].type === "equal") run++;
    if (skipUnchanged && run > UNCHANGED_SHOWN) {
      panel.append(foldedElement(run));
      i += run;
      continue;
    }
    const end = run > 0 ? i + run : i + 1;
    for (; i < end; i++) panel.append(lineElement(lines[i], showPrefixes));
  }
  return panel;
}
