// The typed storage of `TriMesh`: vertex attributes and triangle corners in flat
// typed arrays that grow by doubling, so that building, appending and merging
// make no object per vertex. Stores of copies share arrays: a store appends past
// its count only into capacity it alone owns, and writes an existing vertex only
// when no other store or reader has seen its arrays; otherwise it copies first.
import { vectorLength, type Point3Like } from "../../platform/core/vec3";

/** Vertex attributes in flat arrays (see `TriMesh.typedVertices`). */
export interface TypedVertices {
  /** 32-bit only in a store whose positions were narrowed (`VertexStore.narrowPositions`). */
  readonly positions: Float64Array | Float32Array;
  /** Per-vertex mode only. */
  readonly materials?: Uint32Array;
  readonly normals?: Float64Array;
  readonly uvs?: Float64Array;
}

/**
 * The arrays of an empty store before its first append: nothing can be written
 * into them, so every store may start with them (stores are made by the
 * thousand and many are refilled or replaced at once).
 */
const NO_NUMBERS = new Float64Array(0);
const NO_INDICES = new Uint32Array(0);

/** Vertices (or corners) a store makes room for first: most builders' parts fit. */
const FIRST_CAPACITY = 64;

/** The first `used` numbers of the array in a new one of that length (what lies past `used` is never read). */
function grown<T extends Float64Array | Uint32Array | Uint8Array>(array: T | Float32Array, used: number, next: T): T {
  next.set(array.length <= next.length ? array : array.subarray(0, used));
  return next;
}

/** Equal, with 0 and -0 told apart (they can map to differently signed zeros). */
function sameNumber(a: number, b: number): boolean {
  return a === b && (a !== 0 || 1 / a === 1 / b);
}

/** Writes the first `end` numbers of `from` mapped as points by the column-major 4 x 4 matrix `m` into `to` (which may be `from`) from `at` on. */
function mapPoints(from: Float64Array | Float32Array, to: Float64Array, end: number, m: ArrayLike<number>, at = 0): Float64Array {
  const m0 = m[0]!, m1 = m[1]!, m2 = m[2]!, m3 = m[3]!, m4 = m[4]!, m5 = m[5]!, m6 = m[6]!, m7 = m[7]!;
  const m8 = m[8]!, m9 = m[9]!, m10 = m[10]!, m11 = m[11]!, m12 = m[12]!, m13 = m[13]!, m14 = m[14]!, m15 = m[15]!;
  for (let k = 0; k < end; k += 3) {
    const x = from[k]!;
    const y = from[k + 1]!;
    const z = from[k + 2]!;
    const tx = m0 * x + m4 * y + m8 * z + m12;
    const ty = m1 * x + m5 * y + m9 * z + m13;
    const tz = m2 * x + m6 * y + m10 * z + m14;
    const w = m3 * x + m7 * y + m11 * z + m15;
    const affine = w === 1 || w === 0;
    to[at + k] = affine ? tx : tx / w;
    to[at + k + 1] = affine ? ty : ty / w;
    to[at + k + 2] = affine ? tz : tz / w;
  }
  return to;
}

/** Writes the numbers `start` to `end` of `from` mapped as directions by the linear part of `r` and renormalised into `to` (which may be `from`) at the same places. */
function mapNormals(from: Float64Array, to: Float64Array, end: number, r: ArrayLike<number>, start = 0): Float64Array {
  const r0 = r[0]!, r1 = r[1]!, r2 = r[2]!, r4 = r[4]!, r5 = r[5]!, r6 = r[6]!, r8 = r[8]!, r9 = r[9]!, r10 = r[10]!;
  // Flat faces give runs of equal normals: a run's first answer serves the rest (a length is slow).
  let px = NaN, py = NaN, pz = NaN, qx = 0, qy = 0, qz = 0;
  for (let k = start; k < end; k += 3) {
    const x = from[k]!;
    const y = from[k + 1]!;
    const z = from[k + 2]!;
    if (!sameNumber(x, px) || !sameNumber(y, py) || !sameNumber(z, pz)) {
      const nx = r0 * x + r4 * y + r8 * z;
      const ny = r1 * x + r5 * y + r9 * z;
      const nz = r2 * x + r6 * y + r10 * z;
      const length = vectorLength(nx, ny, nz);
      const zero = length < Number.EPSILON;
      qx = zero ? 0 : nx / length;
      qy = zero ? 0 : ny / length;
      qz = zero ? 0 : nz / length;
      px = x;
      py = y;
      pz = z;
    }
    to[k] = qx;
    to[k + 1] = qy;
    to[k + 2] = qz;
  }
  return to;
}

