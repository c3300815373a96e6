import { describe, expect, it } from "vitest";
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import { faceNormal } from "../../render/mesh/face_normal";
import { triangulatePlanarPolygon, triangulateRegion } from "./planar_triangulation";

function area3(t: { points: Vec3[]; triangles: number[] }): number {
  let sum = 0;
  for (let i = 0; i < t.triangles.length; i += 3) {
    const [a, b, c] = [t.points[t.triangles[i]!]!, t.points[t.triangles[i + 1]!]!, t.points[t.triangles[i + 2]!]!];
    sum += b.sub(a).cross(c.sub(a)).length() / 2;
  }
  return sum;
}

describe("planar polygon triangulation", () => {
  it.each([
    { name: "facing -y", normal: new Vec3(0, -1, 0), lift: (x: number, y: number) => new Vec3(x, 5, y) },
    { name: "facing +x", normal: new Vec3(1, 0, 0), lift: (x: number, y: number) => new Vec3(2, x, y) },
    { name: "facing -z, slanted", normal: new Vec3(0.1, 0, -1).normalize(), lift: (x: number, y: number) => new Vec3(x, y, 0.1 * x) },
  ])("a square with a square hole $name: triangles cover its area and face the normal", ({ normal, lift }) => {
    const outer = [lift(0, 0), lift(4, 0), lift(4, 4), lift(0, 4)];
    const hole = [lift(1, 1), lift(1, 3), lift(3, 3), lift(3, 1)];
    const result = triangulatePlanarPolygon(outer, [hole], normal);
    const slant = Math.hypot(normal.x, normal.y, normal.z) / Math.max(Math.abs(normal.x), Math.abs(normal.y), Math.abs(normal.z));
    expect(area3(result)).toBeCloseTo((16 - 4) * slant, 9);
    for (let i = 0; i < result.triangles.length; i += 3) {
      const n = faceNormal(result.points[result.triangles[i]!]!, result.points[result.triangles[i + 1]!]!, result.points[result.triangles[i + 2]!]!)!;
      expect(n.dot(normal)).toBeGreaterThan(0.99);
    }
  });

  it.each([
    { name: "a hole touching the outline", hole: [new Vec2(2, 0), new Vec2(3, 0), new Vec2(3, 2), new Vec2(2, 2)], area: 14 },
    { name: "a counter-clockwise hole", hole: [new Vec2(1, 1), new Vec2(2, 1), new Vec2(2, 2), new Vec2(1, 2)], area: 15 },
    { name: "two holes sharing a corner", hole: [new Vec2(1, 1), new Vec2(2, 1), new Vec2(2, 2), new Vec2(1, 2)], second: [new Vec2(2, 2), new Vec2(3, 2), new Vec2(3, 3), new Vec2(2, 3)], area: 14 },
  ])("covers the square without $name", ({ hole, second, area }) => {
    const outer = [new Vec2(0, 0), new Vec2(4, 0), new Vec2(4, 4), new Vec2(0, 4)];
    const result = triangulateRegion(outer, second ? [hole, second] : [hole]);
    let sum = 0;
    for (let i = 0; i < result.triangles.length; i += 3) {
      const [a, b, c] = [result.points[result.triangles[i]!]!, result.points[result.triangles[i + 1]!]!, result.points[result.triangles[i + 2]!]!];
      const signed = b.sub(a).cross(c.sub(a)) / 2;
      expect(signed).toBeGreaterThanOrEqual(0);
      sum += signed;
    }
    expect(sum).toBeCloseTo(area, 9);
  });
});
