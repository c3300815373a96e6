import { describe, expect, it } from "vitest";
import { blendFromCentre, createPixelBuffer, readPixel, samplePixels, setPixel } from "./pixel_buffer";

const red = { r: 1, g: 0, b: 0, a: 1 };
const blue = { r: 0, g: 0, b: 1, a: 1 };

describe("pixel buffers", () => {
  it("set rounds components to bytes and ignores pixels outside; reads outside are transparent black", () => {
    const b = createPixelBuffer(2, 2);
    setPixel(b, 1, 0, { r: 0.5, g: 0.2, b: 1.5, a: 1 });
    setPixel(b, 2, 0, red);
    setPixel(b, -1, 0, red);
    expect(Array.from(b.bytes.slice(0, 8))).toEqual([0, 0, 0, 0, 128, 51, 255, 255]);
    expect(b.bytes.slice(8).every((x) => x === 0)).toBe(true);
    expect(readPixel(b, 5, 5)).toEqual({ r: 0, g: 0, b: 0, a: 0 });
  });

  it("blends from the centre with y up and writes alpha 255", () => {
    const b = createPixelBuffer(4, 4);
    setPixel(b, 3, 1, { r: 0, g: 0, b: 0, a: 0 });
    blendFromCentre(b, 1, 1, { r: 1, g: 1, b: 1, a: 1 }, 0.5);
    expect(Array.from(b.bytes.slice(1 * 16 + 12, 1 * 16 + 16))).toEqual([128, 128, 128, 255]);
  });

  it("samples nearest or bilinear with wrapped coordinates and wrap-around neighbours", () => {
    const b = createPixelBuffer(2, 1);
    setPixel(b, 0, 0, red);
    setPixel(b, 1, 0, blue);
    expect([samplePixels(b, 0.25, 0), samplePixels(b, 1.75, 3.5)]).toEqual([red, blue]);
    // Halfway between the right pixel and, wrapped around, the left one.
    expect(samplePixels(b, 0, 0.5, true)).toEqual({ r: 0.5, g: 0, b: 0.5, a: 1 });
    expect(samplePixels(b, 0.25, 0.5, true)).toEqual(red);
  });
});