/** Writes corner j of the quad `addQuad` appends at vertex i. */
function writeCorner(p: Float64Array, n: Float64Array, t: Float64Array, m: Uint32Array, i: number, q: Point3Like, j: number, material: number, normal: Point3Like, uvs: ArrayLike<number>): void {
  const k = 3 * (i + j);
  p[k] = q.x;
  p[k + 1] = q.y;
  p[k + 2] = q.z;
  n[k] = normal.x;
  n[k + 1] = normal.y;
  n[k + 2] = normal.z;
  t[2 * (i + j)] = uvs[2 * j]!;
  t[2 * (i + j) + 1] = uvs[2 * j + 1]!;
  m[i + j] = material;
}

function capacityFor(needed: number, current: number, first = FIRST_CAPACITY): number {
  return Math.max(needed, 2 * current, first);
}

/**
 * One optional attribute (normals or uvs) of a store: `width` numbers per
 * vertex and which vertices have one. `present` marks them once some have one
 * and some not (it is kept from then on); without it `count` tells: all or none.
 */
class Attribute {
  values: Float64Array | undefined;
  present: Uint8Array | undefined;
  /** How many of the store's vertices have one. */
  count = 0;

  constructor(readonly width: number) {}

  has(index: number, vertexCount: number): boolean {
    return this.present ? this.present[index] === 1 : this.count > 0 && index < vertexCount;
  }

  copy(): Attribute {
    const copy = new Attribute(this.width);
    copy.values = this.values;
    copy.present = this.present;
    copy.count = this.count;
    return copy;
  }

  /** The marks of the first `used` vertices, made from the count (all or none have one). */
  private marks(used: number, capacity: number): Uint8Array {
    return (this.present ??= new Uint8Array(capacity).fill(this.count > 0 ? 1 : 0, 0, used));
  }

  private valuesFor(capacity: number): Float64Array {
    return (this.values ??= new Float64Array(this.width * capacity));
  }

  /** Moves the first `used` values and marks into arrays of room for `capacity` vertices. */
  regrow(used: number, capacity: number): void {
    if (this.values) this.values = grown(this.values, this.width * used, new Float64Array(this.width * capacity));
    if (this.present) this.present = grown(this.present, used, new Uint8Array(capacity));
  }

  /** Records the value (a, b, c: as many as the width) of the new vertex i (the store's count), or that it has none. */
  appendOne(i: number, capacity: number, has: boolean, a: number, b: number, c: number): void {
    if (!has) {
      if (this.count > 0 || this.present) this.marks(i, capacity)[i] = 0;
      return;
    }
    if (this.count < i) this.marks(i, capacity);
    const values = (this.values ??= new Float64Array(this.width * capacity));
    const k = this.width * i;
    values[k] = a;
    values[k + 1] = b;
    if (this.width === 3) values[k + 2] = c;
    if (this.present) this.present[i] = 1;
    this.count++;
  }

  /** Makes room for values of vertices up to `capacity` (written in place by a caller that then calls `appendAll`). */
  reserveValues(capacity: number): Float64Array {
    return this.valuesFor(capacity);
  }

