// `PlainMesh`: the array form of a `TriMesh` used in worker messages and by the
// mesh wire writer, with every material in full form. The conversion sits on
// every boolean's path: a mesh in typed form converts by typed copies, a mesh of
// object lists by flat index loops over preallocated arrays, and plain meshes
// become meshes in typed form (no object per vertex).
import { defaultMaterial } from "../materials/material";
import { readMaterialAttributes, writeMaterialAttributes, type MaterialRecord } from "../materials/material_attributes";
import { MaterialList } from "../materials/material_list";
import { TriMesh } from "./tri_mesh";

export interface PlainMesh {
  triangles: Uint32Array;
  positions: Float64Array;
  mats: MaterialRecord[];
  /** Per-vertex mode only: one material index per vertex. */
  materials?: Uint32Array;
  /** Present only when every vertex has a normal. */
  normals?: Float32Array;
  /** Present only when some material of the table has a texture. */
  uvs?: Float32Array;
}

export function toPlainMesh(mesh: TriMesh): PlainMesh {
  const plain: PlainMesh = {
    triangles: new Uint32Array(mesh.readTriangles()),
    positions: new Float64Array(0),
    mats: mesh.materials.entries.map((m) => writeMaterialAttributes(m, false, true)),
  };
  const typed = mesh.typedVertices();
  if (typed) {
    // Copies: the plain arrays are transferred to the worker, the mesh keeps its own
    // (32-bit positions of a compacted mesh widen exactly).
    plain.positions = new Float64Array(typed.positions);
    if (typed.materials === undefined) return plain;
    plain.materials = typed.materials.slice();
    if (typed.normals) plain.normals = new Float32Array(typed.normals);
    if (mesh.materials.hasTexture()) plain.uvs = typed.uvs ? new Float32Array(typed.uvs) : new Float32Array(mesh.vertexCount * 2);
    return plain;
  }
  const count = mesh.vertexCount;
  const positions = (plain.positions = new Float64Array(count * 3));
  const vertices = mesh.vertices;
  if (vertices === undefined) {
    const points = mesh.positions!;
    for (let i = 0, k = 0; i < count; i++, k += 3) {
      const p = points[i]!;
      positions[k] = p.x;
      positions[k + 1] = p.y;
      positions[k + 2] = p.z;
    }
    return plain;
  }
  const materials = new Uint32Array(count);
  let everyNormal = true;
  for (let i = 0, k = 0; i < count; i++, k += 3) {
    const v = vertices[i]!;
    positions[k] = v.position.x;
    positions[k + 1] = v.position.y;
    positions[k + 2] = v.position.z;
    materials[i] = v.material ?? 0;
    if (v.normal === undefined) everyNormal = false;
  }
  plain.materials = materials;
  if (everyNormal) {
    const normals = new Float32Array(count * 3);
    for (let i = 0, k = 0; i < count; i++, k += 3) {
      const n = vertices[i]!.normal!;
      normals[k] = n.x;
      normals[k + 1] = n.y;
      normals[k + 2] = n.z;
    }
    plain.normals = normals;
  }
  if (mesh.materials.hasTexture()) {
    const uvs = new Float32Array(count * 2);
    for (let i = 0, k = 0; i < count; i++, k += 2) {
      const uv = vertices[i]!.uv;
      if (uv === undefined) continue;
      uvs[k] = uv.x;
      uvs[k + 1] = uv.y;
    }
    plain.uvs = uvs;
  }
  return plain;
}

type ArrayLikeOf = ArrayLike<number> | undefined | null;

/** The whole triangles of the list (a trailing partial one dropped), as a plain array. */
function wholeTriangles(source: ArrayLikeOf): number[] {
  const length = source == null ? 0 : source.length - (source.length % 3);
  const triangles = new Array<number>(length);
  for (let i = 0; i < length; i++) triangles[i] = source![i]!;
  return triangles;
}

/** The first `length` numbers of the source in a new typed array; missing ones are 0. */
function copied<T extends Float64Array | Uint32Array>(source: ArrayLikeOf, length: number, make: (length: number) => T): T {
  const out = make(length);
  if (source == null) return out;
  if (ArrayBuffer.isView(source) && source.length >= length) {
    out.set((source as unknown as Float64Array).subarray(0, length));
    return out;
  }
  const n = Math.min(length, source.length);
  for (let i = 0; i < n; i++) out[i] = source[i] ?? 0;
  return out;
}

const float64 = (length: number) => new Float64Array(length);

/**
 * The mesh of a plain mesh, its corners in the mesh's typed form (copied, so the
 * plain arrays stay the caller's); material entries that are not records stand
 * for `paper_white`.
 */
export function fromPlainMesh(plain: {
  triangles?: ArrayLikeOf;
  positions?: ArrayLikeOf;
  mats?: readonly unknown[] | null;
  materials?: ArrayLikeOf;
  normals?: ArrayLikeOf;
  uvs?: ArrayLikeOf;
}): TriMesh {
  const single = plain.positions != null && plain.materials == null;
  const mesh = new TriMesh(single);
  const indices = plain.triangles;
  if (indices instanceof Uint32Array) mesh.setTypedTriangles(indices.slice(0, indices.length - (indices.length % 3)));
  else mesh.triangles = wholeTriangles(indices);
  const table = new MaterialList();
  const remap = (plain.mats ?? []).map((entry) =>
    table.add(typeof entry === "object" && entry !== null ? readMaterialAttributes(entry as Record<string, unknown>) : defaultMaterial()),
  );
  const p = plain.positions;
  if (single) {
    mesh.setTyped({ positions: copied(p, Math.floor(p!.length / 3) * 3, float64) });
    if (table.length > 0) {
      mesh.materials = table;
      mesh.materialIndex = 0;
    }
    return mesh;
  }
  mesh.materials = table;
  const stored = plain.materials ?? [];
  const count = stored.length;
  const materials = new Uint32Array(count);
  for (let i = 0; i < count; i++) materials[i] = remap[stored[i]!] ?? stored[i]!;
  const vertices: { positions: Float64Array; materials: Uint32Array; normals?: Float64Array; uvs?: Float64Array } = {
    positions: copied(p, count * 3, float64),
    materials,
  };
  if (plain.normals) vertices.normals = copied(plain.normals, count * 3, float64);
  if (plain.uvs) vertices.uvs = copied(plain.uvs, count * 2, float64);
  mesh.setTyped(vertices);
  return mesh;
}
