// What solid combination results get: minimal simplification from 8
// triangles, the closing repair on request, face normals where corners lack one.
import { describe, expect, it } from "vitest";
import { Vec3 } from "../../platform/core/vec3";
import { TriMesh } from "../../render/mesh/tri_mesh";
import { CUBE_TRIANGLES, cube, flatFan, joined } from "../testing/engine_meshes";
import { analyse } from "./analysis";
import { finishSolidResult } from "./solid_result";
import { WeldedMesh } from "./welded_mesh";

describe("solid results", () => {
  it("re-triangulates flat fans of a result with 8 or more triangles", () => {
    expect(finishSolidResult(flatFan()).triangleCount).toBe(2);
  });

  it("closes an open result only when a closed one is asked for", () => {
    const open = cube(1, [0, 0, 0], CUBE_TRIANGLES.filter((_, i) => i !== 2 && i !== 3));
    expect(finishSolidResult(open).triangleCount).toBe(10);
    const closed = finishSolidResult(open, { closed: true });
    expect(analyse(WeldedMesh.fromMesh(closed)).watertightClass).toBe("manifold-watertight");
  });

  it("gives corners without a normal the face normal in a mesh with per-vertex attributes", () => {
    const mesh = new TriMesh(false);
    const a = mesh.addVertex(new Vec3(0, 0, 0)), b = mesh.addVertex(new Vec3(1, 0, 0)), c = mesh.addVertex(new Vec3(0, 1, 0), undefined, new Vec3(0, 0, -1));
    mesh.addTriangle(a, b, c);
    const result = finishSolidResult(mesh);
    expect(result.vertices!.map((v) => v.normal?.z)).toEqual([1, 1, -1]);
    expect(finishSolidResult(joined(cube())).hasNormals()).toBe(false);
  });
});
