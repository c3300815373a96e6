import { describe, expect, it } from "vitest";
import type { HeightMapImage } from "../../render/textures/png_heightmap";
import { importInfoLines, metresRange } from "./heightmap_info";
import { encodedMetres, gridFromPicture, pictureResolution, sampleHeight, triangleWarning, type ImportOptions } from "./heightmap_import";

const options = (more: Partial<ImportOptions> = {}): ImportOptions => ({ encoding: "terrarium", peakHeight: 1000, verticalFactor: 1, voidThreshold: -100, zeroBoundary: false, normalise: false, ...more });

function rgb(width: number, height: number, pixel: (x: number, y: number) => [number, number, number], deep = false): HeightMapImage {
  const samples = deep ? new Uint16Array(width * height * 3) : new Uint8Array(width * height * 3);
  for (let y = 0; y < height; y++) for (let x = 0; x < width; x++) samples.set(pixel(x, y).map((v) => (deep ? v * 256 : v)), (y * width + x) * 3);
  return { width, height, channels: 3, bitDepth: deep ? 16 : 8, samples, maxValue: deep ? 65535 : 255 };
}

describe("heightmap import", () => {
  it("reads terrarium (128, 100, 128) as 100.5 m and mapbox (1, 134, 160) as 0 m; 16-bit samples drop their low byte", () => {
    expect(encodedMetres("terrarium", 128, 100, 128)).toBe(100.5);
    expect(encodedMetres("mapbox", 1, 134, 160)).toBeCloseTo(0, 9);
    const deep = rgb(1, 1, () => [128, 100, 128], true);
    expect(sampleHeight(deep, 0, options({ verticalFactor: 2 }))).toBe(201);
    const grey: HeightMapImage = { width: 1, height: 1, channels: 1, bitDepth: 16, samples: Uint16Array.of(0x8000), maxValue: 65535 };
    expect(grey.samples[0]! >> 8).toBe(128);
    expect(sampleHeight(grey, 0, options({ encoding: "grayscale", peakHeight: 65535 }))).toBe(0x8000);
  });

  it("gives an all-void terrarium picture 0.1 inside and 0 on the border with zero boundary, 0.1 everywhere without", () => {
    const voids = rgb(5, 5, () => [0, 0, 0]);
    const zero = gridFromPicture(voids, 4, 4, options({ zeroBoundary: true }));
    expect([zero.voids, zero.values[0], zero.values[2 * 5 + 2]]).toEqual([25, 0, expect.closeTo(0.1, 6)]);
    const kept = gridFromPicture(voids, 4, 4, options());
    expect([...kept.values].every((v) => Math.abs(v - 0.1) < 1e-6)).toBe(true);
  });

  it("takes the mean of the pixels around a grid point when the picture is finer, row 0 at the picture's bottom", () => {
    const picture = rgb(9, 9, (_x, y) => [128, y < 4 ? 200 : 0, 0]);
    const grid = gridFromPicture(picture, 2, 2, options());
    expect(grid.values[0]).toBeCloseTo(0.1, 6);
    expect(grid.values[2 * 3]).toBe(200);
  });

  it("follows the picture's size, at most 400 cells, and warns of a slow block", () => {
    expect(pictureResolution(rgb(1000, 500, () => [0, 0, 0]))).toEqual({ resX: 400, resY: 400, finer: true });
    expect(triangleWarning(64, 64)).toBe("⚠ 16896 triangles — may be slow.");
    expect(triangleWarning(32, 32)).toBeUndefined();
  });
});

describe("heightmap import info", () => {
  const sizes = { groundWidth: 1000, groundDepth: 500, modelWidth: 1000, modelDepth: 500, planScale: 87, exaggeration: 1 };

  it("gives the ground and model sizes in m or km and mm or m, the size at the plan's scale and one scale when both agree within 1 %", () => {
    expect(importInfoLines({ ...sizes, exaggeration: 1.005, metres: { lowest: 120, highest: 2450.25 } })).toEqual([
      "Ground: 1 km × 500 m",
      "120…2450.3 m above sea level, 2330.3 m of relief",
      "At the plan’s 1:87: 11.49 m × 5.75 m",
      "Model: 1 m × 500 mm",
      "1:1000",
    ]);
    expect(importInfoLines({ ...sizes, exaggeration: 2, metres: { lowest: 0, highest: 10 } }).at(-1)).toBe("1:1000 horizontally, 1:500 vertically");
    // A greyscale picture has no metres: no height line and one scale whatever the exaggeration.
    expect(importInfoLines({ ...sizes, modelWidth: 2, exaggeration: 3 })).toEqual(["Ground: 1 km × 500 m", "At the plan’s 1:87: 11.49 m × 5.75 m", "Model: 2 mm × 500 mm", "1:500000"]);
  });

  it("ranges the metres of the non-void samples of a colour picture; none for greyscale or all voids", () => {
    const picture = rgb(3, 1, (x) => [[128, 100, 128], [128, 0, 0], [0, 0, 0]][x] as [number, number, number]);
    expect(metresRange(picture, "terrarium", -100)).toEqual({ lowest: 0, highest: 100.5 });
    expect(metresRange(picture, "terrarium", 50)).toEqual({ lowest: 100.5, highest: 100.5 });
    expect(metresRange(picture, "terrarium", 1000)).toBeUndefined();
    expect(metresRange(picture, "grayscale", -100)).toBeUndefined();
  });
});
