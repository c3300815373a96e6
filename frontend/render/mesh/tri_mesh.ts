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

/**
 * Vertex attributes in flat typed arrays: x, y, z per vertex; per-vertex mode has
 * one material index per vertex and may have normals (x, y, z) and uvs (u, v) for
 * every vertex. A mesh never writes them once it holds them, so copies share them.
 */
export interface TypedVertices {
  readonly positions: Float64Array;
  /** Per-vertex mode only. */
  readonly materials?: Uint32Array;
  readonly normals?: Float64Array;
  readonly uvs?: Float64Array;
}

export class TriMesh {
  materials = new MaterialList();
  /** Single-material mode: the material of the whole mesh; per-vertex mode: the material of vertices added without one. */
  materialIndex: number | undefined;
  // Meshes that come from files and mesh operations keep their corners in typed
  // arrays; the object lists below are made from them the first time a caller
  // takes `positions`, `vertices` or `triangles` (callers edit those in place).
  private typed: TypedVertices | undefined;
  private typedIndices: Uint32Array | undefined;
  private positionList: Vec3[] | undefined;
  private vertexList: MeshVertex[] | undefined;
  private triangleList: number[] | undefined;
  private cachedBounds: Box3 | undefined;

  /** An empty mesh: single-material mode (`paper_white`) when `geometric`, else per-vertex mode. */
  constructor(geometric = false) {
    this.triangleList = [];
    if (geometric) {
      this.positionList = [];
      this.materialIndex = this.materials.add(defaultMaterial());
    } else {
      this.vertexList = [];
    }
  }

  /** Three vertex indices per triangle, counter-clockwise seen from outside. */
  get triangles(): number[] {
    if (this.triangleList === undefined) {
      const indices = this.typedIndices!;
      const list = new Array<number>(indices.length);
      for (let i = 0; i < indices.length; i++) list[i] = indices[i]!;
      this.triangleList = list;
      this.typedIndices = undefined;
    }
    return this.triangleList;
  }

  set triangles(list: number[]) {
    this.triangleList = list;
    this.typedIndices = undefined;
  }

  /** Single-material mode only. */
  get positions(): Vec3[] | undefined {
    this.unpackVertices();
    return this.positionList;
  }

  set positions(list: Vec3[] | undefined) {
    this.unpackVertices();
    this.positionList = list;
  }

  /** Per-vertex mode only. */
  get vertices(): MeshVertex[] | undefined {
    this.unpackVertices();
    return this.vertexList;
  }

  set vertices(list: MeshVertex[] | undefined) {
    this.unpackVertices();
    this.vertexList = list;
  }

  /** The typed vertex arrays while the mesh holds its vertices in that form (read only). */
  typedVertices(): TypedVertices | undefined {
    return this.typed;
  }

  /** The index list for reading, in whichever form the mesh holds it (never edit it). */
  readTriangles(): ArrayLike<number> {
    return this.typedIndices ?? this.triangleList!;
  }

  /**
   * The mesh's vertices (and triangles, when given) become the typed arrays, which
   * the mesh takes without copying: the caller does not write them afterwards.
   * `materials` present selects per-vertex mode.
   */
  setTyped(vertices: TypedVertices, triangles?: Uint32Array): void {
    this.typed = vertices;
    this.positionList = undefined;
    this.vertexList = undefined;
    if (triangles) this.setTypedTriangles(triangles);
    this.changed();
  }

  /** The index list becomes the typed array, taken without copying (the caller does not write it afterwards). */
  setTypedTriangles(triangles: Uint32Array): void {
    this.typedIndices = triangles;
    this.triangleList = undefined;
    this.changed();
  }

  /** Makes the object lists of the typed vertices. */
  private unpackVertices(): void {
    const typed = this.typed;
    if (typed === undefined) return;
    this.typed = undefined;
    const p = typed.positions;
    const count = p.length / 3;
    if (typed.materials === undefined) {
      const points = new Array<Vec3>(count);
      for (let i = 0, k = 0; i < count; i++, k += 3) points[i] = new Vec3(p[k], p[k + 1], p[k + 2]);
      this.positionList = points;
      return;
    }
    const { materials, normals, uvs } = typed;
    const vertices = new Array<MeshVertex>(count);
    for (let i = 0, k = 0; i < count; i++, k += 3) {
      const vertex: MeshVertex = { position: new Vec3(p[k], p[k + 1], p[k + 2]), material: materials[i]! };
      if (normals) vertex.normal = new Vec3(normals[k], normals[k + 1], normals[k + 2]);
      if (uvs) vertex.uv = new Vec2(uvs[i * 2], uvs[i * 2 + 1]);
      vertices[i] = vertex;
    }
    this.vertexList = vertices;
  }

  isSingleMaterial(): boolean {
    return this.typed ? this.typed.materials === undefined : this.positionList !== undefined;
  }

  get vertexCount(): number {
    if (this.typed) return this.typed.positions.length / 3;
    return this.positionList?.length ?? this.vertexList!.length;
  }

  get triangleCount(): number {
    return Math.floor(this.readTriangles().length / 3);
  }

