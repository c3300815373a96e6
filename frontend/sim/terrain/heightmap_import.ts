// A heightmap picture made into a terrain grid: the sample value of each
// pixel by its encoding (greyscale luminance times the peak height, or the
// metres of the Mapbox and Terrarium RGB encodings times the vertical
// factor, voids at or below the threshold), the grid value at each grid
// point (the mean of the non-void pixels in the cell-sized box around it when
// the picture is finer than the grid, else bilinear over the non-void
// neighbours), voids filled with the lowest value, optional normalising, and
// the zero boundary; every other value below 0.1 becomes 0.1.
import { decodeHeightMapPng, type HeightMapImage } from "../../render/textures/png_heightmap";
import { MAX_TERRAIN_RESOLUTION } from "./parametric_terrain";
import { terrainTriangleBound } from "./terrain_mesh";

export type HeightEncoding = "grayscale" | "mapbox" | "terrarium";
export const ENCODINGS: readonly HeightEncoding[] = ["grayscale", "mapbox", "terrarium"];
/** The largest picture side read (checked from the header before anything is inflated). */
export const MAX_PICTURE_SIDE = 8192;
export const SLOW_TRIANGLES = 10000;

export function encodingOf(text: string): HeightEncoding {
  return (ENCODINGS as readonly string[]).includes(text) ? (text as HeightEncoding) : "grayscale";
}

export interface ImportOptions {
  encoding: HeightEncoding;
  /** Greyscale: the height of the brightest sample (model mm). */
  peakHeight: number;
  /** Metres to model mm: model width ÷ ground width × exaggeration. */
  verticalFactor: number;
  /** Metres; samples at or below it are voids. */
  voidThreshold: number;
  zeroBoundary: boolean;
  normalise: boolean;
}

/** The metres of an RGB sample (0..255 channels) in a colour encoding. */
export function encodedMetres(encoding: "mapbox" | "terrarium", r: number, g: number, b: number): number {
  return encoding === "terrarium" ? r * 256 + g + b / 256 - 32768 : -10000 + (r * 65536 + g * 256 + b) * 0.1;
}

/** The height of sample k in model mm; NaN for a void. */
export function sampleHeight(image: HeightMapImage, k: number, options: ImportOptions): number {
  const s = image.samples;
  const at = k * image.channels;
  if (options.encoding === "grayscale") {
    const value = image.channels >= 3 ? 0.2126 * s[at]! + 0.7152 * s[at + 1]! + 0.0722 * s[at + 2]! : s[at]!;
    return (value / image.maxValue) * options.peakHeight;
  }
  const shift = image.maxValue === 65535 ? 8 : 0;
  const channel = (c: number) => s[at + c]! >> shift;
  const metres = encodedMetres(options.encoding, channel(0), channel(1), channel(2));
  return metres <= options.voidThreshold ? NaN : metres * options.verticalFactor;
}

/** Why the picture cannot be read with the encoding; none when it can. */
export function encodingFault(image: HeightMapImage, encoding: HeightEncoding): string | undefined {
  return encoding !== "grayscale" && image.channels < 3 ? "This encoding needs a colour image." : undefined;
}

/** The grid resolution a picture gives: its size − 1, clamped to 1..400. */
export function pictureResolution(image: HeightMapImage): { resX: number; resY: number; finer: boolean } {
  const clamp = (n: number) => Math.min(MAX_TERRAIN_RESOLUTION, Math.max(1, n - 1));
  return { resX: clamp(image.width), resY: clamp(image.height), finer: image.width - 1 > MAX_TERRAIN_RESOLUTION || image.height - 1 > MAX_TERRAIN_RESOLUTION };
}

export const SLOW_WARNING = "⚠ {0} triangles — may be slow.";

/** The warning (its template filled with the count) for a grid whose block has more than 10,000 triangles; none below. */
export function triangleWarning(resX: number, resY: number, template = SLOW_WARNING): string | undefined {
  const count = terrainTriangleBound(resX, resY);
  return count > SLOW_TRIANGLES ? template.replace("{0}", String(count)) : undefined;
}

