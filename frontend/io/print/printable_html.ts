// The printable HTML: a document whose policy allows only itself, inline
// styles and data pictures, with the paper as a CSS page rule and one "page"
// block per printed page. The plan's pages each show their cell of one SVG
// drawing of the plan at 1:N; the info table sits on its corner's page.
import { escapeHtml } from "../../platform/core/html_text";
import { drawElements } from "../formats/vector/export_target";
import { SvgWriter } from "../formats/vector/svg_write";
import { printableArea, type InfoBoxCorner, type PageDescription } from "./page_settings";
import { infoBoxCell, pageGrid, type InfoEntry } from "./print_layout";
import { planBox, type PlanPrintJob } from "./plan_pdf";

/** Kept free at the foot of each page block, so that rounding never pushes a block onto a further sheet. */
export const FOOT_RESERVE_MM = 2;

export const PRINT_POLICY = "default-src 'none'; style-src 'unsafe-inline'; img-src data:";

const mm = (value: number) => `${value.toFixed(3)}mm`;

/** The info table, placed 6 mm from the side and 6 mm from the top or 8 mm from the bottom. */
export function infoTableHtml(entries: readonly InfoEntry[], corner: Exclude<InfoBoxCorner, "off">): string {
  if (entries.length === 0) return "";
  const vertical = corner.startsWith("top") ? "top: 6mm;" : "bottom: 8mm;";
  const side = corner.endsWith("left") ? "left: 6mm;" : "right: 6mm;";
  const rows = entries.map((entry) => `<tr><th>${escapeHtml(entry.label)}</th><td>${escapeHtml(entry.value)}</td></tr>`).join("");
  return `<table class="print-info" style="${vertical} ${side}">${rows}</table>`;
}

/** The document around a body: "Quarn - " and the file name as its title, the policy, the page rule and the style rules. */
function printableDocument(fileName: string, page: PageDescription, rules: readonly string[], body: readonly string[]): string {
  const style = [`@page { size: ${mm(page.widthMm)} ${mm(page.heightMm)}; margin: ${mm(page.marginTopMm)} ${mm(page.marginRightMm)} ${mm(page.marginBottomMm)} ${mm(page.marginLeftMm)}; }`, "html, body { margin: 0; padding: 0; }", ...rules].join("\n");
  return [
    "<!DOCTYPE html>",
    '<html><head><meta charset="utf-8">',
    `<meta http-equiv="Content-Security-Policy" content="${PRINT_POLICY}">`,
    `<title>${escapeHtml(`Quarn - ${fileName}`)}</title>`,
    `<style>\n${style}\n</style>`,
    "</head><body>",
    ...body,
    "</body></html>",
    "",
  ].join("\n");
}

/** The whole document of a plan: the pages' blocks (their HTML as given) and the info table's style. */
export function printableHtml(fileName: string, page: PageDescription, pages: readonly string[]): string {
  const area = printableArea(page);
  const width = area.width;
  const height = area.height - FOOT_RESERVE_MM;
  const rules = [
    `.page { position: relative; overflow: hidden; width: ${mm(width)}; height: ${mm(height)}; break-after: page; }`,
    ".page:last-child { break-after: auto; }",
    ".page .plan { position: absolute; }",
    ".page .plan svg { display: block; width: 100%; height: 100%; }",
    ".print-info { position: absolute; font-family: Arial, sans-serif; font-size: 9pt; background: #fff; border: 1px solid #999; border-collapse: collapse; }",
    ".print-info th, .print-info td { padding: 1mm 2mm; border: 1px solid #ccc; text-align: left; vertical-align: top; }",
    ".print-info th { font-weight: 600; white-space: nowrap; }",
    ".print-info td { max-width: 70mm; }",
  ];
  return printableDocument(fileName, page, rules, pages.map((content) => `<div class="page">${content}</div>`));
}

/** A table document (titled "Quarn - " and its name) in the same frame with a plain table style; its content flows over as many sheets as it needs. */
export function tableHtml(name: string, page: PageDescription, content: string): string {
  const rules = [
    "body { font-family: Arial, sans-serif; }",
    "table { width: 100%; border-collapse: collapse; }",
    "th, td { padding: 8px; border-bottom: 1px solid #ddd; text-align: left; }",
    "th { background: #f2f2f2; }",
  ];
  return printableDocument(name, page, rules, [content]);
}

/** The plan's printable HTML: its SVG drawing at 1:N in every cell of the page grid, rows from the top. */
export function planHtml(job: PlanPrintJob, pictures: ReadonlyMap<string, string> = new Map()): string {
  const { page, scale } = job;
  const writer = new SvgWriter({ title: "", wrapInHtml: false, zoomPanScript: false, precision: 3, absoluteCoordinates: true }, pictures);
  drawElements(job.elements, job.kinds, writer, job.visible);
  // One drawing shown on every page: without its id, which would repeat.
  const svg = writer.document().replace(/^<\?xml[^>]*>\n/, "").replace(' id="src"', "");
  const drawn = writer.drawnBox;
  const box = planBox(job.elements, job.kinds, job.visible);
  const lower = box.isEmpty() ? { x: 0, y: 0 } : box.lower;
  const size = box.isEmpty() ? { x: 0, y: 0 } : box.size();
  const area = printableArea(page);
  const width = area.width;
  const height = area.height - FOOT_RESERVE_MM;
  const grid = pageGrid(width, height, size.x, size.y, scale);
  const infoCell = infoBoxCell(job.infoCorner, grid);
  const pages: string[] = [];
  for (let row = 0; row < grid.rows; row++) {
    for (let column = 0; column < grid.columns; column++) {
      const left = lower.x + column * width * scale;
      const top = lower.y + (grid.rows - row) * height * scale;
      const plan = drawn.isEmpty()
        ? ""
        : `<div class="plan" style="left: ${mm((drawn.lower.x - left) / scale)}; top: ${mm((top - drawn.upper.y) / scale)}; width: ${mm(drawn.size().x / scale)}; height: ${mm(drawn.size().y / scale)};">${svg}</div>`;
      const corner = job.infoCorner;
      const info = corner !== "off" && infoCell?.column === column && infoCell.row === row ? infoTableHtml(job.info, corner) : "";
      pages.push(plan + info);
    }
  }
  return printableHtml(job.fileName, page, pages);
}
