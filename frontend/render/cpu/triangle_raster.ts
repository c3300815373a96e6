// Triangle rasterising of the software 3-D renderer: homogeneous clipping against the
// six clip planes, projection, face culling, and a scan of the bounding box with
// incrementally stepped edge functions (top-left rule) writing depth-tested pixels,
// Gouraud colours or perspective-correct bilinear texels.
import type { TexturePixels } from "../scene/texture_source";
import type { RasterTarget } from "./raster_target";

/** Screen vertex: x, y (pixels, y down), z/w, 1/w, r, g, b, a (0..255), u/w, v/w. */
export const SCREEN_STRIDE = 10;
/** Clip vertex: x, y, z, w, r, g, b, a, u, v. */
export const CLIP_STRIDE = 10;
const MAX_CLIPPED = 12;

export interface TriangleStyle {
  cull: boolean;
  depthTest: boolean;
  /** Opaque pass writes depth; the transparent pass blends without writing it. */
  transparentPass: boolean;
  texture: TexturePixels | undefined;
}

export class TriangleRaster {
  target: RasterTarget;
  private clipA = new Float64Array(MAX_CLIPPED * CLIP_STRIDE);
  private clipB = new Float64Array(MAX_CLIPPED * CLIP_STRIDE);
  private projected = new Float64Array(MAX_CLIPPED * SCREEN_STRIDE);

  constructor(target: RasterTarget) {
    this.target = target;
  }

  /** Projects one clip vertex (inside the clip volume) into a screen vertex. */
  project(clip: ArrayLike<number>, c: number, out: Float64Array, o: number): void {
    const { width, height } = this.target;
    const iw = 1 / clip[c + 3]!;
    out[o] = width / 2 + (width / 2) * clip[c]! * iw;
    out[o + 1] = height / 2 - (height / 2) * clip[c + 1]! * iw;
    out[o + 2] = clip[c + 2]! * iw;
    out[o + 3] = iw;
    out[o + 4] = clip[c + 4]!;
    out[o + 5] = clip[c + 5]!;
    out[o + 6] = clip[c + 6]!;
    out[o + 7] = clip[c + 7]!;
    out[o + 8] = clip[c + 8]! * iw;
    out[o + 9] = clip[c + 9]! * iw;
  }

  /**
   * Clips the triangle of three clip vertices (in `clip` at offsets a, b, c) and draws
   * the fan of what is left; `alpha` is the first corner's alpha (0..255).
   */
  drawClipped(clip: Float64Array, a: number, b: number, c: number, alpha: number, style: TriangleStyle): void {
    let src = this.clipA;
    let dst = this.clipB;
    src.set(clip.subarray(a, a + CLIP_STRIDE), 0);
    src.set(clip.subarray(b, b + CLIP_STRIDE), CLIP_STRIDE);
    src.set(clip.subarray(c, c + CLIP_STRIDE), CLIP_STRIDE * 2);
    let count = 3;
    for (let plane = 0; plane < 6 && count >= 3; plane++) {
      const axis = plane >> 1;
      const sign = plane & 1 ? -1 : 1;
      let out = 0;
      for (let i = 0; i < count; i++) {
        const p = i * CLIP_STRIDE;
        const q = ((i + 1) % count) * CLIP_STRIDE;
        const dp = src[p + 3]! + sign * src[p + axis]!;
        const dq = src[q + 3]! + sign * src[q + axis]!;
        if (dp >= 0 && out < MAX_CLIPPED) {
          dst.set(src.subarray(p, p + CLIP_STRIDE), out * CLIP_STRIDE);
          out++;
        }
        if ((dp >= 0) !== (dq >= 0) && out < MAX_CLIPPED) {
          const t = dp / (dp - dq);
          const o = out * CLIP_STRIDE;
          for (let k = 0; k < CLIP_STRIDE; k++) dst[o + k] = src[p + k]! + (src[q + k]! - src[p + k]!) * t;
          out++;
        }
      }
      const swap = src;
      src = dst;
      dst = swap;
      count = out;
    }
    if (count < 3) return;
    for (let i = 0; i < count; i++) this.project(src, i * CLIP_STRIDE, this.projected, i * SCREEN_STRIDE);
    for (let i = 1; i + 1 < count; i++) {
      this.drawScreen(this.projected, 0, i * SCREEN_STRIDE, (i + 1) * SCREEN_STRIDE, alpha, style);
    }
  }

