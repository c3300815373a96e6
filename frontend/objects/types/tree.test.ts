import { beforeAll, describe, expect, it } from "vitest";
import { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import type { MeshOpClient } from "../../mesh/client/mesh_op_client";
import { finalMesh, meshClient } from "../paths/testing/path_objects";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { HandleEditor } from "../framework/handle_editor";
import { typedElement, type Values } from "./testing/typed_element";
import { BRANCHES_PATH, placedPath, rotationProfile, TREE, ZIGZAG_PATH } from "./tree";

const tree = (kind: string, values: Values = {}) => typedElement(TREE, values, kind);

let client: MeshOpClient;

beforeAll(async () => {
  client = await meshClient();
});

const extent = (mesh: TriMesh) => {
  const box = mesh.bounds();
  return [box.lower.x, box.lower.y, box.lower.z, box.upper.x, box.upper.y, box.upper.z].map((v) => Math.round(v * 1000) / 1000 + 0);
};

describe("PropTree", () => {
  it.each<[string, string, Values]>([
    ["bubble tree at defaults", "bubble_tree", {}],
    ["bubble tree without stem, 3 segments", "bubble_tree", { stemPercentage: 0, bubbleSegments: 3, stemSegments: 3 }],
    ["bubble tree, tall stem", "bubble_tree", { stemPercentage: 0.9 }],
    ["bubble tree of 64 segments", "bubble_tree", { bubbleSegments: 64 }],
    ["rotation tree at defaults", "rotation_tree", {}],
    ["rotation tree of one step", "rotation_tree", { zigzag: 1, rotSegments: 3 }],
    ["rotation tree of 32 steps without stem", "rotation_tree", { zigzag: 32, stemPercentage: 0 }],
  ])("%s unites to a manifold-watertight body of positive volume", async (_name, kind, values) => {
    const report = await client.classify(await finalMesh(tree(kind, values)));
    expect(report.watertightClass).toBe("manifold-watertight");
    expect(report.volume).toBeGreaterThan(0);
  });

  it("a bubble crown spans totalHeight x (1 - stemPercentage) from the stem top; the stem reaches its middle", () => {
    const [stem, crown] = TREE.buildParts(tree("bubble_tree").view());
    expect(extent(crown!)).toEqual([-3000, -3000, 3000, 3000, 3000, 10000]);
    expect(extent(stem!)[5]).toBe(6500);
  });

  it("a rotation tree steps out by radius/zigzag and back in to half; its stem is 1.03 x the stem height", () => {
    expect(rotationProfile(10000, 3000, 4000, 2).map((p) => [p.x, p.y])).toEqual([
      [0, 10000],
      [2000, 6500],
      [2000, 6500],
      [1000, 6500],
      [1000, 6500],
      [4000, 3000],
      [4000, 3000],
      [0, 3000],
    ]);
    const [stem] = TREE.buildParts(tree("rotation_tree").view());
    expect(extent(stem!)[5]).toBeCloseTo(1.03 * 3000, 9);
  });

  it.each([
    [1, 4],
    [3, 12],
  ])("a billboard of %i segments is one mesh of %i triangles (each quad from both sides), 2 x radius wide", (segments, triangles) => {
    const parts = TREE.buildParts(tree("billboard_tree", { segments }).view());
    expect(parts).toHaveLength(1);
    expect(parts[0]!.triangleCount).toBe(triangles);
    expect(extent(parts[0]!).slice(3)).toEqual([4000, segments === 1 ? 0 : 3464.102, 10000]);
  });

  it("an unknown kind reads as a bubble tree", () => {
    expect(tree("palm").currentKind().id).toBe("bubble_tree");
  });

  it.each([
    ["circle", 2],
    ["zigzag", 2],
    ["branches", 2 + 8],
  ])("the %s plan shape is centred on the tree within its radius (%i shapes)", (shape2d, count) => {
    const shapes = TREE.planShapes!(tree("rotation_tree", { shape2d }).view());
    expect(shapes).toHaveLength(count);
    const xs = shapes.flatMap((s) => s.points.map((p) => p.x));
    const ys = shapes.flatMap((s) => s.points.map((p) => p.y));
    expect(Math.min(...xs, ...ys)).toBeGreaterThanOrEqual(-4000 - 1e-9);
    expect(Math.max(...xs, ...ys)).toBeLessThanOrEqual(4000 + 1e-9);
    // The first shape is filled in the foliage colour, the outline and strokes are black lines.
    expect([shapes[0]!.open, shapes[0]!.color]).toEqual([undefined, { r: 0, g: 0.5, b: 0, a: 1 }]);
    expect(shapes.slice(1).every((s) => s.open === true && s.color.r === 0 && s.color.g === 0)).toBe(true);
  });

  it("path data is scaled by radius/50 and moved by -radius; broken data answers the fault", () => {
    const [zigzag] = placedPath(ZIGZAG_PATH, 100) as { points: { x: number; y: number }[] }[];
    expect(zigzag!.points[0]).toEqual({ x: -58, y: -46 });
    expect((placedPath(BRANCHES_PATH, 50) as unknown[]).length).toBe(8);
    expect(typeof placedPath("m 1 2 q", 50)).toBe("string");
  });

  it("the stem handle stores stemPercentage = clamp(z / height, 0, 0.9); the stem radius handle moves on the ground plane", () => {
    const view = tree("rotation_tree").view();
    const editor = new HandleEditor(Mat4.identity(), TREE.handles!(view), view);
    const [crown, stem, radius] = editor.handles;
    editor.drag(stem!, new Vec3(0, -200, 20000));
    expect(view.float("stemPercentage")).toBe(0.9);
    editor.drag(stem!, new Vec3(0, -200, 2500));
    expect(view.float("stemPercentage")).toBe(0.25);
    editor.drag(radius!, new Vec3(450, 0, 0));
    expect(view.float("stemRadius")).toBe(450);
    editor.drag(crown!, new Vec3(0, 0, 12000));
    expect(view.float("height")).toBe(12000);
    expect(TREE.handles!(tree("billboard_tree").view())).toHaveLength(1);
  });

  it("the wireframe is the stem line and three 32-point ellipses", () => {
    const lines = TREE.wireframe!(tree("bubble_tree").view());
    expect(lines.map((line) => line.points.length)).toEqual([2, 32, 32, 32]);
  });
});
