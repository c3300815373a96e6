import { describe, expect, it } from "vitest";
import { createElementContext } from "../../document/elements/element_context";
import { ParametricObject } from "../framework/parametric_object";
import { LOFT } from "./loft";
import { orthoLines } from "./loft_editor";
import { gridStep } from "../framework/ortho_views";

describe("ortho views", () => {
  it.each([
    [0.7, 1],
    [1, 1],
    [1.2, 2],
    [3, 5],
    [48, 50],
    [51, 100],
    [0.013, 0.02],
    [0, 1],
  ])("a grid of at least %s mm steps by %s", (minimum, step) => {
    expect(gridStep(minimum)).toBeCloseTo(step, 12);
  });

  it("draws the box body's outline through its stations in the side and top views, a line per station, and the reference profile in front", () => {
    const loft = new ParametricObject(LOFT);
    loft.context = createElementContext({ scale: 87 });
    const [outline, first, second] = orthoLines("side", loft, 1);
    expect(outline!.points.map((p) => [p.x, p.y])).toEqual([[-4500, 3900], [4500, 3900], [4500, 1100], [-4500, 1100]]);
    expect([first!.strong, second!.strong]).toEqual([false, true]);
    expect(orthoLines("top", loft, -1)[0]!.points.map((p) => [p.x, p.y])).toEqual([[-4500, 1450], [4500, 1450], [4500, -1450], [-4500, -1450]]);
    const front = orthoLines("front", loft, -1);
    expect(front).toHaveLength(1);
    expect(Math.max(...front[0]!.points.map((p) => p.x))).toBeCloseTo(1450, 9);
  });
});
