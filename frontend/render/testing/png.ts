// A small PNG encoder and decoder for the golden images of the renderer tests
// and the browser tests' screenshots: writes 8-bit RGBA, reads 8-bit RGBA or
// RGB (colour types 6 and 2, no interlacing; RGB comes back as RGBA, opaque)
// with all five scanline filters.
import { deflateSync, inflateSync } from "node:zlib";
import { encodePng as encodePngWith } from "../../platform/archive/png_write";

export interface RgbaImage {
  width: number;
  height: number;
  data: Uint8Array | Uint8ClampedArray;
}

const SIGNATURE = Uint8Array.of(0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a);

export function encodePng(image: RgbaImage): Uint8Array {
  return encodePngWith(image.width, image.height, image.data, deflateSync);
}

function paeth(a: number, b: number, c: number): number {
  const p = a + b - c;
  const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

export function decodePng(bytes: Uint8Array): RgbaImage {
  if (!SIGNATURE.every((b, i) => bytes[i] === b)) throw new Error("decodePng: not a PNG file");
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let width = 0, height = 0, channels = 4;
  const idat: Uint8Array[] = [];
  for (let offset = 8; offset + 8 <= bytes.length; ) {
    const length = view.getUint32(offset);
    const type = String.fromCharCode(...bytes.subarray(offset + 4, offset + 8));
    const body = bytes.subarray(offset + 8, offset + 8 + length);
    if (type === "IHDR") {
      width = view.getUint32(offset + 8);
      height = view.getUint32(offset + 12);
      if (body[8] !== 8 || (body[9] !== 6 && body[9] !== 2) || body[12] !== 0) throw new Error("decodePng: only 8-bit RGBA or RGB without interlacing");
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === "IDAT") idat.push(body);
    offset += 12 + length;
  }
  const joined = new Uint8Array(idat.reduce((n, p) => n + p.length, 0));
  let at = 0;
  for (const p of idat) {
    joined.set(p, at);
    at += p.length;
  }
  const raw = inflateSync(joined);
  const stride = width * channels;
  const rows = new Uint8Array(height * stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)]!;
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? rows[y * stride + x - channels]! : 0;
      const b = y > 0 ? rows[(y - 1) * stride + x]! : 0;
      const c = x >= channels && y > 0 ? rows[(y - 1) * stride + x - channels]! : 0;
      const predictor = filter === 1 ? a : filter === 2 ? b : filter === 3 ? (a + b) >> 1 : filter === 4 ? paeth(a, b, c) : 0;
      rows[y * stride + x] = (line[x]! + predictor) & 255;
    }
  }
  if (channels === 4) return { width, height, data: rows };
  const data = new Uint8Array(width * height * 4).fill(255);
  for (let i = 0, o = 0; i < rows.length; i += 3, o += 4) {
    data[o] = rows[i]!;
    data[o + 1] = rows[i + 1]!;
    data[o + 2] = rows[i + 2]!;
  }
  return { width, height, data };
}

export interface ImageDifference {
  /** Pixels with some channel off by more than the tolerance. */
  differing: number;
  largest: number;
}

export function compareImages(actual: RgbaImage, expected: RgbaImage, tolerance: number): ImageDifference {
  if (actual.width !== expected.width || actual.height !== expected.height) return { differing: Infinity, largest: Infinity };
  let differing = 0;
  let largest = 0;
  for (let i = 0; i < actual.data.length; i += 4) {
    let worst = 0;
    for (let k = 0; k < 4; k++) worst = Math.max(worst, Math.abs(actual.data[i + k]! - expected.data[i + k]!));
    largest = Math.max(largest, worst);
    if (worst > tolerance) differing++;
  }
  return { differing, largest };
}
