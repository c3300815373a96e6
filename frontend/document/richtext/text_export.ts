// Rich text as HTML (for the clipboard), as plain text and as SVG. Every text
// and attribute value put into markup is escaped, quotes included.
import { escapeHtmlAttribute } from "../../platform/core/html_text";
import type { Rgba } from "../syntax/attribute_texts";
import type { RichText } from "./rich_text";
import { ListCounters, listMarker } from "./list_markers";
import { hexColor, isVisible, textPieces, type VerticalAnchor } from "./text_drawing";
import type { TextLayout } from "./text_layout";
import { characterStylesEqual, INDENT_STEP, type CharacterStyle, type ParagraphStyle } from "./text_styles";
import { LINE_BREAK, PARAGRAPH_END } from "./text_units";

const WHITE: Rgba = { r: 1, g: 1, b: 1, a: 1 };
const BLACK: Rgba = { r: 0, g: 0, b: 0, a: 1 };

interface Paragraph {
  style: ParagraphStyle;
  /** Units with their character styles, without the closing "\r". */
  units: { unit: string; style: CharacterStyle }[];
}

function paragraphsOf(text: RichText): Paragraph[] {
  const paragraphs: Paragraph[] = [];
  let current: Paragraph | undefined;
  for (const { unit, run } of text.unitsWithRuns()) {
    current ??= { style: run.paragraph, units: [] };
    if (unit === PARAGRAPH_END) {
      paragraphs.push(current);
      current = undefined;
    } else current.units.push({ unit, style: run.character });
  }
  paragraphs.push(current ?? { style: text.paragraphStyleAt(text.length), units: [] });
  return paragraphs;
}

function mostUsed<T>(values: readonly T[], key: (value: T) => string, fallback: T): T {
  const counts = new Map<string, { value: T; count: number }>();
  for (const value of values) {
    const k = key(value);
    const entry = counts.get(k);
    if (entry === undefined) counts.set(k, { value, count: 1 });
    else entry.count++;
  }
  let best: { value: T; count: number } | undefined;
  for (const entry of counts.values()) if (best === undefined || entry.count > best.count) best = entry;
  return best?.value ?? fallback;
}

function cssRgba(color: Rgba): string {
  return `rgba(${Math.round(color.r * 255)},${Math.round(color.g * 255)},${Math.round(color.b * 255)},${color.a})`;
}

function cssFont(style: Pick<CharacterStyle, "bold" | "italic" | "size" | "font">): string {
  return [style.bold ? "bold" : "", style.italic ? "italic" : "", `${style.size.toFixed(2)}pt`, style.font].filter((p) => p !== "").join(" ");
}