  isEmpty(): boolean {
    return this.readTriangles().length === 0 && this.vertexCount === 0;
  }

  changed(): void {
    this.cachedBounds = undefined;
  }

  /** Adds a copy of the position (and normal); single-material mode keeps the position only. */
  addVertex(position: Point3Like, material?: number, normal?: Point3Like): number {
    this.changed();
    const positions = this.positions;
    if (positions) {
      positions.push(Vec3.from(position));
      return positions.length - 1;
    }
    const vertex: MeshVertex = { position: Vec3.from(position), material: material ?? this.currentMaterial() };
    if (normal) vertex.normal = Vec3.from(normal);
    this.vertexList!.push(vertex);
    return this.vertexList!.length - 1;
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
    if (this.isSingleMaterial()) {
      this.materials = new MaterialList();
      this.materialIndex = this.materials.add(material);
    } else {
      this.materialIndex = this.materials.add(material);
    }
  }

  /** The material of a single-material mesh. */
  material(): Material | undefined {
    return this.isSingleMaterial() && this.materialIndex !== undefined ? this.materials.get(this.materialIndex) : undefined;
  }

  textures(): string[] {
    return this.materials.textures();
  }

  hasNormals(): boolean {
    const typed = this.typed;
    if (typed) return typed.materials !== undefined && (typed.normals !== undefined || typed.positions.length === 0);
    return this.vertexList !== undefined && this.vertexList.every((v) => v.normal !== undefined);
  }

  position(index: number): Vec3 {
    const typed = this.typed;
    if (typed) {
      const p = typed.positions;
      return new Vec3(p[index * 3], p[index * 3 + 1], p[index * 3 + 2]);
    }
    return this.positionList ? this.positionList[index]! : this.vertexList![index]!.position;
  }

  /** The normal of a vertex; undefined in single-material mode and for vertices without one. */
  normal(index: number): Vec3 | undefined {
    const typed = this.typed;
    if (typed) {
      const n = typed.normals;
      return n ? new Vec3(n[index * 3], n[index * 3 + 1], n[index * 3 + 2]) : undefined;
    }
    return this.vertexList?.[index]?.normal;
  }

  /** The texture coordinates of a vertex; undefined in single-material mode and for vertices without them. */
  uv(index: number): Vec2 | undefined {
    const typed = this.typed;
    if (typed) {
      const uvs = typed.uvs;
      return uvs ? new Vec2(uvs[index * 2], uvs[index * 2 + 1]) : undefined;
    }
    return this.vertexList?.[index]?.uv;
  }

  /** The material index of a vertex. */
  vertexMaterial(index: number): number {
    const typed = this.typed;
    if (typed) return typed.materials ? typed.materials[index]! : (this.materialIndex ?? 0);
    return this.positionList ? (this.materialIndex ?? 0) : this.vertexList![index]!.material;
  }

  triangleGeometry(a: number, b: number, c: number): Triangle3 {
    return new Triangle3(this.position(a), this.position(b), this.position(c));
  }

  /** The material of a triangle's corners by majority: mb when mb = mc ≠ ma, else ma. */
  triangleMaterial(triangle: number): number {
    const triangles = this.readTriangles();
    const ma = this.vertexMaterial(triangles[triangle * 3]!);
    const mb = this.vertexMaterial(triangles[triangle * 3 + 1]!);
    const mc = this.vertexMaterial(triangles[triangle * 3 + 2]!);
    return mb === mc && mb !== ma ? mb : ma;
  }

  /** A new mesh of the same mode with this one's material table and material index. */
  private emptyCopy(): TriMesh {
    const copy = new TriMesh(this.isSingleMaterial());
    copy.materials = this.materials.copy();
    copy.materialIndex = this.materialIndex;
    return copy;
  }

  clone(): TriMesh {
    const copy = this.emptyCopy();
    if (this.typedIndices) copy.setTypedTriangles(this.typedIndices);
    else copy.triangles = this.triangleList!.slice();
    if (this.typed) copy.setTyped(this.typed);
    else if (this.positionList) copy.positions = this.positionList.slice();
    else copy.vertices = this.vertexList!.map(copyVertex);
    copy.cachedBounds = this.cachedBounds?.clone();
    return copy;
  }

  /**
   * A copy with every position transformed by `transform` and normals by its inverse
   * transpose (renormalised; a pure translation keeps them as they are); a
   * mirroring transform swaps b and c of every triangle. Each vertex is copied once.
   */
  transformed(transform: Mat4): TriMesh {
    const copy = this.emptyCopy();
    const inverse = hasIdentityLinearPart(transform) ? undefined : transform.inverse();
    const normalMatrix = inverse === undefined ? undefined : inverse === null ? transform : inverse.transpose();
    const mirrored = linearDeterminant(transform) < 0;
    if (this.typedIndices) {
      const triangles = this.typedIndices.slice();
      if (mirrored) swapSecondAndThird(triangles);
      copy.setTypedTriangles(triangles);
    } else {
      copy.triangles = this.triangleList!.slice();
      if (mirrored) swapSecondAndThird(copy.triangles);
    }
    if (this.typed) copy.setTyped(transformedTyped(this.typed, transform, normalMatrix));
    else if (this.positionList) copy.positions = this.positionList.map((p) => transform.applyToPoint(p));
    else {
      copy.vertices = this.vertexList!.map((vertex) => {
        const moved = copyVertex(vertex);
        moved.position = transform.applyToPoint(vertex.position);
        if (vertex.normal && normalMatrix) moved.normal = normalMatrix.applyToDirection(vertex.normal).normalize();
        return moved;
      });
    }
    return copy;
  }