export interface ImportedGrid {
  values: Float32Array;
  /** Grid points that had no sample and were filled. */
  voids: number;
}

/** The grid of (resX + 1) × (resY + 1) heights from the picture (row 0 = the picture's bottom row). */
export function gridFromPicture(image: HeightMapImage, resX: number, resY: number, options: ImportOptions): ImportedGrid {
  const { width, height } = image;
  const pixel = (x: number, y: number) => sampleHeight(image, (height - 1 - y) * width + x, options);
  const values = new Float32Array((resX + 1) * (resY + 1));
  const finer = width > resX + 1 || height > resY + 1;
  for (let j = 0; j <= resY; j++) {
    const py = resY === 0 ? 0 : (j / resY) * (height - 1);
    for (let i = 0; i <= resX; i++) {
      const px = resX === 0 ? 0 : (i / resX) * (width - 1);
      let sum = 0;
      let weight = 0;
      if (finer) {
        const hx = (width - 1) / resX / 2;
        const hy = (height - 1) / resY / 2;
        for (let y = Math.max(0, Math.ceil(py - hy)); y <= Math.min(height - 1, Math.floor(py + hy)); y++) {
          for (let x = Math.max(0, Math.ceil(px - hx)); x <= Math.min(width - 1, Math.floor(px + hx)); x++) {
            const h = pixel(x, y);
            if (Number.isNaN(h)) continue;
            sum += h;
            weight++;
          }
        }
      } else {
        const x0 = Math.min(width - 1, Math.floor(px));
        const y0 = Math.min(height - 1, Math.floor(py));
        const fx = px - x0;
        const fy = py - y0;
        for (const [x, y, w] of [[x0, y0, (1 - fx) * (1 - fy)], [x0 + 1, y0, fx * (1 - fy)], [x0, y0 + 1, (1 - fx) * fy], [x0 + 1, y0 + 1, fx * fy]] as const) {
          if (x >= width || y >= height || w === 0) continue;
          const h = pixel(x, y);
          if (Number.isNaN(h)) continue;
          sum += h * w;
          weight += w;
        }
      }
      values[j * (resX + 1) + i] = weight > 0 ? sum / weight : NaN;
    }
  }
  let lowest = Infinity;
  for (const v of values) if (!Number.isNaN(v) && v < lowest) lowest = v;
  if (lowest === Infinity) lowest = 0;
  let voids = 0;
  for (let n = 0; n < values.length; n++) {
    if (Number.isNaN(values[n]!)) {
      values[n] = lowest;
      voids++;
    }
    if (options.normalise) values[n] = values[n]! - lowest;
  }
  for (let j = 0; j <= resY; j++) {
    for (let i = 0; i <= resX; i++) {
      const n = j * (resX + 1) + i;
      const boundary = i === 0 || j === 0 || i === resX || j === resY;
      if (boundary && options.zeroBoundary) values[n] = 0;
      else if (values[n]! < 0.1) values[n] = 0.1;
    }
  }
  return { values, voids };
}

export const PICTURE_FAILED = "Failed to load height map image.";

/** The picture's size from its PNG header, before anything is inflated; a text naming the fault when it is not a PNG or too large. */
export function pictureSizeFault(bytes: Uint8Array): string | undefined {
  if (bytes.length < 24) return PICTURE_FAILED;
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const width = view.getUint32(16);
  const height = view.getUint32(20);
  return width > MAX_PICTURE_SIDE || height > MAX_PICTURE_SIDE ? PICTURE_FAILED : undefined;
}

/** The picture decoded; the failure text when it cannot be read. */
export function readPicture(bytes: Uint8Array): HeightMapImage | string {
  if (pictureSizeFault(bytes) !== undefined) return PICTURE_FAILED;
  return decodeHeightMapPng(bytes) ?? PICTURE_FAILED;
}