  /** Records that the n vertices after the first `offset` have a value (written into `values` already). */
  appendAll(offset: number, n: number, capacity: number): void {
    if (this.count < offset) this.marks(offset, capacity);
    if (this.present) this.present.fill(1, offset, offset + n);
    this.count += n;
  }

  /** Sets the value of the existing vertex i of `used`. */
  setOne(i: number, used: number, capacity: number, value: readonly number[]): void {
    this.valuesFor(capacity).set(value, this.width * i);
    if (this.count === used) return;
    if (this.present === undefined && used === 1) {
      this.count = 1;
      return;
    }
    const marks = this.marks(used, capacity);
    if (marks[i] === 0) {
      marks[i] = 1;
      this.count++;
    }
  }

  /** Appends the attribute of n vertices (`from` undefined: none has one) after the first `offset`. */
  appendMany(from: Attribute | undefined, offset: number, n: number, capacity: number): void {
    const some = from !== undefined && from.count > 0;
    if (some) this.valuesFor(capacity).set(from.values!.length === this.width * n ? from.values! : from.values!.subarray(0, this.width * n), this.width * offset);
    const all = some && from.count === n && from.present === undefined;
    const wasAll = this.count === offset;
    if (this.present === undefined && ((all && wasAll) || (!some && this.count === 0))) {
      this.count += some ? from.count : 0;
      return;
    }
    const marks = this.marks(offset, capacity);
    if (from?.present) marks.set(from.present.subarray(0, n), offset);
    else marks.fill(all ? 1 : 0, offset, offset + n);
    this.count += some ? from.count : 0;
  }
}

export class VertexStore {
  count = 0;
  /** 64-bit, except after `narrowPositions`: then 32-bit until the first write makes 64-bit arrays again. */
  positions: Float64Array | Float32Array;
  /** Per-vertex mode: one material index per vertex. */
  materials: Uint32Array | undefined;
  normals = new Attribute(3);
  uvs = new Attribute(2);
  /** Whether the capacity past `count` is this store's alone. */
  private ownsSpare: boolean;
  /** Whether another store or a reader may hold the arrays (then nothing below `count` is written in place). */
  private shared: boolean;
  private views: TypedVertices | undefined;

  constructor(perVertex: boolean, capacity = 0) {
    this.positions = capacity === 0 ? NO_NUMBERS : new Float64Array(3 * capacity);
    this.materials = perVertex ? (capacity === 0 ? NO_INDICES : new Uint32Array(capacity)) : undefined;
    this.ownsSpare = true;
    this.shared = false;
  }

  /** A store of the arrays, taken without copying (they are never written). */
  static of(vertices: TypedVertices): VertexStore {
    const store = new VertexStore(vertices.materials !== undefined);
    const count = Math.floor(vertices.positions.length / 3);
    store.count = count;
    store.positions = vertices.positions;
    store.materials = vertices.materials;
    for (const [attribute, values] of [
      [store.normals, vertices.normals],
      [store.uvs, vertices.uvs],
    ] as const) {
      if (values === undefined || vertices.materials === undefined) continue;
      attribute.values = values;
      attribute.count = count;
    }
    store.ownsSpare = false;
    store.shared = true;
    store.views = vertices;
    return store;
  }

  get perVertex(): boolean {
    return this.materials !== undefined;
  }

  /** A store sharing these arrays: neither writes below the count again, only this one appends into its spare capacity. */
  share(): VertexStore {
    const copy = new VertexStore(this.perVertex);
    copy.count = this.count;
    copy.positions = this.positions;
    copy.materials = this.materials;
    copy.normals = this.normals.copy();
    copy.uvs = this.uvs.copy();
    copy.ownsSpare = false;
    copy.shared = true;
    copy.views = this.views;
    this.shared = true;
    return copy;
  }

