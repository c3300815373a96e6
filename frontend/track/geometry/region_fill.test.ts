import { describe, expect, it } from "vitest";
import earcut from "earcut";
import { mulberry32 } from "../../platform/core/mulberry32";
import { Vec2 } from "../../platform/core/vec2";
import { evenOddArea, randomStar } from "../testing/region_oracle";
import { bridgeHoles, PolygonSet, signedArea } from "./polygon_set";
import { fillTrapezoids, fillTriangulation, filledOutline, trapezoidArea, trianglesArea } from "./region_fill";

const square = (x: number, y: number, size: number) => [new Vec2(x, y), new Vec2(x + size, y), new Vec2(x + size, y + size), new Vec2(x, y + size)];
const clockwise = (loop: Vec2[]) => [...loop].reverse();

function earcutArea(outer: readonly Vec2[], holes: readonly (readonly Vec2[])[]): number {
  const flat: number[] = [];
  const holeIndices: number[] = [];
  for (const p of outer) flat.push(p.x, p.y);
  for (const hole of holes) {
    holeIndices.push(flat.length / 2);
    for (const p of hole) flat.push(p.x, p.y);
  }
  const indices = earcut(flat, holeIndices);
  let area = 0;
  for (let i = 0; i < indices.length; i += 3) {
    const [a, b, c] = [indices[i]!, indices[i + 1]!, indices[i + 2]!].map((k) => new Vec2(flat[2 * k]!, flat[2 * k + 1]!));
    area += Math.abs(signedArea([a!, b!, c!]));
  }
  return area;
}

/**
 * The triangles are counter-clockwise, their areas add up to the region's, and they meet corner to
 * corner: the edges no other triangle runs back along (positions rounded to 1e-6) add up to the
 * filled outline's perimeter, so no corner lies inside another triangle's edge.
 */
function expectExactCover(loops: Vec2[][], area: number): void {
  const fill = fillTriangulation(loops);
  expect(trianglesArea(fill)).toBeCloseTo(area, 6);
  const key = (p: Vec2, q: Vec2) => [p.x, p.y, q.x, q.y].map((v) => Math.round(v * 1e6)).join(",");
  const edges = new Set<string>();
  const each = (visit: (p: Vec2, q: Vec2) => void) => {
    for (let i = 0; i < fill.triangles.length; i += 3) for (let k = 0; k < 3; k++) visit(fill.points[fill.triangles[i + k]!]!, fill.points[fill.triangles[i + ((k + 1) % 3)]!]!);
  };
  each((p, q) => edges.add(key(p, q)));
  let unpaired = 0;
  each((p, q) => void (edges.has(key(q, p)) || (unpaired += p.distance(q))));
  const perimeter = filledOutline(loops).loops.reduce((sum, l) => sum + l.reduce((length, p, i) => length + p.distance(l[(i + 1) % l.length]!), 0), 0);
  expect(unpaired).toBeCloseTo(perimeter, 6);
  for (let i = 0; i < fill.triangles.length; i += 3) {
    const [a, b, c] = [0, 1, 2].map((k) => fill.points[fill.triangles[i + k]!]!);
    expect(signedArea([a!, b!, c!])).toBeGreaterThanOrEqual(0);
  }
}

/** A comb of `teeth` teeth pointing up and slanted, with notches of alternating depth between them. */
function comb(teeth: number): Vec2[] {
  const loop = [new Vec2(0, 0), new Vec2(10 * teeth, 0)];
  for (let i = teeth; i > 0; i--) loop.push(new Vec2(10 * i - 2, 50 + i), new Vec2(10 * i - 5, 20 + 10 * (i % 2)));
  loop.push(new Vec2(2, 51));
  return loop;
}

