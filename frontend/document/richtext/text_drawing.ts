// Drawing a laid-out rich text onto a 2-D canvas: list markers, backgrounds,
// the selection, the text of each bidi run in directional isolates,
// underline and strike-through, and optional control-character marks.
// Layout lengths are millimetres; `scale` maps them to canvas units.
import { formatColor, type Rgba } from "../syntax/attribute_texts";
import { listMarker } from "./list_markers";
import { fontText } from "./text_metrics";
import type { LayoutLine, TextLayout } from "./text_layout";
import { characterStylesEqual, type CharacterStyle } from "./text_styles";
import { LINE_BREAK, PARAGRAPH_END } from "./text_units";

export type VerticalAnchor = "top" | "center" | "bottom";

export const SELECTION_COLOR: Rgba = { r: 0.5, g: 0.5, b: 1, a: 0.8 };
const MARKER_GAP = 5;
const ISOLATE = { ltr: "\u2066", rtl: "\u2067", close: "\u2069" } as const;

/** The canvas operations the drawing uses. */
export type TextCanvas = Pick<
  CanvasRenderingContext2D,
  "font" | "fillStyle" | "strokeStyle" | "lineWidth" | "globalAlpha" | "textAlign" | "fillText" | "fillRect" | "beginPath" | "moveTo" | "lineTo" | "stroke" | "save" | "restore"
>;

export interface DrawOptions {
  boxWidth: number;
  boxHeight: number;
  anchor: VerticalAnchor;
  scale: number;
  firstLine?: number;
  selectionStart?: number;
  selectionEnd?: number;
  showControlCharacters?: boolean;
}

/** One string, rectangle or stroke of a drawn text, in canvas units (y down). */
export type TextPiece =
  | { kind: "text"; text: string; x: number; y: number; style: CharacterStyle; font: string; align: "left" | "center" }
  | { kind: "rect"; x: number; y: number; width: number; height: number; color: Rgba }
  | { kind: "line"; x0: number; y0: number; x1: number; y1: number; width: number; color: Rgba };

export function isVisible(color: Rgba): boolean {
  return color.a > 0;
}

/** The vertical shift of the first line for an anchor. */
export function anchorShift(anchor: VerticalAnchor, boxHeight: number, textHeight: number): number {
  if (anchor === "center") return (boxHeight - textHeight) / 2;
  if (anchor === "bottom") return boxHeight - textHeight;
  return 0;
}

/** The pieces of a drawn text, in order; drawing them and the SVG export share this. */
export function textPieces(layout: TextLayout, options: DrawOptions): TextPiece[] {
  const s = options.scale;
  const lines = layout.lines();
  const pieces: TextPiece[] = [];
  const first = Math.max(0, options.firstLine ?? 0);
  const visible = lines.slice(first);
  const textHeight = visible.reduce((sum, line) => sum + line.height, 0);
  let top = anchorShift(options.anchor, options.boxHeight, textHeight);
  const selectionFrom = Math.min(options.selectionStart ?? 0, options.selectionEnd ?? 0);
  const selectionTo = Math.max(options.selectionStart ?? 0, options.selectionEnd ?? 0);
  for (const line of visible) {
    linePieces(layout, line, top, s, selectionFrom, selectionTo, options.showControlCharacters === true, pieces);
    top += line.height;
    if (top > options.boxHeight) break;
  }
  return pieces;
}

