import { describe, expect, it } from "vitest";
import { barSpeed } from "./driving_bar";

describe("the driving bar's speed", () => {
  const cases: [number, string, boolean][] = [
    [-5, "5 km/h", true],
    [-0.005, "0 km/h", false],
    [-0.011, "0 km/h", true],
    [78.27, "78 km/h", false],
    [Number.NaN, "0 km/h", false],
  ];
  it.each(cases)("%d km/h reads %s, reverse mark %s", (kmh, text, reverse) => {
    expect(barSpeed(kmh)).toEqual({ text, reverse });
  });
});
