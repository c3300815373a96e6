// The plan as a PDF at 1:N: the visible elements draw onto one PDF page per
// cell of the page grid, each page showing its part of the plan under its
// plan transform, and the info box over the page at its corner of the grid.
import { Box2 } from "../../platform/core/box";
import type { Vec2 } from "../../platform/core/vec2";
import { PositionedElement } from "../../document/elements/positioned_element";
import type { PlanElement } from "../../document/elements/plan_element";
import { bounds2d } from "../clipboard/selection_png";
import type { ElementKinds } from "../../editor/core/element_kinds";
import { drawElements, type ElementTarget } from "../formats/vector/export_target";
import { PdfDocument, POINTS_PER_MM } from "./pdf_document";
import { PdfPageDrawing, type PictureReader, type TextRasterizer } from "./pdf_drawing";
import { printableArea, type InfoBoxCorner, type PageDescription } from "./page_settings";
import { infoBoxCell, infoBoxOverlay, pageGrid, type InfoEntry, type TextMeasure } from "./print_layout";

/** A print of the plan at 1:N, for the PDF and the printable HTML alike. */
export interface PlanPrintJob {
  /** The plan's file name (the document title is "Quarn - " and it). */
  fileName: string;
  elements: readonly PlanElement[];
  kinds: ElementKinds;
  visible: (element: PlanElement) => boolean;
  page: PageDescription;
  /** N of 1:N. */
  scale: number;
  info: readonly InfoEntry[];
  infoCorner: InfoBoxCorner;
}

export interface PlanPrintParts {
  textPictures: TextRasterizer;
  pictures: PictureReader;
  measure: TextMeasure;
}

/** A page of the plan; a PDF page keeps no layers, so the elements' frames draw nothing. */
class PlanPage extends PdfPageDrawing implements ElementTarget {
  beginElement(): void {}
  endElement(): void {}
}

/** Collects the pictures the elements draw by address, to be loaded before the pages draw. */
class PictureSources implements ElementTarget {
  readonly sources = new Set<string>();
  beginElement(): void {}
  endElement(): void {}
  polyline(): void {}
  polygon(): void {}
  path(): void {}
  arc(): void {}
  text(): void {}
  picture(source: CanvasImageSource | string, _lower: Vec2, _upper: Vec2): void {
    if (typeof source === "string") this.sources.add(source);
  }
}

/** The 2-D bounds of the visible elements (millimetres of the plan). */
export function planBox(elements: readonly PlanElement[], kinds: ElementKinds, visible: (element: PlanElement) => boolean): Box2 {
  return bounds2d(
    elements.filter((element): element is PositionedElement => element instanceof PositionedElement && visible(element)),
    kinds,
  );
}

/** The addresses of the pictures the visible elements draw. */
export function pictureSources(elements: readonly PlanElement[], kinds: ElementKinds, visible: (element: PlanElement) => boolean): Set<string> {
  const collector = new PictureSources();
  drawElements(elements, kinds, collector, visible);
  return collector.sources;
}

/** The PDF of the job: one page per grid cell, rows from the top, columns from the left. */
export function planPdf(job: PlanPrintJob, parts: PlanPrintParts, created = new Date()): Uint8Array {
  const { page, scale } = job;
  const box = planBox(job.elements, job.kinds, job.visible);
  const lower = box.isEmpty() ? { x: 0, y: 0 } : box.lower;
  const size = box.isEmpty() ? { x: 0, y: 0 } : box.size();
  const { width: areaWidth, height: areaHeight } = printableArea(page);
  const grid = pageGrid(areaWidth, areaHeight, size.x, size.y, scale);
  const document = new PdfDocument(`Quarn - ${job.fileName}`, created);
  const k = POINTS_PER_MM / scale;
  const clip = { x: page.marginLeftMm * POINTS_PER_MM, y: page.marginBottomMm * POINTS_PER_MM, width: areaWidth * POINTS_PER_MM, height: areaHeight * POINTS_PER_MM };
  const infoCell = infoBoxCell(job.infoCorner, grid);
  for (let row = 0; row < grid.rows; row++) {
    const fromBottom = grid.rows - 1 - row;
    for (let column = 0; column < grid.columns; column++) {
      // The cell's lower-left plan corner lands on the printable area's lower-left corner.
      const x0 = lower.x + column * areaWidth * scale;
      const y0 = lower.y + fromBottom * areaHeight * scale;
      const drawing = new PlanPage(document, { clip, transform: [k, 0, 0, k, clip.x - x0 * k, clip.y - y0 * k], textPictures: parts.textPictures, pictures: parts.pictures });
      drawElements(job.elements, job.kinds, drawing, job.visible);
      const corner = job.infoCorner;
      const infoHere = corner !== "off" && infoCell?.column === column && infoCell.row === row;
      document.addPage(page.widthMm, page.heightMm, drawing.content(infoHere ? infoBoxOverlay(document, job.info, corner, clip, parts.measure) : undefined));
    }
  }
  return document.write();
}
