import { deflateSync } from "node:zlib";
import { describe, expect, it } from "vitest";
import { zlibDecode } from "../../platform/archive/zlib";
import { decodeHeightMapPng } from "./png_heightmap";

function chunk(type: string, body: Uint8Array): number[] {
  const length = [body.length >>> 24, (body.length >> 16) & 255, (body.length >> 8) & 255, body.length & 255];
  return [...length, ...[...type].map((c) => c.charCodeAt(0)), ...body, 0, 0, 0, 0];
}

function paeth(a: number, b: number, c: number): number {
  const p = a + b - c;
  const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

/** A PNG of raw rows (bytes per row), each row filtered with the filter of its index in `filters`. */
function png(width: number, height: number, colorType: number, bitDepth: number, rows: number[][], filters: number[], level = 6, interlace = 0): Uint8Array {
  const bpp = Math.max(1, (({ 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 } as Record<number, number>)[colorType]! * bitDepth) / 8);
  const raw: number[] = [];
  rows.forEach((row, y) => {
    const filter = filters[y % filters.length]!;
    raw.push(filter);
    row.forEach((value, x) => {
      const a = x >= bpp ? row[x - bpp]! : 0;
      const b = y > 0 ? rows[y - 1]![x]! : 0;
      const c = x >= bpp && y > 0 ? rows[y - 1]![x - bpp]! : 0;
      const predictor = [0, a, b, (a + b) >> 1, paeth(a, b, c)][filter]!;
      raw.push((value - predictor) & 255);
    });
  });
  const header = new Uint8Array([width >>> 24, (width >> 16) & 255, (width >> 8) & 255, width & 255, 0, 0, 0, height, bitDepth, colorType, 0, 0, interlace]);
  return new Uint8Array([
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a,
    ...chunk("IHDR", header),
    ...chunk("IDAT", deflateSync(Uint8Array.from(raw), { level })),
    ...chunk("IEND", new Uint8Array()),
  ]);
}

const rowsOf = (width: number, height: number, bytesPerPixel: number) =>
  Array.from({ length: height }, (_, y) => Array.from({ length: width * bytesPerPixel }, (_, x) => (x * 37 + y * 91 + ((x * y) % 7) * 13) & 255));

describe("PNG height-map decoder", () => {
  it.each([
    ["grey", 0, 1],
    ["RGB", 2, 3],
    ["grey with alpha", 4, 2],
    ["RGBA", 6, 4],
  ] as const)("decodes %s at 8 bits through all five filters", (_, colorType, channels) => {
    const rows = rowsOf(9, 6, channels);
    const image = decodeHeightMapPng(png(9, 6, colorType, 8, rows, [0, 1, 2, 3, 4, 4]))!;
    expect([image.width, image.height, image.channels, image.bitDepth, image.maxValue]).toEqual([9, 6, channels, 8, 255]);
    expect([...image.samples]).toEqual(rows.flat());
  });

  it("decodes a 16-bit grey image to big-endian samples with maximum 65535", () => {
    const rows = rowsOf(5, 4, 2);
    const image = decodeHeightMapPng(png(5, 4, 0, 16, rows, [4, 3, 2, 1]))!;
    expect([image.channels, image.bitDepth, image.maxValue, image.samples instanceof Uint16Array]).toEqual([1, 16, 65535, true]);
    expect(image.samples[1]).toBe((rows[0]![2]! << 8) | rows[0]![3]!);
  });

  it.each([
    ["a palette image", png(4, 4, 3, 8, rowsOf(4, 4, 1), [0])],
    ["an interlaced image", png(4, 4, 0, 8, rowsOf(4, 4, 1), [0], 6, 1)],
    ["a 4-bit image", png(4, 4, 0, 4, rowsOf(2, 4, 1), [0])],
    ["a bad filter type", png(4, 4, 0, 8, rowsOf(4, 4, 1), [5])],
    ["a truncated file", png(8, 8, 0, 8, rowsOf(8, 8, 1), [1]).subarray(0, 60)],
    ["a file that is not a PNG", new Uint8Array([1, 2, 3, 4, 5, 6, 7, 8, 9])],
  ])("refuses %s", (_, bytes) => expect(decodeHeightMapPng(bytes)).toBeUndefined());
});

describe("the zlib decoder the PNG decoder uses", () => {
  it.each([0, 1, 9])("reads what zlib writes at level %d", (level) => {
    const data = Uint8Array.from({ length: 70_000 }, (_, i) => (i % 251 === 0 ? (i * 7) & 255 : (i >> 6) & 255));
    expect(zlibDecode(deflateSync(data, { level }))).toEqual({ ok: true, value: data });
  });

  it("fails on a damaged stream", () => {
    const packed = deflateSync(Uint8Array.from({ length: 5000 }, (_, i) => (i * 13) & 255));
    expect(zlibDecode(packed.subarray(0, packed.length / 2)).ok).toBe(false);
    expect(zlibDecode(new Uint8Array([0x78, 0x9c, 0xff, 0xff])).ok).toBe(false);
  });
});
