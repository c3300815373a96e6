// SVG writing as a drawing target: what the elements draw is kept in order
// and written once the bounding box is known (x from the box's left, y down
// from its top), polylines of one stroke merged into one path, one group per
// element, optionally inside an HTML page that pans and zooms it, optionally
// carrying the plan data of what it shows (the clipboard's SVG copies).
import { Box2 } from "../../../platform/core/box";
import { Vec2 } from "../../../platform/core/vec2";
import { escapeHtml, escapeHtmlAttribute } from "../../../platform/core/html_text";
import type { Rgba } from "../../../document/syntax/attribute_texts";
import type { HatchLook, StrokeLook } from "../../../editor/clipboard/drawing_target";
import { DEFAULT_FILL, DEFAULT_STROKE } from "../../../editor/clipboard/drawing_target";
import { formatPathNumber } from "../../../track/geometry/svg_path_data";
import { arcPoints, type ExportTarget } from "./export_target";

export interface SvgWriteOptions {
  title: string;
  wrapInHtml: boolean;
  zoomPanScript: boolean;
  /** Decimals of the coordinates, 0..10. */
  precision: number;
  absoluteCoordinates: boolean;
  /** Element records (JSON) written URI-encoded into the root's data-qzf, so that a paste gets the elements back. */
  planData?: string;
}

export const DEFAULT_SVG_OPTIONS: SvgWriteOptions = { title: "", wrapInHtml: false, zoomPanScript: false, precision: 5, absoluteCoordinates: true };

/** One drawing, kept in plan coordinates until the box is known. */
type Item =
  | { kind: "begin" }
  | { kind: "end" }
  | { kind: "lines"; loops: { points: Vec2[]; closed: boolean }[]; stroke: StrokeLook | undefined }
  | { kind: "shape"; loops: { points: Vec2[]; closed: boolean }[]; fill: Rgba | undefined; stroke: StrokeLook | undefined; evenOdd: boolean }
  | { kind: "text"; text: string; position: Vec2; height: number; color: Rgba }
  | { kind: "picture"; source: string; lower: Vec2; upper: Vec2 };

function hex(v: number): string {
  return Math.round(Math.min(1, Math.max(0, v)) * 255)
    .toString(16)
    .padStart(2, "0");
}

/** The paint attribute of a colour: its CSS text, with an opacity attribute below 1; "none" when invisible. */
function paint(name: "fill" | "stroke", color: Rgba | undefined): string {
  if (color === undefined || color.a <= 0) return ` ${name}="none"`;
  const opacity = color.a < 1 ? ` ${name}-opacity="${formatPathNumber(color.a, 3)}"` : "";
  return ` ${name}="#${hex(color.r)}${hex(color.g)}${hex(color.b)}"${opacity}`;
}

function sameStroke(a: StrokeLook | undefined, b: StrokeLook | undefined): boolean {
  const ca = a?.color ?? DEFAULT_STROKE;
  const cb = b?.color ?? DEFAULT_STROKE;
  return ca.r === cb.r && ca.g === cb.g && ca.b === cb.b && ca.a === cb.a && (a?.width ?? 0) === (b?.width ?? 0);
}

/** A stroke that keeps its screen width: a fixed width in millimetres as CSS pixels, else one pixel. */
function strokeAttributes(stroke: StrokeLook | undefined): string {
  const color = stroke?.color ?? DEFAULT_STROKE;
  if (color.a <= 0) return ' stroke="none"';
  const width = stroke?.width !== undefined && stroke.width > 0 ? formatPathNumber((stroke.width * 96) / 25.4, 3) : "1";
  return `${paint("stroke", color)} stroke-width="${width}" vector-effect="non-scaling-stroke"`;
}

