// One PDF page as a drawing target: what elements draw in plan coordinates
// becomes content operators under the page's plan transform, clipped to the
// printable area. Texts go in as pictures of the rendered text with the same
// words as invisible text over them, so a reader finds them.
import { Vec2 } from "../../platform/core/vec2";
import type { Rgba } from "../../document/syntax/attribute_texts";
import { DEFAULT_FILL, DEFAULT_STROKE, type DrawingTarget, type HatchLook, type StrokeLook } from "../../editor/clipboard/drawing_target";
import { pdfNumber, pdfString } from "./pdf_objects";
import type { PageContent, PdfDocument, PdfPicture } from "./pdf_document";

/**
 * Renders a text with a font of a pixel height; answers the picture (at most `maxPixels`) or nothing when it
 * cannot. The picture holds the font's height above the baseline and `TEXT_DESCENT` of it below.
 */
export type TextRasterizer = (text: string, pixelHeight: number, color: Rgba, maxPixels: number) => PdfPicture | undefined;

/** Reads a picture for its printed size in millimetres; answers nothing when it cannot. */
export type PictureReader = (source: CanvasImageSource | string, widthMm: number, heightMm: number) => PdfPicture | undefined;

/** Operators drawn over a page in page points, with the font resources they name. */
export interface PageOverlay {
  operators: readonly string[];
  fonts: readonly string[];
}

export interface PdfPageFrame {
  /** The printable area in points: lower-left corner and size. */
  clip: { x: number; y: number; width: number; height: number };
  /** Plan coordinates (y up) to page points: x' = a x + c y + e, y' = b x + d y + f. */
  transform: readonly [number, number, number, number, number, number];
  textPictures: TextRasterizer;
  pictures: PictureReader;
}

/** How far text pictures reach below the baseline, in font heights (descenders such as "g" and "p"). */
export const TEXT_DESCENT = 0.25;

/** Text pictures are rendered at 300 dots per inch of the page. */
const TEXT_DPI = 300;
const MM_PER_INCH = 25.4;
/** The largest text picture in pixels. */
export const TEXT_PICTURE_PIXELS = 8_000_000;

const fixed = (value: number, digits: number) => {
  const text = value.toFixed(digits);
  return /^-0\.?0*$/.test(text) ? text.slice(1) : text;
};
const colour = (color: Rgba) => `${fixed(color.r, 3)} ${fixed(color.g, 3)} ${fixed(color.b, 3)}`;

/**
 * A drawing target's arc (see `DrawingTarget.arc`) as cubic curves: its start
 * point and, per piece of at most 90 degrees, the two control points (k r
 * along the tangents) and the piece's end.
 */
export function arcCurves(origin: Vec2, radius: number, angle: number, rotation: number): { start: Vec2; curves: [Vec2, Vec2, Vec2][] } {
  const center = origin.add(new Vec2(0, radius).rotate(rotation));
  const r = Math.abs(radius);
  const from = rotation - Math.PI / 2;
  const pieces = Math.max(1, Math.ceil(Math.abs(angle) / (Math.PI / 2)));
  const step = angle / pieces;
  const k = (4 / 3) * Math.tan(step / 4);
  const at = (t: number) => new Vec2(Math.cos(t), Math.sin(t));
  const curves: [Vec2, Vec2, Vec2][] = [];
  for (let i = 0; i < pieces; i++) {
    const t0 = from + i * step;
    const t1 = t0 + step;
    const p0 = center.add(at(t0).scale(r));
    const p1 = center.add(at(t1).scale(r));
    curves.push([p0.add(new Vec2(-Math.sin(t0), Math.cos(t0)).scale(k * r)), p1.sub(new Vec2(-Math.sin(t1), Math.cos(t1)).scale(k * r)), p1]);
  }
  return { start: center.add(at(from).scale(r)), curves };
}

export class PdfPageDrawing implements DrawingTarget {
  private readonly lines: string[] = [];
  private readonly fonts = new Set<string>();
  private readonly images = new Set<string>();
  private readonly sources = new WeakMap<object, number>();
  private sourceCount = 0;
  /** Page points per plan unit. */
  private readonly scale: number;

  constructor(
    private readonly document: PdfDocument,
    private readonly frame: PdfPageFrame,
  ) {
    const [a, b] = frame.transform;
    this.scale = Math.hypot(a, b) || 1;
    const { x, y, width, height } = frame.clip;
    this.lines.push("q", `${fixed(x, 3)} ${fixed(y, 3)} ${fixed(width, 3)} ${fixed(height, 3)} re W n`, "0.200 w", "/DeviceRGB cs", "/DeviceRGB CS");
    this.lines.push(`${frame.transform.map((value) => fixed(value, 6)).join(" ")} cm`);
  }

  /** The page's operators and resources; the `overlay` (the info box, in page points) follows the drawing. */
  content(overlay: PageOverlay = { operators: [], fonts: [] }): PageContent {
    return { operators: [...this.lines, "Q", ...overlay.operators].join("\n"), fonts: new Set([...this.fonts, ...overlay.fonts]), images: this.images };
  }

  polyline(points: readonly Vec2[], stroke?: StrokeLook): void {
    if (points.length < 2 || !this.stroke(stroke)) return;
    this.subpath(points, false);
    this.lines.push("S");
  }

