import { afterEach, describe, expect, it, vi } from "vitest";
import { Box2, Box3 } from "../../platform/core/box";
import { Ray, Triangle3 } from "../../platform/core/geometry3";
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import { Color } from "./color";
import { PointHash } from "./point_hash";
import { QuadTree } from "./quad_tree";
import { TriangleRayCaster } from "./triangle_ray_caster";

afterEach(() => vi.restoreAllMocks());

function randomBoxes(count: number): Box3[] {
  let seed = 7;
  const random = () => ((seed = (seed * 16807) % 2147483647) / 2147483647);
  return Array.from({ length: count }, () => {
    const p = new Vec3(random() * 100, random() * 100, random() * 10);
    return Box3.of([p, p.add(new Vec3(random() * 5, random() * 5, random()))]);
  });
}

describe("TriangleRayCaster", () => {
  const cornersOf = (triangles: Triangle3[]) => Float64Array.from(triangles.flatMap(({ a, b, c }) => [a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z]));
  const square = (z: number) => [
    new Triangle3(new Vec3(0, 0, z), new Vec3(1, 0, z), new Vec3(1, 1, z)),
    new Triangle3(new Vec3(0, 0, z), new Vec3(1, 1, z), new Vec3(0, 1, z)),
  ];

  it("finds the nearest hit in front of the origin and skips degenerate triangles", () => {
    const flat = new Triangle3(new Vec3(0, 0, 1), new Vec3(1, 1, 1), new Vec3(2, 2, 1));
    const caster = new TriangleRayCaster(cornersOf([...square(5), ...square(2), flat, ...square(-3)]));
    const up = new Vec3(0, 0, 1);
    const hit = caster.nearest(new Ray(new Vec3(0.5, 0.4, 0), up))!;
    expect([hit.index, hit.t]).toEqual([2, 2]);
    expect(caster.normal(hit.index, up).z).toBe(-1);
    expect(caster.nearest(new Ray(new Vec3(0.5, 0.4, 0), up), 1.5)).toBeUndefined();
    expect(caster.nearest(new Ray(new Vec3(0.5, 0.4, 3), up))!.t).toBe(2);
    expect(caster.nearest(new Ray(new Vec3(0.5, 0.4, 0.5), up.negate()))!.t).toBe(3.5);
  });

  it("gives the same nearest hits through its hierarchy as one by one", () => {
    // 200 unit squares on a slope: past 64 triangles the caster walks a box tree.
    const many = Array.from({ length: 100 }, (_, i) => square(i * 0.37).map((t) => new Triangle3(t.a.add(new Vec3(i % 10, Math.floor(i / 10), 0)), t.b.add(new Vec3(i % 10, Math.floor(i / 10), 0)), t.c.add(new Vec3(i % 10, Math.floor(i / 10), 0))))).flat();
    const caster = new TriangleRayCaster(cornersOf(many));
    for (const [x, y] of [[0.5, 0.5], [3.2, 7.9], [9.9, 0.1], [11, 3]]) {
      const ray = new Ray(new Vec3(x!, y!, 100), new Vec3(0.01, 0.02, -1));
      let direct: number | undefined;
      for (const t of many) {
        const d = t.intersectRay(ray);
        if (d !== null && (direct === undefined || d < direct)) direct = d;
      }
      const hit = caster.nearest(ray);
      if (direct === undefined) expect(hit).toBeUndefined();
      else expect(hit!.t).toBeCloseTo(direct, 9);
    }
  });
});

describe("PointHash", () => {
  it("finds an item closer than its radius across cell borders, and items within a distance", () => {
    const hash = new PointHash(1, (p: Vec3) => p);
    const points = [new Vec3(1.9, 0, 0), new Vec3(10, 10, 10), new Vec3(2.1, 0.2, 0)];
    for (const p of points) hash.add(p);
    expect(hash.lookup(new Vec3(2.05, 0, 0))).toBeDefined();
    expect(hash.lookup(new Vec3(5, 5, 5))).toBeUndefined();
    expect(hash.lookup(new Vec3(10.5, 10, 10))).toBe(points[1]);
    expect(new Set(hash.within(new Vec3(2, 0, 0), 0.5))).toEqual(new Set([points[0], points[2]]));
    expect(hash.within(new Vec3(0, 0, 0), 100)).toHaveLength(3);
  });
});

describe("QuadTree", () => {
  const box = () => Box2.of([new Vec2(0, 0), new Vec2(64, 64)]);

  it("splits on the fifth item but not beyond depth 5", () => {
    const tree = new QuadTree(box(), (p: Vec2) => p);
    for (let i = 0; i < 4; i++) tree.insert(new Vec2(1 + i, 1));
    expect(tree.depth()).toBe(0);
    tree.insert(new Vec2(60, 60));
    expect(tree.depth()).toBe(1);
    for (let i = 0; i < 50; i++) tree.insert(new Vec2(1, 1));
    expect(tree.depth()).toBe(5);
    expect(tree.within(new Vec2(1, 1), 0.5)).toHaveLength(51);
  });

  it("rejects a point outside its box", () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const tree = new QuadTree(box(), (p: Vec2) => p);
    expect(tree.insert(new Vec2(65, 1))).toBe(false);
    expect(error).toHaveBeenCalledWith("Point is outside of QuadTree bounds");
  });
});

describe("Color", () => {
  it.each([
    ["#ff8000", [1, 128 / 255, 0, 1], "#ff8000ff", "rgba(255, 128, 0, 1.000)"],
    ["f80", [1, 136 / 255, 0, 1], "#ff8800ff", "rgba(255, 136, 0, 1.000)"],
    ["#00000080", [0, 0, 0, 128 / 255], "#00000080", "rgba(0, 0, 0, 0.502)"],
    ["#zz0000", [0, 0, 0, 1], "#000000ff", "rgba(0, 0, 0, 1.000)"],
  ])("reads %s", (text, channels, hex, css) => {
    const color = Color.parse(text);
    expect([color.r, color.g, color.b, color.a]).toEqual(channels);
    expect(color.toHex()).toBe(hex);
    expect(color.toCss()).toBe(css);
  });

  it("leaves out an opaque alpha when asked, and knows luminance, contrast, visibility and HSV", () => {
    expect(Color.orange.toHex(true)).toBe("#ffa300");
    expect(Color.white.luminance()).toBeCloseTo(1);
    expect(new Color(0.5, 0.5, 0.5).luminance()).toBeCloseTo(0.214, 3);
    expect(Color.yellow.contrastColor()).toBe(Color.black);
    expect(Color.blue.contrastColor()).toBe(Color.white);
    expect(Color.transparent.isVisible()).toBe(false);
    expect(Color.fromHsv(120, 1, 1)).toEqual(new Color(0, 1, 0));
    expect(Color.fromHsv(300, 0.5, 1)).toEqual(new Color(1, 0.5, 1));
  });
});
