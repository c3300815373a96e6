// Separation of a mesh into one mesh per component (triangles joined
// through shared edges), largest first, each with the material table
// entries it uses.
import { MaterialList } from "../../render/materials/material_list";
import { TriMesh } from "../../render/mesh/tri_mesh";
import { components } from "./analysis";
import { WeldedMesh } from "./welded_mesh";

function meshOfTriangles(welded: WeldedMesh, source: TriMesh, triangles: readonly number[]): TriMesh {
  const mesh = new TriMesh(welded.positionsOnly);
  const corners = new Map<number, number>();
  const materials = new Map<number, number>();
  if (welded.positionsOnly) {
    mesh.materials = source.materials.copy();
    mesh.materialIndex = source.materialIndex;
  } else mesh.materials = new MaterialList();
  for (const t of [...triangles].sort((a, b) => a - b)) {
    const ids = [0, 1, 2].map((k) => {
      const c = welded.corner(t, k);
      let id = corners.get(c);
      if (id === undefined) {
        const p = welded.cornerPositions;
        const position = { x: p[3 * c]!, y: p[3 * c + 1]!, z: p[3 * c + 2]! };
        if (welded.positionsOnly) id = mesh.addVertex(position);
        else {
          const from = welded.cornerMaterials[c]!;
          let to = materials.get(from);
          if (to === undefined) {
            const material = welded.materials.get(from);
            to = material ? mesh.materials.add(material) : mesh.materials.length;
            materials.set(from, to);
          }
          id = mesh.addVertex(position, to, welded.cornerNormals[c]);
          const uv = welded.cornerUvs[c];
          if (uv) mesh.setUv(id, uv);
        }
        corners.set(c, id);
      }
      return id;
    });
    mesh.addTriangle(ids[0]!, ids[1]!, ids[2]!);
  }
  return mesh;
}

/** One mesh per component, largest first by triangle count; the mesh itself when it has one. */
export function separateComponents(mesh: TriMesh): TriMesh[] {
  const welded = WeldedMesh.fromMesh(mesh);
  const parts = components(welded);
  if (parts.length <= 1) return [mesh];
  return parts.map((part) => meshOfTriangles(welded, mesh, part));
}