// The page's pan and zoom: drag to pan, wheel to zoom about the pointer, by changing the viewBox.
const PAN_ZOOM_SCRIPT = `(function(){var s=document.getElementById("src");var v=s.viewBox.baseVal;var d=null;
function p(e){var r=s.getBoundingClientRect();return{x:v.x+(e.clientX-r.left)/r.width*v.width,y:v.y+(e.clientY-r.top)/r.height*v.height};}
s.addEventListener("wheel",function(e){e.preventDefault();var a=p(e);var f=e.deltaY>0?1.2:1/1.2;v.x=a.x-(a.x-v.x)*f;v.y=a.y-(a.y-v.y)*f;v.width*=f;v.height*=f;},{passive:false});
s.addEventListener("pointerdown",function(e){d=p(e);s.setPointerCapture(e.pointerId);});
s.addEventListener("pointermove",function(e){if(!d)return;var a=p(e);v.x-=a.x-d.x;v.y-=a.y-d.y;});
s.addEventListener("pointerup",function(){d=null;});})();`;

/** The average advance of an Arial character, in font heights. */
const TEXT_ADVANCE = 0.6;

export class SvgWriter implements ExportTarget {
  private readonly items: Item[] = [];
  private readonly box = new Box2();

  /** The drawn area in plan coordinates: the SVG's view box, its top-left at the box's upper-left corner. */
  get drawnBox(): Box2 {
    return this.box;
  }

  /** `pictures`: the data addresses of pictures drawn by a name (a texture's), by that name. */
  constructor(
    private readonly options: SvgWriteOptions = DEFAULT_SVG_OPTIONS,
    private readonly pictures: ReadonlyMap<string, string> = new Map(),
  ) {}

  beginElement(): void {
    this.items.push({ kind: "begin" });
  }

  endElement(): void {
    this.items.push({ kind: "end" });
  }

  private grow(points: readonly Vec2[]): void {
    for (const p of points) this.box.addPoint(p);
  }

  polyline(points: readonly Vec2[], stroke?: StrokeLook): void {
    if (points.length < 2) return;
    this.grow(points);
    const last = this.items.at(-1);
    if (last?.kind === "lines" && sameStroke(last.stroke, stroke)) last.loops.push({ points: [...points], closed: false });
    else this.items.push({ kind: "lines", loops: [{ points: [...points], closed: false }], stroke });
  }

  polygon(points: readonly Vec2[], filled: boolean, fill?: Rgba, stroke?: StrokeLook): void {
    if (points.length < 2) return;
    this.grow(points);
    this.items.push({ kind: "shape", loops: [{ points: [...points], closed: true }], fill: filled ? (fill ?? DEFAULT_FILL) : undefined, stroke: stroke ?? {}, evenOdd: false });
  }

  path(loops: readonly (readonly Vec2[])[], fill: Rgba | undefined, stroke: StrokeLook | undefined, hatch?: HatchLook): void {
    const kept = loops.filter((loop) => loop.length >= 2).map((loop) => ({ points: [...loop], closed: true }));
    if (kept.length === 0) return;
    for (const loop of kept) this.grow(loop.points);
    this.items.push({ kind: "shape", loops: kept, fill, stroke: undefined, evenOdd: true });
    if (hatch !== undefined && hatch.color.a > 0) {
      const lines = hatch.lines.map(([a, b]) => ({ points: [a, b], closed: false }));
      this.items.push({ kind: "lines", loops: lines, stroke: { color: hatch.color, ...(hatch.width !== undefined ? { width: hatch.width } : {}) } });
    }
    if (stroke !== undefined && (stroke.color ?? DEFAULT_STROKE).a > 0) this.items.push({ kind: "shape", loops: kept, fill: undefined, stroke, evenOdd: true });
  }

  arc(origin: Vec2, radius: number, angle: number, rotation: number, stroke?: StrokeLook): void {
    this.polyline(arcPoints(origin, radius, angle, rotation), stroke);
  }

  text(text: string, position: Vec2, height: number, color?: Rgba): void {
    // The box takes the text's estimated advance (no fonts to measure here): a
    // lone text once gave a view box of no width, which viewers draw as nothing.
    this.grow([position, position.add(new Vec2(TEXT_ADVANCE * [...text].length * height, height))]);
    this.items.push({ kind: "text", text, position, height, color: color ?? DEFAULT_STROKE });
  }

