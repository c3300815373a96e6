// Builders of render buffers: flat and textured quads, surfaces swept by revolving
// a profile about an axis, and the stitching of two vertex rings into a band.
import { Mat4 } from "../../platform/core/mat4";
import { Vec3, type Point3Like } from "../../platform/core/vec3";
import type { Rgba } from "../../document/syntax/attribute_texts";
import { TEXTURED, type RenderMesh } from "./render_mesh";

const COLLAPSED = 1e-9;

/** Two triangles (a, b, c) and (a, c, d) with the face normal, optionally coloured. */
export function addFlatQuad(mesh: RenderMesh, a: Point3Like, b: Point3Like, c: Point3Like, d: Point3Like, color?: Rgba): number[] {
  const corners = [a, b, c, d].map((p) => mesh.addColoredVertex(p.x, p.y, p.z, color));
  const [i, j, k, l] = corners as [number, number, number, number];
  const [nx, ny, nz] = mesh.faceNormalOf(i, j, k);
  for (const v of corners) mesh.setNormal(v, nx, ny, nz);
  mesh.addTriangle(i, j, k);
  mesh.addTriangle(i, k, l);
  return corners;
}

/** A flat quad whose corners carry the four uvs and the texture id. */
export function addTexturedQuad(
  mesh: RenderMesh,
  corners: readonly [Point3Like, Point3Like, Point3Like, Point3Like],
  uvs: readonly [[number, number], [number, number], [number, number], [number, number]],
  textureId: string,
  color?: Rgba,
): void {
  const indices = addFlatQuad(mesh, corners[0], corners[1], corners[2], corners[3], color);
  indices.forEach((index, k) => mesh.setTexture(index, uvs[k]![0], uvs[k]![1], textureId));
}

/**
 * Connects two equally long vertex lists a and b by quads (a[j], a[j+1], b[j+1], b[j]);
 * where the lists meet (closer than 1e-9) the quad becomes a triangle or is left out.
 */
export function stitchRings(mesh: RenderMesh, a: readonly number[], b: readonly number[]): void {
  if (a.length !== b.length) throw new Error("Vertex lists must be the same size");
  const p = mesh.positions;
  const meets = (i: number, j: number) =>
    Math.hypot(p[i * 3]! - p[j * 3]!, p[i * 3 + 1]! - p[j * 3 + 1]!, p[i * 3 + 2]! - p[j * 3 + 2]!) < COLLAPSED;
  for (let j = 0; j + 1 < a.length; j++) {
    const a0 = a[j]!, a1 = a[j + 1]!, b0 = b[j]!, b1 = b[j + 1]!;
    const first = meets(a0, b0);
    const second = meets(a1, b1);
    if (first && second) continue;
    if (first) mesh.addTriangle(a0, a1, b1);
    else if (second) mesh.addTriangle(a0, a1, b0);
    else {
      mesh.addTriangle(a0, a1, b1);
      mesh.addTriangle(a0, b1, b0);
    }
  }
}

export interface SweepOptions {
  /** A point of the axis; the origin by default. */
  origin?: Point3Like;
  /** The axis direction; +z by default. */
  axis?: Point3Like;
  /** Normals of the profile points, turned with them. */
  normals?: readonly Point3Like[];
  color?: Rgba;
  metalness?: number;
  roughness?: number;
  emission?: number;
  /** u runs along the revolution (0..1), v down the profile (0..1). */
  texture?: string;
}

/** Revolves the profile in `steps` steps (a full turn) about the axis; a textured sweep needs a textured buffer. */
export function addRingSweep(mesh: RenderMesh, profile: readonly Point3Like[], steps: number, options: SweepOptions = {}): void {
  const origin = Vec3.from(options.origin ?? new Vec3());
  const axis = Vec3.from(options.axis ?? new Vec3(0, 0, 1));
  const rings: number[][] = [];
  const count = Math.max(1, Math.floor(steps));
  const along = profileLengths(profile);
  for (let s = 0; s <= count; s++) {
    const rotation = Mat4.rotationAxis(axis, (s / count) * 2 * Math.PI);
    const ring: number[] = [];
    profile.forEach((point, k) => {
      const p = rotation.applyToPoint(Vec3.from(point).sub(origin)).add(origin);
      const index = mesh.addColoredVertex(p.x, p.y, p.z, options.color, options.metalness, options.roughness, options.emission);
      const normal = options.normals?.[k];
      if (normal) {
        const n = rotation.applyToDirection(normal);
        mesh.setNormal(index, n.x, n.y, n.z);
      }
      if (options.texture !== undefined && mesh.textureMode === TEXTURED) mesh.setTexture(index, s / count, along[k]!, options.texture);
      ring.push(index);
    });
    rings.push(ring);
  }
  for (let s = 0; s < count; s++) stitchRings(mesh, rings[s]!, rings[s + 1]!);
}

/** The running length along the profile, 0..1. */
function profileLengths(profile: readonly Point3Like[]): number[] {
  const lengths = [0];
  for (let k = 1; k < profile.length; k++) lengths.push(lengths[k - 1]! + Vec3.from(profile[k]!).distance(profile[k - 1]!));
  const total = lengths[lengths.length - 1] || 1;
  return lengths.map((l) => l / total);
}