  polygon(points: readonly Vec2[], filled: boolean, fill?: Rgba, stroke?: StrokeLook): void {
    if (points.length < 2) return;
    const fills = filled && this.fill(fill ?? DEFAULT_FILL);
    const strokes = this.stroke(stroke);
    if (!fills && !strokes) return;
    this.subpath(points, true);
    this.lines.push(fills && strokes ? "B*" : fills ? "f*" : "S");
  }

  path(loops: readonly (readonly Vec2[])[], fill: Rgba | undefined, stroke: StrokeLook | undefined, hatch?: HatchLook): void {
    const drawn = loops.filter((loop) => loop.length >= 2);
    if (drawn.length === 0) return;
    if (fill !== undefined && this.fill(fill)) {
      for (const loop of drawn) this.subpath(loop, true);
      this.lines.push("f*");
    }
    if (hatch !== undefined && hatch.lines.length > 0 && this.stroke({ color: hatch.color, width: hatch.width })) {
      for (const [from, to] of hatch.lines) this.subpath([from, to], false);
      this.lines.push("S");
    }
    if (stroke !== undefined && this.stroke(stroke)) {
      for (const loop of drawn) this.subpath(loop, true);
      this.lines.push("S");
    }
  }

  arc(origin: Vec2, radius: number, angle: number, rotation: number, stroke?: StrokeLook): void {
    if (angle === 0 || radius === 0 || !this.stroke(stroke)) return;
    const { start, curves } = arcCurves(origin, radius, angle, rotation);
    this.lines.push(`${this.point(start)} m`);
    for (const [c0, c1, end] of curves) this.lines.push(`${this.point(c0)} ${this.point(c1)} ${this.point(end)} c`);
    this.lines.push("S");
  }

  text(text: string, position: Vec2, height: number, color?: Rgba): void {
    if (text === "" || !(height > 0)) return;
    const look = color ?? DEFAULT_STROKE;
    if (look.a <= 0) return;
    const pixelHeight = Math.max(1, Math.round(((height * this.scale) / 72) * TEXT_DPI));
    const key = `text ${colour(look)} ${Math.round(height * this.scale * 10)} ${text}`;
    const image = this.document.image(key, () => {
      const picture = this.frame.textPictures(text, pixelHeight, look, TEXT_PICTURE_PIXELS);
      return picture !== undefined && picture.width > 0 && picture.height > 0 ? picture : undefined;
    });
    if (image !== undefined) {
      // The picture reaches below the baseline by the descenders' depth.
      const drawn = height * (1 + TEXT_DESCENT);
      this.placeImage(image.name, position.sub(new Vec2(0, height * TEXT_DESCENT)), (drawn * image.picture.width) / image.picture.height, drawn);
    }
    const font = this.document.font({ family: "sans-serif" });
    this.fonts.add(font);
    // The words themselves, invisible (render mode 3), over the picture.
    this.lines.push("BT", "3 Tr", `/${font} ${pdfNumber(height)} Tf`, `${this.point(position)} Td`, `${pdfString(text)} Tj`, "ET");
  }

  picture(source: CanvasImageSource | string, lower: Vec2, upper: Vec2): void {
    const width = upper.x - lower.x;
    const height = upper.y - lower.y;
    if (!(width > 0 && height > 0)) return;
    const tenths = (value: number) => Math.max(1, Math.round(value * this.scale * 10));
    const key = `picture ${this.sourceKey(source)} ${tenths(width)}x${tenths(height)}`;
    const millimetres = (value: number) => ((value * this.scale) / 72) * MM_PER_INCH;
    const image = this.document.image(key, () => this.frame.pictures(source, millimetres(width), millimetres(height)));
    if (image !== undefined) this.placeImage(image.name, lower, width, height);
  }

  private sourceKey(source: CanvasImageSource | string): string {
    if (typeof source === "string") return source;
    let id = this.sources.get(source);
    if (id === undefined) {
      id = ++this.sourceCount;
      this.sources.set(source, id);
    }
    return `#${id}`;
  }

  private placeImage(name: string, lower: Vec2, width: number, height: number): void {
    this.images.add(name);
    this.lines.push("q", `${fixed(width, 6)} 0 0 ${fixed(height, 6)} ${fixed(lower.x, 6)} ${fixed(lower.y, 6)} cm`, `/${name} Do`, "Q");
  }

  private point(p: Vec2): string {
    return `${fixed(p.x, 3)} ${fixed(p.y, 3)}`;
  }

  private subpath(points: readonly Vec2[], closed: boolean): void {
    this.lines.push(`${this.point(points[0]!)} m`);
    for (let i = 1; i < points.length; i++) this.lines.push(`${this.point(points[i]!)} l`);
    if (closed) this.lines.push("h");
  }

  /** Sets the fill colour; answers whether anything is drawn with it. */
  private fill(color: Rgba): boolean {
    if (color.a <= 0) return false;
    this.lines.push(`${colour(color)} sc`);
    return true;
  }

  /** Sets the stroke colour and width (a hairline is 0.13 points wide); answers whether anything is drawn. */
  private stroke(stroke: StrokeLook | undefined): boolean {
    const color = stroke?.color ?? DEFAULT_STROKE;
    if (color.a <= 0) return false;
    const width = stroke?.width ?? 0;
    this.lines.push(`${colour(color)} SC`, `${fixed(width > 0 ? width : 0.13 / this.scale, 3)} w`);
    return true;
  }
}