  /** The arrays cut to the count, for reading; the store writes no vertex of them again. */
  typed(): TypedVertices | undefined {
    if (this.isMixed(this.normals) || this.isMixed(this.uvs)) return undefined;
    if (this.views === undefined || this.views.positions.length !== 3 * this.count) {
      const n = this.count;
      const cut = <T extends Float64Array | Float32Array | Uint32Array>(array: T, width: number): T => (array.length === width * n ? array : (array.subarray(0, width * n) as T));
      const views: { -readonly [K in keyof TypedVertices]: TypedVertices[K] } = { positions: cut(this.positions, 3) };
      if (this.materials) {
        views.materials = cut(this.materials, 1);
        if (this.normals.values && this.normals.count === n && n > 0) views.normals = cut(this.normals.values, 3);
        if (this.uvs.values && this.uvs.count === n && n > 0) views.uvs = cut(this.uvs.values, 2);
      }
      this.views = views;
    }
    this.shared = true;
    return this.views;
  }

  private isMixed(attribute: Attribute): boolean {
    return attribute.count > 0 && attribute.count < this.count;
  }

  /**
   * Makes room for `more` vertices, copying the arrays when they are shared or
   * full; `exact` sizes an empty store to the count asked for (a builder that
   * knows its counts), else room grows by doubling.
   */
  reserve(more: number, exact = false): void {
    const needed = this.count + more;
    const capacity = this.positions.length / 3;
    if (this.ownsSpare && needed <= capacity) return;
    this.reallocate(exact && this.count === 0 ? needed : capacityFor(needed, this.ownsSpare ? capacity : this.count));
  }

  private reallocate(capacity: number): void {
    const n = this.count;
    if (n === 0 && this.materials !== undefined) {
      this.allocateEmpty(capacity);
      return;
    }
    this.positions = grown(this.positions, 3 * n, new Float64Array(3 * capacity));
    if (this.materials) this.materials = grown(this.materials, n, new Uint32Array(capacity));
    this.normals.regrow(n, capacity);
    this.uvs.regrow(n, capacity);
    this.ownsSpare = true;
    this.shared = false;
    this.views = undefined;
  }

  /**
   * The arrays of an empty per-vertex store in one buffer (one allocation instead
   * of four: builders make parts by the thousand): positions, normals and uvs,
   * which builders give every vertex, then the materials.
   */
  private allocateEmpty(capacity: number, buffer = new ArrayBuffer(68 * capacity)): void {
    this.positions = new Float64Array(buffer, 0, 3 * capacity);
    this.normals.values = new Float64Array(buffer, 24 * capacity, 3 * capacity);
    this.uvs.values = new Float64Array(buffer, 48 * capacity, 2 * capacity);
    this.materials = new Uint32Array(buffer, 64 * capacity, capacity);
    this.normals.present = undefined;
    this.uvs.present = undefined;
    this.ownsSpare = true;
    this.shared = false;
    this.views = undefined;
  }

  /**
   * Sizes an empty per-vertex store without room yet to `capacity` vertices as
   * `reserve` would, its arrays in one buffer with room after them for `corners`
   * triangle corners, answered as an array (for the mesh's `IndexStore`);
   * undefined, and nothing done, for any other store.
   */
  reserveWithCorners(capacity: number, corners: number): Uint32Array | undefined {
    if (this.materials === undefined || this.count !== 0 || this.positions.length !== 0 || !(capacity > 0)) return undefined;
    const buffer = new ArrayBuffer(68 * capacity + 4 * corners);
    this.allocateEmpty(capacity, buffer);
    return new Uint32Array(buffer, 68 * capacity, corners);
  }

