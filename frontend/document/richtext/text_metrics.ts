// `TextMetrics`: ascent, descent, leading and unit widths per font, measured
// by a measuring device (a canvas on the page, a fixed device in tests) and
// cached. Sizes and widths are in millimetres.
import type { CharacterStyle } from "./text_styles";

/** The sample whose extents give a font's ascent and descent. */
export const METRICS_SAMPLE = "{(Hq";
const POINT_MM = 25.4 / 72;

/** The family the page ships in place of the default family of stored texts. */
export const SHIPPED_SANS_FAMILY = "Liberation Sans";
/** The shipped family that CJK text falls back to. */
export const SHIPPED_CJK_FAMILY = "Noto Sans CJK";
const STORED_DEFAULT_FAMILY = "Arial";

export interface MeasuringDevice {
  /** Width of a text in the CSS font, in the font's pixel units. */
  width(font: string, text: string): number;
  /** Ascent and descent of a text in the CSS font, in the font's pixel units. */
  extents(font: string, text: string): { ascent: number; descent: number };
}

export interface FontMetrics {
  ascent: number;
  descent: number;
  leading: number;
  /** The size in millimetres. */
  size: number;
  widths: Map<string, number>;
}

/** The family list of a CSS font: the family (double quotes made single), the shipped stand-ins and the generic family. */
export function cssFamilies(family: string): string {
  const own = family.replace(/"/g, "'");
  const families = [own === STORED_DEFAULT_FAMILY ? SHIPPED_SANS_FAMILY : own, SHIPPED_CJK_FAMILY];
  return `${families.map((f) => `"${f}"`).join(", ")}, sans-serif`;
}

/** The CSS font text: optional "bold", optional "italic", the pixel size with two decimals, the families. */
export function fontText(style: CharacterStyle, scale = 1): string {
  const parts: string[] = [];
  if (style.bold) parts.push("bold");
  if (style.italic) parts.push("italic");
  parts.push(`${(style.size * POINT_MM * scale).toFixed(2)}px`);
  parts.push(cssFamilies(style.font));
  return parts.join(" ");
}

export function pointsToMm(points: number): number {
  return points * POINT_MM;
}

export class TextMetrics {
  private readonly fonts = new Map<string, FontMetrics & { font: string }>();
  /** Style objects are shared by the units of a run: the font text is made once per style object. */
  private readonly byStyle = new WeakMap<CharacterStyle, FontMetrics & { font: string }>();

  constructor(readonly device: MeasuringDevice) {}

  private entry(style: CharacterStyle): FontMetrics & { font: string } {
    const known = this.byStyle.get(style);
    if (known !== undefined) return known;
    const font = fontText(style);
    let metrics = this.fonts.get(font);
    if (metrics === undefined) {
      const { ascent, descent } = this.device.extents(font, METRICS_SAMPLE);
      const size = pointsToMm(style.size);
      metrics = { ascent, descent, leading: size - ascent - descent, size, widths: new Map(), font };
      this.fonts.set(font, metrics);
    }
    this.byStyle.set(style, metrics);
    return metrics;
  }

  metrics(style: CharacterStyle): FontMetrics {
    return this.entry(style);
  }

  unitWidth(style: CharacterStyle, unit: string): number {
    const metrics = this.entry(style);
    let width = metrics.widths.get(unit);
    if (width === undefined) {
      width = this.device.width(metrics.font, unit);
      metrics.widths.set(unit, width);
    }
    return width;
  }
}

/** A device that measures with a canvas context (the page's fonts). */
export function canvasDevice(context: Pick<CanvasRenderingContext2D, "font" | "measureText">): MeasuringDevice {
  return {
    width(font, text) {
      context.font = font;
      return context.measureText(text).width;
    },
    extents(font, text) {
      context.font = font;
      const measured = context.measureText(text);
      return { ascent: measured.actualBoundingBoxAscent, descent: measured.actualBoundingBoxDescent };
    },
  };
}

/** A device of fixed proportions, for layouts without a page: every unit is `advance` x size wide. */
export function fixedDevice(advance = 0.5, ascent = 0.8, descent = 0.2): MeasuringDevice {
  const pixelSize = (font: string) => Number(/([\d.]+)px/.exec(font)?.[1] ?? "0");
  return {
    width: (font, text) => [...text].length * advance * pixelSize(font),
    extents: (font) => ({ ascent: ascent * pixelSize(font), descent: descent * pixelSize(font) }),
  };
}
