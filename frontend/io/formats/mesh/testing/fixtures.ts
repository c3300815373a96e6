// Small meshes shared by the format tests, and the comparison of a mesh with
// what an outside loader read.
import { Vec3 } from "../../../../platform/core/vec3";
import { Material } from "../../../../render/materials/material";
import { TriMesh } from "../../../../render/mesh/tri_mesh";

const RED = { r: 1, g: 0, b: 0, a: 1 };
const BLUE = { r: 0, g: 0, b: 1, a: 1 };

/** A closed tetrahedron of 10 mm edges at the origin: three red faces and a blue floor. */
export function coloredTetrahedron(): TriMesh {
  const mesh = new TriMesh(false);
  const red = mesh.materials.add(new Material(RED));
  const blue = mesh.materials.add(new Material(BLUE));
  const p = [new Vec3(0, 0, 0), new Vec3(10, 0, 0), new Vec3(0, 10, 0), new Vec3(0, 0, 10)];
  const faces: [number, number, number, number][] = [
    [0, 2, 1, blue],
    [0, 1, 3, red],
    [1, 2, 3, red],
    [2, 0, 3, red],
  ];
  for (const [a, b, c, material] of faces) {
    const i = mesh.addVertex(p[a]!, material);
    mesh.addVertex(p[b]!, material);
    mesh.addVertex(p[c]!, material);
    mesh.addTriangle(i, i + 1, i + 2);
  }
  return mesh;
}

export interface LoadedGeometry {
  triangles: number;
  min: [number, number, number];
  max: [number, number, number];
}

/** Triangle count and bounds of a mesh, in the form the loader checks compare. */
export function geometryOf(mesh: TriMesh): LoadedGeometry {
  const box = mesh.bounds();
  return { triangles: mesh.triangleCount, min: [box.lower.x, box.lower.y, box.lower.z], max: [box.upper.x, box.upper.y, box.upper.z] };
}
