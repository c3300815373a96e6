import { describe, expect, it } from "vitest";
import { pointInPath } from "./point_in_path";
import { parsePathData } from "./svg_path_data";

describe("point in path", () => {
  const square = parsePathData("M0,0H10V10H0z");
  const nested = parsePathData("M0,0H10V10H0z M2,2H8V8H2z");

  it.each([
    [square, 5, 5, "evenodd", true],
    [square, 15, 5, "evenodd", false],
    [square, 5, 10, "evenodd", true],
    [square, 0, 5, "evenodd", true],
    [square, 10, 0, "evenodd", true],
    [nested, 5, 5, "evenodd", false],
    [nested, 5, 5, "nonzero", true],
    [nested, 1, 5, "nonzero", true],
    [parsePathData("M0,0H10V10H0z M2,2V8H8V2z"), 5, 5, "nonzero", false],
    [parsePathData("M0,0L10,0L5,10"), 5, 3, "evenodd", true],
    [parsePathData("M10,0A10 10 0 1 1 -10,0A10 10 0 1 1 10,0z"), 0, 9.9, "evenodd", true],
    [parsePathData("M10,0A10 10 0 1 1 -10,0A10 10 0 1 1 10,0z"), 7.5, 7.5, "evenodd", false],
    [parsePathData("M0,0C0,20 20,20 20,0z"), 10, 14, "evenodd", true],
    [parsePathData("M0,0C0,20 20,20 20,0z"), 10, 15.5, "evenodd", false],
  ] as const)("%#: (%s, %s) under %s is inside: %s", (path, x, y, rule, inside) => {
    expect(pointInPath(path, { x, y }, rule).inside).toBe(inside);
  });

  it("counts a ray through a vertex once", () => {
    const diamond = parsePathData("M5,0L10,5L5,10L0,5z");
    expect(pointInPath(diamond, { x: 2, y: 5 })).toEqual({ inside: true, error: false });
    expect(pointInPath(diamond, { x: -1, y: 5 }).inside).toBe(false);
  });
});
