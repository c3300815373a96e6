// The facts "Export 3MF" shows and its split into one object per material.
import { describe, expect, it } from "vitest";
import { coloredTetrahedron } from "../formats/mesh/testing/fixtures";
import { summarizeMesh } from "../import/mesh_summary";
import { splitByMaterial, threeMfFacts } from "./threemf_export";

describe("the 3MF export's objects", () => {
  it("counts materials, colours and mixed triangles, and splits by material into open parts", () => {
    const mesh = coloredTetrahedron();
    // One corner of the floor turns red: a mixed triangle (its majority stays blue).
    mesh.vertices![0]!.material = mesh.vertices![3]!.material;
    expect(threeMfFacts([{ name: "t", mesh }])).toEqual({ triangles: 4, objects: 1, materialsPerObject: 2, mixedTriangles: 1, colors: 2 });
    const parts = splitByMaterial([{ name: "t", mesh }]);
    expect(parts.map((p) => [p.name, p.mesh.triangleCount])).toEqual([
      ["t 1", 1],
      ["t 2", 3],
    ]);
    expect(parts.every((p) => summarizeMesh(p.mesh).boundaryEdges > 0)).toBe(true);
  });
});