  /** Rasterises one projected triangle of screen vertices in `s` at offsets o0, o1, o2. */
  drawScreen(s: Float64Array, o0: number, o1: number, o2: number, alpha: number, style: TriangleStyle): void {
    let x1 = s[o1]!, y1 = s[o1 + 1]!, x2 = s[o2]!, y2 = s[o2 + 1]!;
    const x0 = s[o0]!, y0 = s[o0 + 1]!;
    let area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
    if (!(area <= -0.5 || area >= 0.5)) return;
    if (style.cull && area >= 0) return;
    if (area < 0) {
      const o = o1;
      o1 = o2;
      o2 = o;
      const x = x1;
      x1 = x2;
      x2 = x;
      const y = y1;
      y1 = y2;
      y2 = y;
      area = -area;
    }
    const { width, height, pixels, data, depth } = this.target;
    const minX = Math.max(0, Math.floor(Math.min(x0, x1, x2)));
    const maxX = Math.min(width - 1, Math.ceil(Math.max(x0, x1, x2)));
    const minY = Math.max(0, Math.floor(Math.min(y0, y1, y2)));
    const maxY = Math.min(height - 1, Math.ceil(Math.max(y0, y1, y2)));
    if (minX > maxX || minY > maxY) return;
    // Edge k lies opposite vertex k; interior positive; dE/dx = -(yj - yi), dE/dy = xj - xi.
    const a0 = -(y2 - y1), b0 = x2 - x1;
    const a1 = -(y0 - y2), b1 = x0 - x2;
    const a2 = -(y1 - y0), b2 = x1 - x0;
    const tl0 = (y2 === y1 && x2 > x1) || y2 < y1;
    const tl1 = (y0 === y2 && x0 > x2) || y0 < y2;
    const tl2 = (y1 === y0 && x1 > x0) || y1 < y0;
    const px = minX + 0.5;
    const py = minY + 0.5;
    let row0 = a0 * (px - x1) + b0 * (py - y1);
    let row1 = a1 * (px - x2) + b1 * (py - y2);
    let row2 = a2 * (px - x0) + b2 * (py - y0);
    const inv = 1 / area;
    const z0 = s[o0 + 2]!, z1 = s[o1 + 2]!, z2 = s[o2 + 2]!;
    const depthTest = style.depthTest && depth !== undefined;
    const writeDepth = depthTest && !style.transparentPass;
    const texture = style.texture;
    const r0 = s[o0 + 4]!, r1 = s[o1 + 4]!, r2 = s[o2 + 4]!;
    const g0 = s[o0 + 5]!, g1 = s[o1 + 5]!, g2 = s[o2 + 5]!;
    const bl0 = s[o0 + 6]!, bl1 = s[o1 + 6]!, bl2 = s[o2 + 6]!;
    if (!texture && style.transparentPass && alpha <= 0) return;
    const blend = !texture && style.transparentPass && alpha < 255;
    const alphaBits = (alpha & 255) << 24;
    // Attributes are planes over the screen: value = (v0 e0 + v1 e1 + v2 e2) / area, stepped along x.
    const zdx = (z0 * a0 + z1 * a1 + z2 * a2) * inv;
    const rdx = (r0 * a0 + r1 * a1 + r2 * a2) * inv;
    const gdx = (g0 * a0 + g1 * a1 + g2 * a2) * inv;
    const bdx = (bl0 * a0 + bl1 * a1 + bl2 * a2) * inv;
    const span = [0, 0];
    for (let y = minY; y <= maxY; y++, row0 += b0, row1 += b1, row2 += b2) {
      if (!rowSpan(row0, a0, tl0, row1, a1, tl1, row2, a2, tl2, maxX - minX, span)) continue;
      const start = span[0]!;
      let e0 = row0 + a0 * start, e1 = row1 + a1 * start, e2 = row2 + a2 * start;
      let z = (z0 * e0 + z1 * e1 + z2 * e2) * inv;
      let r = (r0 * e0 + r1 * e1 + r2 * e2) * inv;
      let g = (g0 * e0 + g1 * e1 + g2 * e2) * inv;
      let b = (bl0 * e0 + bl1 * e1 + bl2 * e2) * inv;
      let index = y * width + minX + start;
      for (let x = start; x <= span[1]!; x++, index++, e0 += a0, e1 += a1, e2 += a2, z += zdx, r += rdx, g += gdx, b += bdx) {
        if (!((e0 > 0 || (e0 === 0 && tl0)) && (e1 > 0 || (e1 === 0 && tl1)) && (e2 > 0 || (e2 === 0 && tl2)))) continue;
        if (depthTest && !(z < depth![index]!)) continue;
        if (texture) {
          const l0 = e0 * inv, l1 = e1 * inv, l2 = e2 * inv;
          const w = s[o0 + 3]! * l0 + s[o1 + 3]! * l1 + s[o2 + 3]! * l2;
          const u = (s[o0 + 8]! * l0 + s[o1 + 8]! * l1 + s[o2 + 8]! * l2) / w;
          const v = (s[o0 + 9]! * l0 + s[o1 + 9]! * l1 + s[o2 + 9]! * l2) / w;
          sampleBilinear(texture, u, v, texel);
          const tr = (texel[0]! * r) / 255;
          const tg = (texel[1]! * g) / 255;
          const tb = (texel[2]! * b) / 255;
          const a = (texel[3]! * alpha) / 255;
          if (a >= 254) {
            pixels[index] = ((((a + 0.5) & 255) << 24) | (((tb + 0.5) & 255) << 16) | (((tg + 0.5) & 255) << 8) | ((tr + 0.5) & 255)) >>> 0;
            if (writeDepth) depth![index] = z;
          } else if (a > 0) {
            blendAt(data, index * 4, tr, tg, tb, a);
          }
          continue;
        }
        if (blend) {
          blendAt(data, index * 4, r, g, b, alpha);
          continue;
        }
        pixels[index] = (alphaBits | (((b + 0.5) & 255) << 16) | (((g + 0.5) & 255) << 8) | ((r + 0.5) & 255)) >>> 0;
        if (writeDepth) depth![index] = z;
      }
    }
  }
}

