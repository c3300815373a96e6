// `WeldedMesh`: a triangle mesh whose corners at the same place share one
// welded vertex. Triangles hold corner ids; every welded vertex knows its
// corners and its live triangles. Removed triangles stay in the list, marked.
// The repairs, the simplifiers and the analysis work on it; `toMesh` turns it
// back into a page mesh.
import { BitSet } from "../../platform/core/bitset";
import { Box3 } from "../../platform/core/box";
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import type { MaterialList } from "../../render/materials/material_list";
import { TriMesh, type MeshVertex } from "../../render/mesh/tri_mesh";
import { checkWeldedVertexCount, EdgeMap } from "./edge_map";
import { FlatLists, withRoom } from "./flat_lists";
import { MeshScratch } from "./mesh_scratch";
import { WeldGrid } from "./weld_grid";

/** NaN and -0 read as +0, as the mesh library reads coordinates. */
function canonical(value: number): number {
  return (value === value ? value : 0) + 0;
}

function hypotScaled(ex: number, ey: number, ez: number): number {
  const m = Math.max(Math.abs(ex), Math.abs(ey), Math.abs(ez));
  if (m === 0 || Number.isNaN(m)) return m === 0 ? 0 : NaN;
  const sx = ex / m, sy = ey / m, sz = ez / m;
  return m * Math.sqrt(sx * sx + sy * sy + sz * sz);
}

/** The automatic weld tolerance: 1e-6 x the box diagonal (at least 1e-15), at most 0.05 x the mean longest edge. */
export function weldTolerance(bounds: Box3, meanLongestEdge: number): number {
  const diagonal = bounds.isEmpty() ? 0 : hypotScaled(bounds.upper.x - bounds.lower.x, bounds.upper.y - bounds.lower.y, bounds.upper.z - bounds.lower.z);
  let t = 1e-6 * diagonal;
  if (!(t >= 1e-15)) t = 1e-15;
  return meanLongestEdge > 0 && 0.05 * meanLongestEdge < t ? 0.05 * meanLongestEdge : t;
}

export interface WeldOptions {
  /** The weld tolerance; 0 or absent = automatic. */
  tolerance?: number;
  /** Where the mesh's working arrays come from (the engine call's scratch); fresh arrays when absent. */
  scratch?: MeshScratch;
}

const UV_EQUAL = 1e-9;
const NORMAL_EQUAL = 1.1752265827169595e-11;
const SPLIT_INSIDE = 1e-9;
/** cos 1 degree: how far a collapse may turn a triangle. */
const COLLAPSE_NORMAL = 0.9998477;

/**
 * A welded vertex's fan as `fanInto` writes it: its neighbours and, at the
 * same index, how many of its triangles each is on; the first `count` of
 * each are in use. Reused from call to call (no array per vertex).
 */
export class Fan {
  neighbours = new Int32Array(16);
  shares = new Int32Array(16);
  count = 0;
}

export class WeldedMesh {
  /** The source's box over all its positions; never recomputed. */
  readonly bounds: Box3;
  readonly positionsOnly: boolean;
  readonly materials: MaterialList;
  /** The material of a positions-only source. */
  readonly materialIndex: number | undefined;
  // The corner, triangle and welded vertex arrays are typed arrays with room to grow (doubled when full): half or
  // less the memory of plain arrays, none of it traced by the garbage collector. Each is replaced when it grows,
  // so a loop that edits the mesh reads them again after the edit; the counts say how much of each is in use.
  /** Corner positions, x y z per corner. */
  cornerPositions: Float64Array;
  /** Per corner (meshes with attributes only). */
  readonly cornerMaterials: number[] = [];
  readonly cornerNormals: (Vec3 | undefined)[] = [];
  readonly cornerUvs: (Vec2 | undefined)[] = [];
  /** Three corner ids per triangle, removed ones included (`triangleSlots` of them). */
  triangles: Int32Array;
  readonly removed: BitSet;
  removedCount = 0;
  /** Welded vertex positions, x y z per vertex. */
  weldedPositions: Float64Array;
  weldedCorners = new FlatLists(0);
  /** Per welded vertex, its live triangles, each once, in linking order. */
  weldedTriangles = new FlatLists(0);
  /** Per welded vertex, 1 once it was merged away. */
  dead = new Uint8Array(16);
  /** Per corner, its welded vertex (`cornerCount` of them). */
  cornerWeld: Int32Array;
  /** Welded vertices made by splitting, searched linearly besides the grid. */
  readonly splitVertices: number[] = [];
  readonly tolerance: number;
  readonly meanLongestEdge: number;
  /** The working arrays of this mesh and of what runs on it (edge map, analysis, simplifiers). */
  readonly scratch: MeshScratch;
  private grid: WeldGrid;
  /** Bumped by every edit of the triangles' welded corners or their order, so the edge map is rebuilt only after one. */
  private revision = 0;
  private cachedEdges: EdgeMap | undefined;
  private cachedEdgesRevision = -1;
  private readonly splitSet = new Set<number>();
  private corners: number;
  private slots: number;

