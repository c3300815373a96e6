import { describe, expect, it } from "vitest";
import { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import { frustumCorners, frustumPlanes, sphereOutsideFrustum } from "./frustum";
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

describe("view frustum", () => {
  // A perspective view from the origin along −z: 90° field of view, square, near 1, far 10.
  const near = 1;
  const far = 10;
  const projection = Mat4.fromRows([
    [1, 0, 0, 0],
    [0, 1, 0, 0],
    [0, 0, (far + near) / (near - far), (2 * far * near) / (near - far)],
    [0, 0, -1, 0],
  ]);
  const planes = frustumPlanes(projection);

  it("has six planes that all hold a point inside", () => {
    expect(planes).toHaveLength(6);
    for (const plane of planes) expect(plane.signedDistance(new Vec3(0, 0, -5))).toBeGreaterThan(0);
    expect(planes[4]!.signedDistance(new Vec3(0, 0, -1))).toBeCloseTo(0, 9);
    expect(planes[5]!.signedDistance(new Vec3(0, 0, -10))).toBeCloseTo(0, 9);
  });

  it.each<[string, [number, number, number], number, boolean]>([
    ["inside", [0, 0, -5], 1, false],
    ["behind the eye", [0, 0, 5], 1, true],
    ["across the near plane", [0, 0, -0.5], 0.6, false],
    ["beyond the far plane", [0, 0, -12], 1, true],
    ["reaching back over the far plane", [0, 0, -12], 3, false],
    ["right of the view", [6, 0, -5], 0.5, true],
    ["touching the right side", [6, 0, -5], 1, false],
    ["above the view", [0, 9, -5], 2, true],
  ])("a sphere %s is outside: %s", (_, [x, y, z], radius, outside) => {
    expect(sphereOutsideFrustum(planes, new Vec3(x, y, z), radius)).toBe(outside);
  });

  it("has its corners on the near and the far plane, near first, x changing first", () => {
    const corners = frustumCorners(projection)!.map((c) => [c.x, c.y, c.z].map((value) => Math.round(value * 1e9) / 1e9));
    expect(corners).toEqual([
      [-1, -1, -1],
      [1, -1, -1],
      [-1, 1, -1],
      [1, 1, -1],
      [-10, -10, -10],
      [10, -10, -10],
      [-10, 10, -10],
      [10, 10, -10],
    ]);
    expect(frustumCorners(new Mat4(new Float64Array(16)))).toBeUndefined();
  });
});