/** The text as HTML: a pre element for plain paragraphs, else a div of p, ul, ol and li elements. */
export function toHtml(text: RichText): string {
  const styles = [...text.unitsWithRuns()].map(({ run }) => run.character);
  const empty = styles.length === 0;
  const background = empty ? WHITE : mostUsed(styles, (s) => cssRgba(s.background), styles[0]!).background;
  const color = empty ? BLACK : mostUsed(styles, (s) => cssRgba(s.color), styles[0]!).color;
  const font = empty ? { bold: false, italic: false, size: 12, font: "Arial" } : mostUsed(styles, cssFont, styles[0]!);
  const fontCss = empty ? "16px Arial" : cssFont(font);
  const paragraphs = paragraphsOf(text);
  const structured = paragraphs.some((p) => p.style.listType !== "none" || p.style.alignment !== "left" || p.style.leftIndent !== 0 || p.style.firstIndent !== 0);
  const containerStyle = [isVisible(background) ? `background-color:${cssRgba(background)}` : "", `color:${cssRgba(color)}`, `font:${fontCss}`].filter((p) => p !== "").join(";");
  const spanStyle = (style: CharacterStyle) => {
    const parts = ["white-space:pre"];
    if (cssRgba(style.color) !== cssRgba(color)) parts.push(`color:${cssRgba(style.color)}`);
    if (cssFont(style) !== fontCss) parts.push(`font:${cssFont(style)}`);
    if (cssRgba(style.background) !== cssRgba(background)) parts.push(`background-color:${isVisible(style.background) ? cssRgba(style.background) : "transparent"}`);
    const decorations = [style.underline ? "underline" : "", style.strikeThrough ? "line-through" : ""].filter((d) => d !== "");
    if (decorations.length > 0) parts.push(`text-decoration:${decorations.join(" ")}`);
    return parts.join(";");
  };
  const content = (paragraph: Paragraph) => {
    let html = "";
    let open: CharacterStyle | undefined;
    for (const { unit, style } of paragraph.units) {
      if (open === undefined || !characterStylesEqual(open, style)) {
        if (open !== undefined) html += "</span>";
        html += `<span style="${escapeHtmlAttribute(spanStyle(style))}">`;
        open = style;
      }
      if (unit === LINE_BREAK) html += "<br>";
      else if (!structured && unit === " ") html += "&#32;";
      else html += escapeHtmlAttribute(unit);
    }
    if (open !== undefined) html += "</span>";
    return html;
  };
  if (!structured) return `<pre style="${escapeHtmlAttribute(containerStyle)}">${paragraphs.map(content).join("\n")}</pre>`;
  let html = `<div style="${escapeHtmlAttribute(containerStyle)}">`;
  let list: { tag: "ul" | "ol"; key: string } | undefined;
  for (const paragraph of paragraphs) {
    const style = paragraph.style;
    const inner = content(paragraph) || "<br>";
    const align = style.alignment !== "left" ? `text-align:${style.alignment}` : "";
    if (style.listType === "none") {
      if (list !== undefined) html += `</${list.tag}>`;
      list = undefined;
      const parts = [align, style.leftIndent !== 0 ? `margin-left:${style.leftIndent}mm` : "", style.firstIndent - style.leftIndent !== 0 ? `text-indent:${style.firstIndent - style.leftIndent}mm` : ""];
      const attribute = parts.filter((p) => p !== "").join(";");
      html += attribute === "" ? `<p>${inner}</p>` : `<p style="${escapeHtmlAttribute(attribute)}">${inner}</p>`;
      continue;
    }
    const tag = style.listType === "bullet" ? "ul" : "ol";
    const key = `${style.listType}:${style.listStartNumber}`;
    if (list === undefined || list.key !== key) {
      if (list !== undefined) html += `</${list.tag}>`;
      const attributes = tag === "ol" ? `${style.listStartNumber !== 1 ? ` start="${style.listStartNumber}"` : ""}${style.listType !== "1" ? ` type="${style.listType}"` : ""}` : "";
      html += `<${tag}${attributes}>`;
      list = { tag, key };
    }
    const liStyle = [`margin-left:${(style.listLevel + 1) * INDENT_STEP}mm`, align].filter((p) => p !== "").join(";");
    html += `<li style="${escapeHtmlAttribute(liStyle)}">${inner}</li>`;
  }
  if (list !== undefined) html += `</${list.tag}>`;
  return `${html}</div>`;
}

/** The text as plain text: paragraphs on lines, list paragraphs with their markers, indents as blanks. */
export function toPlainText(text: RichText): string {
  const counters = new ListCounters();
  return paragraphsOf(text)
    .map((paragraph) => {
      const style = paragraph.style;
      const body = paragraph.units.map((u) => u.unit).join("");
      const n = counters.next(style);
      if (n === undefined) return " ".repeat(4 * Math.max(0, Math.round(style.leftIndent / INDENT_STEP))) + body;
      const marker = style.listType === "bullet" ? "- " : `${listMarker(style.listType, n)} `;
      return " ".repeat(4 * style.listLevel) + marker + body;
    })
    .join("\n");
}

function number(value: number): string {
  return String(Math.round(value * 1000) / 1000);
}

/** The drawn text as SVG elements in a y-up frame whose origin is the box's bottom left. */
export function toSvg(layout: TextLayout, boxWidth: number, boxHeight: number, anchor: VerticalAnchor, scale = 1): string {
  const h = boxHeight * scale;
  const out: string[] = [];
  for (const piece of textPieces(layout, { boxWidth, boxHeight, anchor, scale })) {
    switch (piece.kind) {
      case "rect":
        out.push(`<rect x="${number(piece.x)}" y="${number(h - piece.y - piece.height)}" width="${number(piece.width)}" height="${number(piece.height)}" fill="${hexColor(piece.color)}" fill-opacity="${number(piece.color.a)}"/>`);
        break;
      case "line":
        out.push(`<path d="M${number(piece.x0)} ${number(h - piece.y0)}L${number(piece.x1)} ${number(h - piece.y1)}" stroke="${hexColor(piece.color)}" stroke-width="${number(piece.width)}"/>`);
        break;
      case "text":
        out.push(
          `<text x="${number(piece.x)}" y="${number(piece.y - h)}" style="${escapeHtmlAttribute(`font:${piece.font}; direction:ltr; unicode-bidi:bidi-override`)}"${piece.align === "center" ? ' text-anchor="middle"' : ""} fill="${hexColor(piece.style.color)}" opacity="${number(piece.style.color.a)}" transform="scale(1, -1)">${escapeHtmlAttribute(piece.text)}</text>`,
        );
        break;
    }
  }
  return out.join("");
}
