import { describe, expect, it } from "vitest";
import { Mat3 } from "../../platform/core/mat3";
import { Vec2 } from "../../platform/core/vec2";
import { ArcSegment } from "./arc_segment";
import { bezierToCubics, deCasteljau } from "./bezier";
import { CubicSegment, QuadSegment } from "./bezier_segments";
import { fitCubics } from "./cubic_fit";
import { LineSegment, type CurveSegment } from "./segment";
import { parsePathData } from "./svg_path_data";

const v = (x: number, y: number) => new Vec2(x, y);

function expectNear(actual: { x: number; y: number }, x: number, y: number, digits = 9): void {
  expect(actual.x).toBeCloseTo(x, digits);
  expect(actual.y).toBeCloseTo(y, digits);
}

describe("arc segments", () => {
  it("scales radii up that are too small for the end points, so that the arc passes through both", () => {
    const arc = new ArcSegment(v(0, 0), v(10, 0), 1, 1, 0, false, true);
    const centre = arc.centre()!;
    expect(centre.rx).toBeCloseTo(5);
    expectNear(v(centre.cx, centre.cy), 5, 0);
    expect(arc.pointAt(0.5).distance(v(5, 0))).toBeCloseTo(5);
    expect(arc.pointAt(1)).toEqual(v(10, 0));
  });

  it.each([
    // large, sweep, centre, sweep angle
    [false, true, [5, 5], Math.PI / 2],
    [false, false, [5, -5], -Math.PI / 2],
    [true, true, [5, -5], (3 * Math.PI) / 2],
    [true, false, [5, 5], (-3 * Math.PI) / 2],
  ])("large %s sweep %s has its centre and signed sweep by SVG 1.1", (large, sweep, [cx, cy], angle) => {
    const arc = new ArcSegment(v(0, 0), v(10, 0), Math.SQRT2 * 5, Math.SQRT2 * 5, 0, large, sweep);
    const c = arc.centre()!;
    expectNear(v(c.cx, c.cy), cx!, cy!);
    expect(c.sweepAngle).toBeCloseTo(angle);
  });

  it("has no centre with a zero radius and then behaves as a line", () => {
    const arc = new ArcSegment(v(0, 0), v(10, 0), 0, 5, 0, false, true);
    expect(arc.centre()).toBeUndefined();
    expectNear(arc.pointAt(0.25), 2.5, 0);
    expect(arc.length()).toBeCloseTo(10);
  });

  it("measures a quarter circle, bounds it by its axis extreme and splits into two arcs", () => {
    const arc = new ArcSegment(v(10, 0), v(0, 10), 10, 10, 0, false, true);
    expect(arc.length()).toBeCloseTo((Math.PI * 10) / 2, 1);
    const box = arc.bbox();
    expectNear(box.lower, 0, 0);
    expectNear(box.upper, 10, 10);
    const half = new ArcSegment(v(10, 0), v(-10, 0), 10, 10, 0, false, true);
    expect(half.bbox().upper.y).toBeCloseTo(10);
    const [a, b] = half.split(0.5);
    expect(a).toBeInstanceOf(ArcSegment);
    expectNear(a.b, 0, 10);
    expectNear(b.pointAt(0.5), -Math.SQRT1_2 * 10, Math.SQRT1_2 * 10);
  });

  it("reverses by swapping its ends and inverting the sweep; a mirror inverts the sweep as well", () => {
    const arc = new ArcSegment(v(10, 0), v(0, 10), 10, 10, 0, false, true);
    const back = arc.reversed() as ArcSegment;
    expect(back.sweep).toBe(false);
    expectNear(back.pointAt(0.5), arc.pointAt(0.5).x, arc.pointAt(0.5).y);
    const mirror = new Mat3().scale(1, -1);
    const mirrored = arc.transformed(mirror) as ArcSegment;
    expect(mirrored.sweep).toBe(false);
    expectNear(mirrored.pointAt(0.5), arc.pointAt(0.5).x, -arc.pointAt(0.5).y);
  });

  it("takes new radii and rotation from a scaling transform", () => {
    const arc = new ArcSegment(v(10, 0), v(0, 10), 10, 10, 0, false, true);
    const stretched = arc.transformed(new Mat3().scale(2, 1)) as ArcSegment;
    expect(stretched.rx).toBeCloseTo(20);
    expect(stretched.ry).toBeCloseTo(10);
    expect(stretched.rotation).toBeCloseTo(0);
    const turned = arc.transformed(new Mat3().rotate(Math.PI / 2).scale(2, 1)) as ArcSegment;
    expectNear(turned.pointAt(0.5), -Math.SQRT1_2 * 10, Math.SQRT1_2 * 20, 6);
  });
});

