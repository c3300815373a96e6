import { describe, expect, it } from "vitest";
import { Vec2 } from "../../platform/core/vec2";
import { splitDashes } from "./dashes";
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

describe("styles", () => {
  it("have their defaults and scale and turn hatches", () => {
    const style = new StrokeStyle();
    expect([style.cap, style.join, style.miterLimit, style.dashOffset, style.lineColor.isVisible()]).toEqual(["butt", "miter", 4, 0, false]);
    const hatch = new HatchStyle().scaled(2).rotated(Math.PI / 4);
    expect([hatch.spacing, hatch.lineWidth, hatch.angle]).toEqual([4, 0, Math.PI / 2]);
  });
});
