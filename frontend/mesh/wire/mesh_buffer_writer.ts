// The mesh buffer ("MMSH") the page sends to the mesh library: its size is
// computed first and the buffer is filled in one pass. A missing operand
// (null) is written as an empty 16-byte record.
import type { PlainMesh } from "../../render/mesh/plain_mesh";

export const MESH_BUFFER_MAGIC = 0x48534d4d;
export const MESH_BUFFER_VERSION = 1;
export const FLAG_MATERIALS = 1;
export const FLAG_NORMALS = 2;
export const FLAG_UVS = 4;

const LITTLE_ENDIAN = new Uint8Array(new Uint16Array([1]).buffer)[0] === 1;

/** The flag bits of the optional arrays a mesh carries. */
export function meshFlags(mesh: PlainMesh): number {
  return (mesh.materials ? FLAG_MATERIALS : 0) | (mesh.normals ? FLAG_NORMALS : 0) | (mesh.uvs ? FLAG_UVS : 0);
}

interface RecordPlan {
  mesh: PlainMesh | null;
  materialText: Uint8Array;
  vertexCount: number;
  triangleCount: number;
}

function planRecord(mesh: PlainMesh | null, encoder: TextEncoder): RecordPlan {
  if (mesh === null) return { mesh, materialText: new Uint8Array(0), vertexCount: 0, triangleCount: 0 };
  return {
    mesh,
    materialText: encoder.encode(JSON.stringify(mesh.mats ?? [])),
    vertexCount: Math.floor(mesh.positions.length / 3),
    triangleCount: Math.floor(mesh.triangles.length / 3),
  };
}

function recordSize(plan: RecordPlan): number {
  const mesh = plan.mesh;
  if (mesh === null) return 16;
  const v = plan.vertexCount;
  let size = 16 + plan.materialText.length + plan.triangleCount * 12 + v * 24;
  if (mesh.materials) size += v * 4;
  if (mesh.normals) size += v * 12;
  if (mesh.uvs) size += v * 8;
  return size;
}

/** Writes `count` elements of a typed array as little-endian bytes at `offset`; answers the offset after them. */
function putArray(out: Uint8Array, view: DataView, offset: number, source: Uint32Array | Float64Array | Float32Array, count: number): number {
  const width = source.BYTES_PER_ELEMENT;
  if (LITTLE_ENDIAN) {
    const available = Math.min(count, source.length);
    out.set(new Uint8Array(source.buffer, source.byteOffset, available * width), offset);
    return offset + count * width;
  }
  for (let i = 0; i < count; i++) {
    const value = source[i] ?? 0;
    if (source instanceof Float64Array) view.setFloat64(offset + i * 8, value, true);
    else if (source instanceof Float32Array) view.setFloat32(offset + i * 4, value, true);
    else view.setUint32(offset + i * 4, value, true);
  }
  return offset + count * width;
}

/** The mesh buffer of the meshes, in order. */
export function writeMeshBuffer(meshes: readonly (PlainMesh | null)[]): Uint8Array {
  const encoder = new TextEncoder();
  const plans = meshes.map((mesh) => planRecord(mesh, encoder));
  const size = plans.reduce((sum, plan) => sum + recordSize(plan), 12);
  const out = new Uint8Array(size);
  const view = new DataView(out.buffer);
  view.setUint32(0, MESH_BUFFER_MAGIC, true);
  view.setUint32(4, MESH_BUFFER_VERSION, true);
  view.setUint32(8, plans.length, true);
  let offset = 12;
  for (const plan of plans) {
    const mesh = plan.mesh;
    view.setUint32(offset, mesh === null ? 0 : meshFlags(mesh), true);
    view.setUint32(offset + 4, plan.vertexCount, true);
    view.setUint32(offset + 8, plan.triangleCount, true);
    view.setUint32(offset + 12, plan.materialText.length, true);
    offset += 16;
    if (mesh === null) continue;
    out.set(plan.materialText, offset);
    offset += plan.materialText.length;
    const v = plan.vertexCount;
    offset = putArray(out, view, offset, mesh.triangles, plan.triangleCount * 3);
    offset = putArray(out, view, offset, mesh.positions, v * 3);
    if (mesh.materials) offset = putArray(out, view, offset, mesh.materials, v);
    if (mesh.normals) offset = putArray(out, view, offset, mesh.normals, v * 3);
    if (mesh.uvs) offset = putArray(out, view, offset, mesh.uvs, v * 2);
  }
  return out;
}
