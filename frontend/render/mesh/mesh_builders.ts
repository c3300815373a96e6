// Triangle helpers of `TriMesh`: oriented triangles, triangles with corner normals
// and quads with their texture coordinates. Every helper adds new vertices.
import { Vec2 } from "../../platform/core/vec2";
import { Vec3, vectorLength, type Point3Like } from "../../platform/core/vec3";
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
  const uv = QUAD_UVS;
  quadTextureCoordinatesInto(corners[0]!, corners[1]!, corners[2]!, corners[3]!, material, uv, frame);
  return [new Vec2(uv[0]!, uv[1]!), new Vec2(uv[2]!, uv[3]!), new Vec2(uv[4]!, uv[5]!), new Vec2(uv[6]!, uv[7]!)];
}

const QUAD_UVS = new Float64Array(8);

/**
 * The texture coordinates of `quadTextureCoordinates` written as u, v pairs of
 * a, b, c, d into `out`, without making vectors (builders call it per quad).
 */
export function quadTextureCoordinatesInto(a: Point3Like, b: Point3Like, c: Point3Like, d: Point3Like, material: Material, out: Float64Array, frame?: QuadFrame): void {
  if (!material.repeat) {
    out.set(FIXED_UVS);
    return;
  }
  let ux: number, uy: number, uz: number;
  const uAxis = frame?.uAxis;
  if (uAxis) {
    ux = uAxis.x;
    uy = uAxis.y;
    uz = uAxis.z;
  } else {
    const unit = normalized(d.x - a.x, d.y - a.y, d.z - a.z);
    ux = unit[0];
    uy = unit[1];
    uz = unit[2];
  }
  let vx: number, vy: number, vz: number;
  const vAxis = frame?.vAxis;
  if (vAxis) {
    vx = vAxis.x;
    vy = vAxis.y;
    vz = vAxis.z;
  } else {
    const sx = b.x - a.x;
    const sy = b.y - a.y;
    const sz = b.z - a.z;
    const along = sx * ux + sy * uy + sz * uz;
    const unit = normalized(sx - ux * along, sy - uy * along, sz - uz * along);
    vx = unit[0];
    vy = unit[1];
    vz = unit[2];
  }
  const scale = frame?.scale ?? QUAD_TEXTURE_SCALE;
  // Written out per corner: this runs for every textured quad a builder makes.
  out[0] = (ux * a.x + uy * a.y + uz * a.z) * scale;
  out[1] = (vx * a.x + vy * a.y + vz * a.z) * scale;
  out[2] = (ux * b.x + uy * b.y + uz * b.z) * scale;
  out[3] = (vx * b.x + vy * b.y + vz * b.z) * scale;
  out[4] = (ux * c.x + uy * c.y + uz * c.z) * scale;
  out[5] = (vx * c.x + vy * c.y + vz * c.z) * scale;
  out[6] = (ux * d.x + uy * d.y + uz * d.z) * scale;
  out[7] = (vx * d.x + vy * d.y + vz * d.z) * scale;
}

/** The corners' fixed coordinates of a material that does not repeat. */
const FIXED_UVS = [0, 0, 0, 1, 1, 1, 1, 0];

/** (x, y, z) made unit length as `Vec3.normalize` does it: zero below the epsilon. */
const UNIT: [number, number, number] = [0, 0, 0];
function normalized(x: number, y: number, z: number): [number, number, number] {
  const length = vectorLength(x, y, z);
  if (length < Number.EPSILON) UNIT[0] = UNIT[1] = UNIT[2] = 0;
  else {
    UNIT[0] = x / length;
    UNIT[1] = y / length;
    UNIT[2] = z / length;
  }
  return UNIT;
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