  private constructor(source: TriMesh, options: WeldOptions) {
    const count = source.vertexCount;
    const triangles = source.triangles;
    const whole = triangles.length - (triangles.length % 3);
    this.scratch = options.scratch ?? new MeshScratch();
    const scratch = this.scratch;
    this.triangles = scratch.int32(Math.max(48, whole), false);
    for (let i = 0; i < whole; i++) {
      const corner = triangles[i]!;
      if (!Number.isInteger(corner) || corner < 0 || corner >= count) {
        throw new Error(`welded mesh: triangle ${Math.floor(i / 3)} names corner ${corner}, but the mesh has ${count} corners`);
      }
      this.triangles[i] = corner;
    }
    this.slots = whole / 3;
    this.corners = count;
    this.positionsOnly = source.isSingleMaterial();
    this.materials = source.materials.copy();
    this.materialIndex = source.materialIndex;
    this.cornerPositions = scratch.float64(3 * Math.max(16, count), false);
    const cornerPositions = this.cornerPositions;
    const bounds = new Box3();
    let lx = Infinity, ly = Infinity, lz = Infinity, hx = -Infinity, hy = -Infinity, hz = -Infinity;
    for (let i = 0; i < count; i++) {
      const p = source.position(i);
      const x = canonical(p.x), y = canonical(p.y), z = canonical(p.z);
      cornerPositions[3 * i] = x;
      cornerPositions[3 * i + 1] = y;
      cornerPositions[3 * i + 2] = z;
      if (x < lx) lx = x;
      if (y < ly) ly = y;
      if (z < lz) lz = z;
      if (x > hx) hx = x;
      if (y > hy) hy = y;
      if (z > hz) hz = z;
    }
    if (count > 0) bounds.addPoint(new Vec3(lx, ly, lz)).addPoint(new Vec3(hx, hy, hz));
    this.bounds = bounds;
    if (!this.positionsOnly) {
      for (const vertex of source.vertices!) {
        this.cornerMaterials.push(vertex.material);
        this.cornerNormals.push(vertex.normal);
        this.cornerUvs.push(vertex.uv);
      }
    }
    const triangleCount = whole / 3;
    this.removed = new BitSet(triangleCount + 1024);
    let sum = 0;
    for (let t = 0; t < triangleCount; t++) sum += this.longestEdgeOfCorners(t);
    this.meanLongestEdge = triangleCount === 0 ? 0 : sum / triangleCount;
    this.tolerance = options.tolerance !== undefined && options.tolerance > 0 ? options.tolerance : weldTolerance(bounds, this.meanLongestEdge);
    // At most one welded vertex per corner: both arrays are made at the corner count.
    this.weldedPositions = scratch.float64(3 * Math.max(16, count), false);
    this.cornerWeld = scratch.int32(Math.max(16, count), false);
    this.grid = this.emptyGrid();
    const cp = this.cornerPositions, wp = this.weldedPositions, weldOf = this.cornerWeld;
    let welded = 0;
    for (let c = 0; c < count; c++) {
      const x = cp[3 * c]!, y = cp[3 * c + 1]!, z = cp[3 * c + 2]!;
      let w = this.grid.find(x, y, z);
      if (w < 0) {
        w = welded++;
        wp[3 * w] = x;
        wp[3 * w + 1] = y;
        wp[3 * w + 2] = z;
        this.grid.insert(w, x, y, z);
        checkWeldedVertexCount(w + 1);
      } else {
        cp[3 * c] = wp[3 * w]!;
        cp[3 * c + 1] = wp[3 * w + 1]!;
        cp[3 * c + 2] = wp[3 * w + 2]!;
      }
      weldOf[c] = w;
    }
    this.linkAll(welded, triangleCount);
  }

  /**
   * The corner and triangle lists of every welded vertex, each made at its
   * final length (counted first): corners in corner order, triangles in
   * triangle order; collapsed triangles are removed.
   */
  private linkAll(welded: number, triangleCount: number): void {
    const scratch = this.scratch;
    const counts = scratch.int32(welded);
    const weldOf = this.cornerWeld, cornerCount = this.corners;
    for (let c = 0; c < cornerCount; c++) counts[weldOf[c]!]!++;
    this.dead = scratch.uint8(Math.max(16, welded));
    const corners = new FlatLists(welded, counts, scratch);
    const cornerItems = corners.items, cornerStart = corners.start, cornerLength = corners.length;
    for (let c = 0; c < cornerCount; c++) {
      const w = weldOf[c]!;
      cornerItems[cornerStart[w]! + cornerLength[w]!++] = c;
    }
    this.weldedCorners = corners;
    counts.fill(0);
    for (let t = 0; t < triangleCount; t++) {
      if (this.isCollapsed(t)) continue;
      counts[this.weldedCorner(t, 0)]!++;
      counts[this.weldedCorner(t, 1)]!++;
      counts[this.weldedCorner(t, 2)]!++;
    }
    const lists = new FlatLists(welded, counts, scratch);
    const items = lists.items, start = lists.start, length = lists.length;
    for (let t = 0; t < triangleCount; t++) {
      if (this.isCollapsed(t)) {
        this.removed.set(t);
        this.removedCount++;
        continue;
      }
      for (let k = 0; k < 3; k++) {
        const w = this.weldedCorner(t, k);
        items[start[w]! + length[w]!++] = t;
      }
    }
    this.weldedTriangles = lists;
  }

