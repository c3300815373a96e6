// The mesh every builder writes into: per-vertex records with the builder's
// material, normals and texture coordinates, or bare positions when only the
// geometry is asked for.
import type { Point2Like } from "../../platform/core/vec2";
import type { Point3Like } from "../../platform/core/vec3";
import { defaultMaterial, type Material } from "../../render/materials/material";
import { quadTextureCoordinatesInto } from "../../render/mesh/mesh_builders";
import { TriMesh } from "../../render/mesh/tri_mesh";

/** "geometric": positions only in one material; "materialNormals": vertices with material, normal and uv. */
export type MeshOutput = "geometric" | "materialNormals";

/** The most segments a builder makes along one direction: counts read from plans cannot make it loop without end. */
export const MAX_SEGMENTS = 10000;

/** A segment count: the default when not a number, else rounded down and kept within least..MAX_SEGMENTS. */
export function segmentCount(n: number | undefined, least: number, fallback: number): number {
  return n === undefined || !Number.isFinite(n) ? fallback : Math.min(MAX_SEGMENTS, Math.max(least, Math.floor(n)));
}

/** Millimetres to texture units for repeating materials: one unit per metre. */
export const TEXTURE_SCALE = 0.001;

export class BuilderMesh {
  readonly mesh: TriMesh;
  /** The index of the builder's material in the mesh's table. */
  readonly material: number;
  /** The builder's material has a texture: texture coordinates matter, seams get their own column. */
  readonly textured: boolean;
  readonly repeat: boolean;
  readonly source: Material;

  constructor(material: Material = defaultMaterial(), output: MeshOutput = "materialNormals") {
    this.source = material;
    this.mesh = new TriMesh(output === "geometric");
    if (output === "geometric") this.mesh.setMaterial(material);
    this.material = output === "geometric" ? (this.mesh.materialIndex ?? 0) : this.mesh.materials.add(material);
    this.textured = material.texture !== undefined;
    this.repeat = material.repeat;
  }

  /** Adds a material to the table (per-vertex mode) and answers its index. */
  addMaterial(material: Material): number {
    return this.mesh.isSingleMaterial() ? this.material : this.mesh.materials.add(material);
  }

  vertex(position: Point3Like, normal?: Point3Like, uv?: Point2Like, material = this.material): number {
    return this.mesh.addVertex(position, material, normal, uv);
  }

  triangle(a: number, b: number, c: number): void {
    this.mesh.addTriangle(a, b, c);
  }

  /** Makes room for that many more vertices and triangles (a builder that knows its counts grows its arrays once). */
  reserve(vertices: number, triangles: number): void {
    this.mesh.reserve(vertices, triangles);
  }

  /** A flat quad a, b, c, d (counter-clockwise seen from outside) with box texture coordinates. */
  quad(a: Point3Like, b: Point3Like, c: Point3Like, d: Point3Like, normal: Point3Like): void {
    const uvs = QUAD_UVS;
    quadTextureCoordinatesInto(a, b, c, d, this.source, uvs);
    this.mesh.addQuad(a, b, c, d, this.material, normal, uvs);
  }
}

/** Scratch of `quad`: the mesh copies the pairs. */
const QUAD_UVS = new Float64Array(8);
