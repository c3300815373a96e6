// The repairs on meshes with known defects; what "fillHoles" and
// "repairAll" close is also closed for the mesh library's WebAssembly build.
import { beforeAll, describe, expect, it } from "vitest";
import { toPlainMesh } from "../../render/mesh/plain_mesh";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { CUBE_TRIANGLES, cube, cup, joined, meshOf } from "../testing/engine_meshes";
import { loadTestModule } from "../testing/tessel_wasm";
import type { TesselModule } from "../wasm/tessel_module";
import { reportFromLongKey } from "../wire/classification_report";
import { classifyHeader, writeMeshRequest } from "../wire/mesh_request";
import { analyse } from "./analysis";
import { closingRepair } from "./closing_repair";
import { separateComponents } from "./separate_components";
import { runStructureOperation } from "./structure_operations";
import { WeldedMesh } from "./welded_mesh";

let tessel: TesselModule;
beforeAll(async () => {
  tessel = await loadTestModule();
});

const classify = (mesh: TriMesh) => analyse(WeldedMesh.fromMesh(mesh));
const libraryClassify = (mesh: TriMesh) => reportFromLongKey(new TextDecoder().decode(tessel.run(writeMeshRequest(classifyHeader(true), [toPlainMesh(mesh)]))));

const withoutTop = CUBE_TRIANGLES.filter((_, i) => i !== 2 && i !== 3);
const flippedSide = CUBE_TRIANGLES.map(([a, b, c], i) => (i === 4 || i === 5 ? ([a, c, b] as const) : ([a, b, c] as const)));

describe("mesh repairs", () => {
  it.each([
    { name: "a cube without its top face", mesh: () => cube(1, [0, 0, 0], withoutTop), op: "fillHoles" as const, triangles: 12, volume: 1 },
    { name: "a 257-vertex wavy rim (a fan)", mesh: () => cup(257), op: "fillHoles" as const, triangles: 514, volume: undefined },
    { name: "a 40-vertex wavy rim (near-planar pieces)", mesh: () => cup(40), op: "fillHoles" as const, triangles: 78, volume: undefined },
    { name: "a cube with a doubled face and no top", mesh: () => cube(1, [0, 0, 0], [...withoutTop, CUBE_TRIANGLES[0]!]), op: "repairAll" as const, triangles: 12, volume: 1 },
  ])("closes $name with $op, closed for the library too", ({ mesh, op, triangles, volume }) => {
    const result = runStructureOperation(mesh(), op);
    const ours = classify(result);
    expect([ours.watertightClass, ours.triangleCount, ours.isOrientable]).toEqual(["manifold-watertight", triangles, true]);
    if (volume !== undefined) expect(ours.volume).toBeCloseTo(volume, 12);
    expect(ours.volume).toBeGreaterThan(0);
    const theirs = libraryClassify(result);
    expect(theirs.watertightClass).toBe("manifold-watertight");
    expect(Math.abs(theirs.volume - ours.volume)).toBeLessThanOrEqual(1e-9);
  });

  it.each([
    { name: "a flipped face", mesh: () => cube(1, [0, 0, 0], flippedSide), volume: 1 },
    { name: "an inner shell wound like the outer", mesh: () => joined(cube(3), cube(1, [1, 1, 1])), volume: 26 },
  ])("fixWinding mends $name", ({ mesh, volume }) => {
    const report = classify(runStructureOperation(mesh(), "fixWinding"));
    expect(report.isOrientable).toBe(true);
    expect(report.volume).toBeCloseTo(volume, 12);
  });

  it("removeDuplicates halves doubled faces but keeps a face doubled the other way round", () => {
    const doubled = cube(1, [0, 0, 0], [...CUBE_TRIANGLES, ...CUBE_TRIANGLES]);
    expect(runStructureOperation(doubled, "removeDuplicates").triangleCount).toBe(12);
    const reversed = cube(1, [0, 0, 0], [...CUBE_TRIANGLES, ...CUBE_TRIANGLES.map(([a, b, c]) => [a, c, b] as const)]);
    expect(runStructureOperation(reversed, "removeDuplicates").triangleCount).toBe(24);
  });

  it("removeDegenerate turns a sliver on an edge of two neighbours into two triangles in each", () => {
    // The sliver (b, a, o) lies along a-b; o sits 5e-15 off the middle of the edge.
    const mesh = meshOf([[0, 0, 0], [1, 0, 0], [0.5, 5e-15, 0], [0.5, 1, 0], [0.5, -1, 0.5]], [[0, 1, 3], [1, 0, 4], [1, 0, 2]]);
    const result = runStructureOperation(mesh, "removeDegenerate");
    const report = classify(result);
    expect([report.triangleCount, report.degenerateTriangleCount]).toEqual([4, 0]);
  });

  it("weldSeams closes a crack where a long edge meets two shorter ones", () => {
    const mesh = meshOf([[0, 0, 0], [1, 0, 0], [0, 1, 0], [0, 0, 1], [0.5, 0, 0]], [[0, 2, 1], [0, 4, 3], [4, 1, 3], [0, 3, 2], [1, 2, 3]]);
    const report = classify(runStructureOperation(mesh, "weldSeams"));
    expect([report.watertightClass, report.tJunctionCount, report.triangleCount]).toEqual(["manifold-watertight", 0, 6]);
  });

  it("the closing repair returns a solid for an open cube and nothing for an empty mesh", () => {
    const closed = closingRepair(cube(1, [0, 0, 0], withoutTop));
    expect(closed && classify(closed).watertightClass).toBe("manifold-watertight");
    expect(closingRepair(meshOf([], []))).toBeUndefined();
  });

  it("separates two cubes into two meshes, largest first", () => {
    const parts = separateComponents(joined(cube(1, [5, 0, 0], withoutTop), cube()));
    expect(parts.map((p) => p.triangleCount)).toEqual([12, 10]);
    expect(separateComponents(cube()).length).toBe(1);
  });
});
