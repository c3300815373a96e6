// Triangle helpers of `TriMesh`: oriented triangles, triangles with corner normals
// and quads with their texture coordinates. Every helper adds new vertices.
import { Vec2 } from "../../platform/core/vec2";
import { Vec3, type Point3Like } from "../../platform/core/vec3";
import type { Rgba } from "../../document/syntax/attribute_texts";
import { colorMaterial, type Material } from "../materials/material";
import { faceNormal } from "./face_normal";
import type { TriMesh } from "./tri_mesh";

/** Texture frame of a quad: u and v axes and the texture units per model unit. */
export interface QuadFrame {
  uAxis?: Point3Like;
  vAxis?: Point3Like;
  scale?: number;
}

/** One texture unit per 1,000 model units: one metre at millimetre model units. */
export const QUAD_TEXTURE_SCALE = 0.001;

/** Adds (p, q, r), or (p, r, q) when its face normal disagrees with `n`; every corner gets `n`. */
export function addOrientedTriangle(mesh: TriMesh, p: Point3Like, q: Point3Like, r: Point3Like, material: number | undefined, n: Point3Like): void {
  const face = faceNormal(p, q, r);
  const flip = face !== undefined && face.dot(n) < 0;
  const a = mesh.addVertex(p, material, n);
  const b = mesh.addVertex(flip ? r : q, material, n);
  const c = mesh.addVertex(flip ? q : r, material, n);
  mesh.addTriangle(a, b, c);
}

export function addTriangleWithNormals(
  mesh: TriMesh,
  p: Point3Like,
  np: Point3Like,
  q: Point3Like,
  nq: Point3Like,
  r: Point3Like,
  nr: Point3Like,
  material?: number,
): void {
  const a = mesh.addVertex(p, material, np);
  const b = mesh.addVertex(q, material, nq);
  const c = mesh.addVertex(r, material, nr);
  mesh.addTriangle(a, b, c);
}

/** Texture coordinates of the corners a, b, c, d of a quad in that material. */
export function quadTextureCoordinates(corners: readonly Point3Like[], material: Material, frame?: QuadFrame): Vec2[] {
  if (!material.repeat) return [new Vec2(0, 0), new Vec2(0, 1), new Vec2(1, 1), new Vec2(1, 0)];
  const a = Vec3.from(corners[0]!);
  const u = frame?.uAxis ? Vec3.from(frame.uAxis) : Vec3.from(corners[3]!).sub(a).normalize();
  let v: Vec3;
  if (frame?.vAxis) v = Vec3.from(frame.vAxis);
  else {
    const side = Vec3.from(corners[1]!).sub(a);
    v = side.sub(u.scale(side.dot(u))).normalize();
  }
  const scale = frame?.scale ?? QUAD_TEXTURE_SCALE;
  return corners.map((p) => new Vec2(u.dot(p) * scale, v.dot(p) * scale));
}

/** Four vertices with `normal` (else the face normal of a, b, c) and the triangles (a, b, c), (a, c, d). */
export function addQuad(
  mesh: TriMesh,
  a: Point3Like,
  b: Point3Like,
  c: Point3Like,
  d: Point3Like,
  material: number | undefined,
  normal?: Point3Like,
  frame?: QuadFrame,
): void {
  const n = normal ?? faceNormal(a, b, c);
  const corners = [a, b, c, d];
  const indices = corners.map((p) => mesh.addVertex(p, material, n));
  const table = mesh.vertices ? mesh.materials.get(mesh.vertexMaterial(indices[0]!)) : undefined;
  if (table?.texture !== undefined) {
    const uvs = quadTextureCoordinates(corners, table, frame);
    indices.forEach((index, k) => mesh.setUv(index, uvs[k]!));
  }
  mesh.addTriangle(indices[0]!, indices[1]!, indices[2]!);
  mesh.addTriangle(indices[0]!, indices[2]!, indices[3]!);
}

/** Makes a default material of `color` the current material, then adds the quad. */
export function addColorQuad(mesh: TriMesh, a: Point3Like, b: Point3Like, c: Point3Like, d: Point3Like, color: Rgba): void {
  mesh.setMaterial(colorMaterial(color));
  addQuad(mesh, a, b, c, d, undefined);
}

/** Single-material mode: a colour quad of the material's colour; per-vertex mode: the material itself, textured. */
export function addMaterialQuad(mesh: TriMesh, a: Point3Like, b: Point3Like, c: Point3Like, d: Point3Like, material: Material): void {
  if (mesh.isSingleMaterial()) {
    addColorQuad(mesh, a, b, c, d, material.color);
    return;
  }
  const index = mesh.materials.add(material);
  const corners = [a, b, c, d];
  const indices = corners.map((p) => mesh.addVertex(p, index));
  const uvs = quadTextureCoordinates(corners, material);
  indices.forEach((i, k) => mesh.setUv(i, uvs[k]!));
  mesh.addTriangle(indices[0]!, indices[1]!, indices[2]!);
  mesh.addTriangle(indices[0]!, indices[2]!, indices[3]!);
}
