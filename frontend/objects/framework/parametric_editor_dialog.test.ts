import { describe, expect, it } from "vitest";
import { fittingDistance } from "./parametric_editor_dialog";

describe("the preview's 3-D fit", () => {
  it.each([
    // radius, aspect (width / height), distance: 1.5 radii fill the smaller half angle of a 45° view
    [1, 1, 1.5 / Math.tan(Math.PI / 8)],
    [2, 2, 3 / Math.tan(Math.PI / 8)],
    [1, 0.5, 1.5 / (0.5 * Math.tan(Math.PI / 8))],
  ])("a sphere of radius %d in a view of aspect %d is seen from %f", (radius, aspect, distance) => {
    expect(fittingDistance(radius, aspect)).toBeCloseTo(distance, 9);
  });
});
