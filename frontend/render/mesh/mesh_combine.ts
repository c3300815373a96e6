// Combining and splitting triangle meshes: appending one mesh to another
// (keeping single-material mode while the materials agree), merging a list and
// splitting by triangle material.
import type { Mat4 } from "../../platform/core/mat4";
import { defaultMaterial, materialsEqual } from "../materials/material";
import { TriMesh, copyVertex } from "./tri_mesh";

/** Appends `source` (transformed by `transform` when given) to `target` and answers `target`. */
export function appendMesh(target: TriMesh, source: TriMesh, transform?: Mat4): TriMesh {
  let from = transform ? source.transformed(transform) : source;
  let privateCopy = from !== source;
  const offset = target.vertexCount;
  target.changed();
  if (target.positions && from.positions) {
    if (target.positions.length === 0) {
      const material = from.material();
      if (material) target.setMaterial(material);
    }
    const a = target.material();
    const b = from.material();
    if (a && b && materialsEqual(a, b)) {
      target.positions.push(...from.positions);
      for (const index of from.triangles) target.triangles.push(index + offset);
      return target;
    }
  }
  target.toPerVertex();
  if (from.positions) {
    if (!privateCopy) from = from.clone();
    privateCopy = true;
    from.toPerVertex();
  }
  const map = from.materials.entries.map((material) => target.materials.add(material));
  for (const vertex of from.vertices!) {
    const copy = copyVertex(vertex);
    copy.material = map[vertex.material] ?? target.materials.add(defaultMaterial());
    target.vertices!.push(copy);
  }
  for (const index of from.triangles) target.triangles.push(index + offset);
  return target;
}

/** A new per-vertex mesh holding every non-empty mesh of the list, in order. */
export function mergeMeshes(meshes: readonly (TriMesh | undefined)[]): TriMesh {
  const merged = new TriMesh(false);
  for (const mesh of meshes) if (mesh && !mesh.isEmpty()) appendMesh(merged, mesh);
  return merged;
}

/** One mesh per triangle material, in order of first appearance; a single-material mesh gives a copy of itself. */
export function splitByMaterial(mesh: TriMesh | undefined): TriMesh[] {
  if (!mesh || mesh.isEmpty()) return [];
  if (mesh.isSingleMaterial()) return [mesh.clone()];
  const groups = new Map<number, number[]>();
  for (let t = 0; t < mesh.triangleCount; t++) {
    const material = mesh.triangleMaterial(t);
    let list = groups.get(material);
    if (!list) groups.set(material, (list = []));
    list.push(t);
  }
  const parts: TriMesh[] = [];
  for (const [material, triangles] of groups) {
    const part = new TriMesh(false);
    const source = mesh.materials.get(material);
    const index = source ? part.materials.add(source) : 0;
    const remap = new Map<number, number>();
    for (const t of triangles) {
      for (let k = 0; k < 3; k++) {
        const old = mesh.triangles[t * 3 + k]!;
        let next = remap.get(old);
        if (next === undefined) {
          const copy = copyVertex(mesh.vertices![old]!);
          copy.material = index;
          next = part.vertices!.push(copy) - 1;
          remap.set(old, next);
        }
        part.triangles.push(next);
      }
    }
    parts.push(part);
  }
  return parts;
}
