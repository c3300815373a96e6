import { describe, expect, it } from "vitest";
import { combineLoops, DIFFERENCE, INTERSECTION, UNION } from "./combine_loops";
import { Vec2 } from "./vec2";

const square = (x: number, y: number, size: number) => [
  new Vec2(x, y), new Vec2(x + size, y), new Vec2(x + size, y + size), new Vec2(x, y + size),
];

function loopArea(loop: readonly Vec2[]): number {
  let twice = 0;
  for (let i = 0, j = loop.length - 1; i < loop.length; j = i++) twice += loop[j]!.cross(loop[i]!);
  return twice / 2;
}

const areas = (loops: readonly Vec2[][]) => loops.map(loopArea).sort((a, b) => a - b);

describe("combineLoops", () => {
  it("combines two overlapping squares by union, intersection and difference", () => {
    const result = combineLoops([[square(0, 0, 2)], [square(1, 1, 2)]], [UNION, INTERSECTION, DIFFERENCE])!;
    expect(result.map((loops) => loops.length)).toEqual([1, 1, 1]);
    expect(areas(result[0]!)[0]).toBeCloseTo(7, 9);
    expect(result[0]![0]).toHaveLength(8);
    expect(areas(result[1]!)[0]).toBeCloseTo(1, 9);
    expect(areas(result[2]!)[0]).toBeCloseTo(3, 9);
  });

  it("keeps a hole as a clockwise loop", () => {
    const [difference] = combineLoops([[square(0, 0, 4)], [square(1, 1, 2)]], [DIFFERENCE])!;
    expect(areas(difference!)).toEqual([-4, 16].map((a) => expect.closeTo(a, 9)));
  });

  it("joins squares that share an edge and keeps disjoint ones apart", () => {
    const [touching] = combineLoops([[square(0, 0, 1)], [square(1, 0, 1)]], [UNION])!;
    expect(areas(touching!)).toEqual([expect.closeTo(2, 9)]);
    const [apart, none] = combineLoops([[square(0, 0, 1)], [square(5, 0, 1)]], [UNION, INTERSECTION])!;
    expect(areas(apart!)).toEqual([expect.closeTo(1, 9), expect.closeTo(1, 9)]);
    expect(none).toEqual([]);
  });

  it("treats a clockwise operand like a counter-clockwise one", () => {
    const [union] = combineLoops([[square(0, 0, 2).reverse()], [square(1, 1, 2)]], [UNION])!;
    expect(areas(union!)).toEqual([expect.closeTo(7, 9)]);
  });

  it("gives empty results for no points or a zero box", () => {
    expect(combineLoops([[], []], [UNION, INTERSECTION])).toEqual([[], []]);
    expect(combineLoops([[[new Vec2(1, 1), new Vec2(1, 1)]]], [UNION])).toEqual([[]]);
  });
});
