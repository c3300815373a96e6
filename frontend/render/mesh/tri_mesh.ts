// `TriMesh`: the page's indexed triangle mesh with its material table, in one of two
// modes: single-material (bare positions, one material for the whole mesh) or
// per-vertex (vertices with material index, optional normal and uv).
import { Box3 } from "../../platform/core/box";
import { Mat4 } from "../../platform/core/mat4";
import { Triangle3 } from "../../platform/core/geometry3";
import { Vec2, type Point2Like } from "../../platform/core/vec2";
import { Vec3, type Point3Like } from "../../platform/core/vec3";
import { defaultMaterial, type Material } from "../materials/material";
import { MaterialList } from "../materials/material_list";
import { IndexStore, VertexStore, type TypedVertices, type VertexSpan } from "./vertex_store";

export interface MeshVertex {
  position: Vec3;
  /** Index into the mesh's material table. */
  material: number;
  normal?: Vec3;
  uv?: Vec2;
}

export type { TypedVertices };

/** The arrays of `TriMesh.openSpan`: vertices from `first` on, triangle corners from `firstCorner` on. */
export interface MeshSpan extends VertexSpan {
  readonly corners: Uint32Array;
  readonly firstCorner: number;
}

/** Rounding allowed by `compactPositions`, as a fraction of the box diagonal: a tenth of the automatic weld tolerance. */
const COMPACT_TOLERANCE = 1e-7;

export class TriMesh {
  materials = new MaterialList();
  /** Single-material mode: the material of the whole mesh; per-vertex mode: the material of vertices added without one. */
  materialIndex: number | undefined;
  // A mesh keeps its corners in typed stores: new meshes, builders, copies, moved
  // copies and merges never make an object per vertex. The object lists below
  // are made from the stores the first time a caller takes `positions`,
  // `vertices` or `triangles` (callers edit those in place); from then on the
  // mesh works on the lists.
  private store: VertexStore | undefined;
  private indexStore: IndexStore | undefined;
  private positionList: Vec3[] | undefined;
  private vertexList: MeshVertex[] | undefined;
  private triangleList: number[] | undefined;
  private cachedBounds: Box3 | undefined;

  /** An empty mesh: single-material mode (`paper_white`) when `geometric`, else per-vertex mode. */
  constructor(geometric = false) {
    this.indexStore = new IndexStore();
    this.store = new VertexStore(!geometric);
    if (geometric) this.materialIndex = this.materials.add(defaultMaterial());
  }

  /** Three vertex indices per triangle, counter-clockwise seen from outside. */
  get triangles(): number[] {
    if (this.triangleList === undefined) {
      const indices = this.indexStore!.read();
      const list = new Array<number>(indices.length);
      for (let i = 0; i < indices.length; i++) list[i] = indices[i]!;
      this.triangleList = list;
      this.indexStore = undefined;
    }
    return this.triangleList;
  }

