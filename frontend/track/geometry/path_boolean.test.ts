import { describe, expect, it } from "vitest";
import polygonClipping, { type Geom } from "polygon-clipping";
import { Mat3 } from "../../platform/core/mat3";
import { mulberry32 } from "../../platform/core/mulberry32";
import { Vec2 } from "../../platform/core/vec2";
import { evenOddArea, multiPolygonArea, pathArea, pathOfLoops, randomStar, ringOf } from "../testing/region_oracle";
import { pathBoolean, type PathBooleanOperation } from "./path_boolean";
import { splitSelfIntersections } from "./path_split";
import { parsePathData, subPathData } from "./svg_path_data";
import { Path2d } from "./path2d";

function run(a: Path2d, b: Path2d, operation: PathBooleanOperation): Path2d {
  const result = pathBoolean(a, b, operation);
  if (!result.ok) throw new Error(result.error);
  return result.path;
}

const square = (x: number, y: number, size: number) => [new Vec2(x, y), new Vec2(x + size, y), new Vec2(x + size, y + size), new Vec2(x, y + size)];

describe("path booleans", () => {
  const a = pathOfLoops([square(0, 0, 10)]);
  const overlapping = pathOfLoops([square(5, 5, 10)]);
  const sharingEdge = pathOfLoops([square(10, 0, 10)]);

  it.each([
    ["difference", "overlapping", overlapping, 75, 1],
    ["union", "overlapping", overlapping, 175, 1],
    ["intersection", "overlapping", overlapping, 25, 1],
    ["xor", "overlapping", overlapping, 150, 2],
    ["union", "sharing an edge", sharingEdge, 200, 1],
    ["difference", "sharing an edge", sharingEdge, 100, 1],
    ["intersection", "sharing an edge", sharingEdge, 0, 0],
    ["xor", "sharing an edge", sharingEdge, 200, 2],
  ] as const)("%s of squares %s", (operation, _name, b, area, count) => {
    const result = run(a, b, operation);
    expect(result.subPaths.length).toBe(count);
    expect(result.subPaths.every((s) => s.closed)).toBe(true);
    expect(pathArea(result)).toBeCloseTo(area, 6);
  });

  it("difference of overlapping squares is one L of six corners", () => {
    const result = run(a, overlapping, "difference");
    expect(result.subPaths[0]!.samplePoints(true).length).toBe(7);
  });

  it("union of squares sharing an edge is one rectangle", () => {
    const [rectangle] = run(a, sharingEdge, "union").subPaths;
    expect(rectangle!.bbox().size()).toEqual(new Vec2(20, 10));
  });

  it.each([
    ["corner touch", pathOfLoops([square(10, 10, 5)]), { difference: 100, union: 125, intersection: 0 }],
    ["collinear part edge", pathOfLoops([square(10, 2, 5)]), { difference: 100, union: 125, intersection: 0 }],
    ["same square", pathOfLoops([square(0, 0, 10)]), { difference: 0, union: 100, intersection: 100 }],
    ["inside touching", pathOfLoops([square(0, 0, 5)]), { difference: 75, union: 100, intersection: 25 }],
    ["vertex on edge", pathOfLoops([[new Vec2(5, 10), new Vec2(8, 14), new Vec2(2, 14)]]), { difference: 100, union: 112, intersection: 0 }],
  ] as const)("degenerate contact, %s", (_name, b, areas) => {
    for (const [operation, area] of Object.entries(areas)) expect(pathArea(run(a, b, operation as PathBooleanOperation))).toBeCloseTo(area, 6);
  });

  it("keeps holes: a ring minus a bar", () => {
    const ring = pathOfLoops([square(0, 0, 30), square(10, 10, 10)]);
    const bar = pathOfLoops([[new Vec2(-5, 12), new Vec2(35, 12), new Vec2(35, 18), new Vec2(-5, 18)]]);
    expect(pathArea(run(ring, bar, "difference"))).toBeCloseTo(900 - 100 - 2 * 60, 6);
    expect(pathArea(run(ring, bar, "union"))).toBeCloseTo(900 - 100 + 60 + 60, 6);
  });

  it("operands that do not meet keep their own sub-paths", () => {
    const far = pathOfLoops([square(50, 50, 5)]);
    expect(run(a, far, "union").subPaths.length).toBe(2);
    expect(run(a, far, "difference").subPaths.length).toBe(1);
    expect(run(a, far, "intersection").subPaths.length).toBe(0);
  });

  it("none keeps every fragment unjoined", () => {
    expect(run(a, overlapping, "none").subPaths.length).toBe(4);
  });

  it("curves stay curves", () => {
    const circle = parsePathData("M8,5A3 3 0 1 1 2,5A3 3 0 1 1 8,5z");
    const crossing = parsePathData("M15,5A5 5 0 1 1 5,5A5 5 0 1 1 15,5z");
    const result = run(a, circle, "difference");
    expect(result.subPaths.some((s) => s.segments.some((seg) => seg.kind === "cubic"))).toBe(true);
        // The operands' arcs become cubics first; their areas are the reference.
    const asCubics = (path: Path2d) => pathArea(Path2d.of(path.subPaths.map((s) => s.arcsToCubics())));
    expect(pathArea(result)).toBeCloseTo(100 - asCubics(circle), 6);
    expect(pathArea(run(a, crossing, "difference"))).toBeCloseTo(100 - asCubics(crossing) / 2, 6);
  });

  it("refuses non-finite coordinates", () => {
    const broken = pathOfLoops([[new Vec2(0, 0), new Vec2(Number.NaN, 1), new Vec2(1, 1)]]);
    expect(pathBoolean(a, broken, "union")).toEqual({ ok: false, error: "pathBoolean: a coordinate is not a finite number" });
  });

  it.each([1e3, 1e6, 1e9])("handles zero-length segments and coordinates near %s", (at) => {
    const outer = pathOfLoops([square(at, at, 100)]);
    const inner = pathOfLoops([[new Vec2(at + 50, at + 50), new Vec2(at + 50, at + 50), new Vec2(at + 150, at + 50), new Vec2(at + 150, at + 150), new Vec2(at + 50, at + 150)]]);
    const union = run(outer, inner, "union");
    expect(union.subPaths.length).toBe(1);
    const box = union.bbox();
    expect([box.lower.x - at, box.upper.x - at]).toEqual([0, 150]);
    expect(pathArea(union.transform(new Mat3(1, 0, 0, 1, -at, -at)))).toBeCloseTo(17500, 3);
  });
});

