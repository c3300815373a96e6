import { describe, expect, it } from "vitest";
import { limitSlope, limitSlopeAroundLevel } from "./slope_limit";

const steepest = (values: number[], step: number) => Math.max(0, ...values.slice(1).map((value, i) => Math.abs(value - values[i]!) / step));

describe("slope limiting", () => {
  it.each<[number[], number, number, number[]]>([
    [[0, 10, 0], 1, 1, [0, 1, 0]],
    [[10, 0, 0], 1, 1, [5.5, 4.5, 4]],
    [[0, 0.5, 1, 1.5], 1, 1, [0, 0.5, 1, 1.5]],
    [[0, 4, 0], 2, 0.5, [0, 1, 0]],
    [[0, 4, 0], 2, -0.5, [0, 1, 0]],
    [[3], 1, 0, [3]],
    [[], 1, 0, []],
  ])("%j at step %d and slope %d gives %j", (values, step, slope, expected) => {
    expect(limitSlope(values, step, slope)).toEqual(expected);
  });

  it("keeps every change within the limit whichever end the peaks are at", () => {
    const values = [0, 7, -3, 12, 12, 1, 9, -8, 4, 30];
    const limited = limitSlope(values, 0.5, 2);
    expect(steepest(limited, 0.5)).toBeLessThanOrEqual(2 + 1e-12);
    expect(limitSlope([...values].reverse(), 0.5, 2)).toEqual(limited.reverse());
  });

  it.each<[number[], number, number[]]>([
    [[0, 4, 8], 0, [4, 4, 4]],
    [[0, 0, 10, 10], 2, [5, 5, 5, 5]],
    [[0, 0, 0, 12], 5, [0, 2, 5, 5]],
    [[0, 0, 10, 10], 20, [0, 0, 10, 10]],
  ])("around a level, %j with slope %d gives %j", (values, slope, expected) => {
    const limited = limitSlopeAroundLevel(values, 1, slope);
    limited.forEach((value, i) => expect(value).toBeCloseTo(expected[i]!, 9));
  });

  it("around a level keeps the mean and the slope", () => {
    const values = [2, 9, 1, 14, 3, 3, 11, 0];
    const limited = limitSlopeAroundLevel(values, 1, 1.5);
    const mean = (list: number[]) => list.reduce((a, b) => a + b, 0) / list.length;
    expect(mean(limited)).toBeCloseTo(mean(values), 9);
    expect(steepest(limited, 1)).toBeLessThanOrEqual(1.5 + 1e-9);
  });
});
