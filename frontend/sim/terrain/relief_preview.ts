// The shaded relief of a height grid, as the RGBA pixels of a preview that
// keeps the block's aspect inside a square: each pixel takes the nearest
// grid point, its shade from the central height differences there (lit from
// the upper left) and its colour from the point's height between the grid's
// lowest and highest.

export interface ReliefGrid {
  values: Float32Array;
  resX: number;
  resY: number;
  /** Cell sizes in the heights' unit. */
  cellX: number;
  cellY: number;
}

export interface ReliefPicture {
  width: number;
  height: number;
  pixels: Uint8ClampedArray<ArrayBuffer>;
}

/** The shade of a point with height gradients gx, gy: 0.35 in shadow up to 1. */
export function reliefShade(gx: number, gy: number): number {
  return 0.35 + 0.65 * Math.max(0, (0.5 * gx + 0.5 * gy + 0.707) / Math.sqrt(gx * gx + gy * gy + 1));
}

/** The colour (0..1 channels) of a point with the shade and the normalised height t. */
export function reliefColour(shade: number, t: number): [number, number, number] {
  return [shade * (0.35 + 0.65 * t), shade * (0.55 + 0.35 * t), shade * (0.45 + 0.2 * (1 - t))];
}

/** The relief of the grid fitted into a side × side square (row 0 of the grid at the bottom). */
export function reliefPicture(grid: ReliefGrid, side: number): ReliefPicture {
  const { values, resX, resY, cellX, cellY } = grid;
  const extentX = resX * cellX;
  const extentY = resY * cellY;
  const width = Math.max(1, Math.round(extentX >= extentY ? side : (side * extentX) / extentY));
  const height = Math.max(1, Math.round(extentY >= extentX ? side : (side * extentY) / extentX));
  let lowest = Infinity;
  let highest = -Infinity;
  for (const v of values) {
    lowest = Math.min(lowest, v);
    highest = Math.max(highest, v);
  }
  const span = highest - lowest;
  const at = (i: number, j: number) => values[Math.min(resY, Math.max(0, j)) * (resX + 1) + Math.min(resX, Math.max(0, i))]!;
  const pixels = new Uint8ClampedArray(width * height * 4);
  for (let y = 0; y < height; y++) {
    const j = Math.round(((height - 1 - y + 0.5) / height) * resY);
    for (let x = 0; x < width; x++) {
      const i = Math.round(((x + 0.5) / width) * resX);
      // Central differences (one-sided at the border) along the picture's x and y, which runs down.
      const gx = (at(i + 1, j) - at(i - 1, j)) / (cellX * (Math.min(resX, i + 1) - Math.max(0, i - 1)));
      const gy = -(at(i, j + 1) - at(i, j - 1)) / (cellY * (Math.min(resY, j + 1) - Math.max(0, j - 1)));
      const t = span > 0 ? (at(i, j) - lowest) / span : 0;
      const colour = reliefColour(reliefShade(gx, gy), t);
      const k = (y * width + x) * 4;
      pixels[k] = colour[0] * 255;
      pixels[k + 1] = colour[1] * 255;
      pixels[k + 2] = colour[2] * 255;
      pixels[k + 3] = 255;
    }
  }
  return { width, height, pixels };
}
