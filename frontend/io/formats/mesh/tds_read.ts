// 3DS reading: the chunk tree (u16 id, u32 size including the 6-byte header)
// walked with every chunk checked against its parent: a size below 6 or past
// the parent's end stops the read with an error rather than looping or
// reading foreign bytes. Named objects become one mesh each, coloured by
// their material groups and textured where a map and coordinates exist.
// Vertices are stored in the file's world space; the object's local axes
// describe its pivot and are not applied again (doing so would move every
// object whose pivot is not the identity).
import { ByteReader } from "../../../platform/core/bytes";
import { Vec2 } from "../../../platform/core/vec2";
import { Vec3 } from "../../../platform/core/vec3";
import type { Rgba } from "../../../document/syntax/attribute_texts";
import { Material } from "../../../render/materials/material";
import { TriMesh } from "../../../render/mesh/tri_mesh";

const MAIN = 0x4d4d;
const EDITOR = 0x3d3d;
const NAMED_OBJECT = 0x4000;
const TRIANGLE_MESH = 0x4100;
const VERTEX_LIST = 0x4110;
const FACE_LIST = 0x4120;
const FACE_MATERIAL = 0x4130;
const TEXTURE_COORDINATES = 0x4140;
const MATERIAL = 0xafff;
const MATERIAL_NAME = 0xa000;
const DIFFUSE = 0xa020;
const COLOR_FLOAT = 0x0010;
const COLOR_BYTES = 0x0011;
const TEXTURE_MAP = 0xa200;
const MAP_FILE = 0xa300;

export interface TdsMesh {
  name: string;
  mesh: TriMesh;
}

/** The picture id of a map file name, none when the batch has no such picture. */
export type TdsTextureLookup = (fileName: string) => string | undefined;

interface Chunk {
  id: number;
  /** The chunk's data, after its header. */
  data: ByteReader;
  offset: number;
}

function hex(id: number): string {
  return `0x${id.toString(16).toUpperCase().padStart(4, "0")}`;
}

/** The chunks of a parent's data from its current position to its end. */
function chunks(parent: ByteReader, base: number): Chunk[] {
  const out: Chunk[] = [];
  while (parent.remaining >= 6) {
    const offset = base + parent.position;
    const id = parent.u16();
    const size = parent.u32();
    if (size < 6) throw new Error(`3DS chunk ${hex(id)} at byte ${offset} is shorter than its 6-byte header (${size})`);
    if (size - 6 > parent.remaining) throw new Error(`3DS chunk ${hex(id)} at byte ${offset} runs past its parent`);
    out.push({ id, data: parent.subReader(size - 6), offset: offset + 6 });
  }
  return out;
}

interface MaterialRecord {
  color: Rgba | undefined;
  map: string | undefined;
}

interface ObjectRecord {
  name: string;
  positions: Vec3[];
  faces: [number, number, number][];
  faceMaterials: (string | undefined)[];
  uvs: Vec2[];
}

function readMaterial(chunk: Chunk): [string, MaterialRecord] {
  let name = "";
  const record: MaterialRecord = { color: undefined, map: undefined };
  for (const part of chunks(chunk.data, chunk.offset)) {
    if (part.id === MATERIAL_NAME) name = part.data.zeroTerminatedText();
    else if (part.id === DIFFUSE) {
      for (const color of chunks(part.data, part.offset)) {
        if (color.id === COLOR_BYTES) record.color = { r: color.data.u8() / 255, g: color.data.u8() / 255, b: color.data.u8() / 255, a: 1 };
        else if (color.id === COLOR_FLOAT && record.color === undefined) record.color = { r: color.data.f32(), g: color.data.f32(), b: color.data.f32(), a: 1 };
      }
    } else if (part.id === TEXTURE_MAP) {
      for (const map of chunks(part.data, part.offset)) if (map.id === MAP_FILE) record.map = map.data.zeroTerminatedText().replace(/^.*[\\/]/, "");
    }
  }
  return [name, record];
}

/** A count followed by that many records of `recordBytes`, checked against the chunk before anything is read. */
function counted(chunk: Chunk, recordBytes: number, what: string): number {
  const count = chunk.data.u16();
  if (count * recordBytes > chunk.data.remaining) throw new Error(`3DS ${what} of ${count} at byte ${chunk.offset} is longer than its chunk`);
  return count;
}