describe("path booleans against polygon-clipping", () => {
  const oracle: Record<Exclude<PathBooleanOperation, "none">, (a: Geom, b: Geom) => number> = {
    union: (x, y) => multiPolygonArea(polygonClipping.union(x, y)),
    difference: (x, y) => multiPolygonArea(polygonClipping.difference(x, y)),
    intersection: (x, y) => multiPolygonArea(polygonClipping.intersection(x, y)),
    xor: (x, y) => multiPolygonArea(polygonClipping.xor(x, y)),
  };
  const random = mulberry32(7);
  const cases = Array.from({ length: 12 }, (_, k) => {
    const withHoles = k % 3 === 0;
    const outerA = randomStar(random, 5 + (k % 7) * 3, 100, 100, 80);
    const outerB = randomStar(random, 4 + (k % 5) * 4, 130 + 10 * random(), 110, 70);
    const loopsA = withHoles ? [outerA, randomStar(random, 6, 100, 100, 20).reverse()] : [outerA];
    return [k, loopsA, [outerB]] as const;
  });

  it.each(cases)("random pair %s: areas equal within 1e-6 relative", (_k, loopsA, loopsB) => {
    const geomA: Geom = [loopsA.map(ringOf)];
    const geomB: Geom = [loopsB.map(ringOf)];
    for (const [operation, area] of Object.entries(oracle)) {
      const expected = area(geomA, geomB);
      const actual = pathArea(run(pathOfLoops(loopsA), pathOfLoops(loopsB), operation as PathBooleanOperation));
      expect(Math.abs(actual - expected)).toBeLessThanOrEqual(1e-6 * Math.max(1, expected));
    }
  });
});

describe("self-intersection splitting", () => {
  it("cuts a figure-eight into two loops at its crossing", () => {
    const eight = parsePathData("M0,0L10,10L10,0L0,10z");
    const { subPaths, complete } = splitSelfIntersections(eight.subPaths[0]!);
    expect(complete).toBe(true);
    expect(subPaths.length).toBe(2);
    expect(subPaths.every((s) => s.closed)).toBe(true);
    expect(evenOddArea(subPaths.map((s) => s.samplePoints()))).toBeCloseTo(50, 9);
  });

  it("leaves a simple loop as it is", () => {
    const loop = parsePathData("M0,0H10V10H0z").subPaths[0]!;
    expect(subPathData(splitSelfIntersections(loop).subPaths[0]!)).toBe(subPathData(loop));
  });

  it("cuts an open path crossing itself into a loop and the rest", () => {
    const open = parsePathData("M0,0L10,0L10,10L5,10L5,-5").subPaths[0]!;
    const { subPaths } = splitSelfIntersections(open);
    expect(subPaths.map((s) => s.closed).sort()).toEqual([false, true]);
  });
});