  picture(source: CanvasImageSource | string, lower: Vec2, upper: Vec2): void {
    // Only pictures the file can carry itself: PNG and JPEG data URLs, given or found for the picture's name.
    const address = typeof source === "string" ? (this.pictures.get(source) ?? source) : undefined;
    if (address === undefined || !/^data:image\/(png|jpeg);base64,/.test(address)) return;
    this.grow([lower, upper]);
    this.items.push({ kind: "picture", source: address, lower, upper });
  }

  /** The SVG document (or the HTML page holding it). */
  document(): string {
    const { options } = this;
    const left = this.box.isEmpty() ? 0 : this.box.lower.x;
    const top = this.box.isEmpty() ? 0 : this.box.upper.y;
    const width = this.box.isEmpty() ? 1 : Math.max(this.box.upper.x - left, 1e-6);
    const height = this.box.isEmpty() ? 1 : Math.max(top - this.box.lower.y, 1e-6);
    const num = (v: number) => formatPathNumber(v, options.precision);
    const x = (p: Vec2) => p.x - left;
    const y = (p: Vec2) => top - p.y;
    const data = (loops: readonly { points: readonly Vec2[]; closed: boolean }[]) =>
      loops
        .map((loop) => {
          let previous: Vec2 | undefined;
          const steps = loop.points.map((p, i) => {
            const [px, py] = [x(p), y(p)];
            const command = i === 0 ? "M" : "L";
            if (options.absoluteCoordinates || previous === undefined) {
              previous = new Vec2(px, py);
              return `${i === 0 || options.absoluteCoordinates ? command : command.toLowerCase()}${num(px)} ${num(py)}`;
            }
            const step = `${command.toLowerCase()}${num(px - previous.x)} ${num(py - previous.y)}`;
            previous = new Vec2(px, py);
            return step;
          });
          return steps.join("") + (loop.closed ? "Z" : "");
        })
        .join("");
    const out: string[] = [];
    const planData = options.planData === undefined ? "" : ` data-qzf="${escapeHtmlAttribute(encodeURIComponent(options.planData))}"`;
    out.push(
      `<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" id="src" viewBox="0 0 ${num(width)} ${num(height)}" width="100%" height="100%"${planData}>`,
    );
    if (options.title !== "") out.push(`<title>${escapeHtml(options.title)}</title>`);
    for (const item of this.items) {
      switch (item.kind) {
        case "begin":
          out.push("<g>");
          break;
        case "end":
          out.push("</g>");
          break;
        case "lines":
          out.push(`<path d="${data(item.loops)}" fill="none"${strokeAttributes(item.stroke)}/>`);
          break;
        case "shape": {
          const rule = item.evenOdd ? ' fill-rule="evenodd"' : "";
          const stroke = item.stroke === undefined ? ' stroke="none"' : strokeAttributes(item.stroke);
          out.push(`<path d="${data(item.loops)}"${paint("fill", item.fill)}${rule}${stroke}/>`);
          break;
        }
        case "text":
          out.push(`<text x="${num(x(item.position))}" y="${num(y(item.position))}" font-size="${num(item.height)}" font-family="Arial, sans-serif"${paint("fill", item.color)}>${escapeHtml(item.text)}</text>`);
          break;
        case "picture":
          out.push(
            `<image x="${num(x(item.lower))}" y="${num(y(item.upper))}" width="${num(item.upper.x - item.lower.x)}" height="${num(item.upper.y - item.lower.y)}" preserveAspectRatio="none" xlink:href="${escapeHtmlAttribute(item.source)}"/>`,
          );
          break;
      }
    }
    out.push("</svg>");
    const svg = out.join("\n");
    if (!options.wrapInHtml) return `<?xml version="1.0" encoding="UTF-8"?>\n${svg}\n`;
    const body = options.zoomPanScript ? `<div style="width:100%;height:100%;overflow:hidden">\n${svg}\n</div>\n<script>${PAN_ZOOM_SCRIPT}</script>` : svg;
    return `<!DOCTYPE html>\n<html>\n<head>\n<meta charset="utf-8">\n<title>${escapeHtml(options.title)}</title>\n<style>html,body{height:100%;margin:0}svg{display:block;touch-action:none}</style>\n</head>\n<body>\n${body}\n</body>\n</html>\n`;
  }

  result(): Uint8Array {
    return new TextEncoder().encode(this.document());
  }
}
