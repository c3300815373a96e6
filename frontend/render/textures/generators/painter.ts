// The painter of the texture generators: a 512 x 512 RGB image of a tile of W x H
// units. A point in units lands on pixel (x 512/W, y 512/H); x wraps around the
// tile, rows outside the image are ignored, channels are clamped to 0..1 and
// stored as bytes (x 255, truncated). Noise fields that cover the whole tile are
// sampled at the tile's own coordinates scaled to the noise period (1000 units),
// so that tiles of any size repeat without a seam.

export const TILE_PIXELS = 512;

export interface GeneratedImage {
  width: number;
  height: number;
  /** 3 (RGB) or 4 (RGBA). */
  channels: 3 | 4;
  bytes: Uint8Array;
}

function byteOf(c: number): number {
  return c <= 0 ? 0 : c >= 1 ? 255 : Math.floor(c * 255);
}

/** Pixels px of a span x0..x1 in units: from ceil(x0 s) to ceil(x1 s) - 1. */
export function pixelSpan(from: number, to: number, pixelsPerUnit: number): [number, number] {
  return [Math.ceil(from * pixelsPerUnit - 1e-9), Math.ceil(to * pixelsPerUnit - 1e-9) - 1];
}

export class Painter {
  readonly bytes = new Uint8Array(TILE_PIXELS * TILE_PIXELS * 3);
  /** Pixels per unit along x and y. */
  readonly sx: number;
  readonly sy: number;

  constructor(readonly width: number, readonly height: number) {
    this.sx = TILE_PIXELS / width;
    this.sy = TILE_PIXELS / height;
  }

  /** Units of the left (top) edge of pixel column px (row py). */
  unitX(px: number): number {
    return px / this.sx;
  }

  unitY(py: number): number {
    return py / this.sy;
  }

  /** Sets pixel (px, py); px wraps around, rows outside the image are ignored. */
  set(px: number, py: number, r: number, g: number, b: number): void {
    if (py < 0 || py >= TILE_PIXELS) return;
    const x = ((px % TILE_PIXELS) + TILE_PIXELS) % TILE_PIXELS;
    const o = (py * TILE_PIXELS + x) * 3;
    this.bytes[o] = byteOf(r);
    this.bytes[o + 1] = byteOf(g);
    this.bytes[o + 2] = byteOf(b);
  }

  fill(r: number, g: number, b: number): void {
    for (let py = 0; py < TILE_PIXELS; py++) for (let px = 0; px < TILE_PIXELS; px++) this.set(px, py, r, g, b);
  }

  /** Calls paint(px, py, x, y) for every pixel with its position (x, y) in units. */
  everyPixel(paint: (px: number, py: number, x: number, y: number) => void): void {
    for (let py = 0; py < TILE_PIXELS; py++) {
      const y = this.unitY(py);
      for (let px = 0; px < TILE_PIXELS; px++) paint(px, py, this.unitX(px), y);
    }
  }

  /**
   * Calls paint(px, py, dx, dy) for every pixel of the rectangle x..x+w, y..y+h in units,
   * with the position (dx, dy) inside the rectangle in units; px is not yet wrapped.
   */
  rectangle(x: number, y: number, w: number, h: number, paint: (px: number, py: number, dx: number, dy: number) => void): void {
    const [px0, px1] = pixelSpan(x, x + w, this.sx);
    const [py0, py1] = pixelSpan(y, y + h, this.sy);
    for (let py = Math.max(0, py0); py <= Math.min(TILE_PIXELS - 1, py1); py++) {
      const dy = this.unitY(py) - y;
      for (let px = px0; px <= px1; px++) paint(px, py, this.unitX(px) - x, dy);
    }
  }

  result(): GeneratedImage {
    return { width: TILE_PIXELS, height: TILE_PIXELS, channels: 3, bytes: this.bytes };
  }
}
