// Lookup tables of the software 3-D rasteriser: sRGB byte to linear (256 entries)
// and linear to sRGB byte (4,097 entries).
import { linearToSrgb, srgbToLinear } from "../shading/color_space";

export const SRGB_TO_LINEAR = new Float32Array(256);
for (let i = 0; i < 256; i++) SRGB_TO_LINEAR[i] = srgbToLinear(i / 255);

export const LINEAR_TO_SRGB_BYTE = new Uint8Array(4097);
for (let i = 0; i <= 4096; i++) LINEAR_TO_SRGB_BYTE[i] = Math.round(linearToSrgb(i / 4096) * 255);

/** A 0..1 sRGB channel as linear, through the 256-entry table (index round(c x 255), clamped). */
export function linearOf(c: number): number {
  const i = Math.round(c * 255);
  return SRGB_TO_LINEAR[i < 0 ? 0 : i > 255 ? 255 : i]!;
}

/** A linear channel as an sRGB byte, through the 4,097-entry table (index round(c x 4096), clamped). */
export function srgbByteOf(c: number): number {
  const i = Math.round(c * 4096);
  return LINEAR_TO_SRGB_BYTE[i < 0 || !(i >= 0) ? 0 : i > 4096 ? 4096 : i]!;
}
