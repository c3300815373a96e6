// Colour swatch: a small SVG picture of a colour in one of five styles
// (generic square, line, fill, text, text background), drawn over a
// checkerboard when the colour is transparent; "unset" shows a crossed-out
// sign instead.
import type { Rgba } from "../../document/syntax/attribute_texts";
import { colorHex } from "./color_model";

export type SwatchStyle = "generic" | "line" | "fill" | "text" | "text-background";

const SVG = "http://www.w3.org/2000/svg";

function node(name: string, attributes: Record<string, string | number>): SVGElement {
  const made = document.createElementNS(SVG, name);
  for (const [key, value] of Object.entries(attributes)) made.setAttribute(key, String(value));
  return made;
}

function cssColor(color: Rgba): string {
  return colorHex(color, false);
}

/** Four by four grey squares over white, under a colour that is not opaque. */
function checkerboard(): SVGElement {
  const group = node("g", { class: "color-swatch-checkerboard" });
  group.append(node("rect", { x: 0, y: 0, width: 16, height: 16, fill: "#fff" }));
  for (let row = 0; row < 4; row++) for (let column = row % 2; column < 4; column += 2) group.append(node("rect", { x: column * 4, y: row * 4, width: 4, height: 4, fill: "#ccc" }));
  return group;
}

function unsetSign(): SVGElement {
  const group = node("g", { class: "color-swatch-unset", fill: "none", stroke: "#888", "stroke-width": 1.5 });
  group.append(node("circle", { cx: 8, cy: 8, r: 6 }), node("line", { x1: 3.8, y1: 12.2, x2: 12.2, y2: 3.8 }));
  return group;
}

function letter(fill: string): SVGElement {
  const text = node("text", { x: 8, y: 13, "text-anchor": "middle", "font-size": 13, "font-weight": "bold", "font-family": "sans-serif", fill });
  text.textContent = "A";
  return text;
}

/** The swatch of a colour (undefined: unset), 16 units square, shown at `size` pixels. */
export function colorSwatch(color: Rgba | undefined, style: SwatchStyle = "generic", size = 16): SVGSVGElement {
  const svg = node("svg", { viewBox: "0 0 16 16", width: size, height: size, class: `color-swatch color-swatch-${style}` }) as SVGSVGElement;
  if (color === undefined) {
    svg.append(unsetSign());
    svg.dataset.color = "unset";
    return svg;
  }
  svg.dataset.color = colorHex(color, true);
  if (color.a < 1) svg.append(checkerboard());
  const paint = { fill: cssColor(color), "fill-opacity": color.a };
  switch (style) {
    case "generic":
      svg.append(node("rect", { x: 0.5, y: 0.5, width: 15, height: 15, ...paint, stroke: "#666", "stroke-width": 1 }));
      break;
    case "line":
      svg.append(node("line", { x1: 1, y1: 8, x2: 15, y2: 8, stroke: cssColor(color), "stroke-opacity": color.a, "stroke-width": 4, "stroke-linecap": "round" }));
      break;
    case "fill":
      svg.append(node("rect", { x: 1.5, y: 3.5, width: 13, height: 9, rx: 2, ...paint, stroke: "#444", "stroke-width": 1 }));
      break;
    case "text": {
      const shown = letter(cssColor(color));
      shown.setAttribute("fill-opacity", String(color.a));
      svg.append(shown);
      break;
    }
    case "text-background":
      svg.append(node("rect", { x: 0, y: 0, width: 16, height: 16, ...paint }), letter("#000"));
      break;
  }
  return svg;
}
