// The surfaces a rasteriser draws on: the pixel buffer and, for the 3-D rasteriser, the depth buffer.
import type { PixelBuffer } from "./pixel_buffer";

export interface RasterTarget {
  width: number;
  height: number;
  data: Uint8ClampedArray;
  pixels: Uint32Array;
  /** One float per pixel, 1 after clearing; none for the 2-D renderer. */
  depth: Float32Array | undefined;
}

export function rasterTarget(buffer: PixelBuffer, depth?: Float32Array): RasterTarget {
  return { width: buffer.width, height: buffer.height, data: buffer.data, pixels: buffer.pixels, depth };
}
