// Ray picking of render buffers: the nearest triangle hit of an object, with the
// detail of the hit point (interpolated normal, colour, uv and shading parameters).
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import type { Rgba } from "../../document/syntax/attribute_texts";
import { TEXTURED, TRIANGLES, type RenderMesh } from "./render_mesh";
import type { RenderObject } from "./render_object";

/** 0 normal, 1 solid-only (skips what casts no shadow), 2 all. */
export type PickMode = 0 | 1 | 2;
export const PICK_NORMAL: PickMode = 0;
export const PICK_SOLID: PickMode = 1;
export const PICK_ALL: PickMode = 2;

export interface PickRay {
  readonly origin: Vec3;
  /** Unit direction. */
  readonly direction: Vec3;
}

export interface PickHit {
  position: Vec3;
  distance: number;
  object: RenderObject;
  buffer: RenderMesh;
  triangle: number;
  /** Barycentric weights of the second and third corner. */
  u: number;
  v: number;
  normal?: Vec3;
  color?: Rgba;
  texture?: string;
  uv?: Vec2;
  metalness?: number;
  roughness?: number;
  emission?: number;
  program?: string;
}

/** A hit of one triangle: the ray parameter and the barycentric weights of corners b and c. */
export interface TriangleHit {
  t: number;
  u: number;
  v: number;
}

/**
 * Möller–Trumbore on the triangle's corners in `p`, either side; a triangle nearly
 * parallel to the ray (|det| below 1e-12 of twice its area) is skipped; only t > 0 counts.
 */
export function intersectTriangle(ray: PickRay, p: Float32Array, a: number, b: number, c: number): TriangleHit | undefined {
  const ax = p[a * 3]!, ay = p[a * 3 + 1]!, az = p[a * 3 + 2]!;
  const e1x = p[b * 3]! - ax, e1y = p[b * 3 + 1]! - ay, e1z = p[b * 3 + 2]! - az;
  const e2x = p[c * 3]! - ax, e2y = p[c * 3 + 1]! - ay, e2z = p[c * 3 + 2]! - az;
  const d = ray.direction;
  const px = d.y * e2z - d.z * e2y;
  const py = d.z * e2x - d.x * e2z;
  const pz = d.x * e2y - d.y * e2x;
  const det = e1x * px + e1y * py + e1z * pz;
  const nx = e1y * e2z - e1z * e2y;
  const ny = e1z * e2x - e1x * e2z;
  const nz = e1x * e2y - e1y * e2x;
  const twiceArea = Math.sqrt(nx * nx + ny * ny + nz * nz);
  if (!(Math.abs(det) >= 1e-12 * twiceArea) || twiceArea === 0) return undefined;
  const inv = 1 / det;
  const sx = ray.origin.x - ax, sy = ray.origin.y - ay, sz = ray.origin.z - az;
  const u = (sx * px + sy * py + sz * pz) * inv;
  if (u < 0 || u > 1) return undefined;
  const qx = sy * e1z - sz * e1y;
  const qy = sz * e1x - sx * e1z;
  const qz = sx * e1y - sy * e1x;
  const v = (d.x * qx + d.y * qy + d.z * qz) * inv;
  if (v < 0 || u + v > 1) return undefined;
  const t = (e2x * qx + e2y * qy + e2z * qz) * inv;
  return t > 0 ? { t, u, v } : undefined;
}

/** Buffers that picking looks at in that mode. */
export function pickableBuffer(buffer: RenderMesh, mode: PickMode): boolean {
  return buffer.primitive === TRIANGLES && !(mode === PICK_SOLID && buffer.noShadow);
}

/** Fills in the detail of a hit: normal, first-corner colour, texture and uv, shading parameters, program. */
export function addHitDetail(hit: PickHit): void {
  const m = hit.buffer;
  const i = hit.triangle * 3;
  const a = m.indices[i]!, b = m.indices[i + 1]!, c = m.indices[i + 2]!;
  const wa = 1 - hit.u - hit.v;
  const wb = hit.u;
  const wc = hit.v;
  const mix = (arr: Float32Array, stride: number, k: number) =>
    arr[a * stride + k]! * wa + arr[b * stride + k]! * wb + arr[c * stride + k]! * wc;
  const n = m.normals;
  const zero = (j: number) => n[j * 3] === 0 && n[j * 3 + 1] === 0 && n[j * 3 + 2] === 0;
  if (zero(a) && zero(b) && zero(c)) {
    const [x, y, z] = m.faceNormalOf(a, b, c);
    hit.normal = new Vec3(x, y, z);
  } else {
    hit.normal = new Vec3(mix(n, 3, 0), mix(n, 3, 1), mix(n, 3, 2)).normalize();
  }
  if (m.colorSet[a]) hit.color = { r: m.colors[a * 4]!, g: m.colors[a * 4 + 1]!, b: m.colors[a * 4 + 2]!, a: m.colors[a * 4 + 3]! };
  if (m.textureMode === TEXTURED) {
    const texture = m.textureIds[a];
    if (texture !== undefined && m.textureIds[b] !== undefined && m.textureIds[c] !== undefined) {
      hit.texture = texture;
      hit.uv = new Vec2(mix(m.uvs, 2, 0), mix(m.uvs, 2, 1));
    }
  }
  hit.metalness = mix(m.metalness, 1, 0);
  hit.roughness = mix(m.roughness, 1, 0);
  hit.emission = mix(m.emission, 1, 0);
  if (m.program !== undefined) hit.program = m.program;
}
