// Builders of render buffers: flat quads, and textured quads such as pictures
// and name labels.
import type { Point3Like } from "../../platform/core/vec3";
import type { Rgba } from "../../document/syntax/attribute_texts";
import type { RenderMesh } from "./render_mesh";

/** Two triangles (a, b, c) and (a, c, d), optionally coloured; every corner gets `normal`, by default the face normal. */
export function addFlatQuad(mesh: RenderMesh, a: Point3Like, b: Point3Like, c: Point3Like, d: Point3Like, color?: Rgba, normal?: Point3Like): number[] {
  const corners = [a, b, c, d].map((p) => mesh.addColoredVertex(p.x, p.y, p.z, color));
  const [i, j, k, l] = corners as [number, number, number, number];
  const [nx, ny, nz] = normal === undefined ? mesh.faceNormalOf(i, j, k) : [normal.x, normal.y, normal.z];
  for (const v of corners) mesh.setNormal(v, nx, ny, nz);
  mesh.addTriangle(i, j, k);
  mesh.addTriangle(i, k, l);
  return corners;
}

/** A flat quad whose corners carry the four uvs and the texture id (a textured buffer). */
export function addTexturedQuad(
  mesh: RenderMesh,
  corners: readonly [Point3Like, Point3Like, Point3Like, Point3Like],
  uvs: readonly (readonly [number, number])[],
  textureId: string,
  color?: Rgba,
  normal?: Point3Like,
): void {
  const indices = addFlatQuad(mesh, corners[0], corners[1], corners[2], corners[3], color, normal);
  indices.forEach((index, k) => mesh.setTexture(index, uvs[k]![0], uvs[k]![1], textureId));
}
