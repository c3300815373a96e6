// `PlainMesh`: the array form of a `TriMesh` used in worker messages and by the
// mesh wire writer, with every material in full form. Both directions run as
// flat index loops over preallocated arrays (no intermediate arrays, no
// growing pushes): the conversion sits on every boolean's path.
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import { defaultMaterial } from "../materials/material";
import { readMaterialAttributes, writeMaterialAttributes, type MaterialRecord } from "../materials/material_attributes";
import { MaterialList } from "../materials/material_list";
import { TriMesh, type MeshVertex } from "./tri_mesh";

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
  const count = mesh.vertexCount;
  const positions = new Float64Array(count * 3);
  const plain: PlainMesh = {
    triangles: Uint32Array.from(mesh.triangles),
    positions,
    mats: mesh.materials.entries.map((m) => writeMaterialAttributes(m, false, true)),
  };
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

/** The mesh of a plain mesh; material entries that are not records stand for `paper_white`. */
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
  mesh.triangles = wholeTriangles(plain.triangles);
  const table = new MaterialList();
  const remap = (plain.mats ?? []).map((entry) =>
    table.add(typeof entry === "object" && entry !== null ? readMaterialAttributes(entry as Record<string, unknown>) : defaultMaterial()),
  );
  const p = plain.positions ?? [];
  if (single) {
    const count = Math.floor(p.length / 3);
    const points = new Array<Vec3>(count);
    for (let i = 0, k = 0; i < count; i++, k += 3) points[i] = new Vec3(p[k], p[k + 1], p[k + 2]);
    mesh.positions = points;
    if (table.length > 0) {
      mesh.materials = table;
      mesh.materialIndex = 0;
    }
    return mesh;
  }
  mesh.materials = table;
  const materials = plain.materials ?? [];
  const normals = plain.normals;
  const uvs = plain.uvs;
  const count = materials.length;
  const vertices = new Array<MeshVertex>(count);
  for (let i = 0, k = 0; i < count; i++, k += 3) {
    const stored = materials[i]!;
    const vertex: MeshVertex = { position: new Vec3(p[k] ?? 0, p[k + 1] ?? 0, p[k + 2] ?? 0), material: remap[stored] ?? stored };
    if (normals) vertex.normal = new Vec3(normals[k] ?? 0, normals[k + 1] ?? 0, normals[k + 2] ?? 0);
    if (uvs) vertex.uv = new Vec2(uvs[i * 2] ?? 0, uvs[i * 2 + 1] ?? 0);
    vertices[i] = vertex;
  }
  mesh.vertices = vertices;
  return mesh;
}
