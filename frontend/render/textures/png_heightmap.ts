// The PNG decoder for height maps: grey, grey with alpha, RGB and RGBA at 8 or
// 16 bits, with all five scanline filters. Palette and interlaced images are
// refused; anything malformed answers none.
import { zlibDecode } from "../../platform/archive/zlib";

export interface HeightMapImage {
  width: number;
  height: number;
  channels: 1 | 2 | 3 | 4;
  bitDepth: 8 | 16;
  /** Bytes for 8 bits, values of the 16-bit big-endian samples for 16 bits. */
  samples: Uint8Array | Uint16Array;
  maxValue: 255 | 65535;
}

const SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
const CHANNELS: Partial<Record<number, 1 | 2 | 3 | 4>> = { 0: 1, 2: 3, 4: 2, 6: 4 };

function paeth(a: number, b: number, c: number): number {
  const p = a + b - c;
  const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

export function decodeHeightMapPng(bytes: Uint8Array): HeightMapImage | undefined {
  if (bytes.length < 8 || SIGNATURE.some((b, i) => bytes[i] !== b)) return undefined;
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let header: { width: number; height: number; bitDepth: 8 | 16; channels: 1 | 2 | 3 | 4 } | undefined;
  const idat: Uint8Array[] = [];
  let ended = false;
  for (let offset = 8; offset + 12 <= bytes.length && !ended; ) {
    const length = view.getUint32(offset);
    if (offset + 12 + length > bytes.length) return undefined;
    const type = String.fromCharCode(...bytes.subarray(offset + 4, offset + 8));
    const body = bytes.subarray(offset + 8, offset + 8 + length);
    if (type === "IHDR") {
      if (length < 13) return undefined;
      const width = view.getUint32(offset + 8);
      const height = view.getUint32(offset + 12);
      const bitDepth = body[8]!;
      const channels = CHANNELS[body[9]!];
      if (width === 0 || height === 0 || (bitDepth !== 8 && bitDepth !== 16) || !channels || body[12] !== 0) return undefined;
      header = { width, height, bitDepth, channels };
    } else if (type === "IDAT") idat.push(body);
    else if (type === "IEND") ended = true;
    offset += 12 + length;
  }
  if (!header || idat.length === 0) return undefined;
  const joined = new Uint8Array(idat.reduce((n, p) => n + p.length, 0));
  let at = 0;
  for (const part of idat) {
    joined.set(part, at);
    at += part.length;
  }
  const { width, height, bitDepth, channels } = header;
  const pixelBytes = (channels * bitDepth) / 8;
  const stride = width * pixelBytes;
  // The scanlines are all the image needs: a stream that inflates to more is
  // stopped there instead of being kept.
  const inflated = zlibDecode(joined, undefined, height * (stride + 1));
  if (!inflated.ok) return undefined;
  const raw = inflated.value;
  if (raw.length < height * (stride + 1)) return undefined;
  const data = new Uint8Array(height * stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)]!;
    if (filter > 4) return undefined;
    const line = y * (stride + 1) + 1;
    const row = y * stride;
    for (let x = 0; x < stride; x++) {
      const a = x >= pixelBytes ? data[row + x - pixelBytes]! : 0;
      const b = y > 0 ? data[row - stride + x]! : 0;
      const c = x >= pixelBytes && y > 0 ? data[row - stride + x - pixelBytes]! : 0;
      const predictor = filter === 1 ? a : filter === 2 ? b : filter === 3 ? (a + b) >> 1 : filter === 4 ? paeth(a, b, c) : 0;
      data[row + x] = (raw[line + x]! + predictor) & 255;
    }
  }
  if (bitDepth === 8) return { width, height, channels, bitDepth, samples: data, maxValue: 255 };
  const samples = new Uint16Array(data.length / 2);
  for (let i = 0; i < samples.length; i++) samples[i] = (data[i * 2]! << 8) | data[i * 2 + 1]!;
  return { width, height, channels, bitDepth, samples, maxValue: 65535 };
}