function readTriangleMesh(chunk: Chunk, object: ObjectRecord): void {
  for (const part of chunks(chunk.data, chunk.offset)) {
    if (part.id === VERTEX_LIST) {
      const count = counted(part, 12, "vertex list");
      for (let i = 0; i < count; i++) object.positions.push(new Vec3(part.data.f32(), part.data.f32(), part.data.f32()));
    } else if (part.id === TEXTURE_COORDINATES) {
      const count = counted(part, 8, "texture coordinate list");
      for (let i = 0; i < count; i++) object.uvs.push(new Vec2(part.data.f32(), part.data.f32()));
    } else if (part.id === FACE_LIST) {
      const count = counted(part, 8, "face list");
      const first = object.faces.length;
      for (let i = 0; i < count; i++) {
        object.faces.push([part.data.u16(), part.data.u16(), part.data.u16()]);
        part.data.u16();
        object.faceMaterials.push(undefined);
      }
      for (const group of chunks(part.data, part.offset)) {
        if (group.id !== FACE_MATERIAL) continue;
        const name = group.data.zeroTerminatedText();
        const faces = counted(group, 2, "material group");
        for (let i = 0; i < faces; i++) {
          const face = group.data.u16();
          if (face < count) object.faceMaterials[first + face] = name;
        }
      }
    }
  }
}

function buildMesh(object: ObjectRecord, materials: ReadonlyMap<string, MaterialRecord>, textureOf: TdsTextureLookup): TriMesh {
  const mesh = new TriMesh(false);
  const corners = new Map<string, number>();
  const materialIndex = new Map<string | undefined, { index: number; textured: boolean }>();
  const materialOf = (name: string | undefined) => {
    let known = materialIndex.get(name);
    if (known === undefined) {
      const record = name === undefined ? undefined : materials.get(name);
      const texture = record?.map === undefined || object.uvs.length === 0 ? undefined : textureOf(record.map);
      const material = texture === undefined ? new Material(record?.color) : new Material({ r: 1, g: 1, b: 1, a: 1 }, texture);
      known = { index: mesh.materials.add(material), textured: texture !== undefined };
      materialIndex.set(name, known);
    }
    return known;
  };
  const count = object.positions.length;
  object.faces.forEach((face, f) => {
    if (face.some((v) => v >= count)) return;
    const material = materialOf(object.faceMaterials[f]);
    const ids = face.map((v) => {
      const key = `${v}/${material.index}`;
      let id = corners.get(key);
      if (id === undefined) {
        id = mesh.addVertex(object.positions[v]!, material.index);
        const uv = material.textured ? object.uvs[v] : undefined;
        if (uv) mesh.setUv(id, new Vec2(uv.x, 1 - uv.y));
        corners.set(key, id);
      }
      return id;
    });
    mesh.addTriangle(ids[0]!, ids[1]!, ids[2]!);
  });
  return mesh;
}

/** The meshes of a 3DS file, one per named object that has faces. */
export function readTds(bytes: Uint8Array, textureOf: TdsTextureLookup = () => undefined): TdsMesh[] {
  const file = new ByteReader(bytes);
  const top = chunks(file, 0);
  const main = top.find((chunk) => chunk.id === MAIN);
  if (main === undefined) throw new Error("Not a 3DS file: no main chunk");
  const materials = new Map<string, MaterialRecord>();
  const objects: ObjectRecord[] = [];
  for (const editor of chunks(main.data, main.offset)) {
    if (editor.id !== EDITOR) continue;
    for (const chunk of chunks(editor.data, editor.offset)) {
      if (chunk.id === MATERIAL) {
        const [name, record] = readMaterial(chunk);
        materials.set(name, record);
      } else if (chunk.id === NAMED_OBJECT) {
        const object: ObjectRecord = { name: chunk.data.zeroTerminatedText(), positions: [], faces: [], faceMaterials: [], uvs: [] };
        for (const part of chunks(chunk.data, chunk.offset)) if (part.id === TRIANGLE_MESH) readTriangleMesh(part, object);
        objects.push(object);
      }
    }
  }
  // Materials may follow the objects that use them, so meshes are built at the end.
  return objects.filter((o) => o.faces.length > 0).map((o) => ({ name: o.name, mesh: buildMesh(o, materials, textureOf) })).filter((m) => m.mesh.triangleCount > 0);
}
