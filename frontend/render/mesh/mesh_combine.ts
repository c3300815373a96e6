// Combining and splitting triangle meshes: appending one mesh to another
// (keeping single-material mode while the materials agree), merging a list and
// splitting by triangle material.
import type { Mat4 } from "../../platform/core/mat4";
import { defaultMaterial, materialsEqual } from "../materials/material";
import { TriMesh, copyVertex, linearDeterminant, meshMove, type MeshMove } from "./tri_mesh";

/** Appends `source` (transformed by `transform` when given) to `target` and answers `target`. */
export function appendMesh(target: TriMesh, source: TriMesh, transform?: Mat4): TriMesh {
  const from = transform ? source.transformed(transform) : source;
  if (target.isSingleMaterial() && from.isSingleMaterial()) {
    if (target.vertexCount === 0) {
      const material = from.material();
      if (material) target.setMaterial(material);
    }
    const a = target.material();
    const b = from.material();
    if (a && b && materialsEqual(a, b)) {
      target.appendPositionsOf(from);
      return target;
    }
  }
  target.toPerVertex();
  appendPerVertex(target, from);
  return target;
}

/** Appends `source` to the per-vertex `target`, its materials added to the target's table, moved by a `move` that does not mirror. */
function appendPerVertex(target: TriMesh, source: TriMesh, move?: MeshMove): void {
  const map = source.materials.entries.map((material) => target.materials.add(material));
  target.appendVerticesOf(source, (index) => map[index] ?? target.materials.add(defaultMaterial()), move);
}

/** A new per-vertex mesh holding every non-empty mesh of the list, in order, transformed by `transform` when given (as `transformed` would). */
export function mergeMeshes(meshes: readonly (TriMesh | undefined)[], transform?: Mat4): TriMesh {
  const merged = new TriMesh(false);
  const parts = meshes.filter((mesh): mesh is TriMesh => mesh !== undefined && !mesh.isEmpty());
  merged.reserve(
    parts.reduce((sum, mesh) => sum + mesh.vertexCount, 0),
    parts.reduce((sum, mesh) => sum + mesh.triangleCount, 0),
  );
  // Each part is moved as it is copied, unless the transform mirrors (the triangles then turn as well).
  const moving = transform !== undefined && linearDeterminant(transform) >= 0 ? meshMove(transform) : undefined;
  for (const mesh of parts) appendPerVertex(merged, mesh, moving);
  if (transform !== undefined && moving === undefined) merged.transform(transform);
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
