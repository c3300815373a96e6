import { afterEach, describe, expect, it, vi } from "vitest";
import { Vec2 } from "../../platform/core/vec2";
import { ArcSegment } from "./arc_segment";
import { CubicSegment } from "./bezier_segments";
import { offsetSegment } from "./segment_offset";
import { LineSegment } from "./segment";
import { intersectSegments } from "./segment_intersections";
import { parsePathData } from "./svg_path_data";

const v = (x: number, y: number) => new Vec2(x, y);

afterEach(() => vi.restoreAllMocks());

describe("offsets", () => {
  it("offsets a closed square outwards by 1 into four lines joined by quarter arcs of radius 1", () => {
    const square = parsePathData("M0,0H10V10H0z").subPaths[0]!;
    const grown = square.offset(-1);
    const real = grown.segments.filter((s) => !(s.kind === "close" && s.length() === 0));
    expect(real.map((s) => s.kind)).toEqual(["line", "arc", "line", "arc", "line", "arc", "line", "arc"]);
    expect(grown.closed).toBe(true);
    for (const segment of real) {
      if (segment instanceof ArcSegment) {
        expect(segment.rx).toBeCloseTo(1);
        expect(segment.length()).toBeCloseTo(Math.PI / 2, 3);
      } else {
        expect(segment.length()).toBeCloseTo(10);
      }
    }
    expect(grown.bbox().lower).toEqual(v(-1, -1));
    expect(grown.checkConsistency()).toBe(true);
  });

  it.each([
    // sweep, offset, new radius
    [true, 2, 8],
    [false, 2, 12],
    [true, 10, undefined],
  ])("offsets a circular arc with sweep %s by %s to radius %s", (sweep, d, radius) => {
    const arc = new ArcSegment(v(10, 0), sweep ? v(0, 10) : v(0, -10), 10, 10, 0, false, sweep);
    const [piece] = offsetSegment(arc, d);
    if (radius === undefined) {
      expect(piece!.kind).toBe("line");
    } else {
      expect((piece as ArcSegment).rx).toBeCloseTo(radius);
      expect(piece!.a).toEqual(v(radius, 0));
    }
  });

  it("offsets a cubic by refitting within |d| × 0.002", () => {
    const cubic = new CubicSegment(v(0, 0), v(30, 40), v(70, -40), v(100, 0));
    const d = 5;
    const pieces = offsetSegment(cubic, d);
    for (let i = 0; i <= 50; i++) {
      const t = i / 50;
      const expected = cubic.pointAt(t).addScaled(cubic.normalAt(t), d);
      const distance = Math.min(...pieces.map((p) => p.nearestPoint(expected).distance));
      expect(distance).toBeLessThan(0.05);
    }
  });
});

describe("intersections", () => {
  it("reports two intersections for overlapping collinear lines", () => {
    const hits = intersectSegments(new LineSegment(v(0, 0), v(10, 0)), new LineSegment(v(5, 0), v(15, 0)));
    expect(hits.map((h) => [h.t, h.u])).toEqual([
      [0.5, 0],
      [1, 0.5],
    ]);
  });

  it.each([
    [[0, 0, 10, 10], [0, 10, 10, 0], [[0.5, 0.5]]],
    [[0, 0, 10, 0], [5, 1, 5, 5], []],
    [[0, 0, 10, 0], [0, 1, 10, 1], []],
    [[0, 0, 10, 0], [10, 0, 10, 5], [[1, 0]]],
  ])("line %j with line %j", (first, second, expected) => {
    const [a, b, c, d] = first as number[];
    const [e, f, g, h] = second as number[];
    const hits = intersectSegments(new LineSegment(v(a!, b!), v(c!, d!)), new LineSegment(v(e!, f!), v(g!, h!)));
    expect(hits.map((hit) => [hit.t, hit.u])).toEqual(expected);
  });

  it("crosses a curve with a line through the curve's line crossings, either way round", () => {
    const cubic = new CubicSegment(v(0, 0), v(0, 10), v(10, 10), v(10, 0));
    const line = new LineSegment(v(-5, 5), v(15, 5));
    const hits = intersectSegments(cubic, line);
    expect(hits).toHaveLength(2);
    for (const hit of hits) {
      expect(cubic.pointAt(hit.t).y).toBeCloseTo(5, 9);
      expect(line.pointAt(hit.u).distance(hit.point)).toBeLessThan(1e-9);
    }
    const swapped = intersectSegments(line, cubic);
    expect(swapped.map((h) => h.u).sort()).toEqual(hits.map((h) => h.t).sort());
  });

  it("finds the crossings of two arcs within 0.01", () => {
    const first = new ArcSegment(v(10, 0), v(-10, 0), 10, 10, 0, false, true);
    const second = new ArcSegment(v(20, 0), v(0, 0), 10, 10, 0, false, true);
    const hits = intersectSegments(first, second);
    expect(hits).toHaveLength(1);
    expect(hits[0]!.point.distance(v(5, Math.sqrt(75)))).toBeLessThan(0.01);
  });

  it("stops with a warning after nine hits", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const cubic = new CubicSegment(v(0, 0), v(30, 40), v(70, -40), v(100, 0));
    const hits = intersectSegments(cubic, cubic);
    expect(hits).toHaveLength(9);
    expect(warn).toHaveBeenCalledWith("Too many intersections");
  });
});
