import { afterEach, describe, expect, it, vi } from "vitest";
import { triangulatePolygon } from "./triangulate";
import { Vec2 } from "./vec2";

const outline = (...coords: [number, number][]) => coords.map(([x, y]) => new Vec2(x, y));

function area(points: readonly Vec2[], triangles: readonly number[]): number {
  let sum = 0;
  for (let i = 0; i < triangles.length; i += 3) {
    const [a, b, c] = [points[triangles[i]!]!, points[triangles[i + 1]!]!, points[triangles[i + 2]!]!];
    sum += b.sub(a).cross(c.sub(a)) / 2;
  }
  return sum;
}

function polygonArea(points: readonly Vec2[]): number {
  let twice = 0;
  for (let i = 0, j = points.length - 1; i < points.length; j = i++) twice += points[j]!.cross(points[i]!);
  return twice / 2;
}

afterEach(() => vi.restoreAllMocks());

describe("triangulatePolygon", () => {
  it.each([
    ["the unit square", outline([0, 0], [1, 0], [1, 1], [0, 1]), [0, 1, 2, 0, 2, 3]],
    ["the clockwise unit square", outline([0, 0], [0, 1], [1, 1], [1, 0]), [0, 1, 2, 0, 2, 3]],
    ["a tip that turns by 0.057 degree", outline([0, 0], [1000, 0], [2000, 1], [1000, 1000]), [1, 2, 3, 0, 1, 3]],
    ["three collinear points", outline([0, 0], [1, 0], [2, 0]), []],
    ["a repeated point", outline([0, 0], [1, 0], [1, 0], [1, 1], [0, 1]), [0, 1, 3, 0, 3, 4]],
    ["a nearly repeated point", outline([0, 0], [1, 0], [1, 1e-7], [1, 1], [0, 1]), [0, 1, 3, 0, 3, 4]],
    ["a collinear middle vertex", outline([0, 0], [1, 0], [2, 0], [2, 2], [0, 2]), [0, 2, 3, 0, 3, 4]],
    ["a spike", outline([0, 0], [2, 0], [2, 2], [2, 3], [2, 2.5], [0, 2]), [0, 1, 2, 0, 2, 4, 0, 4, 5]],
    ["two collinear vertices", outline([0, 0], [1, 0], [2, 0], [3, 0], [3, 3], [0, 3]), [0, 3, 4, 0, 4, 5]],
  ])("cuts %s as the native kernel does", (_, points, expected) => {
    expect(triangulatePolygon(points)).toEqual(expected);
  });

  it("fans a convex polygon around vertex 0", () => {
    const points = Array.from({ length: 12 }, (_, i) => new Vec2(Math.cos((i * Math.PI) / 6), Math.sin((i * Math.PI) / 6)));
    const expected = Array.from({ length: 10 }, (_, i) => [0, i + 1, i + 2]).flat();
    expect(triangulatePolygon(points)).toEqual(expected);
  });

  it("repairs T-junctions by splitting along the dropped vertices", () => {
    const one = outline([0, 0], [1, 0], [2, 0], [2, 2], [0, 2]);
    expect(triangulatePolygon(one, { repairTJunctions: true })).toEqual([0, 1, 3, 1, 2, 3, 0, 3, 4]);
    const two = outline([0, 0], [1, 0], [2, 0], [3, 0], [3, 3], [0, 3]);
    expect(triangulatePolygon(two, { repairTJunctions: true })).toEqual([0, 1, 4, 1, 2, 4, 2, 3, 4, 0, 4, 5]);
  });

  it("gives none for fewer than three points, silently", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    expect(triangulatePolygon([])).toBeNull();
    expect(triangulatePolygon(outline([0, 0], [1, 1]))).toBeNull();
    expect(warn).not.toHaveBeenCalled();
  });

  it("gives none for a bow-tie and logs the vertex count", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    expect(triangulatePolygon(outline([0, 0], [2, 2], [2, 0], [0, 2]))).toBeNull();
    expect(warn).toHaveBeenCalledWith("triangulatePolygon: no ear clipping found for a 4-vertex outline");
  });

  it("gives none for a flat outline of 100 points but cuts a flat one of 99 to nothing", () => {
    const line = (n: number) => Array.from({ length: n }, (_, i) => new Vec2(i, 0));
    expect(triangulatePolygon(line(100))).toBeNull();
    expect(triangulatePolygon(line(99))).toEqual([]);
  });

  it.each([99, 100, 500])("covers a star outline of %i points exactly with its grid or without", (n) => {
    const points = Array.from({ length: n }, (_, i) => {
      const angle = (2 * Math.PI * i) / n;
      const radius = i % 2 === 0 ? 10 : 4 + (i % 7) * 0.3;
      return new Vec2(radius * Math.cos(angle), radius * Math.sin(angle));
    });
    const triangles = triangulatePolygon(points);
    expect(triangles).not.toBeNull();
    expect(triangles!.length).toBe(3 * (n - 2));
    expect(area(points, triangles!)).toBeCloseTo(polygonArea(points), 9);
  });

  it("keeps a comb's concave teeth out of the triangles", () => {
    const comb = outline([0, 0], [10, 0], [10, 5], [8, 5], [8, 1], [6, 1], [6, 5], [4, 5], [4, 1], [2, 1], [2, 5], [0, 5]);
    const triangles = triangulatePolygon(comb)!;
    expect(area(comb, triangles)).toBeCloseTo(polygonArea(comb), 12);
    for (let i = 0; i < triangles.length; i += 3) {
      const [a, b, c] = [comb[triangles[i]!]!, comb[triangles[i + 1]!]!, comb[triangles[i + 2]!]!];
      expect(b.sub(a).cross(c.sub(a))).toBeGreaterThan(0);
    }
  });
});