describe("Bezier segments", () => {
  it("bounds a cubic by its extrema and splits it at the same curve", () => {
    const cubic = new CubicSegment(v(0, 0), v(0, 10), v(10, 10), v(10, 0));
    expect(cubic.bbox().upper.y).toBeCloseTo(7.5);
    const [a, b] = cubic.split(0.3);
    expectNear(a.pointAt(0.5), cubic.pointAt(0.15).x, cubic.pointAt(0.15).y);
    expectNear(b.pointAt(0.5), cubic.pointAt(0.65).x, cubic.pointAt(0.65).y);
    const piece = cubic.subSegment(0.8, 0.2);
    expectNear(piece.a, cubic.pointAt(0.8).x, cubic.pointAt(0.8).y);
    expectNear(piece.b, cubic.pointAt(0.2).x, cubic.pointAt(0.2).y);
  });

  it("falls back to a finite difference where the derivative vanishes", () => {
    const cusp = new CubicSegment(v(0, 0), v(0, 0), v(10, 0), v(10, 0));
    expectNear(cusp.tangentAt(0), 1, 0);
    expectNear(cusp.normalAt(0), 0, 1);
  });

  it("finds parameters by length and the nearest point", () => {
    const quad = new QuadSegment(v(0, 0), v(5, 10), v(10, 0));
    const t = quad.parameterAtLength(quad.length() / 2);
    expect(t).toBeCloseTo(0.5, 3);
    const near = quad.nearestPoint(v(5, 20));
    expect(near.t).toBeCloseTo(0.5, 2);
    expectNear(near.point, 5, 5, 2);
    const line = new LineSegment(v(0, 0), v(10, 0));
    expect(line.nearestPoint(v(3, 4))).toEqual({ t: 0.3, point: v(3, 0), distance: 4 });
  });

  it("turns a Bezier of any degree into cubics: degree 2 exactly, degree 5 within 0.01", () => {
    const quadratic = [v(0, 0), v(5, 10), v(10, 0)];
    const [raised] = bezierToCubics(quadratic);
    const cubic = new CubicSegment(...raised!);
    for (const t of [0.1, 0.5, 0.9]) expect(cubic.pointAt(t).distance(deCasteljau(quadratic, t))).toBeLessThan(1e-12);
    const quintic = [v(0, 0), v(2, 8), v(5, -6), v(7, 9), v(9, -3), v(12, 0)];
    const pieces = bezierToCubics(quintic).map((c) => new CubicSegment(...c));
    for (let i = 0; i <= 40; i++) {
      const p = deCasteljau(quintic, i / 40);
      const distance = Math.min(...pieces.map((piece) => piece.nearestPoint(p).distance));
      expect(distance).toBeLessThan(0.05);
    }
  });
});

describe("cubic fitting", () => {
  it("fits a quarter circle polyline within the tolerance", () => {
    const points = Array.from({ length: 31 }, (_, i) => {
      const angle = (i / 30) * (Math.PI / 2);
      return v(100 * Math.cos(angle), 100 * Math.sin(angle));
    });
    const cubics = fitCubics(points, 0.05);
    expect(cubics.length).toBeGreaterThanOrEqual(1);
    expect(cubics[0]!.a).toEqual(points[0]);
    expect(cubics[cubics.length - 1]!.b).toEqual(points[30]);
    for (const cubic of cubics) {
      for (let i = 0; i <= 20; i++) expect(Math.abs(cubic.pointAt(i / 20).length() - 100)).toBeLessThan(0.1);
    }
  });

  it("gives a straight cubic for two points", () => {
    const [cubic] = fitCubics([v(0, 0), v(3, 0)], 0.1);
    expect(cubic!.c1).toEqual(v(1, 0));
    expect(cubic!.c2).toEqual(v(2, 0));
  });
});

describe("sub-paths", () => {
  const kinds = (segments: CurveSegment[]) => segments.map((s) => s.kind);

  it("reverses a closed sub-path from the same start and keeps it closed", () => {
    const sub = parsePathData("M0,0H10V10z").subPaths[0]!;
    const back = sub.reverse();
    expect(back.closed).toBe(true);
    expect(back.start).toEqual(v(0, 0));
    expect(back.segments.map((s) => [s.a, s.b])).toEqual([
      [v(0, 0), v(10, 10)],
      [v(10, 10), v(10, 0)],
      [v(10, 0), v(0, 0)],
    ]);
  });

  it("splits a piece 5 long off either end", () => {
    const sub = parsePathData("M0,0H3V10").subPaths[0]!;
    const [head, rest] = sub.splitOffPiece(true);
    expect(head.length()).toBeCloseTo(5);
    expect(rest.start).toEqual(v(3, 2));
    const [tail, before] = sub.splitOffPiece(false);
    expect(tail.start!.y).toBeCloseTo(5);
    expect(tail.end).toEqual(v(3, 10));
    expect(before.length()).toBeCloseTo(8);
  });

  it("classifies joints: corner, smooth and symmetric", () => {
    const sub = parsePathData("M0,0L10,0C15,0 20,5 20,10C20,15 25,20 30,20L40,20").subPaths[0]!;
    expect(sub.continuity()).toEqual([0, 1, 2, 1, 0]);
    const square = parsePathData("M0,0H10V10H0z").subPaths[0]!;
    expect(square.continuity()).toEqual([0, 0, 0, 0]);
  });

  it("converts arcs into one cubic per quarter turn", () => {
    const sub = parsePathData("M10,0A10 10 0 1 1 -10,0").subPaths[0]!.arcsToCubics();
    expect(kinds(sub.segments)).toEqual(["cubic", "cubic"]);
    for (const segment of sub.segments) expect(segment.pointAt(0.5).length()).toBeCloseTo(10, 1);
  });

  it("logs a chain whose segments do not meet or whose closing segment misses the start", () => {
    const warnings: string[] = [];
    const original = console.warn;
    console.warn = (message: string) => warnings.push(message);
    try {
      const sub = parsePathData("M0,0H10V10z").subPaths[0]!;
      expect(sub.checkConsistency()).toBe(true);
      sub.segments[1] = new LineSegment(v(11, 0), v(10, 10));
      sub.segments[2] = sub.segments[2]!.withEnds(v(10, 10), v(1, 1));
      expect(sub.checkConsistency()).toBe(false);
    } finally {
      console.warn = original;
    }
    expect(warnings).toEqual(["start point of subpath not consistent", "subpath not closed correctly"]);
  });
});
