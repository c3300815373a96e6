import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { labelKeys } from "../../objects/framework/label_keys";
import { Vec3 } from "../../platform/core/vec3";
import { scaleMatrix } from "../../document/elements/pose_matrix";
import type { DocumentNode } from "../../document/syntax/document_node";
import { BAD_INTERVAL, contourLevels, contourLines, MAX_CONTOUR_LEVELS, terrainContours } from "./contours";
import { decodeHeights, defaultHill, encodeHeights, type HeightGrid } from "./height_grid";
import { ParametricTerrain, TERRAIN } from "./parametric_terrain";
import { LINE_LIFT, OUTLINE_3D, outlineLines } from "./terrain_lines";
import { buildTerrainMesh, paletteColor, paletteLevel, type TerrainLook } from "./terrain_mesh";
import { Material } from "../../render/materials/material";
import { newMaterialData } from "../../document/properties/material_value";
import { Mat4 } from "../../platform/core/mat4";
import { planShapeDrawing } from "../../editor/kinds/plan_shape_drawing";
import { DrawingWithUnselectedPart } from "../../editor/core/element_kinds";
import { ParametricKind } from "../../editor/kinds/parametric_kind";
import { LINES, type RenderMesh } from "../../render/scene/render_mesh";

function terrain(parameters: Record<string, [string, unknown]>): ParametricTerrain {
  const made = new ParametricTerrain();
  for (const [name, [type, value]] of Object.entries(parameters)) made.parameters.set(name, type, value);
  return made;
}

function storedParameter(node: DocumentNode, name: string): string | undefined {
  const parameters = (node._items as DocumentNode[]).find((item) => item._type === "parameters")!;
  return (parameters._items as DocumentNode[]).find((item) => item["id"] === name)?.["value"] as string | undefined;
}

function grid(resX: number, resY: number, height: (i: number, j: number) => number): HeightGrid {
  const values = new Float32Array((resX + 1) * (resY + 1));
  for (let j = 0; j <= resY; j++) for (let i = 0; i <= resX; i++) values[j * (resX + 1) + i] = height(i, j);
  return { resX, resY, values };
}

const hex = (c: { r: number; g: number; b: number }) => "#" + [c.r, c.g, c.b].map((v) => Math.round(v * 255).toString(16).padStart(2, "0")).join("");

