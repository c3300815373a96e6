// Colour arithmetic of the colour widgets: hue, saturation and value (each
// 0..1) to and from red, green and blue, the hex text of the dialog's field,
// and the reading of a typed text (hex digits or a CSS colour name).
import { CSS_COLOR_NAMES } from "../../platform/core/css_colors";
import { formatColor, parseColor, type Rgba } from "../../document/syntax/attribute_texts";

export interface Hsv {
  h: number;
  s: number;
  v: number;
}

export function rgbToHsv(color: Rgba): Hsv {
  const max = Math.max(color.r, color.g, color.b);
  const min = Math.min(color.r, color.g, color.b);
  const range = max - min;
  let h = 0;
  if (range > 0) {
    if (max === color.r) h = ((color.g - color.b) / range + 6) % 6;
    else if (max === color.g) h = (color.b - color.r) / range + 2;
    else h = (color.r - color.g) / range + 4;
  }
  return { h: h / 6, s: max === 0 ? 0 : range / max, v: max };
}

export function hsvToRgb(hsv: Hsv, a = 1): Rgba {
  const h = (((hsv.h % 1) + 1) % 1) * 6;
  const sector = Math.floor(h);
  const f = h - sector;
  const { s, v } = hsv;
  const p = v * (1 - s);
  const q = v * (1 - s * f);
  const t = v * (1 - s * (1 - f));
  const [r, g, b] = [
    [v, t, p],
    [q, v, p],
    [p, v, t],
    [p, q, v],
    [t, p, v],
    [v, p, q],
  ][sector % 6]!;
  return { r: r!, g: g!, b: b!, a };
}

/** "#rrggbb", or "#rrggbbaa" when transparency is allowed. */
export function colorHex(color: Rgba, withAlpha: boolean): string {
  return "#" + formatColor(color, withAlpha ? "always" : "translucent").slice(0, withAlpha ? 8 : 6);
}

/** The colour of a typed text: hex digits (3, 6 or 8, "#" optional) or a CSS colour name; none otherwise. */
export function readColorText(text: string): Rgba | undefined {
  const trimmed = text.trim().toLowerCase();
  const named = CSS_COLOR_NAMES.get(trimmed);
  return parseColor(named ?? trimmed);
}

/** The colour with each channel rounded to a byte, so that equal hex texts give equal colours. */
export function byteColor(color: Rgba): Rgba {
  const byte = (v: number) => Math.round(Math.min(1, Math.max(0, v)) * 255) / 255;
  return { r: byte(color.r), g: byte(color.g), b: byte(color.b), a: byte(color.a) };
}