/**
 * The pixel columns (offsets from the box's left edge, within 0..last) of a row where
 * all three edge functions may be inside, one pixel of slack each side; false when none.
 */
function rowSpan(
  e0: number, a0: number, tl0: boolean,
  e1: number, a1: number, tl1: boolean,
  e2: number, a2: number, tl2: boolean,
  last: number,
  out: number[],
): boolean {
  let from = 0;
  let to = last;
  if (a0 === 0) {
    if (!(e0 > 0 || (e0 === 0 && tl0))) return false;
  } else if (a0 > 0) from = Math.max(from, Math.floor(-e0 / a0));
  else to = Math.min(to, Math.ceil(-e0 / a0));
  if (a1 === 0) {
    if (!(e1 > 0 || (e1 === 0 && tl1))) return false;
  } else if (a1 > 0) from = Math.max(from, Math.floor(-e1 / a1));
  else to = Math.min(to, Math.ceil(-e1 / a1));
  if (a2 === 0) {
    if (!(e2 > 0 || (e2 === 0 && tl2))) return false;
  } else if (a2 > 0) from = Math.max(from, Math.floor(-e2 / a2));
  else to = Math.min(to, Math.ceil(-e2 / a2));
  out[0] = from;
  out[1] = to;
  return from <= to;
}

const texel = new Float64Array(4);

function blendAt(data: Uint8ClampedArray, o: number, r: number, g: number, b: number, a: number): void {
  const inverse = 255 - a;
  data[o] = (data[o]! * inverse + r * a) / 255;
  data[o + 1] = (data[o + 1]! * inverse + g * a) / 255;
  data[o + 2] = (data[o + 2]! * inverse + b * a) / 255;
  const dst = data[o + 3]!;
  data[o + 3] = dst + ((255 - dst) * a) / 255;
}

/** The texel at (u, v), both wrapped to 0..1 (v = 0 at the image's bottom row), bilinear with wrap-around. */
export function sampleBilinear(texture: TexturePixels, u: number, v: number, out: Float64Array): void {
  const w = texture.width;
  const h = texture.height;
  const tx = (u - Math.floor(u)) * w - 0.5;
  const ty = (1 - (v - Math.floor(v))) * h - 0.5;
  const fx0 = Math.floor(tx);
  const fy0 = Math.floor(ty);
  const fx = tx - fx0;
  const fy = ty - fy0;
  const xa = ((fx0 % w) + w) % w;
  const xb = (xa + 1) % w;
  const ya = ((fy0 % h) + h) % h;
  const yb = (ya + 1) % h;
  const d = texture.data;
  const p00 = (ya * w + xa) * 4, p10 = (ya * w + xb) * 4, p01 = (yb * w + xa) * 4, p11 = (yb * w + xb) * 4;
  for (let k = 0; k < 4; k++) {
    const top = d[p00 + k]! + (d[p10 + k]! - d[p00 + k]!) * fx;
    const bottom = d[p01 + k]! + (d[p11 + k]! - d[p01 + k]!) * fx;
    out[k] = top + (bottom - top) * fy;
  }
}

/** The nearest texel at (u, v), wrapped. */
export function sampleNearest(texture: TexturePixels, u: number, v: number, out: Float64Array): void {
  const w = texture.width;
  const h = texture.height;
  const x = Math.min(w - 1, Math.floor((u - Math.floor(u)) * w));
  const y = Math.min(h - 1, Math.floor((1 - (v - Math.floor(v))) * h));
  const o = (y * w + x) * 4;
  for (let k = 0; k < 4; k++) out[k] = texture.data[o + k]!;
}