  private emptyGrid(): WeldGrid {
    return new WeldGrid(this.tolerance, this.weldedPositions, this.weldedCorners.listCount || this.corners, this.scratch);
  }

  static fromMesh(mesh: TriMesh, options: WeldOptions = {}): WeldedMesh {
    return new WeldedMesh(mesh, options);
  }

  private longestEdgeOfCorners(t: number): number {
    const cp = this.cornerPositions;
    const a = 3 * this.triangles[3 * t]!, b = 3 * this.triangles[3 * t + 1]!, c = 3 * this.triangles[3 * t + 2]!;
    const ab = sq(cp[b]! - cp[a]!, cp[b + 1]! - cp[a + 1]!, cp[b + 2]! - cp[a + 2]!);
    const bc = sq(cp[c]! - cp[b]!, cp[c + 1]! - cp[b + 1]!, cp[c + 2]! - cp[b + 2]!);
    const ca = sq(cp[a]! - cp[c]!, cp[a + 1]! - cp[c + 1]!, cp[a + 2]! - cp[c + 2]!);
    return Math.sqrt(nanMax(nanMax(ab, bc), ca));
  }

  private newWelded(x: number, y: number, z: number): number {
    const w = this.weldedCorners.addList();
    if (3 * w + 3 > this.weldedPositions.length) {
      this.weldedPositions = withRoom(this.weldedPositions, 3 * w + 3);
      this.grid.positions = this.weldedPositions;
    }
    this.weldedPositions[3 * w] = x;
    this.weldedPositions[3 * w + 1] = y;
    this.weldedPositions[3 * w + 2] = z;
    this.weldedTriangles.addList();
    if (w >= this.dead.length) this.dead = withRoom(this.dead, w + 1);
    return w;
  }

  // ---- reading ----

  /** The edge map of the live triangles as they are now; built again only after an edit. */
  edgeMap(): EdgeMap {
    if (this.cachedEdges === undefined || this.cachedEdgesRevision !== this.revision) {
      this.cachedEdges = new EdgeMap(this);
      this.cachedEdgesRevision = this.revision;
    }
    return this.cachedEdges;
  }

  /** Triangle slots, removed ones included. */
  get triangleSlots(): number {
    return this.slots;
  }

  get cornerCount(): number {
    return this.corners;
  }

  get liveCount(): number {
    return this.triangleSlots - this.removedCount;
  }

  get weldedCount(): number {
    return this.weldedCorners.listCount;
  }

  isLive(t: number): boolean {
    return !this.removed.test(t);
  }

  corner(t: number, k: number): number {
    return this.triangles[3 * t + k]!;
  }

  weldedCorner(t: number, k: number): number {
    return this.cornerWeld[this.triangles[3 * t + k]!]!;
  }

  isCollapsed(t: number): boolean {
    const a = this.weldedCorner(t, 0), b = this.weldedCorner(t, 1), c = this.weldedCorner(t, 2);
    return a === b || b === c || c === a;
  }

  /** Welded vertex position as a new vector. */
  point(w: number): Vec3 {
    const p = this.weldedPositions;
    return new Vec3(p[3 * w]!, p[3 * w + 1]!, p[3 * w + 2]!);
  }

  hasTriangles(w: number): boolean {
    return this.weldedTriangles.count(w) > 0;
  }

  /** The live triangles of welded vertex w, as a new array. */
  trianglesOf(w: number): number[] {
    return this.weldedTriangles.toArray(w);
  }

  /** The number of live triangles of welded vertex w. */
  triangleCountOf(w: number): number {
    return this.weldedTriangles.count(w);
  }


  /** The welded corners of a triangle. */
  weldedTriple(t: number): [number, number, number] {
    return [this.weldedCorner(t, 0), this.weldedCorner(t, 1), this.weldedCorner(t, 2)];
  }

  /** The corner positions of a triangle, nine numbers. */
  cornerCoordinates(t: number, out: number[] = new Array<number>(9)): number[] {
    const cp = this.cornerPositions;
    for (let k = 0; k < 3; k++) {
      const c = 3 * this.triangles[3 * t + k]!;
      out[3 * k] = cp[c]!;
      out[3 * k + 1] = cp[c + 1]!;
      out[3 * k + 2] = cp[c + 2]!;
    }
    return out;
  }

  /** The unit normal of a triangle, or undefined when it has none (a sliver or a collapsed one). */
  triangleNormal(t: number): Vec3 | undefined {
    const [ax, ay, az, bx, by, bz, cx, cy, cz] = this.cornerCoordinates(t) as [number, number, number, number, number, number, number, number, number];
    return unitNormal(ax, ay, az, bx, by, bz, cx, cy, cz);
  }

  /** Live triangles using both welded vertices. */
  trianglesShared(a: number, b: number): number[] {
    const lists = this.weldedTriangles;
    const [walked, other] = lists.count(a) <= lists.count(b) ? [a, b] : [b, a];
    const out: number[] = [];
    for (let i = 0; i < lists.count(walked); i++) {
      const t = lists.at(walked, i);
      if (lists.includes(other, t)) out.push(t);
    }
    return out;
  }

  /** The number of live triangles using both welded vertices. */
  sharedTriangleCount(a: number, b: number): number {
    const lists = this.weldedTriangles;
    const walked = lists.count(a) <= lists.count(b) ? a : b, other = walked === a ? b : a;
    let count = 0;
    for (let i = 0; i < lists.count(walked); i++) if (lists.includes(other, lists.at(walked, i))) count++;
    return count;
  }

