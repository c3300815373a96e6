// The DXF colour index (ACI): 1-9 the named colours, 10-249 24 hues of 10
// shades each (even offsets the full colour at five brightness steps, odd
// offsets the same mixed half with white), 250-255 six greys.
import type { Rgba } from "../../../document/syntax/attribute_texts";

const NAMED: Readonly<Record<number, [number, number, number]>> = {
  1: [255, 0, 0],
  2: [255, 255, 0],
  3: [0, 255, 0],
  4: [0, 255, 255],
  5: [0, 0, 255],
  6: [255, 0, 255],
  7: [255, 255, 255],
  8: [128, 128, 128],
  9: [192, 192, 192],
};
const BRIGHTNESS = [1, 0.8, 0.6, 0.5, 0.3];
const GREYS = [51, 91, 132, 173, 214, 255];

function hueColor(hue: number): [number, number, number] {
  const h = (hue % 360) / 60;
  const x = 1 - Math.abs((h % 2) - 1);
  const table: [number, number, number][] = [
    [1, x, 0],
    [x, 1, 0],
    [0, 1, x],
    [0, x, 1],
    [x, 0, 1],
    [1, 0, x],
  ];
  return table[Math.floor(h) % 6]!;
}

function paletteEntry(index: number): [number, number, number] {
  const named = NAMED[index];
  if (named) return named;
  if (index >= 250) return [GREYS[index - 250]!, GREYS[index - 250]!, GREYS[index - 250]!];
  const offset = index % 10;
  const base = hueColor(Math.floor(index / 10 - 1) * 15);
  const value = BRIGHTNESS[Math.floor(offset / 2)]!;
  const mixed = offset % 2 === 1 ? base.map((c) => (c + 1) / 2) : base;
  return mixed.map((c) => Math.round(c * value * 255)) as [number, number, number];
}

/** The 256 entries; entry 0 (by block) and 256 (by layer) are resolved by the caller. */
export const ACI_PALETTE: readonly (readonly [number, number, number])[] = Array.from({ length: 256 }, (_, i) => (i === 0 ? [0, 0, 0] : paletteEntry(i)));

const BLACK: Rgba = { r: 0, g: 0, b: 0, a: 1 };

/** The colour of a resolved colour number: 7 and anything outside 1..255 draw black (plans have a light ground). */
export function aciColor(index: number): Rgba {
  if (!Number.isInteger(index) || index < 1 || index > 255 || index === 7) return BLACK;
  const [r, g, b] = ACI_PALETTE[index]!;
  return { r: r / 255, g: g / 255, b: b / 255, a: 1 };
}
