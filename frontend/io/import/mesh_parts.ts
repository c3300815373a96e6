// Splitting a mesh's triangles into meshes by a key per triangle (its
// material, its connected part), each keeping the material table and copying
// the corners it uses; and the connected parts of a mesh, triangles joined
// where they share a position (the quick figures of "Import mesh").
import { TriMesh } from "../../render/mesh/tri_mesh";

/** One mesh per distinct key, in order of first use. */
export function splitTriangles(mesh: TriMesh, keyOf: (triangle: number) => number): TriMesh[] {
  const parts = new Map<number, { mesh: TriMesh; corners: Map<number, number> }>();
  for (let i = 0; i < mesh.triangleCount; i++) {
    const key = keyOf(i);
    let part = parts.get(key);
    if (part === undefined) {
      const copy = new TriMesh(mesh.isSingleMaterial());
      copy.materials = mesh.materials.copy();
      copy.materialIndex = mesh.materialIndex;
      part = { mesh: copy, corners: new Map() };
      parts.set(key, part);
    }
    const { mesh: target, corners } = part;
    const ids = [0, 1, 2].map((k) => {
      const index = mesh.triangles[i * 3 + k]!;
      let added = corners.get(index);
      if (added === undefined) {
        const vertex = mesh.vertices?.[index];
        added = target.addVertex(mesh.position(index), mesh.vertexMaterial(index), vertex?.normal);
        if (vertex?.uv) target.setUv(added, vertex.uv);
        corners.set(index, added);
      }
      return added;
    });
    target.addTriangle(ids[0]!, ids[1]!, ids[2]!);
  }
  return [...parts.values()].map((part) => part.mesh);
}

/** The connected part of every triangle (0, 1, ... in order of first triangle), joined through shared positions. */
export function partOfTriangles(mesh: TriMesh): number[] {
  const parent = Array.from({ length: mesh.triangleCount }, (_, i) => i);
  const find = (i: number): number => {
    while (parent[i] !== i) i = parent[i] = parent[parent[i]!]!;
    return i;
  };
  const owner = new Map<string, number>();
  for (let t = 0; t < mesh.triangleCount; t++) {
    for (let k = 0; k < 3; k++) {
      const p = mesh.position(mesh.triangles[t * 3 + k]!);
      const key = `${p.x},${p.y},${p.z}`;
      const other = owner.get(key);
      if (other === undefined) owner.set(key, t);
      else parent[find(other)] = find(t);
    }
  }
  const numbers = new Map<number, number>();
  return parent.map((_, t) => {
    const root = find(t);
    let n = numbers.get(root);
    if (n === undefined) numbers.set(root, (n = numbers.size));
    return n;
  });
}
