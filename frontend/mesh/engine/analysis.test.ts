// The welded structure and the analysis on the edge cases of welding,
// holes, non-manifold edges, T-junctions and bad input.
import { describe, expect, it } from "vitest";
import { Vec3 } from "../../platform/core/vec3";
import { TriMesh } from "../../render/mesh/tri_mesh";
import { CUBE_POSITIONS, CUBE_TRIANGLES, cube, joined, meshOf } from "../testing/engine_meshes";
import { analyse } from "./analysis";
import { checkWeldedVertexCount, directedEdgeKey, edgeKey } from "./edge_map";
import { WeldedMesh } from "./welded_mesh";

const classify = (mesh: TriMesh, search = true) => analyse(WeldedMesh.fromMesh(mesh), search);

describe("welded mesh analysis", () => {
  it("welds a cube whose corner is doubled 1e-9 apart to 8 positions, closed with volume 1", () => {
    const positions = [...CUBE_POSITIONS, [1 + 1e-9, 1, 1]];
    const triangles = CUBE_TRIANGLES.map((t, i) => (i === 2 ? [4, 5, 8] : t));
    const report = classify(meshOf(positions, triangles));
    expect([report.positionCount, report.watertightClass, report.triangleCount]).toEqual([8, "manifold-watertight", 12]);
    expect(report.volume).toBeCloseTo(1, 12);
  });

  it.each([
    { name: "cube without its top face", mesh: cube(1, [0, 0, 0], CUBE_TRIANGLES.filter((_, i) => i !== 2 && i !== 3)), wc: "non-watertight", holes: [4], nme: 0 },
    { name: "two cubes sharing an edge", mesh: joined(cube(), cube(1, [1, 1, 0])), wc: "watertight", holes: [], nme: 1 },
  ])("$name", ({ mesh, wc, holes, nme }) => {
    const report = classify(mesh);
    expect(report.watertightClass).toBe(wc);
    expect(report.holes.map((h) => h.edgeCount)).toEqual(holes);
    expect(report.nonManifoldEdgeCount).toBe(nme);
    if (holes.length > 0) expect(report.holes[0]!.perimeter).toBeCloseTo(4, 12);
  });

  it("counts a T-junction seam as watertight and reports -1 intersections with the search off", () => {
    const mesh = meshOf([[0, 0, 0], [1, 0, 0], [0, 1, 0], [0, 0, 1], [0.5, 0, 0]], [[0, 2, 1], [0, 4, 3], [4, 1, 3], [0, 3, 2], [1, 2, 3]]);
    const report = classify(mesh, false);
    expect([report.watertightClass, report.tJunctionCount, report.selfIntersectionCount]).toEqual(["watertight", 1, -1]);
  });

  it("reads NaN and -0 as +0 and never welds an infinite corner", () => {
    const mesh = meshOf([[NaN, 0, 0], [1, -0, 0], [0, 1, 0], [Infinity, 0, 0], [Infinity, 0, 0]], [[0, 1, 2]]);
    const welded = WeldedMesh.fromMesh(mesh);
    expect([...welded.cornerPositions.slice(0, 6)]).toEqual([0, 0, 0, 1, 0, 0]);
    expect(Object.is(welded.cornerPositions[4], -0)).toBe(false);
    expect(welded.weldedCount).toBe(5);
    expect(classify(mesh).bounds.upper.x).toBe(Infinity);
  });

  it("refuses a triangle that names a corner the mesh lacks, before building anything", () => {
    const mesh = new TriMesh(true);
    mesh.addVertex(new Vec3(0, 0, 0));
    mesh.addTriangle(0, 1, 7);
    expect(() => WeldedMesh.fromMesh(mesh)).toThrow("welded mesh: triangle 0 names corner 1, but the mesh has 1 corners");
  });

  it("refuses more welded vertices than edge keys keep apart (2^25)", () => {
    expect(() => checkWeldedVertexCount(2 ** 25)).not.toThrow();
    expect(() => checkWeldedVertexCount(2 ** 25 + 1)).toThrow("mesh too large for the script engine: 33554433 vertices");
    const last = 2 ** 25 - 1;
    expect(directedEdgeKey(last, last - 1)).toBeLessThan(2 ** 53);
    expect(directedEdgeKey(last, last - 1) - directedEdgeKey(last - 1, last)).toBe(1);
    expect(edgeKey(last - 1, last)).not.toBe(edgeKey(last - 2, last));
  });

  it("turns a structure back into a mesh without removed triangles and unused corners", () => {
    const mesh = joined(cube(), meshOf([[5, 5, 5]], []));
    const welded = WeldedMesh.fromMesh(mesh);
    welded.removeTriangle(0);
    const back = welded.toMesh();
    expect([back.triangleCount, back.vertexCount]).toEqual([11, 8]);
  });
});

describe("welded mesh edits for the mesh editor", () => {
  it("collapseEdge removes an edge-midpoint vertex of a flat strip and refuses a non-edge", () => {
    // Two rows of a flat strip; vertex 1 sits in the middle of the bottom edge 0-2.
    const mesh = meshOf([[0, 0, 0], [0.5, 0, 0], [1, 0, 0], [0, 1, 0], [1, 1, 0]], [[0, 1, 3], [1, 4, 3], [1, 2, 4]]);
    const welded = WeldedMesh.fromMesh(mesh);
    expect(welded.collapseEdge(0, 4)).toBe(false);
    expect(welded.collapseEdge(0, 1)).toBe(true);
    expect(welded.liveCount).toBe(2);
    expect(analyse(WeldedMesh.fromMesh(welded.toMesh())).surfaceArea).toBeCloseTo(1, 12);
  });

  it("a vertex merged away is never found again, the vertex next to it still is", () => {
    // The strip again; vertex 1 is merged into 0, vertex 2 lies 0.5 from it.
    const welded = WeldedMesh.fromMesh(meshOf([[0, 0, 0], [0.5, 0, 0], [1, 0, 0], [0, 1, 0], [1, 1, 0]], [[0, 1, 3], [1, 4, 3], [1, 2, 4]]));
    welded.merge(1, 0);
    expect(welded.findWelded(0.5, 0, 0)).toBe(-1);
    expect(welded.weldedWithin(0.5, 0, 0, 0.6).sort()).toEqual([0, 2]);
    expect(welded.weldPoint(0.5, 0, 0)).toBe(5);
    expect(welded.findWelded(1, 0, 0)).toBe(2);
  });

  it("quantize snaps to the grid and welds the vertices that meet there", () => {
    const mesh = meshOf([[0, 0, 0], [1, 0, 0], [0, 1, 0], [0.3e-6, 0.2e-6, 0]], [[0, 1, 2], [3, 1, 2]]);
    const welded = WeldedMesh.fromMesh(mesh, { tolerance: 1e-9 });
    expect(welded.weldedCount).toBe(4);
    expect(welded.quantize(1e-6)).toBe(0);
    expect(welded.liveCount).toBe(2);
    expect(analyse(welded).duplicateTriangleCount).toBe(1);
    expect([welded.dead[3], welded.cornerWeld[3], welded.cornerPositions[9]]).toEqual([1, 0, 0]);
  });
});
