// Conversion of triangle meshes into render buffers: one buffer per group of
// materials that share program, transparency, texturing and program parameters.
import type { Mat4 } from "../../platform/core/mat4";
import { defaultMaterial, type Material, programKey } from "../materials/material";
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
