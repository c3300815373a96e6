// RGBA byte buffers that builders paint textures into and sample from: set,
// blend from the centre, read, and sample at wrapped texture coordinates.
import type { Rgba } from "../../document/syntax/attribute_texts";

export interface PixelBuffer {
  bytes: Uint8Array;
  width: number;
  height: number;
  /** Bytes per row, at least 4 x width. */
  stride: number;
}

export function createPixelBuffer(width: number, height: number): PixelBuffer {
  const w = Math.max(0, Math.floor(width));
  const h = Math.max(0, Math.floor(height));
  return { bytes: new Uint8Array(w * h * 4), width: w, height: h, stride: w * 4 };
}

const inside = (b: PixelBuffer, x: number, y: number) => Number.isInteger(x) && Number.isInteger(y) && x >= 0 && y >= 0 && x < b.width && y < b.height;
const toByte = (c: number) => Math.min(255, Math.max(0, Math.round(c * 255)));

/** Pixel (x, y) from row 0 at the top set to the colour (components x 255, rounded); outside the buffer ignored. */
export function setPixel(b: PixelBuffer, x: number, y: number, color: Rgba): void {
  if (!inside(b, x, y)) return;
  const o = y * b.stride + x * 4;
  b.bytes[o] = toByte(color.r);
  b.bytes[o + 1] = toByte(color.g);
  b.bytes[o + 2] = toByte(color.b);
  b.bytes[o + 3] = toByte(color.a);
}

/** The colour of a pixel; transparent black outside the buffer. */
export function readPixel(b: PixelBuffer, x: number, y: number): Rgba {
  if (!inside(b, x, y)) return { r: 0, g: 0, b: 0, a: 0 };
  const o = y * b.stride + x * 4;
  return { r: b.bytes[o]! / 255, g: b.bytes[o + 1]! / 255, b: b.bytes[o + 2]! / 255, a: b.bytes[o + 3]! / 255 };
}

/**
 * Blends the colour by the alpha factor into the pixel at (x right, y up)
 * from the centre pixel (width/2, height/2, rounded down); alpha becomes 255.
 */
export function blendFromCentre(b: PixelBuffer, x: number, y: number, color: Rgba, alpha: number): void {
  const px = Math.floor(b.width / 2) + x;
  const py = Math.floor(b.height / 2) - y;
  if (!inside(b, px, py)) return;
  const f = Math.min(1, Math.max(0, alpha));
  const o = py * b.stride + px * 4;
  const channels = [color.r, color.g, color.b];
  for (let c = 0; c < 3; c++) b.bytes[o + c] = Math.round(b.bytes[o + c]! * (1 - f) + toByte(channels[c]!) * f);
  b.bytes[o + 3] = 255;
}

const wrap01 = (t: number) => t - Math.floor(t);
const wrapIndex = (i: number, n: number) => ((i % n) + n) % n;

/** The colour at texture coordinates wrapped into 0..1 (v = 0 the top row): nearest pixel or bilinear with wrap-around neighbours. */
export function samplePixels(b: PixelBuffer, u: number, v: number, bilinear = false): Rgba {
  if (b.width === 0 || b.height === 0) return { r: 0, g: 0, b: 0, a: 0 };
  const x = wrap01(u) * b.width;
  const y = wrap01(v) * b.height;
  if (!bilinear) return readPixel(b, Math.min(b.width - 1, Math.floor(x)), Math.min(b.height - 1, Math.floor(y)));
  const fx = x - 0.5;
  const fy = y - 0.5;
  const x0 = Math.floor(fx);
  const y0 = Math.floor(fy);
  const tx = fx - x0;
  const ty = fy - y0;
  const at = (i: number, j: number) => readPixel(b, wrapIndex(i, b.width), wrapIndex(j, b.height));
  const [c00, c10, c01, c11] = [at(x0, y0), at(x0 + 1, y0), at(x0, y0 + 1), at(x0 + 1, y0 + 1)];
  const mix = (k: keyof Rgba) => (c00[k] * (1 - tx) + c10[k] * tx) * (1 - ty) + (c01[k] * (1 - tx) + c11[k] * tx) * ty;
  return { r: mix("r"), g: mix("g"), b: mix("b"), a: mix("a") };
}
