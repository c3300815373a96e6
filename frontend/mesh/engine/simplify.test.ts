// The three simplifiers on flat fans, textured fans and spheres.
import { describe, expect, it } from "vitest";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { flatFan, meshOf, sphere } from "../testing/engine_meshes";
import { analyse, boundaryLoops } from "./analysis";
import { simplifyLossy } from "./lossy_simplify";
import { needsPostBooleanSimplification } from "./simplify";
import { runStructureOperation } from "./structure_operations";
import { WeldedMesh } from "./welded_mesh";

const area = (mesh: TriMesh) => analyse(WeldedMesh.fromMesh(mesh), false).surfaceArea;

describe("simplifiers", () => {
  it.each([
    { op: "simplifyMinimal" as const, mesh: () => flatFan(), triangles: 2 },
    // No two neighbouring vertices are interior: nothing to collapse.
    { op: "simplify" as const, mesh: () => flatFan(), triangles: 8 },
    { op: "simplifyMinimal" as const, mesh: () => flatFan((x, y) => [0.25 + 2 * x, 0.5 - y]), triangles: 2 },
  ])("$op of an 8-triangle flat fan leaves $triangles triangles and the same square", ({ op, mesh, triangles }) => {
    const result = runStructureOperation(mesh(), op);
    expect(result.triangleCount).toBe(triangles);
    expect(area(result)).toBeCloseTo(1, 12);
    expect(result.bounds().upper.x).toBe(1);
  });

  it("simplifyMinimal keeps the vertices of a uv seam", () => {
    // The uvs jump across the vertical middle line; the midpoints of the two other sides go.
    const result = runStructureOperation(flatFan((x, y, centroidX) => [centroidX < 0.5 ? x : x + 3, y]), "simplifyMinimal");
    const positions = new Set(Array.from({ length: result.vertexCount }, (_, i) => `${result.position(i).x},${result.position(i).y}`));
    expect([...["0.5,0", "0.5,0.5", "0.5,1"].map((p) => positions.has(p)), positions.has("1,0.5"), positions.has("0,0.5")]).toEqual([true, true, true, false, false]);
    expect(area(result)).toBeCloseTo(1, 12);
  });

  it("simplifyLossy brings a 10,000-triangle sphere down to its target of 100", () => {
    const ball = sphere(51, 100);
    expect(ball.triangleCount).toBe(10000);
    const result = runStructureOperation(ball, "simplifyLossy", { target: 100 });
    expect(result.triangleCount).toBe(100);
    expect(analyse(WeldedMesh.fromMesh(result), false).watertightClass).toBe("manifold-watertight");
  });

  it("with only a maximum error stops before the error grows beyond it, never below 1 triangle", () => {
    const ball = sphere(12, 16);
    expect(runStructureOperation(ball, "simplifyLossy", { maxerr: 1e-9 }).triangleCount).toBe(ball.triangleCount);
    const coarse = runStructureOperation(ball, "simplifyLossy", { maxerr: 0.05 }).triangleCount;
    expect(coarse).toBeLessThan(ball.triangleCount);
    expect(coarse).toBeGreaterThan(4);
    const tetra = meshOf([[0, 0, 0], [1, 0, 0], [0, 1, 0], [0, 0, 1]], [[0, 2, 1], [0, 1, 3], [0, 3, 2], [1, 2, 3]]);
    expect(runStructureOperation(tetra, "simplifyLossy", { maxerr: 1e9 }).triangleCount).toBeGreaterThanOrEqual(1);
  });

  it("ends when the candidate heap runs empty before the target", () => {
    const ball = sphere(6, 8);
    const welded = WeldedMesh.fromMesh(ball);
    expect(simplifyLossy(welded, { target: 1, maxError: 1e-6 })).toBe(ball.triangleCount);
  });

  it("keeps an open boundary in place", () => {
    // A bumpy open grid over the unit square.
    const n = 12;
    const positions: number[][] = [];
    for (let j = 0; j <= n; j++) for (let i = 0; i <= n; i++) positions.push([i / n, j / n, 0.05 * Math.sin(i) * Math.cos(j)]);
    const triangles: number[][] = [];
    for (let j = 0; j < n; j++)
      for (let i = 0; i < n; i++) {
        const a = j * (n + 1) + i;
        triangles.push([a, a + 1, a + n + 2], [a, a + n + 2, a + n + 1]);
      }
    const result = runStructureOperation(meshOf(positions, triangles), "simplifyLossy", { target: 60 });
    expect(result.triangleCount).toBeLessThanOrEqual(60);
    const welded = WeldedMesh.fromMesh(result);
    const onOutline = (w: number) => {
      const p = welded.point(w);
      return [p.x, p.y].some((x) => Math.abs(x) < 1e-12 || Math.abs(x - 1) < 1e-12);
    };
    const loops = boundaryLoops(welded);
    expect(loops.length).toBe(1);
    expect(loops[0]!.every(onOutline)).toBe(true);
  });

  it("asks for the post-boolean simplification above 200 triangles and 1.1 x the inputs", () => {
    expect([needsPostBooleanSimplification(201, 100), needsPostBooleanSimplification(200, 10), needsPostBooleanSimplification(300, 280)]).toEqual([true, false, false]);
  });
});