  /** The welded neighbours over the live triangles, in first-seen order. */
  neighbours(w: number): number[] {
    return this.neighboursInto(w, []);
  }

  /** `neighbours` into `out` (emptied first). */
  private neighboursInto(w: number, out: number[]): number[] {
    out.length = 0;
    const round = this.nextMarkRound();
    const marks = this.marks;
    const items = this.weldedTriangles.items, from = this.weldedTriangles.start[w]!, n = this.weldedTriangles.length[w]!;
    for (let i = 0; i < n; i++) {
      const t = items[from + i]!;
      for (let k = 0; k < 3; k++) {
        const v = this.weldedCorner(t, k);
        if (v === w || marks[v] === round) continue;
        marks[v] = round;
        out.push(v);
      }
    }
    return out;
  }

  /** Per welded vertex: the round it was last marked in, and a count for that round (scratch of the neighbour walks). */
  private marks = new Int32Array(0);
  private markCounts = new Int32Array(0);
  private markRound = 0;
  private readonly scratchFan = new Fan();

  /** A fresh mark round covering every welded vertex. */
  private nextMarkRound(): number {
    if (this.marks.length < this.weldedCount) {
      this.marks = new Int32Array(Math.max(64, 2 * this.weldedCount));
      this.markCounts = new Int32Array(this.marks.length);
      this.markRound = 0;
    }
    if (++this.markRound === 0x7fffffff) {
      this.marks.fill(0);
      this.markRound = 1;
    }
    return this.markRound;
  }

  /** Every neighbour shared by exactly two of the vertex's triangles, and at least one neighbour. */
  isInterior(w: number): boolean {
    return this.fanInto(w, this.scratchFan);
  }

  /** w's neighbours in first-seen order into `fan`, each with the number of w's triangles it is on; answers whether w is interior. */
  fanInto(w: number, fan: Fan): boolean {
    const round = this.nextMarkRound();
    const marks = this.marks, counts = this.markCounts;
    const items = this.weldedTriangles.items, from = this.weldedTriangles.start[w]!, n = this.weldedTriangles.length[w]!;
    // At most two new neighbours per triangle.
    if (fan.neighbours.length < 2 * n) {
      fan.neighbours = withRoom(fan.neighbours, 2 * n);
      fan.shares = withRoom(fan.shares, 2 * n);
    }
    const neighbours = fan.neighbours, shares = fan.shares;
    let found = 0;
    for (let i = 0; i < n; i++) {
      const t = items[from + i]!;
      for (let k = 0; k < 3; k++) {
        const v = this.weldedCorner(t, k);
        if (v === w) continue;
        if (marks[v] === round) counts[v]!++;
        else {
          marks[v] = round;
          counts[v] = 1;
          neighbours[found++] = v;
        }
      }
    }
    fan.count = found;
    let interior = found > 0;
    for (let i = 0; i < found; i++) {
      const count = counts[neighbours[i]!]!;
      shares[i] = count;
      if (count !== 2) interior = false;
    }
    return interior;
  }

  /** The first welded vertex strictly within t of the point (grid and split list); -1 when none. */
  findWelded(x: number, y: number, z: number): number {
    const found = this.grid.find(x, y, z);
    if (found >= 0) return found;
    const t2 = this.tolerance * this.tolerance;
    const p = this.weldedPositions;
    for (const w of this.splitVertices) {
      const dx = x - p[3 * w]!, dy = y - p[3 * w + 1]!, dz = z - p[3 * w + 2]!;
      if (dx * dx + dy * dy + dz * dz < t2) return w;
    }
    return -1;
  }

  /** Live welded vertices within the radius of the point (grid and split list). */
  weldedWithin(x: number, y: number, z: number, radius: number): number[] {
    const out = this.grid.within(x, y, z, radius);
    const r2 = radius * radius;
    const p = this.weldedPositions;
    for (const w of this.splitVertices) {
      const dx = x - p[3 * w]!, dy = y - p[3 * w + 1]!, dz = z - p[3 * w + 2]!;
      if (dx * dx + dy * dy + dz * dz <= r2 && !out.includes(w)) out.push(w);
    }
    return out.filter((w) => !this.dead[w]);
  }

  // ---- editing ----

  /** Adds a corner at welded vertex w with the given attributes. */
  addCorner(w: number, material = 0, normal?: Vec3, uv?: Vec2): number {
    const c = this.corners++;
    if (c >= this.cornerWeld.length) {
      this.cornerWeld = withRoom(this.cornerWeld, c + 1);
      this.cornerPositions = withRoom(this.cornerPositions, 3 * this.cornerWeld.length);
    }
    const p = this.weldedPositions, cp = this.cornerPositions;
    cp[3 * c] = p[3 * w]!;
    cp[3 * c + 1] = p[3 * w + 1]!;
    cp[3 * c + 2] = p[3 * w + 2]!;
    if (!this.positionsOnly) {
      this.cornerMaterials.push(material);
      this.cornerNormals.push(normal);
      this.cornerUvs.push(uv);
    }
    this.cornerWeld[c] = w;
    this.weldedCorners.push(w, c);
    return c;
  }