  /** Appends a vertex (material, normal and uv are kept in per-vertex mode only) and answers its index. */
  add(x: number, y: number, z: number, material: number, normal?: { x: number; y: number; z: number }, uv?: { x: number; y: number }): number {
    this.reserve(1);
    const i = this.count;
    const p = this.positions;
    p[3 * i] = x;
    p[3 * i + 1] = y;
    p[3 * i + 2] = z;
    if (this.materials) {
      const capacity = p.length / 3;
      this.materials[i] = material;
      if (normal === undefined) this.normals.appendOne(i, capacity, false, 0, 0, 0);
      else this.normals.appendOne(i, capacity, true, normal.x, normal.y, normal.z);
      if (uv === undefined) this.uvs.appendOne(i, capacity, false, 0, 0, 0);
      else this.uvs.appendOne(i, capacity, true, uv.x, uv.y, 0);
    }
    this.count = i + 1;
    return i;
  }

  /**
   * Makes room for `more` vertices that each get a material, a normal and a uv
   * (per-vertex mode) and answers the arrays to write them into from vertex
   * `first` on; `closeSpan` then counts the ones written.
   */
  openSpan(more: number): VertexSpan {
    this.reserve(more);
    const capacity = this.positions.length / 3;
    return {
      first: this.count,
      positions: this.positions as Float64Array,
      materials: this.materials!,
      normals: this.normals.reserveValues(capacity),
      uvs: this.uvs.reserveValues(capacity),
    };
  }

  /** Counts the n vertices written into the span `openSpan` answered (at most the room it made). */
  closeSpan(n: number): void {
    const capacity = this.positions.length / 3;
    this.normals.appendAll(this.count, n, capacity);
    this.uvs.appendAll(this.count, n, capacity);
    this.count += n;
  }

  /**
   * Appends the four corners of a quad with one normal and their uvs (u, v pairs
   * in order) as `add` would, when every vertex so far has a normal and a uv
   * (per-vertex mode); false, and nothing added, otherwise.
   */
  addQuad(a: Point3Like, b: Point3Like, c: Point3Like, d: Point3Like, material: number, normal: Point3Like, uvs: ArrayLike<number>): boolean {
    const i = this.count;
    if (!this.materials || this.normals.present || this.uvs.present || this.normals.count !== i || this.uvs.count !== i) return false;
    this.reserve(4);
    const capacity = this.positions.length / 3;
    const p = this.positions as Float64Array;
    const n = this.normals.reserveValues(capacity);
    const t = this.uvs.reserveValues(capacity);
    const m = this.materials;
    writeCorner(p, n, t, m, i, a, 0, material, normal, uvs);
    writeCorner(p, n, t, m, i, b, 1, material, normal, uvs);
    writeCorner(p, n, t, m, i, c, 2, material, normal, uvs);
    writeCorner(p, n, t, m, i, d, 3, material, normal, uvs);
    this.normals.count += 4;
    this.uvs.count += 4;
    this.count = i + 4;
    return true;
  }

  /** Sets the uv of an existing vertex (per-vertex mode). */
  setUv(index: number, u: number, v: number): void {
    if (!this.materials || !(index >= 0 && index < this.count)) return;
    if (this.shared) this.reallocate(this.positions.length / 3);
    this.uvs.setOne(index, this.count, this.positions.length / 3, [u, v]);
    this.views = undefined;
  }

  hasNormal(index: number): boolean {
    return this.normals.has(index, this.count);
  }

  hasUv(index: number): boolean {
    return this.uvs.has(index, this.count);
  }

  /**
   * Appends every vertex of `source` (per-vertex mode here): materials through
   * `materialOf`, normals and uvs where it has them; positions mapped by `m` and
   * normals by `r` as `map` maps them, when given.
   */
  append(source: VertexStore, materialOf: (index: number) => number, singleMaterial: number, m?: ArrayLike<number>, r?: ArrayLike<number>): void {
    const n = source.count;
    if (n === 0) return;
    this.reserve(n);
    const offset = this.count;
    if (m === undefined) this.positions.set(source.positions.length === 3 * n ? source.positions : source.positions.subarray(0, 3 * n), 3 * offset);
    else mapPoints(source.positions, this.positions as Float64Array, 3 * n, m, 3 * offset);
    const materials = this.materials;
    if (materials) {
      const capacity = this.positions.length / 3;
      if (source.materials) {
        let last = -1;
        let mapped = 0;
        for (let i = 0; i < n; i++) {
          const m = source.materials[i]!;
          if (m !== last) [last, mapped] = [m, materialOf(m)];
          materials[offset + i] = mapped;
        }
      } else materials.fill(materialOf(singleMaterial), offset, offset + n);
      this.normals.appendMany(source.materials ? source.normals : undefined, offset, n, capacity);
      this.uvs.appendMany(source.materials ? source.uvs : undefined, offset, n, capacity);
      const normals = this.normals.values;
      if (r !== undefined && normals !== undefined && this.normals.count > 0) mapNormals(normals, normals, 3 * (offset + n), r, 3 * offset);
    }
    this.count = offset + n;
  }

