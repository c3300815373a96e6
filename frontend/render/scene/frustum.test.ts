import { describe, expect, it } from "vitest";
import { Box3 } from "../../platform/core/box";
import { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import { boxOutsideFrustum, frustumCorners, frustumPlanes, sphereOutsideFrustum } from "./frustum";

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

  it.each<[string, [number, number, number], [number, number, number], boolean]>([
    ["inside", [-1, -1, -6], [1, 1, -4], false],
    ["straddling the right side", [4, -1, -6], [8, 1, -4], false],
    ["right of the view", [6, -1, -5], [8, 1, -4], true],
    ["behind the eye", [-1, -1, 1], [1, 1, 2], true],
    ["beyond the far plane", [-1, -1, -14], [1, 1, -11], true],
  ])("a box %s is outside: %s", (_, lower, upper, outside) => {
    expect(boxOutsideFrustum(planes, Box3.of([new Vec3(...lower), new Vec3(...upper)]))).toBe(outside);
    expect(boxOutsideFrustum(planes, new Box3())).toBe(true);
  });

  it("leaves out a plane at infinity: a far plane that bounds nothing culls nothing behind it", () => {
    // The perspective above with its far plane moved to infinity.
    const infinite = Mat4.fromRows([
      [1, 0, 0, 0],
      [0, 1, 0, 0],
      [0, 0, -1, -2 * near],
      [0, 0, -1, 0],
    ]);
    const open = frustumPlanes(infinite);
    expect(open).toHaveLength(5);
    expect(sphereOutsideFrustum(open, new Vec3(0, 0, -1e6), 1)).toBe(false);
    expect(sphereOutsideFrustum(open, new Vec3(0, 0, 5), 1)).toBe(true);
  });
});