  /** A copy of corner c at welded vertex w. */
  copyCorner(c: number, w: number): number {
    return this.positionsOnly ? this.addCorner(w) : this.addCorner(w, this.cornerMaterials[c], this.cornerNormals[c], this.cornerUvs[c]);
  }

  /** The first corner of w, made when it has none. */
  firstCorner(w: number, material = 0): number {
    return this.weldedCorners.count(w) > 0 ? this.weldedCorners.at(w, 0) : this.addCorner(w, material);
  }

  /** The welded vertex at the point: an existing one within t, else a new one in the grid. */
  weldPoint(x: number, y: number, z: number): number {
    const found = this.findWelded(x, y, z);
    if (found >= 0) return found;
    const w = this.newWelded(x, y, z);
    this.grid.insert(w, x, y, z);
    return w;
  }

  /** Adds a triangle of three corners and links it. */
  addTriangle(a: number, b: number, c: number): number {
    const t = this.slots++;
    if (3 * t + 3 > this.triangles.length) this.triangles = withRoom(this.triangles, 3 * t + 3);
    const triangles = this.triangles;
    triangles[3 * t] = a;
    triangles[3 * t + 1] = b;
    triangles[3 * t + 2] = c;
    this.linkTriangle(t);
    return t;
  }

  private attach(w: number, t: number): void {
    if (!this.weldedTriangles.includes(w, t)) this.weldedTriangles.push(w, t);
  }

  private detach(w: number, t: number): void {
    const at = this.weldedTriangles.indexOf(w, t);
    if (at >= 0) this.weldedTriangles.removeAt(w, at);
  }

  linkTriangle(t: number): void {
    this.revision++;
    for (let k = 0; k < 3; k++) this.attach(this.weldedCorner(t, k), t);
  }

  private unlinkTriangle(t: number): void {
    for (let k = 0; k < 3; k++) this.detach(this.weldedCorner(t, k), t);
  }

  removeTriangle(t: number): void {
    if (this.removed.test(t)) return;
    this.revision++;
    this.unlinkTriangle(t);
    this.removed.set(t);
    this.removedCount++;
  }

  /** Swaps the second and third corner. */
  flipTriangle(t: number): void {
    this.revision++;
    const i = 3 * t;
    const b = this.triangles[i + 1]!;
    this.triangles[i + 1] = this.triangles[i + 2]!;
    this.triangles[i + 2] = b;
  }

  /** Moves welded vertex w and all its corners to the point. */
  moveWelded(w: number, x: number, y: number, z: number): void {
    const inGrid = !this.splitSet.has(w);
    const p = this.weldedPositions;
    if (inGrid) this.grid.remove(w, p[3 * w]!, p[3 * w + 1]!, p[3 * w + 2]!);
    p[3 * w] = x;
    p[3 * w + 1] = y;
    p[3 * w + 2] = z;
    if (inGrid) this.grid.insert(w, x, y, z);
    for (let i = 0; i < this.weldedCorners.count(w); i++) {
      const c = this.weldedCorners.at(w, i);
      this.cornerPositions[3 * c] = x;
      this.cornerPositions[3 * c + 1] = y;
      this.cornerPositions[3 * c + 2] = z;
    }
  }

  private sameNormal(a: Vec3 | undefined, b: Vec3 | undefined): boolean {
    if (a === undefined || b === undefined) return a === b;
    return Math.abs(a.dot(b) - 1) <= NORMAL_EQUAL;
  }

  private sameUv(a: Vec2 | undefined, b: Vec2 | undefined): boolean {
    if (a === undefined || b === undefined) return a === b;
    return Math.abs(a.x - b.x) <= UV_EQUAL && Math.abs(a.y - b.y) <= UV_EQUAL;
  }

  /** The uv at welded vertex b's position by barycentric interpolation in triangle t, when it is defined. */
  private interpolatedUv(t: number, b: number): Vec2 | undefined {
    const uvs = [0, 1, 2].map((k) => this.cornerUvs[this.corner(t, k)]);
    if (uvs.some((uv) => uv === undefined)) return undefined;
    const q = this.cornerCoordinates(t);
    const e1 = [q[3]! - q[0]!, q[4]! - q[1]!, q[5]! - q[2]!];
    const e2 = [q[6]! - q[0]!, q[7]! - q[1]!, q[8]! - q[2]!];
    const cr = cross(e1, e2);
    const longest = Math.max(sq(e1[0]!, e1[1]!, e1[2]!), sq(e2[0]!, e2[1]!, e2[2]!), sq(q[6]! - q[3]!, q[7]! - q[4]!, q[8]! - q[5]!));
    const area2 = sq(cr[0]!, cr[1]!, cr[2]!);
    if (!(area2 >= 1e-6 * longest * longest) || area2 === 0) return undefined;
    const p = this.point(b);
    const d = [p.x - q[0]!, p.y - q[1]!, p.z - q[2]!];
    const d00 = dot(e1, e1), d01 = dot(e1, e2), d11 = dot(e2, e2), d20 = dot(d, e1), d21 = dot(d, e2);
    const den = d00 * d11 - d01 * d01;
    if (den === 0) return undefined;
    const v = (d11 * d20 - d01 * d21) / den;
    const w = (d00 * d21 - d01 * d20) / den;
    const u = 1 - v - w;
    const [a0, a1, a2] = uvs as [Vec2, Vec2, Vec2];
    return new Vec2(u * a0.x + v * a1.x + w * a2.x, u * a0.y + v * a1.y + w * a2.y);
  }