  /**
   * A store of the same vertices with positions mapped by the 4 x 4 matrix `m`
   * (column-major, as `Mat4.applyToPoint`) and, when `r` is given, normals by
   * its linear part and renormalised (as `applyToDirection(...).normalize()`).
   */
  mapped(m: ArrayLike<number>, r: ArrayLike<number> | undefined): VertexStore {
    const copy = this.share();
    const count = this.count;
    const end = 3 * count;
    const n = this.normals.values;
    const mapsNormals = r !== undefined && n !== undefined && this.normals.count > 0;
    copy.views = undefined;
    if (this.materials === undefined) {
      copy.positions = mapPoints(this.positions, new Float64Array(end), end, m);
      if (mapsNormals) copy.normals.values = mapNormals(n, new Float64Array(end), end, r);
      return copy;
    }
    // A per-vertex copy gets all its arrays in one buffer of its own, so that it keeps no buffer of the original's alive.
    const buffer = new ArrayBuffer(68 * count);
    copy.positions = mapPoints(this.positions, new Float64Array(buffer, 0, end), end, m);
    if (n !== undefined) {
      const normals = new Float64Array(buffer, 24 * count, end);
      if (mapsNormals) mapNormals(n, normals, end, r);
      else normals.set(n.length <= end ? n : n.subarray(0, end));
      copy.normals.values = normals;
    }
    const uvs = this.uvs.values;
    if (uvs !== undefined) {
      const copied = new Float64Array(buffer, 48 * count, 2 * count);
      copied.set(uvs.length <= 2 * count ? uvs : uvs.subarray(0, 2 * count));
      copy.uvs.values = copied;
    }
    copy.materials = new Uint32Array(buffer, 64 * count, count);
    copy.materials.set(this.materials.length <= count ? this.materials : this.materials.subarray(0, count));
    return copy;
  }

  /** Maps the positions and normals as `mapped` does, in place (copying the arrays first when they are shared). */
  map(m: ArrayLike<number>, r: ArrayLike<number> | undefined): void {
    if (this.shared) this.reallocate(this.positions.length / 3);
    const end = 3 * this.count;
    mapPoints(this.positions, this.positions as Float64Array, end, m);
    const n = this.normals.values;
    if (r !== undefined && n !== undefined && this.normals.count > 0) mapNormals(n, n, end, r);
  }

  /** Moves every position by the offsets, in place; an axis without offset is left as it is. */
  translate(offsets: readonly [number, number, number]): void {
    if (this.shared) this.reallocate(this.positions.length / 3);
    const p = this.positions;
    const end = 3 * this.count;
    for (let axis = 0; axis < 3; axis++) {
      const d = offsets[axis]!;
      if (d !== 0) for (let k = axis; k < end; k += 3) p[k] += d;
    }
  }

