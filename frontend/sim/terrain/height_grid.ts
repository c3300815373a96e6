// The height grid of a terrain block: (resX + 1) × (resY + 1) heights above
// the base plane, row by row of constant y from y = 0, x running fastest. A
// height within 1e-6 of 0 is a void. The stored form is base64 of 32-bit
// little-endian floats; reading checks the count against the stated
// resolution before any grid is made, and a non-finite value makes the data
// invalid. Also: bilinear resampling and height lookup, the default hill, the
// transpose a mirror needs.
import { decodeBase64, encodeBase64 } from "../../platform/core/base64";

export interface HeightGrid {
  resX: number;
  resY: number;
  /** (resX + 1) × (resY + 1) heights in grid order. */
  values: Float32Array;
}

export const VOID_HEIGHT = 1e-6;

export function isVoid(height: number): boolean {
  return height <= VOID_HEIGHT;
}

export function gridPointCount(resX: number, resY: number): number {
  return (resX + 1) * (resY + 1);
}

/** "64x32" as [64, 32]; none unless two integers ≥ 1 separated by "x". */
export function parseResolution(text: string): [number, number] | undefined {
  const match = /^\s*(\d+)\s*x\s*(\d+)\s*$/.exec(text);
  if (match === null) return undefined;
  const x = Number(match[1]);
  const y = Number(match[2]);
  return x >= 1 && y >= 1 ? [x, y] : undefined;
}

export function resolutionText(resX: number, resY: number): string {
  return `${resX}x${resY}`;
}

/** When any height is negative, every height that is not positive becomes 0 (a void); in place. */
export function voidNonPositive(values: Float32Array): void {
  let negative = false;
  for (let i = 0; i < values.length; i++) {
    if (values[i]! < 0) {
      negative = true;
      break;
    }
  }
  if (!negative) return;
  for (let i = 0; i < values.length; i++) if (!(values[i]! > 0)) values[i] = 0;
}

/** The stored heights decoded at the stated resolution; a text naming the fault when the data is invalid. */
export function decodeHeights(text: string, resX: number, resY: number): HeightGrid | string {
  let bytes: Uint8Array;
  try {
    bytes = decodeBase64(text);
  } catch (error) {
    return `terrain heights: ${error instanceof Error ? error.message : String(error)}`;
  }
  const expected = gridPointCount(resX, resY);
  if (bytes.length !== expected * 4) return `terrain heights: ${bytes.length / 4} values for a ${resX} x ${resY} grid (${expected} expected)`;
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const values = new Float32Array(expected);
  for (let i = 0; i < expected; i++) {
    const value = view.getFloat32(4 * i, true);
    if (!Number.isFinite(value)) return `terrain heights: value ${i} is not a number`;
    values[i] = value;
  }
  voidNonPositive(values);
  return { resX, resY, values };
}

export function encodeHeights(grid: HeightGrid): string {
  const bytes = new Uint8Array(grid.values.length * 4);
  const view = new DataView(bytes.buffer);
  for (let i = 0; i < grid.values.length; i++) view.setFloat32(4 * i, grid.values[i]!, true);
  return encodeBase64(bytes);
}

/** The height at a fractional grid position (gx in 0..resX, gy in 0..resY), bilinear, clamped to the grid. */
export function sampleGrid(grid: HeightGrid, gx: number, gy: number): number {
  const x = Math.min(grid.resX, Math.max(0, gx));
  const y = Math.min(grid.resY, Math.max(0, gy));
  const i = Math.min(grid.resX - 1, Math.floor(x));
  const j = Math.min(grid.resY - 1, Math.floor(y));
  const fx = x - i;
  const fy = y - j;
  const row = grid.resX + 1;
  const v = grid.values;
  const a = v[j * row + i]!;
  const b = v[j * row + i + 1]!;
  const c = v[(j + 1) * row + i]!;
  const d = v[(j + 1) * row + i + 1]!;
  return (a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy;
}

/** The grid resampled bilinearly to another resolution: each target point at the same fractional position. */
export function resampleGrid(grid: HeightGrid, resX: number, resY: number): HeightGrid {
  const values = new Float32Array(gridPointCount(resX, resY));
  for (let j = 0; j <= resY; j++) {
    for (let i = 0; i <= resX; i++) values[j * (resX + 1) + i] = sampleGrid(grid, (i / resX) * grid.resX, (j / resY) * grid.resY);
  }
  return { resX, resY, values };
}

/** The default hill: 0.1 × min(sizeX, sizeY) × e^−(q² + t²), q and t running from −1 to 1 across the extent. */
export function defaultHill(sizeX: number, sizeY: number, resX: number, resY: number): HeightGrid {
  const peak = 0.1 * Math.min(sizeX, sizeY);
  const values = new Float32Array(gridPointCount(resX, resY));
  for (let j = 0; j <= resY; j++) {
    const t = (2 * j) / resY - 1;
    for (let i = 0; i <= resX; i++) {
      const q = (2 * i) / resX - 1;
      values[j * (resX + 1) + i] = peak * Math.exp(-(q * q + t * t));
    }
  }
  return { resX, resY, values };
}

/** The grid with x and y exchanged. */
export function transposeGrid(grid: HeightGrid): HeightGrid {
  const { resX, resY } = grid;
  const values = new Float32Array(grid.values.length);
  for (let j = 0; j <= resY; j++) {
    for (let i = 0; i <= resX; i++) values[i * (resY + 1) + j] = grid.values[j * (resX + 1) + i]!;
  }
  return { resX: resY, resY: resX, values };
}

/** The lowest and highest height of the grid. */
export function heightRange(values: ArrayLike<number>): { low: number; high: number } {
  let low = Infinity;
  let high = -Infinity;
  for (let i = 0; i < values.length; i++) {
    const h = values[i]!;
    if (h < low) low = h;
    if (h > high) high = h;
  }
  return values.length === 0 ? { low: 0, high: 0 } : { low, high };
}