describe("terrain heights", () => {
  it("reads a 32 x 32 grid into a 64 x 64 element, resampled, and writes it back as 64x64", () => {
    const stored = encodeHeights(grid(32, 32, (i, j) => 100 + 10 * i + j));
    const block = terrain({ heights: ["s", stored], heightsRes: ["s", "32x32"] });
    expect(block.isPending()).toBe(true);
    expect(block.heightAt(25000, 25000)).toBeCloseTo(100 + 160 + 16, 3);
    const node = block.toNode();
    expect(storedParameter(node, "heightsRes")).toBe("64x64");
    const written = decodeHeights(storedParameter(node, "heights")!, 64, 64);
    expect(typeof written === "string" ? written : written.values[65 * 64 + 64]).toBeCloseTo(100 + 320 + 32, 3);
    const reread = new ParametricTerrain();
    reread.read(node);
    expect([reread.isPending(), reread.showsFallback(), reread.heights().values[1]]).toEqual([false, false, expect.closeTo(105, 3)]);
  });

  const bad: [string, string, string][] = [
    ["not base64", "***", "not base64"],
    ["too few values", encodeHeights(grid(2, 2, () => 1)), "9 values for a 64 x 64 grid"],
    ["a NaN", encodeHeights(grid(64, 64, (i) => (i === 3 ? NaN : 1))), "value 3 is not a number"],
  ];
  it.each(bad)("shows the default hill for invalid heights (%s) and saves the text unchanged", (_name, text, fault) => {
    expect(decodeHeights(text, 64, 64)).toContain(fault);
    const block = terrain({ heights: ["s", text] });
    expect([block.showsFallback(), block.isPending()]).toEqual([true, false]);
    expect(block.heights().values[32 * 65 + 32]).toBeCloseTo(5000, 3);
    expect(storedParameter(block.toNode(), "heights")).toBe(text);
  });

  it("voids every height that is not positive when one is negative", () => {
    const decoded = decodeHeights(encodeHeights(grid(2, 1, (i) => [5, 0, -1][i]!)), 2, 1) as HeightGrid;
    expect([...decoded.values]).toEqual([5, 0, 0, 5, 0, 0]);
    expect([...(decodeHeights(encodeHeights(grid(1, 1, () => 0)), 1, 1) as HeightGrid).values]).toEqual([0, 0, 0, 0]);
    const block = terrain({ resX: ["i", 2], resY: ["i", 1] });
    block.setHeights(Float32Array.from([3, -2, 0.5, 0, 4, 1]));
    expect([...block.heights().values]).toEqual([3, 0, 0.5, 0, 4, 1]);
  });

  it("makes the default hill for a block without heights: the 50 m block peaks at 5000 with corners at 676.68, pending", () => {
    const block = new ParametricTerrain();
    const values = block.heights().values;
    expect([block.isPending(), values[32 * 65 + 32], values[0], values[64]]).toEqual([true, expect.closeTo(5000, 3), expect.closeTo(676.68, 2), expect.closeTo(676.68, 2)]);
    expect(defaultHill(100, 50, 2, 2).values[4]).toBeCloseTo(5, 6);
  });

  it("transposes the grid on a mirror, swapping sizes and resolutions; refused while the fallback is shown", () => {
    const block = terrain({ sizeX: ["f", 2000], sizeY: ["f", 1000], resX: ["i", 2], resY: ["i", 1] });
    block.setHeights(Float32Array.from([1, 2, 3, 4, 5, 6]));
    expect(block.transpose()).toBe(true);
    const view = block.view();
    expect([view.float("sizeX"), view.float("sizeY"), view.int("resX"), view.int("resY"), view.choice("textureOrientation")]).toEqual([1000, 2000, 1, 2, "transposed"]);
    expect([...block.heights().values]).toEqual([1, 4, 2, 5, 3, 6]);
    expect(terrain({ heights: ["s", "x"] }).transpose()).toBe(false);
  });

  it("mirrors a block in place: each height stays over its mirrored point", () => {
    const block = terrain({ sizeX: ["f", 2000], sizeY: ["f", 1000], resX: ["i", 2], resY: ["i", 1] });
    block.setHeights(Float32Array.from([1, 2, 3, 4, 5, 6]));
    const copy = block.transformedCopy(scaleMatrix(-1, 1, 1)) as ParametricTerrain;
    const local = (x: number, y: number) => copy.worldTransform(true).inverse()!.applyToPoint(new Vec3(x, y, 0));
    for (const [x, y, h] of [[-2000, 0, 3], [0, 1000, 4], [-1000, 1000, 5]] as const) {
      const at = local(x, y);
      expect(copy.heightAt(at.x, at.y)).toBeCloseTo(h, 6);
    }
    expect(terrain({ heights: ["s", "x"] }).transformedCopy(scaleMatrix(-1, 1, 1))).toBeUndefined();
  });
});

describe("terrain mesh", () => {
  const look = (palette = "none"): TerrainLook => ({
    sizeX: 300,
    sizeY: 300,
    palette,
    paletteBaseHeight: 0,
    paletteSpan: 5000,
    top: new Material(),
    wall: new Material({ r: 1, g: 0, b: 0, a: 1 }),
    bottom: new Material({ r: 0, g: 0, b: 1, a: 1 }),
    transposedTexture: false,
  });

  it("skips triangles whose three corners are void, in top and bottom, and walls whose two ends are void", () => {
    const full = buildTerrainMesh(grid(1, 1, () => 10), look());
    // Top 2 + bottom 2 + four walls of 2.
    expect(full.triangleCount).toBe(12);
    // Corners (0,0), (1,0), (1,1) void: the first top triangle and its bottom copy go; the wall along y = 0 goes, x = 300 loses one triangle each... both ends void there too.
    const holed = buildTerrainMesh(grid(1, 1, (i, j) => (i === 0 && j === 1 ? 10 : 0)), look());
    expect(holed.triangleCount).toBe(2 + 2);
  });

  it("gives a flat cell at the base height alpine #4a6b33 and a 55° slope #706c66", () => {
    expect(hex(paletteColor("alpine", 0, 0))).toBe("#4a6b33");
    expect(paletteLevel(0, 1, 0, 5000)).toBe(0);
    expect(paletteLevel(0, Math.cos((55 * Math.PI) / 180), 0, 5000)).toBe(7);
    expect(hex(paletteColor("alpine", 0, 7))).toBe("#706c66");
    expect(hex(paletteColor("alpine", 63, 0))).toBe("#fafcff");
    const flat = buildTerrainMesh(grid(2, 2, () => 1e-3 + 1), look("alpine"));
    expect(hex(flat.materials.get(flat.vertexMaterial(4))!.color)).toBe("#4a6b33");
  });
});