  bounds(): Box3 {
    if (!this.cachedBounds) {
      const box = new Box3();
      const typed = this.typed;
      if (typed) {
        const p = typed.positions;
        let [x0, y0, z0, x1, y1, z1] = [Infinity, Infinity, Infinity, -Infinity, -Infinity, -Infinity];
        for (let k = 0; k < p.length; k += 3) {
          x0 = Math.min(x0, p[k]!);
          y0 = Math.min(y0, p[k + 1]!);
          z0 = Math.min(z0, p[k + 2]!);
          x1 = Math.max(x1, p[k]!);
          y1 = Math.max(y1, p[k + 1]!);
          z1 = Math.max(z1, p[k + 2]!);
        }
        if (p.length > 0) box.addPoint(new Vec3(x0, y0, z0)).addPoint(new Vec3(x1, y1, z1));
      } else {
        const count = this.vertexCount;
        for (let i = 0; i < count; i++) box.addPoint(this.position(i));
      }
      this.cachedBounds = box;
    }
    return this.cachedBounds;
  }

  /** Every position becomes a vertex with the mesh's material index, without a normal. */
  toPerVertex(): void {
    if (!this.isSingleMaterial()) return;
    const material = this.materialIndex ?? 0;
    if (this.typed) {
      this.setTyped({ positions: this.typed.positions, materials: new Uint32Array(this.vertexCount).fill(material) });
      return;
    }
    this.vertexList = this.positionList!.map((position) => ({ position, material }));
    this.positionList = undefined;
    this.changed();
  }

  /** Positions kept; the table becomes the given material, else the first vertex's, else `paper_white`. */
  toSingleMaterial(material?: Material): void {
    if (this.isSingleMaterial()) {
      if (material) this.setMaterial(material);
      return;
    }
    const firstMaterial = this.vertexCount > 0 ? this.vertexMaterial(0) : undefined;
    const chosen = material ?? (firstMaterial !== undefined ? this.materials.get(firstMaterial) : undefined) ?? defaultMaterial();
    if (this.typed) this.setTyped({ positions: this.typed.positions });
    else {
      this.positionList = this.vertexList!.map((v) => v.position);
      this.vertexList = undefined;
    }
    this.materials = new MaterialList();
    this.materialIndex = this.materials.add(chosen);
    this.changed();
  }
}

/** The typed vertices moved by `transform`, normals by `normalMatrix` (renormalised) when given, as `transformed` does it. */
function transformedTyped(typed: TypedVertices, transform: Mat4, normalMatrix: Mat4 | undefined): TypedVertices {
  const m = transform.m;
  const p = typed.positions;
  const positions = new Float64Array(p.length);
  for (let k = 0; k < p.length; k += 3) {
    const [x, y, z] = [p[k]!, p[k + 1]!, p[k + 2]!];
    const tx = m[0]! * x + m[4]! * y + m[8]! * z + m[12]!;
    const ty = m[1]! * x + m[5]! * y + m[9]! * z + m[13]!;
    const tz = m[2]! * x + m[6]! * y + m[10]! * z + m[14]!;
    const w = m[3]! * x + m[7]! * y + m[11]! * z + m[15]!;
    const projective = w !== 1 && w !== 0;
    positions[k] = projective ? tx / w : tx;
    positions[k + 1] = projective ? ty / w : ty;
    positions[k + 2] = projective ? tz / w : tz;
  }
  const moved: { -readonly [K in keyof TypedVertices]: TypedVertices[K] } = { ...typed, positions };
  const n = typed.normals;
  if (n && normalMatrix) {
    const r = normalMatrix.m;
    const normals = new Float64Array(n.length);
    for (let k = 0; k < n.length; k += 3) {
      const [x, y, z] = [n[k]!, n[k + 1]!, n[k + 2]!];
      const nx = r[0]! * x + r[4]! * y + r[8]! * z;
      const ny = r[1]! * x + r[5]! * y + r[9]! * z;
      const nz = r[2]! * x + r[6]! * y + r[10]! * z;
      const length = Math.hypot(nx, ny, nz);
      const unit = length >= Number.EPSILON;
      normals[k] = unit ? nx / length : 0;
      normals[k + 1] = unit ? ny / length : 0;
      normals[k + 2] = unit ? nz / length : 0;
    }
    moved.normals = normals;
  }
  return moved;
}

function swapSecondAndThird(t: { [index: number]: number; length: number }): void {
  for (let i = 0; i + 2 < t.length; i += 3) [t[i + 1], t[i + 2]] = [t[i + 2]!, t[i + 1]!];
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