  set triangles(list: number[]) {
    this.triangleList = list;
    this.indexStore = undefined;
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

  /**
   * The vertex attributes in flat typed arrays while the mesh holds them so and
   * every vertex or none has a normal (and a uv); read only: x, y, z per vertex,
   * per-vertex mode with one material index per vertex and normals and uvs when
   * every vertex has one. Copies share them; the mesh never writes them again.
   */
  typedVertices(): TypedVertices | undefined {
    return this.store?.typed();
  }

  /** The index list for reading, in whichever form the mesh holds it (never edit it). */
  readTriangles(): ArrayLike<number> {
    return this.indexStore?.read() ?? this.triangleList!;
  }

  /**
   * The mesh's vertices (and triangles, when given) become the typed arrays, which
   * the mesh takes without copying: the caller does not write them afterwards.
   * `materials` present selects per-vertex mode.
   */
  setTyped(vertices: TypedVertices, triangles?: Uint32Array): void {
    this.store = VertexStore.of(vertices);
    this.positionList = undefined;
    this.vertexList = undefined;
    if (triangles) this.setTypedTriangles(triangles);
    this.changed();
  }

  /** The index list becomes the typed array, taken without copying (the caller does not write it afterwards). */
  setTypedTriangles(triangles: Uint32Array): void {
    this.indexStore = IndexStore.of(triangles);
    this.triangleList = undefined;
    this.changed();
  }

  /**
   * Holds the positions as 32-bit floats when rounding them moves none by more
   * than a tenth of the engines' automatic weld tolerance (1e-6 of the box
   * diagonal), so welding, analysis and booleans tell the rounded mesh from the
   * read one nowhere: true for a mesh near the origin (up to about 1.6 diagonals
   * away), false for one far from it, which keeps its 64 bits. File readers call
   * it on their results, which halves what the positions take; every later edit,
   * move or placement (`transformed`) makes 64-bit positions again, and the
   * typed and plain forms for the workers and the wire widen them (exactly).
   * Answers whether the positions are 32-bit now; a mesh of object lists keeps them.
   */
  compactPositions(): boolean {
    const store = this.store;
    if (store === undefined) return false;
    const box = this.bounds();
    const diagonal = box.isEmpty() ? 0 : box.upper.sub(box.lower).length();
    const narrowed = store.narrowPositions(COMPACT_TOLERANCE * diagonal);
    if (narrowed) this.changed();
    return narrowed;
  }

  /** Whether the positions are held as 32-bit floats (`compactPositions`): writers give each the digits a 32-bit float needs. */
  hasCompactPositions(): boolean {
    return this.store?.positions instanceof Float32Array;
  }

  /** Makes room for that many more vertices and triangles (a hint for builders and merges): an empty mesh gets exactly that room. */
  reserve(vertices: number, triangles: number): void {
    // A new per-vertex mesh keeps its vertices and corners in one buffer.
    const indices = this.indexStore;
    if (indices !== undefined && indices.count === 0 && indices.data.length === 0) {
      const room = this.store?.reserveWithCorners(vertices, 3 * triangles);
      if (room !== undefined) {
        indices.adopt(room);
        return;
      }
    }
    this.store?.reserve(vertices, true);
    this.indexStore?.reserve(3 * triangles, true);
  }

  /** Makes the object lists of the stored vertices. */
  private unpackVertices(): void {
    const store = this.store;
    if (store === undefined) return;
    this.store = undefined;
    const p = store.positions;
    const count = store.count;
    if (!store.perVertex) {
      const points = new Array<Vec3>(count);
      for (let i = 0, k = 0; i < count; i++, k += 3) points[i] = new Vec3(p[k], p[k + 1], p[k + 2]);
      this.positionList = points;
      return;
    }
    const materials = store.materials!;
    const normals = store.normals.values;
    const uvs = store.uvs.values;
    const vertices = new Array<MeshVertex>(count);
    for (let i = 0, k = 0; i < count; i++, k += 3) {
      const vertex: MeshVertex = { position: new Vec3(p[k], p[k + 1], p[k + 2]), material: materials[i]! };
      if (store.hasNormal(i)) vertex.normal = new Vec3(normals![k], normals![k + 1], normals![k + 2]);
      if (store.hasUv(i)) vertex.uv = new Vec2(uvs![i * 2], uvs![i * 2 + 1]);
      vertices[i] = vertex;
    }
    this.vertexList = vertices;
  }

  isSingleMaterial(): boolean {
    return this.store ? !this.store.perVertex : this.positionList !== undefined;
  }

  get vertexCount(): number {
    if (this.store) return this.store.count;
    return this.positionList?.length ?? this.vertexList!.length;
  }

  get triangleCount(): number {
    return Math.floor((this.indexStore?.count ?? this.triangleList!.length) / 3);
  }

  isEmpty(): boolean {
    return this.readTriangles().length === 0 && this.vertexCount === 0;
  }

  changed(): void {
    this.cachedBounds = undefined;
  }

  /** Adds a copy of the position (and normal and uv); single-material mode keeps the position only. */
  addVertex(position: Point3Like, material?: number, normal?: Point3Like, uv?: Point2Like): number {
    this.changed();
    const store = this.store;
    if (store) return store.add(position.x, position.y, position.z, store.perVertex ? (material ?? this.currentMaterial()) : 0, normal, uv);
    const positions = this.positionList;
    if (positions) {
      positions.push(Vec3.from(position));
      return positions.length - 1;
    }
    const vertex: MeshVertex = { position: Vec3.from(position), material: material ?? this.currentMaterial() };
    if (normal) vertex.normal = Vec3.from(normal);
    if (uv) vertex.uv = Vec2.from(uv);
    this.vertexList!.push(vertex);
    return this.vertexList!.length - 1;
  }

  private currentMaterial(): number {
    if (this.materialIndex === undefined) this.materialIndex = this.materials.add(defaultMaterial());
    return this.materialIndex;
  }

  addTriangle(a: number, b: number, c: number): void {
    this.changed();
    if (this.indexStore) this.indexStore.push(a, b, c);
    else this.triangleList!.push(a, b, c);
  }

  /**
   * Room for `vertices` more vertices, each with a material, a normal and a uv,
   * and `corners` more triangle corners, as arrays a builder writes into
   * directly (per-vertex mode of a mesh in typed stores; undefined otherwise);
   * `closeSpan` counts what it wrote.
   */
  openSpan(vertices: number, corners: number): MeshSpan | undefined {
    const store = this.store;
    const indices = this.indexStore;
    if (store === undefined || indices === undefined || !store.perVertex) return undefined;
    const span = store.openSpan(vertices);
    return { ...span, corners: indices.open(corners), firstCorner: indices.count };
  }

  /** Counts the vertices and corners written into the span `openSpan` answered. */
  closeSpan(vertices: number, corners: number): void {
    this.changed();
    this.store!.closeSpan(vertices);
    this.indexStore!.written(corners);
  }

  /**
   * Adds the quad a, b, c, d (two triangles a b c and a c d) with one normal and
   * the corners' uvs (u, v pairs in order), four vertices of the material.
   */
  addQuad(a: Point3Like, b: Point3Like, c: Point3Like, d: Point3Like, material: number, normal: Point3Like, uvs: ArrayLike<number>): void {
    const store = this.store;
    const indices = this.indexStore;
    if (store && indices && store.addQuad(a, b, c, d, material, normal, uvs)) {
      this.changed();
      const i = store.count - 4;
      indices.push(i, i + 1, i + 2);
      indices.push(i, i + 2, i + 3);
      return;
    }
    const uv = { x: 0, y: 0 };
    const corner = (p: Point3Like, k: number) => {
      uv.x = uvs[k]!;
      uv.y = uvs[k + 1]!;
      return this.addVertex(p, material, normal, uv);
    };
    const i = corner(a, 0);
    const j = corner(b, 2);
    const k = corner(c, 4);
    const l = corner(d, 6);
    this.addTriangle(i, j, k);
    this.addTriangle(i, k, l);
  }

  /** Per-vertex mode only; copies the pair. */
  setUv(index: number, uv: Point2Like): void {
    if (this.store) {
      this.store.setUv(index, uv.x, uv.y);
      return;
    }
    const vertex = this.vertexList?.[index];
    if (vertex) vertex.uv = Vec2.from(uv);
  }

  /**
   * Appends the vertices of `source` (per-vertex mode here: its material indices
   * become `materialOf` of them, a single-material source's vertices
   * `materialOf` of its material index, without normal or uv) and its triangles
   * moved past this mesh's vertices; with `move` (`meshMove` of a transform
   * that does not mirror) the vertices are moved as `transformed` moves them.
   */
  appendVerticesOf(source: TriMesh, materialOf: (index: number) => number, move?: MeshMove): void {
    this.changed();
    const offset = this.vertexCount;
    const sourceStore = source.store;
    if (this.store && sourceStore) {
      this.reserve(sourceStore.count, source.triangleCount);
      this.store.append(sourceStore, materialOf, source.materialIndex ?? 0, move?.transform.m, move?.normals?.m);
    } else if (move !== undefined) {
      this.appendVerticesOf(source.transformed(move.transform), materialOf);
      return;
    } else {
      const count = source.vertexCount;
      const single = source.isSingleMaterial();
      for (let i = 0; i < count; i++) {
        const material = materialOf(single ? (source.materialIndex ?? 0) : source.vertexMaterial(i));
        this.addVertex(source.position(i), material, single ? undefined : source.normal(i), single ? undefined : source.uv(i));
      }
    }
    this.appendTriangles(source.readTriangles(), offset);
  }

  /** Appends the positions and triangles of a single-material `source` to this single-material mesh. */
  appendPositionsOf(source: TriMesh): void {
    this.changed();
    const offset = this.vertexCount;
    const sourceStore = source.store;
    if (this.store && sourceStore) {
      this.reserve(sourceStore.count, source.triangleCount);
      this.store.append(sourceStore, () => 0, 0);
    } else {
      const count = source.vertexCount;
      for (let i = 0; i < count; i++) this.addVertex(source.position(i));
    }
    this.appendTriangles(source.readTriangles(), offset);
  }

  private appendTriangles(indices: ArrayLike<number>, offset: number): void {
    if (this.indexStore) this.indexStore.append(indices, offset);
    else for (let i = 0; i < indices.length; i++) this.triangleList!.push(indices[i]! + offset);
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
    const store = this.store;
    if (store) return store.perVertex && store.normals.count === store.count;
    return this.vertexList !== undefined && this.vertexList.every((v) => v.normal !== undefined);
  }

  position(index: number): Vec3 {
    const store = this.store;
    if (store) {
      const p = store.positions;
      return new Vec3(p[index * 3], p[index * 3 + 1], p[index * 3 + 2]);
    }
    return this.positionList ? this.positionList[index]! : this.vertexList![index]!.position;
  }

  /** The normal of a vertex; undefined in single-material mode and for vertices without one. */
  normal(index: number): Vec3 | undefined {
    const store = this.store;
    if (store) {
      if (!store.perVertex || !store.hasNormal(index)) return undefined;
      const n = store.normals.values!;
      return new Vec3(n[index * 3], n[index * 3 + 1], n[index * 3 + 2]);
    }
    return this.vertexList?.[index]?.normal;
  }

  /** The texture coordinates of a vertex; undefined in single-material mode and for vertices without them. */
  uv(index: number): Vec2 | undefined {
    const store = this.store;
    if (store) {
      if (!store.perVertex || !store.hasUv(index)) return undefined;
      const uvs = store.uvs.values!;
      return new Vec2(uvs[index * 2], uvs[index * 2 + 1]);
    }
    return this.vertexList?.[index]?.uv;
  }

  /** The material index of a vertex. */
  vertexMaterial(index: number): number {
    const store = this.store;
    if (store) return store.materials ? store.materials[index]! : (this.materialIndex ?? 0);
    return this.positionList ? (this.materialIndex ?? 0) : this.vertexList![index]!.material;
  }

  triangleGeometry(a: number, b: number, c: number): Triangle3 {
    return new Triangle3(this.position(a), this.position(b), this.position(c));
  }

  /** The material of a triangle's corners by majority: mb when mb = mc ≠ ma, else ma. */
  triangleMaterial(triangle: number): number {
    const triangles = this.indexStore?.data ?? this.triangleList!;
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
    if (this.indexStore) copy.indexStore = this.indexStore.share();
    else copy.triangles = this.triangleList!.slice();
    if (this.store) copy.store = this.store.share();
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
    const normalMatrix = normalMatrixOf(transform);
    const mirrored = linearDeterminant(transform) < 0;
    if (this.indexStore) {
      const triangles = this.indexStore.read().slice();
      if (mirrored) swapSecondAndThird(triangles);
      copy.setTypedTriangles(triangles);
    } else {
      copy.triangles = this.triangleList!.slice();
      if (mirrored) swapSecondAndThird(copy.triangles);
    }
    if (this.store) copy.store = this.store.mapped(transform.m, normalMatrix?.m);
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

  /** Transforms the mesh in place, with the same numbers `transformed` gives a copy (a mesh of object lists is replaced by its transformed copy's). */
  transform(transform: Mat4): void {
    this.changed();
    const store = this.store;
    if (store === undefined || this.indexStore === undefined) {
      const copy = this.transformed(transform);
      this.store = copy.store;
      this.indexStore = copy.indexStore;
      this.positionList = copy.positionList;
      this.vertexList = copy.vertexList;
      this.triangleList = copy.triangleList;
      return;
    }
    const normalMatrix = normalMatrixOf(transform);
    if (linearDeterminant(transform) < 0) {
      const triangles = this.indexStore.read().slice();
      swapSecondAndThird(triangles);
      this.setTypedTriangles(triangles);
    }
    store.map(transform.m, normalMatrix?.m);
  }

  /** Moves every vertex by (x, y, z) in place; an axis without offset keeps its coordinates as they are. */
  translate(x: number, y: number, z: number): void {
    this.changed();
    if (this.store) {
      this.store.translate([x, y, z]);
      return;
    }
    const move = (p: Vec3) => new Vec3(x === 0 ? p.x : p.x + x, y === 0 ? p.y : p.y + y, z === 0 ? p.z : p.z + z);
    if (this.positionList) this.positionList = this.positionList.map(move);
    else for (const vertex of this.vertexList!) vertex.position = move(vertex.position);
  }

  bounds(): Box3 {
    if (!this.cachedBounds) {
      const box = new Box3();
      const store = this.store;
      if (store) {
        const p = store.positions;
        const end = 3 * store.count;
        // Plain numbers, no destructured list: the scene's ray index reads the bounds of every solid.
        let x0 = Infinity, y0 = Infinity, z0 = Infinity, x1 = -Infinity, y1 = -Infinity, z1 = -Infinity;
        for (let k = 0; k < end; k += 3) {
          x0 = Math.min(x0, p[k]!);
          y0 = Math.min(y0, p[k + 1]!);
          z0 = Math.min(z0, p[k + 2]!);
          x1 = Math.max(x1, p[k]!);
          y1 = Math.max(y1, p[k + 1]!);
          z1 = Math.max(z1, p[k + 2]!);
        }
        if (end > 0) box.addPoint(new Vec3(x0, y0, z0)).addPoint(new Vec3(x1, y1, z1));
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
    if (this.store) {
      this.store.toPerVertex(material);
      this.changed();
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
    if (this.store) this.store.toSingleMaterial();
    else {
      this.positionList = this.vertexList!.map((v) => v.position);
      this.vertexList = undefined;
    }
    this.materials = new MaterialList();
    this.materialIndex = this.materials.add(chosen);
    this.changed();
  }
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

/** A transform with the matrix that maps normals under it, worked out once for many meshes. */
export interface MeshMove {
  readonly transform: Mat4;
  readonly normals: Mat4 | undefined;
}

export function meshMove(transform: Mat4): MeshMove {
  return { transform, normals: normalMatrixOf(transform) };
}

/** The matrix that maps normals under the transform: its inverse transpose (the transform itself when singular), none for a translation. */
function normalMatrixOf(transform: Mat4): Mat4 | undefined {
  const inverse = hasIdentityLinearPart(transform) ? undefined : transform.inverse();
  return inverse === undefined ? undefined : inverse === null ? transform : inverse.transpose();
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