  /** A corner of b for a triangle corner with the given attributes: reused when one matches, else new. */
  private cornerAt(b: number, material: number, normal: Vec3 | undefined, uv: Vec2 | undefined): number {
    const corners = this.weldedCorners.toArray(b);
    for (const c of corners) {
      if (this.cornerMaterials[c] === material && this.sameNormal(this.cornerNormals[c], normal) && this.sameUv(this.cornerUvs[c], uv)) return c;
    }
    for (const c of corners) {
      if (this.cornerMaterials[c] === material && this.sameNormal(this.cornerNormals[c], normal)) return c;
    }
    return this.addCorner(b, material, normal, uv);
  }

  /** Merges welded vertex c into b: shared triangles are removed, the rest of c's triangles move to b. */
  merge(c: number, b: number): void {
    if (b === c) return;
    this.revision++;
    const lists = this.weldedTriangles;
    // Backwards, as removing a triangle takes it out of c's list.
    for (let i = lists.count(c) - 1; i >= 0; i--) {
      const t = lists.at(c, i);
      if (this.weldedCorner(t, 0) === b || this.weldedCorner(t, 1) === b || this.weldedCorner(t, 2) === b) this.removeTriangle(t);
    }
    // c's list is emptied once all its triangles have moved to b (read by index: attaching to b may move the pool).
    for (let i = 0; i < lists.count(c); i++) {
      const t = lists.at(c, i);
      for (let k = 0; k < 3; k++) {
        const old = this.corner(t, k);
        if (this.cornerWeld[old] !== c) continue;
        let replacement: number;
        if (this.positionsOnly) replacement = this.firstCorner(b);
        else {
          const uv = this.interpolatedUv(t, b) ?? this.cornerUvs[old];
          replacement = this.cornerAt(b, this.cornerMaterials[old]!, this.cornerNormals[old], uv);
        }
        this.triangles[3 * t + k] = replacement;
      }
      // Not in b's list yet: every triangle of c on b was removed above.
      lists.push(b, t);
    }
    this.kill(c);
  }

  private kill(c: number): void {
    if (this.splitSet.delete(c)) this.splitVertices.splice(this.splitVertices.indexOf(c), 1);
    else this.grid.retire(c);
    this.weldedCorners.clear(c);
    this.weldedTriangles.clear(c);
    this.dead[c] = 1;
  }

  /**
   * Splits triangle t along its edge between welded b and c at the welded
   * vertices `points` whose parameter on b-c lies inside (1e-9, 1 - 1e-9).
   * Returns the number of points used.
   */
  splitTriangleEdge(t: number, b: number, c: number, points: readonly number[]): number {
    const w = this.weldedTriple(t);
    const kb = w.indexOf(b), kc = w.indexOf(c);
    if (kb < 0 || kc < 0 || b === c || !this.isLive(t)) return 0;
    const pb = this.point(b), pc = this.point(c);
    const edge = pc.sub(pb);
    const lengthSquared = edge.dot(edge);
    if (!(lengthSquared > 0)) return 0;
    const kept = points
      .map((p) => ({ p, s: this.point(p).sub(pb).dot(edge) / lengthSquared }))
      .filter(({ p, s }) => s > SPLIT_INSIDE && s < 1 - SPLIT_INSIDE && p !== b && p !== c)
      .sort((x, y) => x.s - y.s);
    if (kept.length === 0) return 0;
    const cornerB = this.corner(t, kb), cornerC = this.corner(t, kc);
    const opposite = this.corner(t, 3 - kb - kc);
    const inner = kept.map(({ p, s }) => {
      if (this.positionsOnly) return this.firstCorner(p);
      const nb = this.cornerNormals[cornerB], nc = this.cornerNormals[cornerC];
      const ub = this.cornerUvs[cornerB], uc = this.cornerUvs[cornerC];
      const normal = nb && nc ? nb.scale(1 - s).add(nc.scale(s)) : undefined;
      const length = normal?.length() ?? 0;
      const uv = ub && uc ? new Vec2(ub.x + (uc.x - ub.x) * s, ub.y + (uc.y - ub.y) * s) : undefined;
      return this.addCorner(p, this.cornerMaterials[cornerB], normal && length > 0 ? normal.scale(1 / length) : undefined, uv);
    });
    // The triangle runs b to c when c follows b in corner order.
    const forward = (kb + 1) % 3 === kc;
    const chain = forward ? [cornerB, ...inner, cornerC] : [cornerC, ...inner.reverse(), cornerB];
    this.removeTriangle(t);
    for (let i = 0; i + 1 < chain.length; i++) this.addTriangle(chain[i]!, chain[i + 1]!, opposite);
    return kept.length;
  }

