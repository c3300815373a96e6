// The star catalogue: its records, its failures, the shipped asset and the loader.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, test, vi } from "vitest";
import { starColor } from "../../editor/views/sky_dome";
import { SkyAstronomy } from "./sky_astronomy";
import { decodeStarCatalogue, StarCatalogue } from "./star_catalogue";

describe("decodeStarCatalogue", () => {
  test("one record: RA 10.00°, Dec −5.00°, magnitude 0.5, B−V 0.6; comments skipped, a trailing part ignored", () => {
    const stars = decodeStarCatalogue("# a comment\n6AMM/jJk\n");
    expect(stars).toHaveLength(1);
    const [star] = stars as Exclude<typeof stars, string>;
    expect(star!.rightAscension).toBeCloseTo(10, 9);
    expect(star!.declination).toBeCloseTo(-5, 9);
    expect(star!.magnitude).toBeCloseTo(0.5, 9);
    expect(star!.colorIndex).toBeCloseTo(0.6, 9);
    expect(decodeStarCatalogue("6AMM/jJk6AM=")).toHaveLength(1);
  });

  test.each(["<html><body>Not found</body></html>", "6AMM/jJk!", "6AMM/"])("%s fails with the quoted message", (text) => {
    expect(decodeStarCatalogue(text)).toBe(`the star catalogue did not decode; the source answered with '${text.slice(0, 40)}'`);
  });

  test("the shipped asset: 5044 stars brightest first down to 6.0, Sirius first", () => {
    const stars = decodeStarCatalogue(readFileSync(join(__dirname, "../../assets/stars.txt"), "utf8"));
    if (typeof stars === "string") throw new Error(stars);
    expect(stars).toHaveLength(5044);
    expect(stars.every((s, i) => i === 0 || s.magnitude >= stars[i - 1]!.magnitude)).toBe(true);
    expect(stars[stars.length - 1]!.magnitude).toBeLessThan(6.0 + 0.021); // within half a magnitude step
    expect(stars[0]!.rightAscension).toBeCloseTo(101.29, 1);
    expect(stars[0]!.declination).toBeCloseTo(-16.72, 1);
  });
});

describe("StarCatalogue", () => {
  test("loads once on first request and tells its listeners", async () => {
    const source = vi.fn(async () => "6AMM/jJk");
    const catalogue = new StarCatalogue(source, () => undefined);
    const told = vi.fn();
    catalogue.onChange(told);
    expect(catalogue.stars()).toEqual([]);
    await catalogue.load();
    expect(catalogue.stars()).toHaveLength(1);
    expect(source).toHaveBeenCalledTimes(1);
    expect(told).toHaveBeenCalledTimes(1);
  });

  test("a failed load logs once and stays failed", async () => {
    const log = vi.fn();
    const source = vi.fn(async () => "<html>");
    const catalogue = new StarCatalogue(source, log);
    await catalogue.load();
    await catalogue.load();
    catalogue.stars();
    expect(source).toHaveBeenCalledTimes(1);
    expect(log).toHaveBeenCalledTimes(1);
    expect(log.mock.calls[0]![0]).toBe("Failed to load the star catalogue");
    expect(catalogue.stars()).toEqual([]);
  });

  test("the sky places the loaded stars; a non-finite clock time leaves the sky as it was", async () => {
    const catalogue = new StarCatalogue(async () => "6AMM/jJk", () => undefined);
    await catalogue.load();
    const sky = new SkyAstronomy(catalogue);
    const time = Date.UTC(2024, 0, 10, 22);
    const [star] = sky.stars(time, 47.37, 8.63);
    expect(sky.catalogueStars).toBe(1);
    expect(star!.magnitude).toBeCloseTo(0.5, 9);
    expect(sky.stars(Number.NaN, 47.37, 8.63)[0]).toEqual(star);
    expect(sky.sun(Number.NaN, 47.37, 8.63)).toEqual(sky.sun(time, 47.37, 8.63));
  });
});

test.each([
  [-0.4, [0.61, 0.69, 1]],
  [0.2, [0.895, 0.915, 0.975]],
  [2, [1, 0.74, 0.52]],
  [3.1, [1, 0.74, 0.52]],
])("star colour for B−V %s", (index, [r, g, b]) => {
  const c = starColor(index);
  expect([c.r, c.g, c.b].map((v) => Math.round(v * 1000) / 1000)).toEqual([r, g, b]);
});
