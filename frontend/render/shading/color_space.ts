// Colour spaces and display mapping shared by the renderers: sRGB <-> linear,
// luminance and the three tone mapping operators (clip, PBR Neutral, Reinhard).
import type { ToneMappingOperator } from "../scene/render_features";

export function srgbToLinear(c: number): number {
  if (!(c > 0)) return 0;
  return c <= 0.04045 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4);
}

export function linearToSrgb(c: number): number {
  if (!(c > 0)) return 0;
  return c <= 0.0031308 ? 12.92 * c : 1.055 * Math.pow(c, 1 / 2.4) - 0.055;
}

export function luminance(r: number, g: number, b: number): number {
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

const BLACK_POINT = 0.04;
const COMPRESSION_START = 0.76;
const DESATURATION = 0.15;

/**
 * Maps linear light (already times the exposure) to displayable linear 0..1 in place:
 * operator 1 PBR Neutral, 2 Reinhard, otherwise clip.
 */
export function toneMap(operator: ToneMappingOperator, c: Float64Array | number[]): void {
  let r = Math.max(c[0]!, 0);
  let g = Math.max(c[1]!, 0);
  let b = Math.max(c[2]!, 0);
  if (operator === 1) {
    const darkest = Math.min(r, g, b);
    const offset = darkest < 0.08 ? darkest - 6.25 * darkest * darkest : BLACK_POINT;
    r -= offset;
    g -= offset;
    b -= offset;
    const peak = Math.max(r, g, b);
    if (peak >= COMPRESSION_START) {
      const d = 1 - COMPRESSION_START;
      const newPeak = 1 - (d * d) / (peak + d - COMPRESSION_START);
      const scale = newPeak / peak;
      r *= scale;
      g *= scale;
      b *= scale;
      const t = 1 - 1 / (DESATURATION * (peak - newPeak) + 1);
      r += (newPeak - r) * t;
      g += (newPeak - g) * t;
      b += (newPeak - b) * t;
    }
  } else if (operator === 2) {
    r /= 1 + r;
    g /= 1 + g;
    b /= 1 + b;
  }
  c[0] = Math.min(1, Math.max(0, r));
  c[1] = Math.min(1, Math.max(0, g));
  c[2] = Math.min(1, Math.max(0, b));
}