  /** A new welded vertex at v's position for the triangles of the group; answers its id. */
  splitVertex(v: number, group: Iterable<number>): number {
    const p = this.weldedPositions;
    const n = this.newWelded(p[3 * v]!, p[3 * v + 1]!, p[3 * v + 2]!);
    this.revision++;
    this.splitVertices.push(n);
    this.splitSet.add(n);
    for (const t of group) {
      if (!this.weldedTriangles.includes(v, t)) continue;
      for (let k = 0; k < 3; k++) {
        const c = this.corner(t, k);
        if (this.cornerWeld[c] === v) this.triangles[3 * t + k] = this.copyCorner(c, n);
      }
      this.detach(v, t);
      this.attach(n, t);
    }
    return n;
  }

  /**
   * Collapses welded vertex c into b for the mesh editor; answers whether it
   * was done. Refused unless the two share one or two triangles, c lies on
   * the line it is collapsed along (when farther than t from b), and every
   * moved triangle keeps its normal within 0.9998477 and finds a matching
   * material among b's triangles.
   */
  collapseEdge(b: number, c: number): boolean {
    if (b === c || this.dead[b] || this.dead[c]) return false;
    const shared = this.trianglesShared(b, c);
    if (shared.length !== 1 && shared.length !== 2) return false;
    const pb = this.point(b), pc = this.point(c);
    const opposite = (t: number) => this.weldedTriple(t).find((w) => w !== b && w !== c)!;
    const onSegment = (p: Vec3, a: Vec3, e: Vec3, tolerance: number) => {
      const d = e.sub(a);
      const s = Math.max(0, Math.min(1, p.sub(a).dot(d) / (d.dot(d) || 1)));
      return p.sub(a.add(d.scale(s))).length() <= tolerance;
    };
    if (pb.sub(pc).length() > this.tolerance) {
      if (shared.length === 2) {
        const o1 = this.point(opposite(shared[0]!)), o2 = this.point(opposite(shared[1]!));
        if (!onSegment(pc, o1, o2, Math.max(this.tolerance, 0.001 * o1.sub(o2).length()))) return false;
      } else if (this.weldedTriangles.count(c) > 1) {
        const others = this.neighbours(c).filter((n) => n !== b && this.trianglesShared(c, n).length === 1);
        if (others.length !== 1 || !onSegment(pc, this.point(others[0]!), pb, this.tolerance)) return false;
      }
    }
    const material = (t: number) => (this.positionsOnly ? 0 : this.cornerMaterials[this.corner(t, 0)]!);
    let resplit: [number, number, number] | undefined;
    if (shared.length === 2 && this.weldedTriangles.count(c) === 2) {
      const [s0, s1] = shared as [number, number];
      if (material(s0) !== material(s1)) return false;
      const k = this.weldedTriple(s0).indexOf(c);
      // The quadrilateral o0 - b - o1 round the removed vertex, split along o0-o1 with s0's run.
      const corners: [number, number, number] = [this.corner(s0, (k + 1) % 3), this.corner(s0, (k + 2) % 3), this.firstCorner(opposite(s1))];
      const w = corners.map((x) => this.cornerWeld[x]!);
      const old = this.triangleNormal(s0);
      const q = w.map((x) => this.point(x));
      const n = unitNormal(q[0]!.x, q[0]!.y, q[0]!.z, q[1]!.x, q[1]!.y, q[1]!.z, q[2]!.x, q[2]!.y, q[2]!.z);
      if (!old || !n || n.dot(old) < COLLAPSE_NORMAL) return false;
      resplit = corners;
    }
    const ofB = this.trianglesOf(b).filter((t) => !shared.includes(t));
    for (const t of this.trianglesOf(c)) {
      if (shared.includes(t)) continue;
      const old = this.triangleNormal(t);
      const moved = this.cornerCoordinates(t);
      for (let k = 0; k < 3; k++) if (this.weldedCorner(t, k) === c) moved.splice(3 * k, 3, pb.x, pb.y, pb.z);
      const n = unitNormal(...(moved as [number, number, number, number, number, number, number, number, number]));
      if (old && (!n || n.dot(old) < COLLAPSE_NORMAL)) return false;
      if (ofB.length > 0 && !ofB.some((u) => material(u) === material(t))) return false;
    }
    this.merge(c, b);
    if (resplit) this.addTriangle(...resplit);
    return true;
  }

