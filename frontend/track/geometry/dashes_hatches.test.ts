import { describe, expect, it } from "vitest";
import { Vec2 } from "../../platform/core/vec2";
import { splitDashes } from "./dashes";
import { hatchLines } from "./hatch_lines";
import { HatchStyle, StrokeStyle } from "./styles";

const v = (x: number, y: number) => new Vec2(x, y);
const line = [v(0, 0), v(12, 0), v(12, 8)];
const xs = (pieces: Vec2[][]) => pieces.map((piece) => piece.map((p) => [p.x, p.y]));

describe("dash splitting", () => {
  it("treats [5] as [5, 5] and cuts across vertices", () => {
    expect(xs(splitDashes(line, [5]))).toEqual(xs(splitDashes(line, [5, 5])));
    expect(xs(splitDashes(line, [5]))).toEqual([
      [[0, 0], [5, 0]],
      [[10, 0], [12, 0], [12, 3]],
    ]);
  });

  it("draws dots every 4 units for [0, 4]", () => {
    expect(xs(splitDashes([v(0, 0), v(10, 0)], [0, 4]))).toEqual([[[0, 0]], [[4, 0]], [[8, 0]]]);
  });

  it("consumes the offset from the pattern and draws solid for no or all-zero dashes", () => {
    expect(xs(splitDashes([v(0, 0), v(10, 0)], [4, 2], 7))).toEqual([
      [[0, 0], [3, 0]],
      [[5, 0], [9, 0]],
    ]);
    expect(splitDashes(line, [0, 0])).toEqual([line]);
    expect(splitDashes(line, [-3])).toEqual([line]);
    expect(splitDashes(line, undefined)).toEqual([line]);
  });
});

describe("hatch lines", () => {
  const square = [[v(1, 1), v(11, 1), v(11, 11), v(1, 11)]];

  it("cuts lines at the spacing by the loops under the even-odd rule", () => {
    const lines = hatchLines(square, 0, 2);
    expect(lines.map(([a, b]) => [a.y, a.x, b.x])).toEqual([
      [2, 1, 11],
      [4, 1, 11],
      [6, 1, 11],
      [8, 1, 11],
      [10, 1, 11],
    ]);
    const holed = hatchLines([...square, [v(3, 3), v(7, 3), v(7, 7), v(3, 7)]], 0, 5);
    expect(holed.map(([a, b]) => [a.y, a.x, b.x])).toEqual([
      [5, 1, 3],
      [5, 7, 11],
      [10, 1, 11],
    ]);
  });

  it("adds the crossing lines and gives none past 10 000 lines", () => {
    expect(hatchLines(square, 0, 2, true)).toHaveLength(10);
    expect(hatchLines(square, 0, 0.0009)).toEqual([]);
  });
});

describe("styles", () => {
  it("have their defaults and scale and turn hatches", () => {
    const style = new StrokeStyle();
    expect([style.cap, style.join, style.miterLimit, style.dashOffset, style.lineColor.isVisible()]).toEqual(["butt", "miter", 4, 0, false]);
    const hatch = new HatchStyle().scaled(2).rotated(Math.PI / 4);
    expect([hatch.spacing, hatch.lineWidth, hatch.angle]).toEqual([4, 0, Math.PI / 2]);
  });
});
