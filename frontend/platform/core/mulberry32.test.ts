import { describe, expect, it } from "vitest";
import { mulberry32 } from "./mulberry32";

describe("mulberry32", () => {
  it("seeded 1 gives the same golden sequence on every run", () => {
    const random = mulberry32(1);
    expect(Array.from({ length: 5 }, random)).toEqual([0.6270739405881613, 0.002735721180215478, 0.5274470399599522, 0.9810509674716741, 0.9683778982143849]);
  });

  it("takes the seed as unsigned 32 bit and stays in [0, 1)", () => {
    const first = (seed: number) => mulberry32(seed)();
    expect([first(-1), first(2 ** 32 + 1)]).toEqual([first(0xffffffff), first(1)]);
    const values = Array.from({ length: 10000 }, mulberry32(7));
    expect(values.every((v) => v >= 0 && v < 1)).toBe(true);
  });
});
