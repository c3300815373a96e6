// The pixel buffer of the CPU renderers: RGBA bytes with a 32-bit view of the same
// memory for whole-pixel writes (alpha in the top byte, then blue, green, red).
import type { Rgba } from "../../document/syntax/attribute_texts";

export class PixelBuffer {
  readonly width: number;
  readonly height: number;
  readonly stride: number;
  readonly data: Uint8ClampedArray;
  readonly pixels: Uint32Array;

  /** Over `data` when given (an ImageData's bytes), else over new memory. */
  constructor(width: number, height: number, data?: Uint8ClampedArray) {
    this.width = width;
    this.height = height;
    this.stride = width * 4;
    this.data = data ?? new Uint8ClampedArray(width * height * 4);
    this.pixels = new Uint32Array(this.data.buffer, this.data.byteOffset, width * height);
  }

  fill(color: Rgba): void {
    this.pixels.fill(packColor(color));
  }
}

const byte = (c: number) => Math.min(255, Math.max(0, Math.round(c * 255)));

/** A colour of 0..1 channels as one 32-bit pixel. */
export function packColor(color: Rgba): number {
  return packBytes(byte(color.r), byte(color.g), byte(color.b), byte(color.a));
}

export function packBytes(r: number, g: number, b: number, a: number): number {
  return ((a << 24) | (b << 16) | (g << 8) | r) >>> 0;
}

/** Blends a colour of 0..255 channels over the pixel at byte offset `o` with coverage alpha `a` (0..255). */
export function blendPixel(data: Uint8ClampedArray, o: number, r: number, g: number, b: number, a: number): void {
  const inverse = 255 - a;
  data[o] = (data[o]! * inverse + r * a) / 255;
  data[o + 1] = (data[o + 1]! * inverse + g * a) / 255;
  data[o + 2] = (data[o + 2]! * inverse + b * a) / 255;
  const alpha = data[o + 3]!;
  data[o + 3] = alpha + ((255 - alpha) * a) / 255;
}
