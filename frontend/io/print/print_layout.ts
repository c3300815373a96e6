// The plan print's layout: the fit-on-page scale, the grid of pages the plan
// at 1:N is cut into (from its lower-left corner, pages ordered from the top
// row), each page's plan transform, and the info box of plan details drawn
// over the page at the chosen corner of the grid.
import { pdfString } from "./pdf_objects";
import { POINTS_PER_MM, type PdfDocument } from "./pdf_document";
import type { PageOverlay } from "./pdf_drawing";
import type { InfoBoxCorner } from "./page_settings";

/** Whole numbers computed from sizes come out a hair above themselves; this much is no part of a page. */
const SLACK = 1e-9;

/**
 * The smallest print scale N that puts the plan (W x H, each at least 1) on one
 * page (pw x ph): v = 1 / min(pw / W, ph / H); 1 below v = 1, ceil(v) below
 * 10, else the next multiple of 5. (Rounding v + 0.5 gave one too many for a
 * whole v: a plan exactly twice the page went to 1:3.)
 */
export function fitOnPageScale(pageWidth: number, pageHeight: number, planWidth: number, planHeight: number): number {
  const v = 1 / Math.min(pageWidth / Math.max(1, planWidth), pageHeight / Math.max(1, planHeight));
  if (v < 1) return 1;
  if (v < 10) return Math.max(1, Math.ceil(v - SLACK));
  return Math.ceil(v / 5 - SLACK) * 5;
}

export interface PageGrid {
  columns: number;
  rows: number;
}

/** The pages the plan at 1:N needs: ceil of its printed width (W / N) over the page width, and likewise the rows. */
export function pageGrid(pageWidth: number, pageHeight: number, planWidth: number, planHeight: number, scale: number): PageGrid {
  const count = (plan: number, page: number) => Math.max(1, Math.ceil(plan / scale / page - SLACK));
  return { columns: count(planWidth, pageWidth), rows: count(planHeight, pageHeight) };
}

/** "1:87", at most 2 decimals; an enlargement (N below 1) as its inverse and ":1" ("2:1"). */
export function scaleText(scale: number): string {
  const text = (value: number) => String(Math.round(value * 100) / 100);
  return scale >= 1 ? `1:${text(scale)}` : `${text(1 / scale)}:1`;
}

export interface InfoEntry {
  label: string;
  value: string;
}

/** The info box rows: "Plan", "Scale", "Author", "Description"; empty ones dropped. */
export function infoEntries(texts: { plan: string; scale: string; author: string; description: string }, labels: Readonly<Record<"plan" | "scale" | "author" | "description", string>>): InfoEntry[] {
  return (["plan", "scale", "author", "description"] as const).filter((name) => texts[name].trim() !== "").map((name) => ({ label: labels[name], value: texts[name].trim() }));
}

/** The page of the grid (column, row from the top) that holds the info box's corner. */
export function infoBoxCell(corner: InfoBoxCorner, grid: PageGrid): { column: number; row: number } | undefined {
  if (corner === "off") return undefined;
  return { column: corner.endsWith("left") ? 0 : grid.columns - 1, row: corner.startsWith("top") ? 0 : grid.rows - 1 };
}

/** Text widths in points at 9 points, bold for labels. */
export type TextMeasure = (text: string, bold: boolean) => number;

const FONT_SIZE = 9;
const LINE_HEIGHT = FONT_SIZE * 1.2;
const PAD_X = 2 * POINTS_PER_MM;
const PAD_Y = 1 * POINTS_PER_MM;
const VALUE_WIDTH = 70 * POINTS_PER_MM;
const SIDE = 6 * POINTS_PER_MM;
const TOP = 6 * POINTS_PER_MM;
const BOTTOM = 8 * POINTS_PER_MM;

/** The words of a value in lines of at most `width` (a longer word stands alone); its own line breaks kept. */
export function wrapWords(text: string, width: number, measure: (text: string) => number): string[] {
  const lines: string[] = [];
  for (const paragraph of text.split(/\r\n|\r|\n/)) {
    let line = "";
    for (const word of paragraph.split(/\s+/).filter((w) => w !== "")) {
      const longer = line === "" ? word : `${line} ${word}`;
      if (line !== "" && measure(longer) > width) {
        lines.push(line);
        line = word;
      } else line = longer;
    }
    lines.push(line);
  }
  return lines;
}

const n = (value: number) => value.toFixed(3);

/**
 * The info box as page operators: a table of label and value rows on white
 * with a #999999 border and #cccccc separators, 6 mm inside the side and top
 * (8 mm above the bottom) of the printable area's corner.
 */
export function infoBoxOverlay(
  document: PdfDocument,
  entries: readonly InfoEntry[],
  corner: Exclude<InfoBoxCorner, "off">,
  area: { x: number; y: number; width: number; height: number },
  measure: TextMeasure,
): PageOverlay {
  if (entries.length === 0) return { operators: [], fonts: [] };
  const bold = document.font({ family: "Helvetica", bold: true });
  const regular = document.font({ family: "Helvetica" });
  const rows = entries.map((entry) => ({ label: entry.label, lines: wrapWords(entry.value, VALUE_WIDTH, (text) => measure(text, false)) }));
  const labelWidth = Math.max(...rows.map((row) => measure(row.label, true))) + 2 * PAD_X;
  const valueWidth = Math.min(VALUE_WIDTH, Math.max(...rows.flatMap((row) => row.lines.map((line) => measure(line, false))))) + 2 * PAD_X;
  const heights = rows.map((row) => row.lines.length * LINE_HEIGHT + 2 * PAD_Y);
  const width = labelWidth + valueWidth;
  const height = heights.reduce((sum, h) => sum + h, 0);
  const left = corner.endsWith("left") ? area.x + SIDE : area.x + area.width - SIDE - width;
  const bottom = corner.startsWith("top") ? area.y + area.height - TOP - height : area.y + BOTTOM;
  const top = bottom + height;
  // The page drawing's colour spaces ended with it.
  const ops = ["q", "/DeviceRGB cs", "/DeviceRGB CS", "1 1 1 sc", `${n(left)} ${n(bottom)} ${n(width)} ${n(height)} re f`, "0.800 0.800 0.800 SC", "0.5 w"];
  // The separators: between the columns and between the rows.
  ops.push(`${n(left + labelWidth)} ${n(bottom)} m ${n(left + labelWidth)} ${n(top)} l S`);
  let y = top;
  heights.slice(0, -1).forEach((h) => {
    y -= h;
    ops.push(`${n(left)} ${n(y)} m ${n(left + width)} ${n(y)} l S`);
  });
  ops.push("0.600 0.600 0.600 SC", "1 w", `${n(left)} ${n(bottom)} ${n(width)} ${n(height)} re S`, "0 0 0 sc");
  y = top;
  rows.forEach((row, i) => {
    const baseline = (line: number) => y - PAD_Y - (line + 1) * LINE_HEIGHT + (LINE_HEIGHT - FONT_SIZE);
    ops.push("BT", `/${bold} ${FONT_SIZE} Tf`, `${n(left + PAD_X)} ${n(baseline(0))} Td`, `${pdfString(row.label)} Tj`, "ET");
    row.lines.forEach((line, j) => ops.push("BT", `/${regular} ${FONT_SIZE} Tf`, `${n(left + labelWidth + PAD_X)} ${n(baseline(j))} Td`, `${pdfString(line)} Tj`, "ET"));
    y -= heights[i]!;
  });
  ops.push("Q");
  return { operators: ops, fonts: [bold, regular] };
}
