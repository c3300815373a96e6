// The figures the import dialogs show of a mesh: triangles, welded positions,
// volume, surface, size and whether every edge has a partner (closed).
import type { TriMesh } from "../../render/mesh/tri_mesh";

export interface MeshSummary {
  triangles: number;
  /** Distinct positions. */
  positions: number;
  /** mm³; meaningful for closed meshes. */
  volume: number;
  /** mm². */
  surface: number;
  size: { x: number; y: number; z: number };
  /** Edges (by position) used by one triangle only. */
  boundaryEdges: number;
}

export function summarizeMesh(mesh: TriMesh): MeshSummary {
  const ids = new Map<string, number>();
  const idOf = (index: number) => {
    const p = mesh.position(index);
    const key = `${p.x},${p.y},${p.z}`;
    let id = ids.get(key);
    if (id === undefined) ids.set(key, (id = ids.size));
    return id;
  };
  const edges = new Map<string, number>();
  let volume = 0;
  let surface = 0;
  for (let t = 0; t < mesh.triangleCount; t++) {
    const corners = [mesh.triangles[t * 3]!, mesh.triangles[t * 3 + 1]!, mesh.triangles[t * 3 + 2]!];
    const [a, b, c] = corners.map((i) => mesh.position(i)) as [ReturnType<TriMesh["position"]>, ReturnType<TriMesh["position"]>, ReturnType<TriMesh["position"]>];
    volume += a.dot(b.cross(c)) / 6;
    surface += b.sub(a).cross(c.sub(a)).length() / 2;
    const welded = corners.map(idOf);
    for (let k = 0; k < 3; k++) {
      const u = welded[k]!;
      const v = welded[(k + 1) % 3]!;
      const key = u < v ? `${u},${v}` : `${v},${u}`;
      edges.set(key, (edges.get(key) ?? 0) + 1);
    }
  }
  let boundaryEdges = 0;
  for (const count of edges.values()) if (count === 1) boundaryEdges++;
  const box = mesh.bounds();
  const size = box.isEmpty() ? { x: 0, y: 0, z: 0 } : { x: box.upper.x - box.lower.x, y: box.upper.y - box.lower.y, z: box.upper.z - box.lower.z };
  return { triangles: mesh.triangleCount, positions: ids.size, volume: Math.abs(volume), surface, size, boundaryEdges };
}
