import { describe, expect, it } from "vitest";
import { trianglesCross } from "./triangle_crossing";

const T = 1e-6;
const flat = (size: number) => [0, 0, 0, size, 0, 0, 0, size, 0];

describe("the crossing test of two triangles", () => {
  it.each([
    ["sections overlapping by more than t", flat(1), [-1, 0.5, -1, -1, 0.5, 1, 0.25, 0.5, 0], true],
    ["sections overlapping by less than t", flat(1), [-1, 0.5, -1, -1, 0.5, 1, 5e-7, 0.5, 0], false],
    // The other triangle's top edge lies in z = 0 2.3e-6 to 3.7e-6 outside the
    // face and slopes down under it at 1 in 10: the face's corners on y = 0 lie
    // within t of its plane, but the two only come within t of each other.
    ["an edge just outside the face, its triangle sloping away under it", flat(4), [1, -11e-6 / 3, 0, 2, -7e-6 / 3, 0, 1.5, 1 - 3e-6, -0.1], false],
  ] as const)("%s", (_name, a, b, cross) => {
    expect(trianglesCross(a, b, T)).toBe(cross);
  });
});