function linePieces(
  layout: TextLayout,
  line: LayoutLine,
  top: number,
  s: number,
  selectionFrom: number,
  selectionTo: number,
  controls: boolean,
  out: TextPiece[],
): void {
  const baseline = (top + line.ascent + line.leading / 2) * s;
  const paragraph = layout.paragraphStyle(line.start);
  if (line.paragraphStart && line.listNumber !== undefined && paragraph.listType !== "none") {
    const style = layout.unit(line.start).style;
    out.push({ kind: "text", text: listMarker(paragraph.listType, line.listNumber), x: (line.indent - MARKER_GAP) * s, y: baseline, style, font: fontText(style, s), align: "center" });
  }
  const runs = layout.visualRuns(line);
  // Spans of equal style in visual order, each with its x range.
  const spans: { from: number; to: number; x: number; width: number; style: CharacterStyle; direction: "ltr" | "rtl" }[] = [];
  for (const { run, x, width } of runs) {
    let offset = 0;
    let spanStart = run.start;
    let spanX = 0;
    const end = run.start + run.length;
    for (let p = run.start; p <= end; p++) {
      const style = p < end ? layout.unit(p).style : undefined;
      const startStyle = layout.unit(spanStart).style;
      if (p === end || !characterStylesEqual(style!, startStyle)) {
        if (p > spanStart) {
          const spanWidth = offset - spanX;
          const left = run.direction === "rtl" ? x + width - offset : x + spanX;
          spans.push({ from: spanStart, to: p, x: left, width: spanWidth, style: startStyle, direction: run.direction });
        }
        spanStart = p;
        spanX = offset;
      }
      if (p < end) offset += layout.drawnWidth(line, p);
    }
  }
  for (const span of spans) {
    if (isVisible(span.style.background)) out.push({ kind: "rect", x: span.x * s, y: top * s, width: span.width * s, height: line.height * s, color: span.style.background });
  }
  if (selectionTo > selectionFrom) {
    for (let p = Math.max(line.start, selectionFrom); p < Math.min(line.start + line.length, selectionTo); p++) {
      const a = layout.caret(p).x;
      const w = layout.drawnWidth(line, p) || line.ascent / 3;
      const left = line.bidiRuns.find((r) => p >= r.start && p < r.start + r.length)?.direction === "rtl" ? a - w : a;
      out.push({ kind: "rect", x: left * s, y: top * s, width: w * s, height: line.height * s, color: SELECTION_COLOR });
    }
  }
  for (const span of spans) {
    let text = "";
    for (let p = span.from; p < span.to; p++) text += layout.unit(p).unit;
    const style = span.style;
    out.push({ kind: "text", text: ISOLATE[span.direction] + text + ISOLATE.close, x: span.x * s, y: baseline, style, font: fontText(style, s), align: "left" });
    const ascent = line.ascent;
    const stroke = (y: number) => out.push({ kind: "line", x0: span.x * s, y0: y, x1: (span.x + span.width) * s, y1: y, width: (ascent / 13) * s, color: style.color });
    if (style.strikeThrough) stroke(baseline - (ascent / 2) * s);
    if (style.underline) stroke(baseline + (ascent / 5) * s);
  }
  if (controls && line.endsWithBreak) {
    const breakUnit = layout.unit(line.start + line.length - 1);
    const mark = breakUnit.unit === PARAGRAPH_END ? "¶" : breakUnit.unit === LINE_BREAK ? "↵" : "";
    const x = layout.caret(line.start + line.length - 1).x;
    if (mark !== "") out.push({ kind: "text", text: mark, x: x * s, y: baseline, style: breakUnit.style, font: fontText(breakUnit.style, s), align: "left" });
  }
}

/** Draws a laid-out text into a box whose top left is the canvas origin. */
export function drawText(canvas: TextCanvas, layout: TextLayout, options: DrawOptions): void {
  canvas.save();
  for (const piece of textPieces(layout, options)) {
    switch (piece.kind) {
      case "rect":
        canvas.globalAlpha = piece.color.a;
        canvas.fillStyle = hexColor(piece.color);
        canvas.fillRect(piece.x, piece.y, piece.width, piece.height);
        break;
      case "line":
        canvas.globalAlpha = piece.color.a;
        canvas.strokeStyle = hexColor(piece.color);
        canvas.lineWidth = piece.width;
        canvas.beginPath();
        canvas.moveTo(piece.x0, piece.y0);
        canvas.lineTo(piece.x1, piece.y1);
        canvas.stroke();
        break;
      case "text":
        canvas.globalAlpha = piece.style.color.a;
        canvas.fillStyle = hexColor(piece.style.color);
        canvas.font = piece.font;
        canvas.textAlign = piece.align;
        canvas.fillText(piece.text, piece.x, piece.y);
        break;
    }
  }
  canvas.restore();
}

/** "#rrggbb" of a colour; its alpha is applied apart. */
export function hexColor(color: Rgba): string {
  return `#${formatColor({ ...color, a: 1 }).slice(0, 6)}`;
}
