// Meshes that come from plans are checked before they travel to the mesh
// library: triangles with a vertex index out of range are dropped (one
// console line per mesh) and per-vertex material indices are clamped into the
// material table, so that nothing unchecked reaches the library.
import type { PlainMesh } from "../../render/mesh/plain_mesh";

export type WarnLog = (message: string) => void;

/** The mesh itself when it is sound, else a repaired copy. */
export function checkedOperand(mesh: PlainMesh, warn: WarnLog = (m) => console.warn(m)): PlainMesh {
  const vertexCount = Math.floor(mesh.positions.length / 3);
  const triangles = mesh.triangles;
  const whole = triangles.length - (triangles.length % 3);
  let bad = triangles.length - whole;
  for (let i = 0; i < whole; i++) if (triangles[i]! >= vertexCount) bad++;
  let result = mesh;
  if (bad > 0) {
    const kept: number[] = [];
    let dropped = 0;
    for (let t = 0; t + 2 < whole; t += 3) {
      if (triangles[t]! < vertexCount && triangles[t + 1]! < vertexCount && triangles[t + 2]! < vertexCount) kept.push(triangles[t]!, triangles[t + 1]!, triangles[t + 2]!);
      else dropped++;
    }
    warn(`Mesh operand: dropped ${dropped} triangles whose vertex index is not below the vertex count ${vertexCount}`);
    result = { ...mesh, triangles: Uint32Array.from(kept) };
  }
  const materials = mesh.materials;
  if (materials) {
    const top = Math.max(0, mesh.mats.length - 1);
    let clampNeeded = materials.length !== vertexCount;
    for (let i = 0; i < materials.length && !clampNeeded; i++) if (materials[i]! > top) clampNeeded = true;
    if (clampNeeded) {
      const clamped = new Uint32Array(vertexCount);
      for (let i = 0; i < vertexCount; i++) clamped[i] = Math.min(materials[i] ?? 0, top);
      result = { ...result, materials: clamped };
    }
  }
  return result;
}
