// r16 pictures: a 16-byte header (magic 0xCAFEBEEF, width, height, row length
// in bytes), then rows from the bottom up of 15-bit pixels (red bits 10-14,
// green 5-9, blue 0-4); black is transparent. The row length and height are
// checked against the bytes before any pixel is made.
import { ByteReader } from "../../../platform/core/bytes";

const MAGIC = 0xcafebeef;

export interface R16Picture {
  width: number;
  height: number;
  /** RGBA, top row first. */
  rgba: Uint8ClampedArray;
}

export function readR16(bytes: Uint8Array): R16Picture {
  const reader = new ByteReader(bytes);
  if (reader.remaining < 16) throw new Error("Not a r16 file");
  const magic = reader.u32();
  const width = reader.u32();
  const height = reader.u32();
  const rowBytes = reader.u32();
  if (magic !== MAGIC || width === 0 || height === 0) throw new Error("Not a r16 file");
  const rowValues = Math.floor(rowBytes / 2);
  if (rowValues < width || rowBytes * height > reader.remaining) throw new Error("Not enough data");
  const rgba = new Uint8ClampedArray(width * height * 4);
  for (let row = 0; row < height; row++) {
    const line = reader.subReader(rowBytes);
    const top = height - 1 - row;
    for (let x = 0; x < width; x++) {
      const value = line.u16();
      const r = ((value >> 10) & 31) << 3;
      const g = ((value >> 5) & 31) << 3;
      const b = (value & 31) << 3;
      const at = (top * width + x) * 4;
      rgba[at] = r;
      rgba[at + 1] = g;
      rgba[at + 2] = b;
      rgba[at + 3] = r === 0 && g === 0 && b === 0 ? 0 : 255;
    }
  }
  return { width, height, rgba };
}
