import { describe, expect, it } from "vitest";
import { reliefColour, reliefPicture, reliefShade } from "./relief_preview";

const grid = (resX: number, resY: number, height: (i: number, j: number) => number, cellX = 10, cellY = 10) => {
  const values = new Float32Array((resX + 1) * (resY + 1));
  for (let j = 0; j <= resY; j++) for (let i = 0; i <= resX; i++) values[j * (resX + 1) + i] = height(i, j);
  return { values, resX, resY, cellX, cellY };
};
const pixel = (picture: { width: number; pixels: Uint8ClampedArray }, x: number, y: number) => [...picture.pixels.subarray((y * picture.width + x) * 4, (y * picture.width + x) * 4 + 4)];

describe("relief preview", () => {
  it("shades a flat grid at 0.35 + 0.65 × 0.707 in the lowest height's colour, fitted to the block's aspect", () => {
    const flat = reliefPicture(grid(4, 2, () => 7), 220);
    expect([flat.width, flat.height]).toEqual([220, 110]);
    const shade = 0.35 + 0.65 * 0.707;
    expect(reliefShade(0, 0)).toBeCloseTo(shade, 12);
    const [r, g, b] = reliefColour(shade, 0).map((c) => Math.round(c * 255));
    expect(pixel(flat, 0, 0)).toEqual([r, g, b, 255]);
    expect(pixel(flat, 219, 109)).toEqual([r, g, b, 255]);
  });

  it("lights slopes rising to the right and downwards and darkens the others; the highest point takes t = 1", () => {
    expect(reliefShade(1, 1)).toBeGreaterThan(reliefShade(0, 0));
    expect(reliefShade(-10, -10)).toBe(0.35);
    const ramp = reliefPicture(grid(10, 10, (i) => 5 * i), 100); // rises to the right, 0.5 a unit
    const falling = reliefPicture(grid(10, 10, (i) => 50 - 5 * i), 100);
    const expected = reliefColour(reliefShade(0.5, 0), 0.5).map((c) => Math.round(c * 255));
    expect(pixel(ramp, 50, 50).slice(0, 3)).toEqual(expected);
    expect(pixel(falling, 50, 50)[0]!).toBeLessThan(pixel(ramp, 50, 50)[0]!);
    // Row 0 of the grid is the picture's bottom row: a ridge along j = 10 shows at the top.
    const north = reliefPicture(grid(10, 10, (_i, j) => (j === 10 ? 30 : 0)), 100);
    expect(pixel(north, 50, 0)[0]!).toBeGreaterThan(pixel(north, 50, 99)[0]!);
  });
});
