// An SVG drawing of elements: a drawing target that writes SVG shapes, and the
// SVG of a selection over its bounding box (y up through one flip), carrying
// the element JSON in its data-qzf attribute so that the page can paste it
// back exactly.
import { Vec2 } from "../../platform/core/vec2";
import { escapeHtml, escapeHtmlAttribute } from "../../platform/core/html_text";
import { PositionedElement } from "../../document/elements/positioned_element";
import type { Rgba } from "../../document/syntax/attribute_texts";
import type { ElementKinds } from "../core/element_kinds";
import { bounds2d } from "./selection_png";
import { cssColor, DEFAULT_FILL, DEFAULT_STROKE, type DrawingTarget, type HatchLook, type StrokeLook } from "./drawing_target";

const SVG_NS = "http://www.w3.org/2000/svg";
const DIGITS = 4;

function n(value: number): string {
  return String(Number(value.toFixed(DIGITS)));
}

function points(list: readonly Vec2[]): string {
  return list.map((p) => `${n(p.x)},${n(p.y)}`).join(" ");
}

function strokeAttributes(look: StrokeLook | undefined): string {
  const color = look?.color ?? DEFAULT_STROKE;
  if (color.a <= 0) return ` stroke="none"`;
  const width = look?.width !== undefined && look.width > 0 ? n(look.width) : "1";
  const scaling = look?.width !== undefined && look.width > 0 ? "" : ` vector-effect="non-scaling-stroke"`;
  return ` stroke="${cssColor(color)}" stroke-width="${width}"${scaling}`;
}

export class SvgDrawingTarget implements DrawingTarget {
  readonly parts: string[] = [];

  polyline(list: readonly Vec2[], stroke?: StrokeLook): void {
    if (list.length < 2) return;
    this.parts.push(`<polyline points="${points(list)}" fill="none"${strokeAttributes(stroke)}/>`);
  }

  polygon(list: readonly Vec2[], filled: boolean, fill?: Rgba, stroke?: StrokeLook): void {
    if (list.length < 2) return;
    const fillText = filled ? cssColor(fill ?? DEFAULT_FILL) : "none";
    this.parts.push(`<polygon points="${points(list)}" fill="${fillText}"${strokeAttributes(stroke)}/>`);
  }

  path(loops: readonly (readonly Vec2[])[], fill: Rgba | undefined, stroke: StrokeLook | undefined, hatch?: HatchLook): void {
    const d = loops.filter((loop) => loop.length >= 2).map((loop) => `M${points(loop).replaceAll(" ", "L")}Z`).join("");
    if (fill !== undefined && fill.a > 0) this.parts.push(`<path d="${d}" fill="${cssColor(fill)}" fill-rule="evenodd" stroke="none"/>`);
    if (hatch !== undefined && hatch.color.a > 0) {
      const lines = hatch.lines.map(([a, b]) => `M${n(a.x)},${n(a.y)}L${n(b.x)},${n(b.y)}`).join("");
      this.parts.push(`<path d="${lines}" fill="none" stroke-linecap="butt"${strokeAttributes({ color: hatch.color, ...(hatch.width !== undefined ? { width: hatch.width } : {}) })}/>`);
    }
    if (stroke !== undefined && (stroke.color ?? DEFAULT_STROKE).a > 0) this.parts.push(`<path d="${d}" fill="none"${strokeAttributes(stroke)}/>`);
  }

  arc(origin: Vec2, radius: number, angle: number, rotation: number, stroke?: StrokeLook): void {
    const center = origin.add(new Vec2(0, radius).rotate(rotation));
    const start = rotation - Math.PI / 2;
    const r = Math.abs(radius);
    const end = center.add(new Vec2(Math.cos(start + angle), Math.sin(start + angle)).scale(r));
    const large = Math.abs(angle) > Math.PI ? 1 : 0;
    const sweep = angle >= 0 ? 1 : 0;
    const from = center.add(new Vec2(Math.cos(start), Math.sin(start)).scale(r));
    this.parts.push(`<path d="M${n(from.x)},${n(from.y)}A${n(r)},${n(r)} 0 ${large} ${sweep} ${n(end.x)},${n(end.y)}" fill="none"${strokeAttributes(stroke)}/>`);
  }

  text(text: string, position: Vec2, height: number, color?: Rgba): void {
    this.parts.push(
      `<text transform="translate(${n(position.x)},${n(position.y)}) scale(1,-1)" font-size="${n(height)}" font-family="Arial, sans-serif" fill="${cssColor(color ?? DEFAULT_STROKE)}">${escapeHtml(text)}</text>`,
    );
  }

  picture(source: CanvasImageSource | string, lower: Vec2, upper: Vec2): void {
    if (typeof source !== "string") return;
    this.parts.push(
      `<image href="${escapeHtmlAttribute(source)}" transform="translate(${n(lower.x)},${n(upper.y)}) scale(1,-1)" width="${n(upper.x - lower.x)}" height="${n(upper.y - lower.y)}"/>`,
    );
  }
}

/** The SVG of the elements over their 2-D bounds, with the JSON in data-qzf. */
export function svgOfElements(elements: readonly PositionedElement[], kinds: ElementKinds, json: string): string {
  const target = new SvgDrawingTarget();
  for (const element of elements) for (const e of element.walk()) if (e instanceof PositionedElement) kinds.of(e).drawTo(e, target);
  const box = bounds2d(elements, kinds);
  const lower = box.isEmpty() ? new Vec2() : box.lower;
  const size = box.isEmpty() ? new Vec2(1, 1) : box.size();
  const width = Math.max(size.x, 1e-6);
  const height = Math.max(size.y, 1e-6);
  return (
    `<svg xmlns="${SVG_NS}" viewBox="${n(lower.x)} ${n(-lower.y - height)} ${n(width)} ${n(height)}" width="${n(width)}mm" height="${n(height)}mm" data-qzf="${escapeHtmlAttribute(json)}">` +
    `<g transform="scale(1,-1)">${target.parts.join("")}</g></svg>`
  );
}