  /**
   * Moves every welded vertex to the nearest multiple of the step per axis,
   * welds vertices that meet, removes collapsed (and, when asked, degenerate)
   * triangles and flips those whose normal turned against the old one;
   * answers the number flipped.
   */
  quantize(step = 1e-6, removeDegenerate = true): number {
    this.revision++;
    const before = new Map<number, Vec3 | undefined>();
    for (let t = 0; t < this.triangleSlots; t++) if (this.isLive(t)) before.set(t, this.triangleNormal(t));
    const p = this.weldedPositions;
    const snapped = new Map<string, number>();
    const target = new Int32Array(this.weldedCount).fill(-1);
    this.grid = this.emptyGrid();
    this.splitVertices.length = 0;
    this.splitSet.clear();
    for (let w = 0; w < this.weldedCount; w++) {
      if (this.dead[w]) continue;
      const x = Math.round(p[3 * w]! / step) * step + 0, y = Math.round(p[3 * w + 1]! / step) * step + 0, z = Math.round(p[3 * w + 2]! / step) * step + 0;
      const key = `${x},${y},${z}`;
      const found = snapped.get(key);
      target[w] = found ?? w;
      if (found === undefined) {
        snapped.set(key, w);
        p[3 * w] = x;
        p[3 * w + 1] = y;
        p[3 * w + 2] = z;
        this.grid.insert(w, x, y, z);
      }
    }
    for (let c = 0; c < this.corners; c++) {
      const w = target[this.cornerWeld[c]!]!;
      if (w < 0) continue;
      if (w !== this.cornerWeld[c]) this.weldedCorners.push(w, c);
      this.cornerWeld[c] = w;
      this.cornerPositions[3 * c] = p[3 * w]!;
      this.cornerPositions[3 * c + 1] = p[3 * w + 1]!;
      this.cornerPositions[3 * c + 2] = p[3 * w + 2]!;
    }
    for (let w = 0; w < this.weldedCount; w++) {
      this.weldedTriangles.clear(w);
      if (target[w] !== w && target[w]! >= 0) {
        this.weldedCorners.clear(w);
        this.dead[w] = 1;
      }
    }
    let flipped = 0;
    for (const [t, old] of before) {
      this.linkTriangle(t);
      const degenerate = removeDegenerate && !this.triangleNormal(t);
      if (this.isCollapsed(t) || degenerate) {
        this.removeTriangle(t);
        continue;
      }
      const now = this.triangleNormal(t);
      if (old && now && now.dot(old) < 0) {
        this.flipTriangle(t);
        flipped++;
      }
    }
    return flipped;
  }

  // ---- back to a mesh ----

  /** The mesh of the live triangles; unused corners are dropped and the rest renumbered. */
  toMesh(): TriMesh {
    const mesh = new TriMesh(this.positionsOnly);
    mesh.materials = this.materials.copy();
    mesh.materialIndex = this.materialIndex;
    const renumber = this.scratch.int32(this.corners, false).fill(-1);
    const cp = this.cornerPositions;
    const triangles: number[] = [];
    for (let t = 0; t < this.triangleSlots; t++) {
      if (!this.isLive(t)) continue;
      for (let k = 0; k < 3; k++) {
        const c = this.corner(t, k);
        if (renumber[c] === -1) {
          const position = new Vec3(cp[3 * c]!, cp[3 * c + 1]!, cp[3 * c + 2]!);
          if (this.positionsOnly) {
            renumber[c] = mesh.positions!.length;
            mesh.positions!.push(position);
          } else {
            renumber[c] = mesh.vertices!.length;
            const vertex: MeshVertex = { position, material: this.cornerMaterials[c]! };
            const normal = this.cornerNormals[c];
            const uv = this.cornerUvs[c];
            if (normal) vertex.normal = normal;
            if (uv) vertex.uv = uv;
            mesh.vertices!.push(vertex);
          }
        }
        triangles.push(renumber[c]!);
      }
    }
    mesh.triangles = triangles;
    mesh.changed();
    return mesh;
  }
}


export function sq(x: number, y: number, z: number): number {
  return x * x + y * y + z * z;
}

/** The larger of two numbers; a NaN operand is skipped. */
export function nanMax(a: number, b: number): number {
  return b > a || a !== a ? b : a;
}

export function nanMin(a: number, b: number): number {
  return b < a || a !== a ? b : a;
}

export function dot(a: readonly number[], b: readonly number[]): number {
  return a[0]! * b[0]! + a[1]! * b[1]! + a[2]! * b[2]!;
}

export function cross(a: readonly number[], b: readonly number[]): number[] {
  return [a[1]! * b[2]! - a[2]! * b[1]!, a[2]! * b[0]! - a[0]! * b[2]!, a[0]! * b[1]! - a[1]! * b[0]!];
}

/** The unit normal of a triangle, or undefined for a sliver (twice its area at most max(1e-15, 1e-7 L) x L). */
export function unitNormal(ax: number, ay: number, az: number, bx: number, by: number, bz: number, cx: number, cy: number, cz: number): Vec3 | undefined {
  const n = normalScratch;
  return unitNormalInto(ax, ay, az, bx, by, bz, cx, cy, cz, n) ? new Vec3(n[0]!, n[1]!, n[2]!) : undefined;
}

const normalScratch = new Float64Array(3);

/** `unitNormal` into `out` (x y z) without allocating; false for a sliver. */
export function unitNormalInto(ax: number, ay: number, az: number, bx: number, by: number, bz: number, cx: number, cy: number, cz: number, out: Float64Array): boolean {
  const ux = bx - ax, uy = by - ay, uz = bz - az, vx = cx - ax, vy = cy - ay, vz = cz - az;
  const nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
  const n2 = nx * nx + ny * ny + nz * nz;
  if (!(n2 > 0)) return false;
  const longest = Math.sqrt(nanMax(nanMax(ux * ux + uy * uy + uz * uz, vx * vx + vy * vy + vz * vz), sq(cx - bx, cy - by, cz - bz)));
  const length = Math.sqrt(n2);
  if (relativeTolerance(1e-7, longest) * longest >= length) return false;
  out[0] = nx / length;
  out[1] = ny / length;
  out[2] = nz / length;
  return true;
}

/** factor x length, at least 1e-15 (also for NaN). */
export function relativeTolerance(factor: number, length: number): number {
  const scaled = factor * length;
  return scaled > 1e-15 ? scaled : 1e-15;
}