describe("terrain contours", () => {
  it("rejects a non-positive interval and caps the levels", () => {
    expect(contourLevels(0, 100, 0, 0)).toBe(BAD_INTERVAL);
    expect(contourLevels(5, 31, 0, 10)).toEqual([10, 20, 30]);
    expect((contourLevels(0, 1e9, 0, 1) as number[]).length).toBe(MAX_CONTOUR_LEVELS);
  });

  it("draws one closed ring round a peak and decides saddles by the mean height", () => {
    const peak = grid(2, 2, (i, j) => (i === 1 && j === 1 ? 10 : 0));
    const [ring] = contourLines(peak, 2, 2, 5);
    expect(ring!.length).toBe(5);
    expect(ring![0]).toEqual(ring![4]);
    // Corners (0, 0) and (1, 1) high: a high middle joins them and cuts off the low corners, a low one cuts off the high corners.
    const saddle = (middle: number) => contourLines({ resX: 1, resY: 1, values: Float32Array.from([middle, 0, 0, middle]) }, 1, 1, 5).map((line) => line.map((p) => `${+p.x.toFixed(3)},${+p.y.toFixed(3)}`).sort().join(" ")).sort();
    expect(saddle(10)).toEqual(["0,0.5 0.5,1", "0.5,0 1,0.5"]);
    expect(saddle(6)).toEqual(["0,0.167 0.167,0", "0.833,1 1,0.833"]);
    const levels = terrainContours(peak, 2, 2, 0, 4);
    expect(typeof levels === "string" ? levels : levels.map((l) => l.level)).toEqual([0, 4, 8]);
  });
});

describe("terrain labels", () => {
  it.each(["de", "en", "es", "fr", "it", "zh"])("%s names the type, its kind, every parameter and option", (language) => {
    const table = (JSON.parse(readFileSync(join(dirname(fileURLToPath(import.meta.url)), "..", "..", "assets", "i18n", `${language}.json`), "utf8")) as { app: Record<string, { text: string }> }).app;
    const type = TERRAIN.typeName;
    const keys = [labelKeys.type(type), labelKeys.variant(type), ...TERRAIN.kinds.map((kind) => labelKeys.kind(type, kind.id))];
    for (const declaration of TERRAIN.kinds.flatMap((kind) => kind.declarations)) {
      keys.push(labelKeys.parameter(type, declaration.name), ...(declaration.options ?? []).map((option) => labelKeys.option(type, declaration.name, option)));
    }
    expect(keys.filter((key) => !(table[key]?.text ?? ""))).toEqual([]);
  });
});

describe("terrain lines in 3-D", () => {
  it("runs the outline round the border at the heights, broken where a border point is void; none for a wholly void block", () => {
    const runs = outlineLines(grid(2, 1, (i, j) => 10 * i + j + 1), 200, 100);
    expect(runs.length).toBe(1);
    expect(runs[0]!.map((p) => [p.x, p.y, p.z - LINE_LIFT])).toEqual([[0, 0, 1], [100, 0, 11], [200, 0, 21], [200, 100, 22], [100, 100, 12], [0, 100, 2], [0, 0, 1]]);
    // A void at (1, 0) breaks the bottom edge: one run from (2, 0) round to (0, 0).
    const broken = outlineLines(grid(2, 1, (i, j) => (i === 1 && j === 0 ? 0 : 5)), 200, 100);
    expect(broken.map((run) => run.map((p) => [p.x, p.y]))).toEqual([[[200, 0], [200, 100], [100, 100], [0, 100], [0, 0]]]);
    expect(outlineLines(grid(2, 2, () => 0), 200, 200)).toEqual([]);
  });

  it("adds the contour lines at their levels in the contour colour only with show3dContours", () => {
    const plain = terrain({ sizeX: ["f", 50000], sizeY: ["f", 50000] });
    expect(plain.sceneLines().every((line) => line.color === OUTLINE_3D && line.unselectedOnly === true)).toBe(true);
    const withContours = terrain({ sizeX: ["f", 50000], sizeY: ["f", 50000], show3dContours: ["b", true], contourInterval: ["f", 1000] });
    const contours = withContours.sceneLines().filter((line) => line.color !== OUTLINE_3D);
    expect(contours.length > 0 && contours.every((line) => line.unselectedOnly !== true)).toBe(true);
    const levels = new Set(contours.flatMap((line) => line.points.map((p) => Math.round(p.z - LINE_LIFT))));
    expect([...levels].every((z) => z % 1000 === 0)).toBe(true);
    expect(levels.has(1000) && levels.has(4000)).toBe(true);
  });
});

