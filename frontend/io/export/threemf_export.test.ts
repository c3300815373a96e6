// The facts "Export 3MF" shows, its split into one object per material and
// the repair for printing before writing.
import { describe, expect, it } from "vitest";
import { Vec3 } from "../../platform/core/vec3";
import { TriMesh } from "../../render/mesh/tri_mesh";
import { coloredTetrahedron } from "../formats/mesh/testing/fixtures";
import { summarizeMesh } from "../import/mesh_summary";
import { repairAllForPrinting, repairForPrinting } from "./print_repair";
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

describe("the 3MF export's repair for printing", () => {
  const open = () => {
    const mesh = coloredTetrahedron();
    mesh.triangles = mesh.triangles.slice(3);
    return mesh;
  };

  it("closes the holes and snaps corners onto their welded positions", () => {
    const mesh = open();
    // A corner a hair beside its twins welds onto them and is written at their place.
    mesh.vertices![3]!.position = mesh.vertices![3]!.position.add(new Vec3(1e-9, 0, 0));
    const repaired = repairForPrinting(mesh);
    expect([repaired.holesClosed, repaired.trianglesRemoved, repaired.mesh.triangleCount]).toEqual([1, 0, 4]);
    expect(summarizeMesh(repaired.mesh).boundaryEdges).toBe(0);
    const distinct = new Set(Array.from({ length: repaired.mesh.vertexCount }, (_, i) => repaired.mesh.position(i)).map((p) => `${p.x},${p.y},${p.z}`));
    expect(distinct.size).toBe(4);
  });

  it("counts removed triangles, drops emptied objects and stops between objects", async () => {
    const doubled = coloredTetrahedron();
    doubled.triangles.push(...doubled.triangles.slice(0, 3));
    const empty = new TriMesh(false);
    const totals = await repairAllForPrinting([{ name: "d", mesh: doubled }, { name: "e", mesh: empty }, { name: "o", mesh: open() }], () => false);
    expect(totals!.objects.map((o) => [o.name, o.mesh.triangleCount])).toEqual([["d", 4], ["o", 4]]);
    expect([totals!.holesClosed, totals!.trianglesRemoved]).toEqual([1, 1]);
    let asked = 0;
    expect(await repairAllForPrinting([{ name: "o", mesh: open() }, { name: "p", mesh: open() }], () => asked++ > 0)).toBeUndefined();
  });
});
