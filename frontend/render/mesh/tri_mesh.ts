// `TriMesh`: the page's indexed triangle mesh with its material table, in one of two
// modes: single-material (bare positions, one material for the whole mesh) or
// per-vertex (vertex records with material index, optional normal and uv).
import { Box3 } from "../../platform/core/box";
import { Mat4 } from "../../platform/core/mat4";
import { Triangle3 } from "../../platform/core/geometry3";
import { Vec2, type Point2Like } from "../../platform/core/vec2";
import { Vec3, type Point3Like } from "../../platform/core/vec3";
import { defaultMaterial, type Material } from "../materials/material";
import { MaterialList } from "../materials/material_list";

export interface MeshVertex {
  position: Vec3;
  /** Index into the mesh's material table. */
  material: number;
  normal?: Vec3;
  uv?: Vec2;
}

export class TriMesh {
  /** Three vertex indices per triangle, counter-clockwise seen from outside. */
  triangles: number[] = [];
  materials = new MaterialList();
  /** Single-material mode only. */
  positions: Vec3[] | undefined;
  /** Single-material mode: the material of the whole mesh; per-vertex mode: the material of vertices added without one. */
  materialIndex: number | undefined;
  /** Per-vertex mode only. */
  vertices: MeshVertex[] | undefined;
  private cachedBounds: Box3 | undefined;

  /** An empty mesh: single-material mode (`paper_white`) when `geometric`, else per-vertex mode. */
  constructor(geometric = false) {
    if (geometric) {
      this.positions = [];
      this.materialIndex = this.materials.add(defaultMaterial());
    } else {
      this.vertices = [];
    }
  }

  isSingleMaterial(): boolean {
    return this.positions !== undefined;
  }

  get vertexCount(): number {
    return this.positions?.length ?? this.vertices!.length;
  }

  get triangleCount(): number {
    return Math.floor(this.triangles.length / 3);
  }

  isEmpty(): boolean {
    return this.triangles.length === 0 && this.vertexCount === 0;
  }

  changed(): void {
    this.cachedBounds = undefined;
  }

  /** Adds a copy of the position (and normal); single-material mode keeps the position only. */
  addVertex(position: Point3Like, material?: number, normal?: Point3Like): number {
    this.changed();
    if (this.positions) {
      this.positions.push(Vec3.from(position));
      return this.positions.length - 1;
    }
    const vertex: MeshVertex = { position: Vec3.from(position), material: material ?? this.currentMaterial() };
    if (normal) vertex.normal = Vec3.from(normal);
    this.vertices!.push(vertex);
    return this.vertices!.length - 1;
  }

  private currentMaterial(): number {
    if (this.materialIndex === undefined) this.materialIndex = this.materials.add(defaultMaterial());
    return this.materialIndex;
  }

  addTriangle(a: number, b: number, c: number): void {
    this.changed();
    this.triangles.push(a, b, c);
  }

  /** Per-vertex mode only; copies the pair. */
  setUv(index: number, uv: Point2Like): void {
    const vertex = this.vertices?.[index];
    if (vertex) vertex.uv = Vec2.from(uv);
  }

  /** Single-material mode: the table becomes that one material; per-vertex mode: later vertices get it. */
  setMaterial(material: Material): void {
    this.changed();
    if (this.positions) {
      this.materials = new MaterialList();
      this.materialIndex = this.materials.add(material);
    } else {
      this.materialIndex = this.materials.add(material);
    }
  }

  /** The material of a single-material mesh. */
  material(): Material | undefined {
    return this.positions && this.materialIndex !== undefined ? this.materials.get(this.materialIndex) : undefined;
  }

  textures(): string[] {
    return this.materials.textures();
  }

  hasNormals(): boolean {
    return this.vertices !== undefined && this.vertices.every((v) => v.normal !== undefined);
  }

  position(index: number): Vec3 {
    return this.positions ? this.positions[index]! : this.vertices![index]!.position;
  }

  /** The material index of a vertex. */
  vertexMaterial(index: number): number {
    return this.positions ? (this.materialIndex ?? 0) : this.vertices![index]!.material;
  }

  triangleGeometry(a: number, b: number, c: number): Triangle3 {
    return new Triangle3(this.position(a), this.position(b), this.position(c));
  }

