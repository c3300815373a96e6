// Rasterising of the software 2-D renderer: anti-aliased lines (two pixels per step
// along the major axis, weighted by the distance to the exact position) and
// flat-coloured triangles without depth, optionally textured with the nearest texel.
import type { TexturePixels } from "../scene/texture_source";
import { blendPixel, packBytes } from "./pixel_buffer";
import type { RasterTarget } from "./raster_target";
import { sampleNearest } from "./triangle_raster";

const SHORTEST = 1e-5;

function plot(target: RasterTarget, x: number, y: number, r: number, g: number, b: number, a: number, coverage: number): void {
  if (x < 0 || y < 0 || x >= target.width || y >= target.height || coverage <= 0) return;
  blendPixel(target.data, (y * target.width + x) * 4, r, g, b, a * Math.min(1, coverage));
}

const fraction = (v: number) => v - Math.floor(v);

/** An anti-aliased line between two screen points (pixel centres at +0.5) in one colour (0..255 channels). */
export function drawLine2d(target: RasterTarget, ax: number, ay: number, bx: number, by: number, color: readonly number[]): void {
  const { width, height } = target;
  if (Math.abs(bx - ax) < SHORTEST && Math.abs(by - ay) < SHORTEST) return;
  if ((ax < 0 && bx < 0) || (ay < 0 && by < 0) || (ax >= width && bx >= width) || (ay >= height && by >= height)) return;
  const [r, g, b, a] = color as [number, number, number, number];
  let x0 = ax - 0.5, y0 = ay - 0.5, x1 = bx - 0.5, y1 = by - 0.5;
  const steep = Math.abs(y1 - y0) > Math.abs(x1 - x0);
  if (steep) [x0, y0, x1, y1] = [y0, x0, y1, x1];
  if (x0 > x1) [x0, y0, x1, y1] = [x1, y1, x0, y0];
  const put = (major: number, minor: number, coverage: number) =>
    steep ? plot(target, minor, major, r, g, b, a, coverage) : plot(target, major, minor, r, g, b, a, coverage);
  const gradient = x1 - x0 === 0 ? 1 : (y1 - y0) / (x1 - x0);
  // First end: the pixels nearest the exact position, weighted by how much of the end pixel the line covers.
  const xEnd0 = Math.round(x0);
  const yEnd0 = y0 + gradient * (xEnd0 - x0);
  const gap0 = 1 - fraction(x0 + 0.5);
  put(xEnd0, Math.floor(yEnd0), (1 - fraction(yEnd0)) * gap0);
  put(xEnd0, Math.floor(yEnd0) + 1, fraction(yEnd0) * gap0);
  const xEnd1 = Math.round(x1);
  const yEnd1 = y1 + gradient * (xEnd1 - x1);
  const gap1 = fraction(x1 + 0.5);
  if (xEnd1 !== xEnd0) {
    put(xEnd1, Math.floor(yEnd1), (1 - fraction(yEnd1)) * gap1);
    put(xEnd1, Math.floor(yEnd1) + 1, fraction(yEnd1) * gap1);
  }
  const limit = steep ? height : width;
  const from = Math.max(xEnd0 + 1, 0);
  const to = Math.min(xEnd1 - 1, limit - 1);
  let y = yEnd0 + gradient * (from - xEnd0);
  for (let x = from; x <= to; x++, y += gradient) {
    const base = Math.floor(y);
    put(x, base, 1 - (y - base));
    put(x, base + 1, y - base);
  }
}

export interface FlatTriangle {
  /** Screen x, y of the three corners (y down). */
  xy: readonly number[];
  /** u, v of the three corners when textured. */
  uv: readonly number[] | undefined;
  /** The first corner's colour, 0..255 channels. */
  color: readonly number[];
  texture: TexturePixels | undefined;
  transparentPass: boolean;
}

const texel = new Float64Array(4);

/** Fills a triangle of either winding; areas below 0.5 are skipped. */
export function fillTriangle2d(target: RasterTarget, t: FlatTriangle): void {
  let [x0, y0, x1, y1, x2, y2] = t.xy as [number, number, number, number, number, number];
  let uv = t.uv;
  let area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
  if (Math.abs(area) < 0.5) return;
  if (area < 0) {
    [x1, y1, x2, y2] = [x2, y2, x1, y1];
    if (uv) uv = [uv[0]!, uv[1]!, uv[4]!, uv[5]!, uv[2]!, uv[3]!];
    area = -area;
  }
  const { width, height, pixels, data } = target;
  const minX = Math.max(0, Math.floor(Math.min(x0, x1, x2)));
  const maxX = Math.min(width - 1, Math.ceil(Math.max(x0, x1, x2)));
  const minY = Math.max(0, Math.floor(Math.min(y0, y1, y2)));
  const maxY = Math.min(height - 1, Math.ceil(Math.max(y0, y1, y2)));
  const [r, g, b, alpha] = t.color as [number, number, number, number];
  const texture = t.texture && uv ? t.texture : undefined;
  if (!texture && t.transparentPass && alpha <= 0) return;
  const packed = packBytes(r, g, b, alpha);
  const blend = !texture && t.transparentPass && alpha < 255;
  const a0 = -(y2 - y1), b0 = x2 - x1;
  const a1 = -(y0 - y2), b1 = x0 - x2;
  const a2 = -(y1 - y0), b2 = x1 - x0;
  const tl0 = (y2 === y1 && x2 > x1) || y2 < y1;
  const tl1 = (y0 === y2 && x0 > x2) || y0 < y2;
  const tl2 = (y1 === y0 && x1 > x0) || y1 < y0;
  const inv = 1 / area;
  for (let y = minY; y <= maxY; y++) {
    const py = y + 0.5;
    let e0 = a0 * (minX + 0.5 - x1) + b0 * (py - y1);
    let e1 = a1 * (minX + 0.5 - x2) + b1 * (py - y2);
    let e2 = a2 * (minX + 0.5 - x0) + b2 * (py - y0);
    for (let x = minX; x <= maxX; x++, e0 += a0, e1 += a1, e2 += a2) {
      if (!((e0 > 0 || (e0 === 0 && tl0)) && (e1 > 0 || (e1 === 0 && tl1)) && (e2 > 0 || (e2 === 0 && tl2)))) continue;
      const index = y * width + x;
      if (texture) {
        const l0 = e0 * inv, l1 = e1 * inv, l2 = e2 * inv;
        sampleNearest(texture, uv![0]! * l0 + uv![2]! * l1 + uv![4]! * l2, uv![1]! * l0 + uv![3]! * l1 + uv![5]! * l2, texel);
        const a = t.transparentPass ? (texel[3]! * alpha) / 255 : 255;
        if (a >= 255) pixels[index] = packBytes(texel[0]!, texel[1]!, texel[2]!, 255);
        else if (a > 0) blendPixel(data, index * 4, texel[0]!, texel[1]!, texel[2]!, a);
      } else if (blend) {
        blendPixel(data, index * 4, r, g, b, alpha);
      } else {
        pixels[index] = packed;
      }
    }
  }
}
