import { describe, expect, it } from "vitest";
import { faceFor, needleAngle } from "./speed_dial";

describe("the speed dial", () => {
  const cases: [number, [number, number, number]][] = [
    [7, [10, 1, 2]],
    [15, [16, 2, 4]],
    [20, [20, 2.5, 5]],
    [0, [20, 2.5, 5]],
    [100, [100, 10, 20]],
    [101, [120, 10, 20]],
    [400, [400, 50, 100]],
    [900, [400, 50, 100]],
    [Number.NaN, [20, 2.5, 5]],
  ];
  it.each(cases)("a maximum of %d takes the face %j", (maximum, [face, minor, major]) => {
    expect(faceFor(maximum)).toEqual({ maximum: face, minor, major });
  });
  it("200 on the face 400 puts the needle straight up; the needle turns by the size of a backward speed and stops at the ends", () => {
    expect(needleAngle(200, 400)).toBe(0);
    expect(needleAngle(-200, 400)).toBe(0);
    expect(needleAngle(0, 400)).toBe(-120);
    expect(needleAngle(900, 400)).toBe(120);
    expect(needleAngle(Number.NaN, 400)).toBe(-120);
  });
});
