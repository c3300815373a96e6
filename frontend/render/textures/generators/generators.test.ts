import { describe, expect, it } from "vitest";
import { parseGeneratedId } from "../texture_id";
import { boardTileSize } from "./boards";
import { brickTileSize } from "./brick";
import { GENERATOR_NAMES, generateTexture, generatorPresetIds, type GeneratedImage } from "./generators";
import { mulberry32 } from "../../../platform/core/mulberry32";
import { FractalNoise, ValueGrid } from "./noise";
import { pantileProfile } from "./roof";

function draw(id: string): GeneratedImage {
  const image = generateTexture(id);
  if (!image) throw new Error(`no picture for ${id}`);
  return image;
}

function same(a: GeneratedImage, b: GeneratedImage): boolean {
  return a.bytes.length === b.bytes.length && a.bytes.every((v, i) => v === b.bytes[i]);
}

/** Mean channel difference between pixel columns (or rows) a and b. */
function lineDifference(image: GeneratedImage, a: number, b: number, vertical: boolean): number {
  let sum = 0;
  for (let k = 0; k < 512; k++) {
    const [pa, pb] = vertical ? [(a * 512 + k) * 3, (b * 512 + k) * 3] : [(k * 512 + a) * 3, (k * 512 + b) * 3];
    for (let c = 0; c < 3; c++) sum += Math.abs(image.bytes[pa + c]! - image.bytes[pb + c]!);
  }
  return sum / (512 * 3);
}

/**
 * The wrap from the last column (row) to the first is no rougher than the steps inside
 * the tile: for patterns not much rougher than the roughest (joints and unit edges make
 * rough steps, and the wrap falls on one), for pure noise than all but the roughest 2 %.
 */
function seamless(image: GeneratedImage, vertical: boolean, noiseOnly = false): boolean {
  const steps = Array.from({ length: 511 }, (_, k) => lineDifference(image, k, k + 1, vertical)).sort((x, y) => x - y);
  const limit = noiseOnly ? steps[Math.floor(steps.length * 0.98)]! + 0.5 : steps[steps.length - 1]! * 1.5;
  return lineDifference(image, 511, 0, vertical) <= limit;
}

describe("noise", () => {
  it("Mulberry32 repeats its sequence for a seed and stays in 0..1", () => {
    const a = mulberry32(42);
    const b = mulberry32(42);
    const values = Array.from({ length: 1000 }, () => a());
    expect(values).toEqual(Array.from({ length: 1000 }, () => b()));
    expect(values.every((v) => v >= 0 && v < 1)).toBe(true);
    expect(new Set(values).size).toBe(1000);
  });

  it("a value grid repeats over the unit square and a fractal over 1000 units", () => {
    const grid = ValueGrid.seeded(7, 3);
    const fractal = new FractalNoise([60, 18, 6], [0.45, 0.32, 0.23], 9);
    for (const [x, y] of [[0.13, 0.77], [0.5, 0.01], [0.999, 0.4]] as const) {
      expect(grid.sample(x + 1, y - 1)).toBeCloseTo(grid.sample(x, y), 12);
      expect(fractal.sample(x * 1000 + 1000, y * 1000)).toBeCloseTo(fractal.sample(x * 1000, y * 1000), 12);
    }
  });
});

describe("generated texture ids", () => {
  it.each([
    ["gen:brick", "brick", []],
    ["gen:brick:bond=flemish, age = old ", "brick", [["bond", "flemish"], ["age", "old"]]],
    ["gen:roof:=x,kind=a=b,,colour", "roof", [["kind", "a=b"], ["colour", ""]]],
  ] as const)("%s", (id, generator, pairs) => {
    const parsed = parseGeneratedId(id)!;
    expect(parsed.generator).toBe(generator);
    expect([...parsed.params]).toEqual(pairs);
  });

  it("is none for other ids and names no picture for an unknown generator", () => {
    expect(parseGeneratedId("2FH.Nord.r16")).toBeUndefined();
    expect(generateTexture("gen:marzipan")).toBeUndefined();
    expect(generateTexture("brick")).toBeUndefined();
  });

  it("lists the presets of all eight generators with their pairs in order", () => {
    const ids = generatorPresetIds();
    expect(ids).toHaveLength(37);
    expect(ids).toContain("gen:corrugated:profile=sine,sheet=9AA0A0,weathering=0.5");
    expect(ids).toContain("gen:wood:wood=996633,board=150,grain=1,knots=0.3");
    expect(new Set(ids.map((id) => parseGeneratedId(id)!.generator))).toEqual(new Set(GENERATOR_NAMES));
  });
});

describe("texture generators", () => {
  it("draws every preset as a 512 x 512 RGB picture with some structure", () => {
    for (const id of generatorPresetIds()) {
      const image = draw(id);
      expect([image.width, image.height, image.channels, image.bytes.length], id).toEqual([512, 512, 3, 512 * 512 * 3]);
      expect(new Set(image.bytes).size, id).toBeGreaterThan(20);
    }
  }, 60_000);

  it("gives the defaults written out the same pixels as the bare id", () => {
    expect(same(draw("gen:brick"), draw("gen:brick:bond=stretcher,age=new,brick=964A37,mortar=C9C5BB"))).toBe(true);
    expect(same(draw("gen:brick:brick=96 4A37"), draw("gen:brick"))).toBe(true);
    expect(same(draw("gen:brick:brick=#964A37,bond=herringbone"), draw("gen:brick"))).toBe(true);
    expect(same(draw("gen:stone:kind=granite"), draw("gen:stone:kind=granite,seed=6106000"))).toBe(true);
    expect(same(draw("gen:stone:kind=granite"), draw("gen:stone:kind=granite,seed=6106001"))).toBe(false);
  }, 30_000);

  it("sizes the tiles in millimetres of the real material", () => {
    expect(brickTileSize("stretcher")).toEqual([1008, 996]);
    expect(brickTileSize("flemish")).toEqual([1134, 1162]);
    expect([boardTileSize(150), boardTileSize(250)]).toEqual([924, 1524]);
  });

  it.each(["gen:brick", "gen:stone:kind=ashlar", "gen:stone:kind=setts", "gen:wood"])("%s repeats without a seam from bottom to top", (id) =>
    expect(seamless(draw(id), true)).toBe(true),
  );

  it.each(["gen:surface:kind=sand", "gen:stone:kind=granite", "gen:stone:kind=marble", "gen:rust:amount=light", "gen:patina"])(
    "the noise of %s repeats without a seam both ways",
    (id) => {
    const image = draw(id);
      expect([seamless(image, false, true), seamless(image, true, true)]).toEqual([true, true]);
    },
  );

  it("shows a pantile's dark groove at 66 % of its width", () => {
    expect(pantileProfile(0.66)).toBeLessThan(pantileProfile(0.6) - 0.1);
    expect(pantileProfile(0.66)).toBeLessThan(pantileProfile(0.72) - 0.1);
    const image = draw("gen:roof:kind=pantile");
    const column = (px: number) => {
      let sum = 0;
      for (let py = 0; py < 512; py++) sum += image.bytes[(py * 512 + px) * 3]!;
      return sum / 512;
    };
    // 4 tiles of 128 pixels across: the groove of the first course's first tile at 0.66 x 128.
    const groove = Math.round(0.66 * 128);
    expect(column(groove)).toBeLessThan(column(groove - 10));
  });
});
