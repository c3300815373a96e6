// Conversion between triangle meshes and render buffers: one buffer per group of
// materials that share program, transparency, texturing and program parameters;
// and back from buffers to a per-vertex mesh.
import type { Mat4 } from "../../platform/core/mat4";
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import { defaultMaterial, Material, programKey } from "../materials/material";
import { MaterialProgram } from "../materials/material_program";
import { RenderMesh, TEXTURED, TRIANGLES, VERTEX_COLORS } from "../scene/render_mesh";
import { faceNormal } from "./face_normal";
import { TriMesh } from "./tri_mesh";

/** Materials drawn by one buffer share program and parameters, transparency and texturing. */
function groupKey(material: Material): string {
  return [programKey(material.program), material.isTransparent() ? "t" : "o", material.texture !== undefined ? "x" : "c"].join("|");
}

/** Render buffers of the mesh, positions transformed by `transform` when given. */
export function meshToRenderBuffers(mesh: TriMesh, transform?: Mat4): RenderMesh[] {
  const source = transform ? mesh.transformed(transform) : mesh;
  const materialOf = (index: number) => source.materials.get(index) ?? defaultMaterial();
  const groups = new Map<string, { buffer: RenderMesh; vertexMap: Map<number, number> }>();
  const single = source.isSingleMaterial();
  const triangles = source.readTriangles();
  for (let t = 0; t < source.triangleCount; t++) {
    const triangleMaterial = materialOf(source.triangleMaterial(t));
    const key = groupKey(triangleMaterial);
    let group = groups.get(key);
    if (!group) {
      const buffer = new RenderMesh(TRIANGLES, triangleMaterial.texture !== undefined ? TEXTURED : VERTEX_COLORS);
      buffer.transparent = triangleMaterial.isTransparent();
      if (triangleMaterial.program) {
        buffer.program = triangleMaterial.program.name;
        buffer.programParams = new Map(triangleMaterial.program.parameters);
        if (transform) buffer.materialTransform = transform.inverse() ?? undefined;
      }
      groups.set(key, (group = { buffer, vertexMap: new Map() }));
    }
    const corners = [triangles[t * 3]!, triangles[t * 3 + 1]!, triangles[t * 3 + 2]!];
    const normal = single ? faceNormal(source.position(corners[0]!), source.position(corners[1]!), source.position(corners[2]!)) : undefined;
    const indices = corners.map((corner) => {
      const shared = single ? undefined : group.vertexMap.get(corner);
      if (shared !== undefined) return shared;
      const index = addVertex(group.buffer, source, corner, materialOf(source.vertexMaterial(corner)));
      if (normal) group.buffer.setNormal(index, normal.x, normal.y, normal.z);
      if (!single) group.vertexMap.set(corner, index);
      return index;
    }) as [number, number, number];
    group.buffer.addTriangle(...indices);
  }
  return [...groups.values()].map((g) => g.buffer);
}

function addVertex(buffer: RenderMesh, source: TriMesh, corner: number, material: Material): number {
  const position = source.position(corner);
  const i = buffer.addColoredVertex(position.x, position.y, position.z, material.color, material.metalness, material.roughness, material.emission);
  const normal = source.normal(corner);
  if (normal) buffer.setNormal(i, normal.x, normal.y, normal.z);
  const sourceUv = buffer.textureMode === TEXTURED && material.texture !== undefined ? source.uv(corner) : undefined;
  if (material.texture !== undefined && sourceUv) {
    const uv = material.scaleUv(sourceUv.x, sourceUv.y);
    buffer.setTexture(i, uv.x, uv.y, material.texture);
  }
  return i;
}

/** A per-vertex mesh of the buffers' triangles; materials from colour, texture, shading parameters and program. */
export function renderBuffersToMesh(buffers: readonly RenderMesh[]): TriMesh {
  const mesh = new TriMesh(false);
  for (const buffer of buffers) {
    if (buffer.primitive !== TRIANGLES) continue;
    const offset = mesh.vertexCount;
    const program = buffer.program === undefined ? undefined : new MaterialProgram(buffer.program, buffer.programParams);
    for (let i = 0; i < buffer.vertexCount; i++) {
      const c = buffer.colors;
      const color = buffer.colorSet[i] ? { r: c[i * 4]!, g: c[i * 4 + 1]!, b: c[i * 4 + 2]!, a: c[i * 4 + 3]! } : { r: 1, g: 1, b: 1, a: 1 };
      const texture = buffer.textureMode === TEXTURED ? buffer.textureIds[i] : undefined;
      const material = new Material(color, texture, buffer.metalness[i], buffer.roughness[i], buffer.emission[i], program?.clone());
      const n = buffer.normals;
      const normal = n[i * 3] === 0 && n[i * 3 + 1] === 0 && n[i * 3 + 2] === 0 ? undefined : new Vec3(n[i * 3], n[i * 3 + 1], n[i * 3 + 2]);
      const index = mesh.addVertex(buffer.position(i), mesh.materials.add(material), normal);
      if (texture !== undefined) mesh.setUv(index, new Vec2(buffer.uvs[i * 2], buffer.uvs[i * 2 + 1]));
    }
    for (let k = 0; k + 2 < buffer.indexCount; k += 3) {
      mesh.addTriangle(buffer.indices[k]! + offset, buffer.indices[k + 1]! + offset, buffer.indices[k + 2]! + offset);
    }
  }
  return mesh;
}
