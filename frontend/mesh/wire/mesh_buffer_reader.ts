// Reads a mesh buffer ("MMSH") from the mesh library into plain meshes. Every
// count is checked against the bytes left before anything is allocated, and
// every triangle index against the vertex count, so a damaged reply fails
// with a text instead of a huge allocation or a mesh pointing nowhere.
import type { MaterialRecord } from "../../render/materials/material_attributes";
import type { PlainMesh } from "../../render/mesh/plain_mesh";
import { FLAG_MATERIALS, FLAG_NORMALS, FLAG_UVS, MESH_BUFFER_MAGIC, MESH_BUFFER_VERSION } from "./mesh_buffer_writer";

const ENDS_MID_ARRAY = "mesh binary buffer ends mid-array";
const LITTLE_ENDIAN = new Uint8Array(new Uint16Array([1]).buffer)[0] === 1;

class Cursor {
  offset = 0;
  private readonly view: DataView;

  constructor(readonly bytes: Uint8Array) {
    this.view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  }

  get left(): number {
    return this.bytes.length - this.offset;
  }

  need(count: number): void {
    if (count > this.left) throw new RangeError(ENDS_MID_ARRAY);
  }

  u32(): number {
    this.need(4);
    const value = this.view.getUint32(this.offset, true);
    this.offset += 4;
    return value;
  }

  /** A fresh, aligned copy of the next `size` bytes. */
  take(size: number): ArrayBuffer {
    this.need(size);
    const copy = this.bytes.slice(this.offset, this.offset + size);
    this.offset += size;
    return copy.buffer;
  }

  uint32s(count: number): Uint32Array {
    const buffer = this.take(count * 4);
    return LITTLE_ENDIAN ? new Uint32Array(buffer) : Uint32Array.from({ length: count }, (_, i) => new DataView(buffer).getUint32(i * 4, true));
  }

  float64s(count: number): Float64Array {
    const buffer = this.take(count * 8);
    return LITTLE_ENDIAN ? new Float64Array(buffer) : Float64Array.from({ length: count }, (_, i) => new DataView(buffer).getFloat64(i * 8, true));
  }

  float32s(count: number): Float32Array {
    const buffer = this.take(count * 4);
    return LITTLE_ENDIAN ? new Float32Array(buffer) : Float32Array.from({ length: count }, (_, i) => new DataView(buffer).getFloat32(i * 4, true));
  }
}

function materialTable(text: Uint8Array, index: number): MaterialRecord[] {
  if (text.length === 0) return [];
  let value: unknown;
  try {
    value = JSON.parse(new TextDecoder().decode(text));
  } catch (error) {
    throw new Error(`mesh ${index}: the material table is not valid JSON: ${error instanceof Error ? error.message : String(error)}`);
  }
  const list = Array.isArray(value) ? value : [value];
  return list as MaterialRecord[];
}

function readRecord(cursor: Cursor, index: number): PlainMesh {
  const flags = cursor.u32();
  const vertexCount = cursor.u32();
  const triangleCount = cursor.u32();
  const textLength = cursor.u32();
  // The fixed arrays alone must fit in what is left before any is made.
  let needed = textLength + triangleCount * 12 + vertexCount * 24;
  if (flags & FLAG_MATERIALS) needed += vertexCount * 4;
  if (flags & FLAG_NORMALS) needed += vertexCount * 12;
  if (flags & FLAG_UVS) needed += vertexCount * 8;
  cursor.need(needed);
  const mats = materialTable(new Uint8Array(cursor.take(textLength)), index);
  const triangles = cursor.uint32s(triangleCount * 3);
  for (let i = 0; i < triangles.length; i++) {
    if (triangles[i]! >= vertexCount) {
      throw new RangeError(`mesh ${index}: triangle ${Math.floor(i / 3)} has the vertex index ${triangles[i]}, not below the vertex count ${vertexCount}`);
    }
  }
  const mesh: PlainMesh = { triangles, positions: cursor.float64s(vertexCount * 3), mats };
  if (flags & FLAG_MATERIALS) mesh.materials = cursor.uint32s(vertexCount);
  if (flags & FLAG_NORMALS) mesh.normals = cursor.float32s(vertexCount * 3);
  if (flags & FLAG_UVS) mesh.uvs = cursor.float32s(vertexCount * 2);
  return mesh;
}

/** The meshes of a mesh buffer. */
export function readMeshBuffer(bytes: Uint8Array): PlainMesh[] {
  if (bytes.length < 12) throw new Error("not a mesh binary buffer");
  const cursor = new Cursor(bytes);
  if (cursor.u32() !== MESH_BUFFER_MAGIC) throw new Error("not a mesh binary buffer");
  const version = cursor.u32();
  if (version !== MESH_BUFFER_VERSION) throw new Error(`unsupported mesh binary version ${version}`);
  const count = cursor.u32();
  // Every record takes at least its 16 bytes of counts.
  if (count > cursor.left / 16) throw new RangeError(ENDS_MID_ARRAY);
  const meshes: PlainMesh[] = [];
  for (let i = 0; i < count; i++) meshes.push(readRecord(cursor, i));
  return meshes;
}
