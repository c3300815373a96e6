import { describe, expect, it } from "vitest";
import ClipperLib from "clipper-lib";
import polygonClipping from "polygon-clipping";
import { Vec2 } from "../../platform/core/vec2";
import { multiPolygonArea, pathArea, ringOf } from "../testing/region_oracle";
import { Path2d } from "./path2d";
import { signedArea } from "./polygon_set";
import { filledOutline } from "./region_fill";
import { circlePointCount, strokeOutline, strokeToPath } from "./stroke_outline";
import { StrokeStyle, type LineCap, type LineJoin } from "./styles";
import { parsePathData } from "./svg_path_data";

/** The area the stroke polygons cover, measured by the outside clipping library. */
function coveredArea(polygons: Vec2[][]): number {
  const [first, ...rest] = polygons.map((p) => [ringOf(p)]);
  return first === undefined ? 0 : multiPolygonArea(polygonClipping.union(first, ...rest));
}

const ell = parsePathData("M0,0L10,0L10,10");
const style = (join: LineJoin, cap: LineCap = "butt", lineWidth = 2) => new StrokeStyle({ lineWidth, join, cap });
const regularArea = (n: number, r: number) => (n / 2) * r * r * Math.sin((2 * Math.PI) / n);

/** The area of the polyline offset by half the width with round joins and ends, by the outside offsetting library (coordinates × 1000). */
function referenceOffsetArea(points: readonly (readonly [number, number])[], width: number): number {
  const scale = 1000;
  const offset = new ClipperLib.ClipperOffset(2, 0.001 * scale);
  offset.AddPath(points.map(([x, y]) => ({ X: Math.round(x * scale), Y: Math.round(y * scale) })), ClipperLib.JoinType.jtRound, ClipperLib.EndType.etOpenRound);
  const solution: { X: number; Y: number }[][] = [];
  offset.Execute(solution, (width / 2) * scale);
  return solution.reduce((sum, ring) => sum + ClipperLib.Clipper.Area(ring), 0) / (scale * scale);
}

describe("stroke outline", () => {
  it.each([
    ["an open zigzag", [[0, 0], [100, 0], [100, 60], [30, 90]], 10],
    ["a sharp hairpin", [[0, 0], [80, 0], [0, 12]], 4],
    ["a long gentle polyline", Array.from({ length: 41 }, (_, i): [number, number] => [i * 10, 30 * Math.sin(i / 5)]), 6],
  ] as const)("%s with round joins and caps covers the area of the reference offset, within the sampling tolerance", (_, points, width) => {
    const path = parsePathData(points.map(([x, y], i) => `${i === 0 ? "M" : "L"}${x},${y}`).join(""));
    const ours = filledOutline(strokeOutline(path, style("round", "round", width))).area;
    const reference = referenceOffsetArea(points, width);
    // Round parts are chords within e = 0.01 h of the circle: the shortfall is at most e per unit of round boundary.
    let length = 0;
    for (let i = 1; i < points.length; i++) length += Math.hypot(points[i]![0] - points[i - 1]![0], points[i]![1] - points[i - 1]![1]);
    const roundBoundary = Math.PI * width * points.length;
    expect(ours).toBeLessThanOrEqual(reference + 1e-6 * reference);
    expect(reference - ours).toBeLessThanOrEqual(0.01 * (width / 2) * roundBoundary);
    expect(ours).toBeGreaterThan(width * length * 0.9);
  });

  it.each([
    ["miter", "butt", 40],
    ["bevel", "butt", 39.5],
    ["round", "butt", 39 + regularArea(circlePointCount(1), 1) / 4],
    ["miter", "square", 44],
    ["miter", "round", 40 + regularArea(circlePointCount(1), 1)],
  ] as const)("an L with %s join and %s caps covers %s", (join, cap, area) => {
    const polygons = strokeOutline(ell, style(join, cap));
    expect(polygons.every((p) => signedArea(p) > 0)).toBe(true);
    expect(coveredArea(polygons)).toBeCloseTo(area, 2);
    expect(filledOutline(polygons).area).toBeCloseTo(coveredArea(polygons), 6);
  });

  it("falls back to bevel beyond the miter limit", () => {
    const spike = parsePathData("M0,0L10,0L0,1");
    const limited = strokeOutline(spike, new StrokeStyle({ lineWidth: 2, join: "miter", miterLimit: 4 }));
    const bevelled = strokeOutline(spike, style("bevel"));
    expect(coveredArea(limited)).toBeCloseTo(coveredArea(bevelled), 9);
  });

  it("gives nothing for a zero-width stroke and a circle for a round dot", () => {
    expect(strokeOutline(ell, style("miter", "butt", 0))).toEqual([]);
    const dot = strokeOutline(Path2d.of(parsePathData("M5,5L5,5").subPaths), style("round", "round"));
    expect(dot.length).toBeGreaterThan(0);
    expect(dot[0]!.length).toBeGreaterThanOrEqual(8);
  });

  it.each([
    [1, 0.01, 23],
    [1, 0.5, 8],
    [1, 1e-6, 180],
  ])("circles of half width %s and tolerance %s have %s points", (h, e, count) => {
    expect(circlePointCount(h, e)).toBe(count);
    expect(count).toBe(Math.min(180, Math.max(8, Math.ceil(Math.PI / Math.acos(1 - e / h)))));
  });

  it("covers a curve's band: 2h × length plus the round caps, within the sampling tolerance", () => {
    const arc = parsePathData("M100,0A100 100 0 0 1 0,100");
    const polygons = strokeOutline(arc, style("round", "round", 4));
    const length = (Math.PI / 2) * 100;
    expect(Math.abs(coveredArea(polygons) - (4 * length + regularArea(circlePointCount(2), 2)))).toBeLessThan(0.01 * 4 * length);
  });

  it("dashes cut the stroke into pieces", () => {
    const line = parsePathData("M0,0L20,0");
    const dashed = strokeOutline(line, new StrokeStyle({ lineWidth: 2, dashes: [5] }));
    expect(coveredArea(dashed)).toBeCloseTo(20, 6);
  });
});

describe("stroke to path", () => {
  it("an L becomes one closed outline of its area", () => {
    const result = strokeToPath(ell, style("miter"));
    expect(result.subPaths.length).toBe(1);
    expect(result.subPaths[0]!.closed).toBe(true);
    expect(pathArea(result)).toBeCloseTo(40, 6);
  });

  it("a closed ring stroke becomes an outline with a hole, curves fitted", () => {
    const circle = parsePathData("M50,0A50 50 0 1 1 -50,0A50 50 0 1 1 50,0z");
    const result = strokeToPath(circle, style("round", "butt", 4));
    expect(result.subPaths.length).toBe(2);
    expect(result.subPaths.every((s) => s.segments.some((seg) => seg.kind === "cubic"))).toBe(true);
    expect(pathArea(result)).toBeCloseTo(Math.PI * (52 * 52 - 48 * 48), -1);
  });
});