  /**
   * Holds the positions as 32-bit floats when that moves none by more than
   * `tolerance` (a non-finite one keeps them as they are) and answers whether they
   * are 32-bit now. The store then counts as shared and owning no spare room, so
   * any later write (an added or appended vertex, a move, a uv) first copies the
   * arrays into 64-bit ones: what is written is never rounded.
   */
  narrowPositions(tolerance: number): boolean {
    const p = this.positions;
    if (p instanceof Float32Array) return true;
    const end = 3 * this.count;
    const narrow = new Float32Array(end);
    for (let k = 0; k < end; k++) {
      const value = p[k]!;
      narrow[k] = value;
      if (!(Math.abs(narrow[k]! - value) <= tolerance)) return false;
    }
    this.positions = narrow;
    this.ownsSpare = false;
    this.shared = true;
    this.views = undefined;
    return true;
  }

  /** Per-vertex mode with every vertex in the material and no normal or uv. */
  toPerVertex(material: number): void {
    const capacity = this.positions.length / 3;
    this.materials = new Uint32Array(this.ownsSpare ? capacity : this.count).fill(material, 0, this.count);
    this.views = undefined;
  }

  /** Positions only. */
  toSingleMaterial(): void {
    this.materials = undefined;
    this.normals = new Attribute(3);
    this.uvs = new Attribute(2);
    this.views = undefined;
  }
}

/** Arrays a builder writes vertices into directly (`VertexStore.openSpan`), from vertex `first` on. */
export interface VertexSpan {
  readonly first: number;
  readonly positions: Float64Array;
  readonly materials: Uint32Array;
  readonly normals: Float64Array;
  readonly uvs: Float64Array;
}

/** Triangle corners in a growable array, shared between copies as `VertexStore` shares its arrays. */
export class IndexStore {
  count = 0;
  data: Uint32Array;
  private ownsSpare = true;
  private view: Uint32Array | undefined;

  constructor(capacity = 0) {
    this.data = capacity === 0 ? NO_INDICES : new Uint32Array(capacity);
  }

  /** A store of the array, taken without copying. */
  static of(indices: Uint32Array): IndexStore {
    const store = new IndexStore();
    store.data = indices;
    store.count = indices.length;
    store.ownsSpare = false;
    return store;
  }

  share(): IndexStore {
    const copy = IndexStore.of(this.data);
    copy.count = this.count;
    copy.view = this.view;
    return copy;
  }

  /** The corners cut to the count, for reading. */
  read(): Uint32Array {
    if (this.view === undefined || this.view.length !== this.count) this.view = this.data.length === this.count ? this.data : this.data.subarray(0, this.count);
    return this.view;
  }

  /** Makes room for `more` corners; `exact` sizes an empty store to the count asked for, else room grows by doubling. */
  reserve(more: number, exact = false): void {
    const needed = this.count + more;
    if (this.ownsSpare && needed <= this.data.length) return;
    // About two triangles per vertex.
    const capacity = exact && this.count === 0 ? needed : capacityFor(needed, this.ownsSpare ? this.data.length : this.count, 6 * FIRST_CAPACITY);
    this.data = grown(this.data, this.count, new Uint32Array(capacity));
    this.ownsSpare = true;
    this.view = undefined;
  }

  /** An empty store takes the array as its room (written by it alone). */
  adopt(room: Uint32Array): void {
    this.data = room;
    this.count = 0;
    this.ownsSpare = true;
    this.view = undefined;
  }

  /** Makes room for `more` corners and answers the array to write them into from corner `count` on; `count` is then advanced by the caller's `written`. */
  open(more: number): Uint32Array {
    this.reserve(more);
    return this.data;
  }

  written(n: number): void {
    this.count += n;
  }

  push(a: number, b: number, c: number): void {
    this.reserve(3);
    const d = this.data;
    const i = this.count;
    d[i] = a;
    d[i + 1] = b;
    d[i + 2] = c;
    this.count = i + 3;
  }

  /** Appends the corners moved by the offset. */
  append(indices: ArrayLike<number>, offset: number): void {
    const n = indices.length;
    this.reserve(n);
    const d = this.data;
    const start = this.count;
    for (let i = 0; i < n; i++) d[start + i] = indices[i]! + offset;
    this.count = start + n;
  }
}
