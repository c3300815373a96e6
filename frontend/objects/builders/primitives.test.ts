import { describe, expect, it } from "vitest";
import { Material } from "../../render/materials/material";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { bar, box, boxFromRanges, centredBox } from "./box_forms";
import { pyramidFrustum } from "./pyramid_frustum";
import { cylinder, frustum, lyingCylinder, ring, sphere, teardrop } from "./revolved_solids";
import { classifyMesh } from "./testing/classify";

/** The area of the regular n-gon of circumradius r. */
const polygonArea = (r: number, n: number) => (n / 2) * r * r * Math.sin((2 * Math.PI) / n);
const frustumVolume = (a0: number, a1: number, h: number) => (h / 3) * (a0 + a1 + Math.sqrt(a0 * a1));

/** The volume of a body of revolution as frustums of n-gons between its distinct vertex heights on the +x half plane. */
function stackedFrustums(mesh: TriMesh, n: number): number {
  const radiusAt = new Map<number, number>();
  for (const v of mesh.vertices!) if (Math.abs(v.position.y) < 1e-12 && v.position.x >= 0) radiusAt.set(v.position.z, Math.max(radiusAt.get(v.position.z) ?? 0, v.position.x));
  const heights = [...radiusAt.keys()].sort((a, b) => a - b);
  let volume = 0;
  for (let i = 0; i + 1 < heights.length; i++) volume += frustumVolume(polygonArea(radiusAt.get(heights[i]!)!, n), polygonArea(radiusAt.get(heights[i + 1]!)!, n), heights[i + 1]! - heights[i]!);
  return volume;
}

const closedCases: { name: string; mesh: TriMesh; volume: number; tolerance?: number }[] = [
  { name: "box", mesh: box(2, 3, 4), volume: 24 },
  { name: "box of negative sizes", mesh: box(-2, 3, -4), volume: 24 },
  { name: "centred box", mesh: centredBox(2, 2, 2, { x: 5, y: 0, z: 0 }), volume: 8 },
  { name: "box from corner ranges", mesh: boxFromRanges(3, 1, 0, 2, 5, 4), volume: 4 },
  { name: "bar", mesh: bar({ x: 0, y: 0, z: 0 }, { x: 3, y: 4, z: 0 }, 1, 2)!, volume: 10 },
  { name: "vertical bar", mesh: bar({ x: 1, y: 1, z: 0 }, { x: 1, y: 1, z: -2 }, 1, 1)!, volume: 2 },
  { name: "frustum of 20 segments", mesh: frustum(500, 1000, 300, 20), volume: frustumVolume(polygonArea(500, 20), polygonArea(300, 20), 1000) },
  { name: "cone", mesh: frustum(2, 3, 0), volume: (3 * polygonArea(2, 16)) / 3 },
  { name: "upside-down cone", mesh: frustum(0, 3, 2, 12), volume: (3 * polygonArea(2, 12)) / 3 },
  { name: "cylinder with offset", mesh: cylinder(1, 2, 24, { x: 1, y: 2, z: 3 }), volume: 2 * polygonArea(1, 24) },
  { name: "lying cylinder", mesh: lyingCylinder(1, 5, 8), volume: 5 * polygonArea(1, 8) },
  { name: "textured cylinder", mesh: cylinder(1, 2, 24, undefined, new Material(undefined, "brick")), volume: 2 * polygonArea(1, 24) },
  { name: "sphere", mesh: sphere(1, 24), volume: (4 / 3) * Math.PI, tolerance: 0.02 },
  { name: "ring", mesh: ring(3, 1, 32, 64), volume: 2 * Math.PI * Math.PI * 3, tolerance: 0.01 },
  { name: "teardrop", mesh: teardrop(4, 1, 32), volume: stackedFrustums(teardrop(4, 1, 32), 32) },
  { name: "pyramid frustum", mesh: pyramidFrustum(4, 2, 2, 1, 3), volume: (3 / 6) * (8 + 2 + 4 * 3 * 1.5) },
  { name: "pyramid", mesh: pyramidFrustum(4, 2, 0, 0, 3), volume: (3 * 8) / 3 },
  { name: "wedge", mesh: pyramidFrustum(4, 2, 0, 2, 3), volume: (3 / 6) * (8 + 4 * 2 * 2) },
];

describe("closed primitive builders", () => {
  it.each(closedCases)("$name is manifold-watertight with its volume", async ({ mesh, volume, tolerance }) => {
    const report = await classifyMesh(mesh);
    expect(report.watertightClass).toBe("manifold-watertight");
    expect([report.selfIntersectionCount, report.degenerateTriangleCount, report.componentCount]).toEqual([0, 0, 1]);
    expect(report.volume).toBeGreaterThan(0);
    expect(Math.abs(report.volume - volume) / volume).toBeLessThan(tolerance ?? 1e-9);
  });
});

describe("primitive builders", () => {
  it("a frustum with both radii 0 is empty, a bar shorter than 1e-6 is none", () => {
    expect(frustum(0, 5, 0).isEmpty()).toBe(true);
    expect(bar({ x: 0, y: 0, z: 0 }, { x: 5e-7, y: 0, z: 0 }, 1, 1)).toBeUndefined();
  });

  it("a pyramid frustum without height is its base quad facing down", () => {
    const mesh = pyramidFrustum(4, 2, 1, 1, 0);
    expect(mesh.triangleCount).toBe(2);
    expect(mesh.vertices!.every((v) => v.normal!.z === -1 && v.position.z === 0)).toBe(true);
  });

  it("a frustum's rims are sharp and its sides smooth", () => {
    const mesh = frustum(1, 1, 1, 8);
    const normalsAt = (x: number, z: number) => new Set(mesh.vertices!.filter((v) => Math.abs(v.position.x - x) < 1e-12 && Math.abs(v.position.y) < 1e-12 && v.position.z === z).map((v) => `${v.normal!.x.toFixed(6)},${v.normal!.z.toFixed(6)}`));
    expect(normalsAt(1, 0)).toEqual(new Set(["0.000000,-1.000000", "1.000000,0.000000"]));
  });

  it("a box in a repeating material gets millimetre texture coordinates, else 0..1 per face", () => {
    const repeating = new Material(undefined, "brick", 0.2, 0.8, 0, undefined, undefined, true);
    const uvs = (m: TriMesh) => m.vertices!.map((v) => [v.uv!.x, v.uv!.y]).flat();
    expect(Math.max(...uvs(box(2000, 1000, 500, repeating)))).toBeCloseTo(2, 9);
    expect(new Set(uvs(box(2000, 1000, 500, new Material(undefined, "brick"))))).toEqual(new Set([0, 1]));
  });

  it("the sphere's texture parameter runs along the meridian from 0 to 1", () => {
    const mesh = sphere(2, 4, 8, new Material(undefined, "stone"));
    const vAt = (z: number) => new Set(mesh.vertices!.filter((v) => Math.abs(v.position.z - z) < 1e-9).map((v) => v.uv!.y));
    expect([vAt(-2), vAt(0), vAt(2)]).toEqual([new Set([0]), new Set([0.5]), new Set([1])]);
  });
});