describe("terrain's 3-D drawing", () => {
  it("puts the outline into the part shown only while unselected and keeps the contour lines with the body; the part follows a move", () => {
    const block = terrain({ sizeX: ["f", 50000], sizeY: ["f", 50000], show3dContours: ["b", true], contourInterval: ["f", 1000] });
    const drawing = new ParametricKind(undefined).drawing(block);
    if (!(drawing instanceof DrawingWithUnselectedPart)) throw new Error("no unselected part");
    const colours = (meshes: readonly RenderMesh[]) => new Set(meshes.filter((m) => m.primitive === LINES).flatMap((m) => Array.from({ length: m.vertexCount }, (_, i) => [...m.colors.subarray(4 * i, 4 * i + 4)].map((c) => Math.round(c * 100)).join(","))));
    const outline = [OUTLINE_3D.r, OUTLINE_3D.g, OUTLINE_3D.b, OUTLINE_3D.a].map((c) => Math.round(c * 100)).join(",");
    expect([...colours(drawing.unselectedPart.meshes())]).toEqual([outline]);
    const body = colours(drawing.meshes());
    expect(body.size > 0 && !body.has(outline)).toBe(true);
    const left = drawing.unselectedPart.bounds().lower.x;
    drawing.transformBy(Mat4.translation(1000, 0, 0));
    expect(drawing.unselectedPart.bounds().lower.x).toBeCloseTo(left + 1000);
  });
});

describe("terrain in the plan view", () => {
  const top = { ...newMaterialData(), color: { r: 1, g: 1, b: 1, a: 1 }, texture: "air" };
  const pictureOf = (parameters: Record<string, [string, unknown]>) => terrain({ sizeX: ["f", 2000], sizeY: ["f", 1000], top: ["material", top], ...parameters }).planShapes()!.find((shape) => shape.texture !== undefined)?.texture;
  it.each<[string, Record<string, [string, unknown]>, number[][]]>([
    ["standard", {}, [[0, 1], [1, 1], [1, 0], [0, 0]]],
    ["transposed", { textureOrientation: ["s", "transposed"] }, [[0, 1], [0, 0], [1, 0], [1, 1]]],
  ])("lays the top's picture over the block, %s", (_, extra, uvs) => {
    expect(pictureOf({ ...extra })).toEqual({ id: "air", uvs });
  });
  it.each<[string, Record<string, [string, unknown]>]>([
    ["with a palette", { surfacePalette: ["s", "alpine"] }],
    ["with show2dTexture off", { show2dTexture: ["b", false] }],
  ])("draws no picture %s", (_, extra) => {
    expect(pictureOf({ ...extra })).toBeUndefined();
  });
  it("draws the picture as a textured buffer under the outline", () => {
    const block = terrain({ sizeX: ["f", 2000], sizeY: ["f", 1000], top: ["material", top] });
    const meshes = planShapeDrawing(block.planShapes()!, Mat4.identity(), 0);
    // The faint area fill, the picture's two triangles, then the lines (the area's edge and the outline).
    expect(meshes.map((mesh) => [mesh.indexCount, [...new Set(mesh.textureIds)]])).toEqual([
      [6, []],
      [6, ["air"]],
      [16, []],
    ]);
  });
});
