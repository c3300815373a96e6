// `PlainMesh`: the array form of a `TriMesh` used in worker messages and by the
// mesh wire writer, with every material in full form.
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
  for (let i = 0; i < count; i++) {
    const p = mesh.position(i);
    positions[i * 3] = p.x;
    positions[i * 3 + 1] = p.y;
    positions[i * 3 + 2] = p.z;
  }
  const plain: PlainMesh = {
    triangles: Uint32Array.from(mesh.triangles),
    positions,
    mats: mesh.materials.entries.map((m) => writeMaterialAttributes(m, false, true)),
  };
  const vertices = mesh.vertices;
  if (vertices) {
    plain.materials = Uint32Array.from(vertices, (v) => v.material ?? 0);
    if (mesh.hasNormals()) {
      const normals = new Float32Array(count * 3);
      vertices.forEach((v, i) => normals.set([v.normal!.x, v.normal!.y, v.normal!.z], i * 3));
      plain.normals = normals;
    }
    if (mesh.materials.hasTexture()) {
      const uvs = new Float32Array(count * 2);
      vertices.forEach((v, i) => uvs.set([v.uv?.x ?? 0, v.uv?.y ?? 0], i * 2));
      plain.uvs = uvs;
    }
  }
  return plain;
}

type ArrayLikeOf = ArrayLike<number> | undefined | null;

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
  const triangles = Array.from(plain.triangles ?? []);
  mesh.triangles = triangles.slice(0, triangles.length - (triangles.length % 3));
  const table = new MaterialList();
  const remap = (plain.mats ?? []).map((entry) =>
    table.add(typeof entry === "object" && entry !== null ? readMaterialAttributes(entry as Record<string, unknown>) : defaultMaterial()),
  );
  const p = plain.positions ?? [];
  if (single) {
    for (let i = 0; i + 2 < p.length; i += 3) mesh.positions!.push(new Vec3(p[i], p[i + 1], p[i + 2]));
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
  for (let i = 0; i < materials.length; i++) {
    const stored = materials[i]!;
    const vertex: MeshVertex = { position: new Vec3(p[i * 3] ?? 0, p[i * 3 + 1] ?? 0, p[i * 3 + 2] ?? 0), material: remap[stored] ?? stored };
    if (normals) vertex.normal = new Vec3(normals[i * 3] ?? 0, normals[i * 3 + 1] ?? 0, normals[i * 3 + 2] ?? 0);
    if (uvs) vertex.uv = new Vec2(uvs[i * 2] ?? 0, uvs[i * 2 + 1] ?? 0);
    mesh.vertices!.push(vertex);
  }
  return mesh;
}