  /** The material of a triangle's corners by majority: mb when mb = mc ≠ ma, else ma. */
  triangleMaterial(triangle: number): number {
    const ma = this.vertexMaterial(this.triangles[triangle * 3]!);
    const mb = this.vertexMaterial(this.triangles[triangle * 3 + 1]!);
    const mc = this.vertexMaterial(this.triangles[triangle * 3 + 2]!);
    return mb === mc && mb !== ma ? mb : ma;
  }

  clone(): TriMesh {
    const copy = new TriMesh(this.positions !== undefined);
    copy.triangles = this.triangles.slice();
    copy.materials = this.materials.copy();
    copy.materialIndex = this.materialIndex;
    if (this.positions) copy.positions = this.positions.slice();
    else copy.vertices = this.vertices!.map(copyVertex);
    copy.cachedBounds = this.cachedBounds?.clone();
    return copy;
  }

  /**
   * A copy with every position transformed by `transform` and normals by its inverse
   * transpose (renormalised; a pure translation keeps them as they are); a
   * mirroring transform swaps b and c of every triangle. Each vertex is copied once.
   */
  transformed(transform: Mat4): TriMesh {
    const copy = new TriMesh(this.positions !== undefined);
    copy.triangles = this.triangles.slice();
    copy.materials = this.materials.copy();
    copy.materialIndex = this.materialIndex;
    if (this.positions) copy.positions = this.positions.map((p) => transform.applyToPoint(p));
    else {
      const inverse = hasIdentityLinearPart(transform) ? undefined : transform.inverse();
      const normalMatrix = inverse === undefined ? undefined : inverse === null ? transform : inverse.transpose();
      copy.vertices = this.vertices!.map((vertex) => {
        const moved = copyVertex(vertex);
        moved.position = transform.applyToPoint(vertex.position);
        if (vertex.normal && normalMatrix) moved.normal = normalMatrix.applyToDirection(vertex.normal).normalize();
        return moved;
      });
    }
    if (linearDeterminant(transform) < 0) {
      const t = copy.triangles;
      for (let i = 0; i + 2 < t.length; i += 3) [t[i + 1], t[i + 2]] = [t[i + 2]!, t[i + 1]!];
    }
    return copy;
  }

  bounds(): Box3 {
    if (!this.cachedBounds) {
      const box = new Box3();
      const count = this.vertexCount;
      for (let i = 0; i < count; i++) box.addPoint(this.position(i));
      this.cachedBounds = box;
    }
    return this.cachedBounds;
  }

  /** Every position becomes a vertex with the mesh's material index, without a normal. */
  toPerVertex(): void {
    if (!this.positions) return;
    const material = this.materialIndex ?? 0;
    this.vertices = this.positions.map((position) => ({ position, material }));
    this.positions = undefined;
    this.changed();
  }

  /** Positions kept; the table becomes the given material, else the first vertex's, else `paper_white`. */
  toSingleMaterial(material?: Material): void {
    if (this.positions) {
      if (material) this.setMaterial(material);
      return;
    }
    const first = this.vertices![0];
    const chosen = material ?? (first ? this.materials.get(first.material) : undefined) ?? defaultMaterial();
    this.positions = this.vertices!.map((v) => v.position);
    this.vertices = undefined;
    this.materials = new MaterialList();
    this.materialIndex = this.materials.add(chosen);
    this.changed();
  }
}

export function copyVertex(vertex: MeshVertex): MeshVertex {
  const copy: MeshVertex = { position: vertex.position, material: vertex.material };
  if (vertex.normal) copy.normal = vertex.normal;
  if (vertex.uv) copy.uv = vertex.uv;
  return copy;
}

/** Whether the 3 x 3 linear part is the identity (the transform at most translates). */
function hasIdentityLinearPart(t: Mat4): boolean {
  const m = t.m;
  return m[0] === 1 && m[5] === 1 && m[10] === 1 && m[1] === 0 && m[2] === 0 && m[4] === 0 && m[6] === 0 && m[8] === 0 && m[9] === 0;
}

/** The determinant of the 3 x 3 linear part. */
export function linearDeterminant(t: Mat4): number {
  const m = t.m;
  return (
    m[0]! * (m[5]! * m[10]! - m[9]! * m[6]!) -
    m[4]! * (m[1]! * m[10]! - m[9]! * m[2]!) +
    m[8]! * (m[1]! * m[6]! - m[5]! * m[2]!)
  );
}