describe("nonzero fill", () => {
  const ring = [square(0, 0, 30), clockwise(square(10, 10, 10))];

  it.each([
    ["a square", 100, 1, [square(0, 0, 10)]],
    ["a ring", 800, 2, ring],
    ["two squares sharing an edge", 200, 1, [square(0, 0, 10), square(10, 0, 10)]],
    ["overlapping squares of one sense", 175, 1, [square(0, 0, 10), square(5, 5, 10)]],
    ["overlapping squares of opposite senses", 150, 2, [square(0, 0, 10), clockwise(square(5, 5, 10))]],
    ["squares touching at a corner", 200, 2, [square(0, 0, 10), square(10, 10, 10)]],
    ["a figure-eight", 50, 2, [[new Vec2(0, 0), new Vec2(10, 10), new Vec2(10, 0), new Vec2(0, 10)]]],
    ["a collinear run", 100, 1, [[new Vec2(0, 0), new Vec2(5, 0), new Vec2(10, 0), new Vec2(10, 10), new Vec2(0, 10)]]],
    ["a comb of six teeth", signedArea(comb(6)), 1, [comb(6)]],
  ] as const)("%s: area %s, %s outline loops, exact cover", (_name, area, count, loops) => {
    const mutable = loops.map((l) => [...l]);
    const outline = filledOutline(mutable);
    expect(outline.area).toBeCloseTo(area, 9);
    expect(outline.loops.length).toBe(count);
    expect(outline.loops.reduce((sum, l) => sum + signedArea(l), 0)).toBeCloseTo(area, 9);
    expectExactCover(mutable, area);
  });

  it("outlines a ring as an outer loop and a clockwise hole of four corners each", () => {
    const { loops } = filledOutline(ring);
    expect(loops.map((l) => l.length)).toEqual([4, 4]);
    expect(loops.map((l) => Math.sign(signedArea(l))).sort()).toEqual([-1, 1]);
  });

  it("keeps a slightly bent vertex whose neighbouring slab heights lie just above and below it", () => {
    // The left side runs through slabs 1e-5 thick around the vertex at (−10.5, 0); a side split at every
    // slab would leave points so close to the vertex that dropping collinear points takes the vertex.
    const loop = [new Vec2(-10, -100), new Vec2(50, -100), new Vec2(60, -1e-5), new Vec2(60, 1e-5), new Vec2(50, 100), new Vec2(-10, 100), new Vec2(-10.5, 0)];
    const { loops } = filledOutline([loop]);
    expect(loops.map((l) => l.map((p) => p.toString()))).toEqual([loop.map((p) => p.toString())]);
  });

  it("trapezoids of a triangle cover its area", () => {
    const trapezoids = fillTrapezoids([[new Vec2(0, 0), new Vec2(10, 0), new Vec2(5, 8)]]);
    expect(trapezoids.reduce((sum, t) => sum + trapezoidArea(t), 0)).toBeCloseTo(40, 12);
  });

  it("ignores non-finite points and empty input", () => {
    expect(fillTriangulation([]).triangles).toEqual([]);
    expect(trianglesArea(fillTriangulation([[new Vec2(0, 0), new Vec2(Number.NaN, 3), new Vec2(10, 0), new Vec2(10, 10)]]))).toBeCloseTo(50, 9);
  });

  const random = mulberry32(11);
  it.each(Array.from({ length: 8 }, (_, k) => k))("random polygon with holes %s: area equals earcut's and the even-odd area", (k) => {
    const outer = randomStar(random, 8 + 6 * k, 0, 0, 100);
    const holes = [clockwise(randomStar(random, 5 + k, -10, 0, 15)), clockwise(randomStar(random, 6, 30, 10, 12))];
    const reference = earcutArea(outer, holes);
    expect(reference).toBeCloseTo(evenOddArea([outer, ...holes]), 6);
    expectExactCover([outer, ...holes], reference);
  });
});

describe("polygon sets", () => {
  it("cuts a self-crossing loop in two and drops repeated points", () => {
    const set = PolygonSet.fromLoops([[new Vec2(0, 0), new Vec2(0, 0), new Vec2(10, 10), new Vec2(10, 0), new Vec2(0, 10), new Vec2(0, 10)]]);
    expect(set.loops.length).toBe(2);
    expect(set.loops.map((l) => Math.abs(signedArea(l.points)))).toEqual([25, 25]);
  });

  it("keeps loops as given when asked", () => {
    expect(PolygonSet.fromLoops([[new Vec2(0, 0), new Vec2(10, 10), new Vec2(10, 0), new Vec2(0, 10)]], true).loops.length).toBe(1);
  });

  it("nests an island inside a hole as its own outer loop", () => {
    const records = PolygonSet.fromLoops([square(0, 0, 30), square(5, 5, 20), square(10, 10, 10)]).nesting();
    expect(records.map((r) => [Math.abs(signedArea(r.outer)), r.holes.length])).toEqual([[900, 1], [100, 0]]);
  });

  it("a loop touching its outer loop from inside is still a hole", () => {
    const records = PolygonSet.fromLoops([square(0, 0, 30), square(0, 10, 10)]).nesting();
    expect(records.length).toBe(1);
    expect(records[0]!.holes.length).toBe(1);
  });

  it("bridges two holes into one counter-clockwise loop", () => {
    const record = { outer: clockwise(square(0, 0, 40)), holes: [square(5, 5, 10), square(25, 25, 10)] };
    const bridged = bridgeHoles(record);
    expect(bridged.failed).toEqual([]);
    expect(bridged.points.length).toBe(4 + 2 * 5 + 2);
    expect(signedArea(bridged.points)).toBeCloseTo(1600 - 200, 9);
  });
});
