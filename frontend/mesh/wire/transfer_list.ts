// The transfer list of plain meshes: the buffers of their five arrays in the
// order triangles, positions, materials, normals, uvs, each buffer once.
import type { PlainMesh } from "../../render/mesh/plain_mesh";

export function transferList(meshes: readonly (PlainMesh | null | undefined)[]): ArrayBuffer[] {
  const seen = new Set<ArrayBufferLike>();
  const list: ArrayBuffer[] = [];
  for (const mesh of meshes) {
    if (!mesh) continue;
    for (const array of [mesh.triangles, mesh.positions, mesh.materials, mesh.normals, mesh.uvs]) {
      const buffer = array?.buffer;
      if (buffer === undefined || seen.has(buffer) || !(buffer instanceof ArrayBuffer)) continue;
      seen.add(buffer);
      list.push(buffer);
    }
  }
  return list;
}
