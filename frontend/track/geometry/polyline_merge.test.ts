import { describe, expect, it } from "vitest";
import { Vec3 } from "../../platform/core/vec3";
import { Polyline3d } from "./polyline3d";
import { mergePolylines } from "./polyline_merge";

const v = (x: number, y: number, z = 0) => new Vec3(x, y, z);
const line = (...points: Vec3[]) => Polyline3d.of(points);
const rounded = (p: Vec3) => [p.x, p.y, p.z].map((c) => Math.round(c * 1000) / 1000);
const ends = (polyline: Polyline3d) => [rounded(polyline.points[0]!), rounded(polyline.points[polyline.points.length - 1]!)];
const lengths = (polylines: Polyline3d[]) => polylines.map((p) => Math.round(p.length * 100) / 100).sort((a, b) => a - b);

describe("merging polylines", () => {
  it.each<[string, Polyline3d[], number, number, number[]]>([
    ["a piece overlapping another end to end is cut and joined", [line(v(0, 0), v(100, 0)), line(v(50, 0), v(150, 0))], 0.1, 0, [150]],
    ["a duplicate piece is dropped", [line(v(0, 0), v(100, 0)), line(v(0, 0), v(100, 0))], 0.1, 0, [100]],
    ["a piece inside a longer one is dropped", [line(v(20, 0), v(40, 0)), line(v(0, 0), v(100, 0))], 0.1, 0, [100]],
    ["a piece meeting another head on is joined, reversed", [line(v(0, 0), v(100, 0)), line(v(200, 0), v(100, 0))], 0.1, 0, [200]],
    ["a branch keeps only the stretch off the longer route", [line(v(0, 0), v(200, 0)), line(v(0, 0), v(100, 0), v(200, 50))], 0.1, 0, [99.78, 211.8]],
    ["pieces no longer than the minimum length go", [line(v(0, 0), v(1, 0)), line(v(5, 5), v(50, 5))], 0.1, 2, [45]],
    ["disjoint pieces stay apart", [line(v(0, 0), v(10, 0)), line(v(0, 5), v(10, 5))], 0.1, 0, [10, 10]],
  ])("%s", (_, pieces, tolerance, minimum, expected) => {
    expect(lengths(mergePolylines(pieces, tolerance, minimum))).toEqual(expected);
  });

  it("welds the meeting ends to their mean and keeps the outer ends", () => {
    const [merged] = mergePolylines([line(v(0, 0), v(100, 0)), line(v(50, 0), v(150, 0))], 0.1, 0);
    expect(ends(merged!)).toEqual([
      [0, 0, 0],
      [150, 0, 0],
    ]);
    expect(merged!.points).toHaveLength(3);
    expect(merged!.points[1]!.x).toBeCloseTo(100.05, 2);
  });

  it("joins a closed ring of pieces into one chain without running round it", () => {
    const corners = Array.from({ length: 6 }, (_, i) => v(10 * Math.cos((i * Math.PI) / 3), 10 * Math.sin((i * Math.PI) / 3)));
    const ring = corners.map((corner, i) => line(corner, corners[(i + 1) % 6]!));
    const merged = mergePolylines(ring, 0.01, 0);
    expect(merged).toHaveLength(1);
    expect(merged[0]!.points).toHaveLength(7);
    expect(merged[0]!.length).toBeCloseTo(60, 6);
  });

  it("joins no pieces that meet at a right angle", () => {
    expect(mergePolylines([line(v(0, 0), v(10, 0)), line(v(10, 0), v(10, 10))], 0.01, 0)).toHaveLength(2);
  });

  it("aligns the end directions that share the most common direction where three ends meet, and joins none", () => {
    const merged = mergePolylines([line(v(0, 0), v(100, 0)), line(v(100, 0), v(180, 0.4)), line(v(100, 0), v(100, -50))], 0.01, 0);
    expect(merged).toHaveLength(3);
    const [straight, slight, across] = [...merged].sort((a, b) => b.length - a.length);
    expect(slight!.startDirection).toEqual(v(1, 0, 0));
    expect(straight!.endDirection).toEqual(v(1, 0, 0));
    expect(across!.startDirection).toEqual(v(0, -1, 0));
    for (const polyline of [slight!, across!]) expect(rounded(polyline.points[0]!)).toEqual([100, 0, 0]);
  });

  it("lengthens both ends by the minimum length where a piece turns back, and only with a minimum length", () => {
    const back = new Vec3(-Math.cos(Math.PI / 6), Math.sin(Math.PI / 6));
    const pieces = () => [line(v(-10, 0), v(100, 0)), line(v(100, 0.009), v(100, 0.009).addScaled(back, 100))];
    const extended = mergePolylines(pieces(), 0.01, 2);
    expect(extended).toHaveLength(2);
    const [outward, turning] = extended as [Polyline3d, Polyline3d];
    const outwardEnd = outward.points[outward.points.length - 1]!;
    expect([outwardEnd.x, outwardEnd.y]).toEqual([expect.closeTo(102, 9), expect.closeTo(0.0045, 9)]);
    const turningStart = turning.points[0]!;
    expect(turningStart.x).toBeCloseTo(100 - 2 * back.x, 9);
    expect(turningStart.y).toBeCloseTo(0.0045 - 2 * back.y, 9);
    expect(mergePolylines(pieces(), 0.01, 0).map((p) => p.points.length)).toEqual([2, 2]);
  });

  it("gives nothing for nothing and for pieces of one point", () => {
    expect(mergePolylines([], 1, 1)).toEqual([]);
    expect(mergePolylines([line(v(1, 1))], 1, 0)).toEqual([]);
  });
});
