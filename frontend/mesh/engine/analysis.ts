// The analysis of a welded mesh: the classification report (boundary and
// non-manifold edges, non-manifold vertices, uncovered stretches and holes,
// T-junctions, degenerate and duplicate triangles, components, orientation,
// self-intersections, volume and area) and the finders the repairs reuse.
import { Vec3 } from "../../platform/core/vec3";
import type { ClassificationReport, ClassifiedHole } from "../wire/classification_report";
import { BoxTree } from "../../platform/core/box_tree";
import { edgeKey, edgeKeyHigh, edgeKeyLow, type EdgeMap } from "./edge_map";
import { countTJunctions, matchOpenEdges, uncoveredStretches, type UncoveredStretch } from "./open_edges";
import { crossingFrame, framedTrianglesCross, FrameTable, scratchFrame } from "./triangle_crossing";
import { nanMax, relativeTolerance, sq, type WeldedMesh } from "./welded_mesh";

interface BoundaryEdge {
  low: number;
  high: number;
  triangle: number;
}

/** Loops of welded vertices. */
export type Loop = number[];

/** Cuts closed walks into simple loops where a vertex repeats; loops under 3 vertices are dropped. */
function splitWalk(walk: readonly number[], loops: Loop[]): void {
  const position = new Map<number, number>();
  let stack: number[] = [];
  for (const v of walk) {
    const p = position.get(v);
    if (p !== undefined) {
      const loop = stack.slice(p);
      if (loop.length > 2) loops.push(loop);
      for (let i = p; i < stack.length; i++) position.delete(stack[i]!);
      stack = stack.slice(0, p);
    }
    position.set(v, stack.length);
    stack.push(v);
  }
  if (stack.length > 2) loops.push(stack);
}

/** Traces boundary edges (edges of one triangle) into loops, walking round the fan at each end. */
export function boundaryLoops(mesh: WeldedMesh, edges: EdgeMap = mesh.edgeMap()): Loop[] {
  const boundary: BoundaryEdge[] = [];
  for (let e = 0; e < edges.size; e++) {
    if (edges.count(e) === 1) boundary.push({ low: edgeKeyLow(edges.keys[e]!), high: edgeKeyHigh(edges.keys[e]!), triangle: edges.triangle(e, 0) });
  }
  const index = new Map<number, number[]>();
  boundary.forEach((b, i) => {
    const key = edgeKey(b.low, b.high);
    const list = index.get(key);
    if (list) list.push(i);
    else index.set(key, [i]);
  });
  const visited = new Uint8Array(boundary.length);
  const nextEdge = (triangle: number, from: number, to: number): number | undefined => {
    let t = triangle;
    let previous = from;
    let crossed = 0;
    const valence = mesh.triangleCountOf(to);
    for (;;) {
      let x: number | undefined;
      for (let k = 0; k < 3 && x === undefined; k++) {
        const w = mesh.weldedCorner(t, k);
        if (w !== to && w !== previous) x = w;
      }
      if (x === undefined) return undefined;
      const across = mesh.trianglesShared(to, x).find((u) => u !== t);
      if (across !== undefined) {
        if (crossed === valence) return undefined;
        crossed++;
        previous = x;
        t = across;
        continue;
      }
      const list = index.get(edgeKey(to, x));
      if (!list) return undefined;
      return list.find((e) => !visited[e]);
    }
  };
  const walkFrom = (start: number): number[] | undefined => {
    const walk: number[] = [];
    let current = start;
    let from = boundary[start]!.low, to = boundary[start]!.high;
    for (;;) {
      visited[current] = 1;
      walk.push(from);
      if (to === walk[0]) return walk;
      const next = nextEdge(boundary[current]!.triangle, from, to);
      if (next === undefined) return undefined;
      current = next;
      const other = boundary[current]!.low === to ? boundary[current]!.high : boundary[current]!.low;
      from = to;
      to = other;
    }
  };
  const loops: Loop[] = [];
  for (let start = 0; start < boundary.length; start++) {
    if (visited[start]) continue;
    const walk = walkFrom(start);
    if (walk) splitWalk(walk, loops);
  }
  return loops;
}

/** The Newell normal of a loop of points: undefined when it is zero. */
export function newellNormal(points: readonly Vec3[]): Vec3 | undefined {
  let x = 0, y = 0, z = 0;
  for (let j = 0; j < points.length; j++) {
    const p = points[j]!, q = points[(j + 1) % points.length]!;
    x += (p.y - q.y) * (p.z + q.z);
    y += (p.z - q.z) * (p.x + q.x);
    z += (p.x - q.x) * (p.y + q.y);
  }
  const squared = x * x + y * y + z * z;
  if (squared === 0) return undefined;
  const length = Math.sqrt(squared);
  return length < 2 ** -52 ? new Vec3(0, 0, 0) : new Vec3(x / length, y / length, z / length);
}

export function measureHole(mesh: WeldedMesh, loop: Loop): ClassifiedHole {
  const points = loop.map((w) => mesh.point(w));
  let perimeter = 0, sx = 0, sy = 0, sz = 0;
  points.forEach((p, j) => {
    const q = points[(j + 1) % points.length]!;
    perimeter += Math.sqrt(sq(q.x - p.x, q.y - p.y, q.z - p.z));
    sx += p.x;
    sy += p.y;
    sz += p.z;
  });
  const n = points.length;
  return { edgeCount: n, perimeter, center: new Vec3(sx / n, sy / n, sz / n), normal: newellNormal(points) ?? new Vec3(0, 0, 1) };
}

/** The boundary loops that hold an uncovered stretch. */
export function holeLoops(mesh: WeldedMesh, stretches: readonly UncoveredStretch[], edges: EdgeMap = mesh.edgeMap()): Loop[] {
  if (stretches.length === 0) return [];
  const keys = new Set(stretches.map((s) => edgeKey(s.from, s.to)));
  return boundaryLoops(mesh, edges).filter((loop) => loop.some((v, j) => keys.has(edgeKey(v, loop[(j + 1) % loop.length]!))));
}

/** The triangles in visiting order, each component a run of them from its start (seeds in edge order); the last start is the end. */
function componentRuns(mesh: WeldedMesh, edges: EdgeMap): { order: Int32Array; starts: number[] } {
  const slots = mesh.triangleSlots;
  const visited = mesh.scratch.uint8(slots);
  const order = mesh.scratch.int32(slots, false);
  const stack = mesh.scratch.int32(slots, false);
  const starts: number[] = [];
  let placed = 0;
  for (let e = 0; e < edges.size; e++) {
    for (let i = 0; i < edges.count(e); i++) {
      const seed = edges.triangle(e, i);
      if (visited[seed]) continue;
      visited[seed] = 1;
      starts.push(placed);
      let top = 0;
      stack[top++] = seed;
      while (top > 0) {
        const t = stack[--top]!;
        order[placed++] = t;
        for (let k = 0; k < 3; k++) {
          const edge = edges.edgeOf(t, k);
          for (let j = 0; j < edges.count(edge); j++) {
            const u = edges.triangle(edge, j);
            if (visited[u]) continue;
            visited[u] = 1;
            stack[top++] = u;
          }
        }
      }
    }
  }
  starts.push(placed);
  return { order, starts };
}

/** The number of triangle sets joined through shared edges. */
export function componentCount(mesh: WeldedMesh, edges: EdgeMap = mesh.edgeMap()): number {
  return componentRuns(mesh, edges).starts.length - 1;
}

/** Triangle sets joined through shared edges of the edge map, largest first. */
export function components(mesh: WeldedMesh, edges: EdgeMap = mesh.edgeMap()): number[][] {
  const { order, starts } = componentRuns(mesh, edges);
  const found: number[][] = [];
  for (let c = 0; c + 1 < starts.length; c++) found.push(Array.from(order.subarray(starts[c]!, starts[c + 1]!)));
  return found.map((c, i) => ({ c, i })).sort((a, b) => b.c.length - a.c.length || a.i - b.i).map(({ c }) => c);
}

/**
 * Finds vertices whose triangles fail to form one fan: the link (the edge
 * opposite the vertex in each triangle using it once) has a node of more
 * than two neighbours or more than one part. The link is built in scratch
 * typed arrays reused from vertex to vertex.
 */
class LinkTest {
  /** Per welded vertex: 1 + the vertex whose link it was last a node of, and its node number there. */
  private readonly stamp: Int32Array;
  private readonly node: Int32Array;
  /** Per node: its welded vertex and up to two neighbours (-1 when absent). */
  private vertices = new Int32Array(64);
  private first = new Int32Array(64);
  private second = new Int32Array(64);
  private queue = new Int32Array(64);
  private reached = new Uint8Array(64);
  private nodes = 0;
  private branches = false;

  constructor(private readonly mesh: WeldedMesh) {
    this.stamp = mesh.scratch.int32(mesh.weldedCount);
    this.node = mesh.scratch.int32(mesh.weldedCount, false);
  }

  private nodeOf(v: number, w: number): number {
    if (this.stamp[w] === v + 1) return this.node[w]!;
    if (this.nodes === this.vertices.length) this.grow();
    const n = this.nodes++;
    this.stamp[w] = v + 1;
    this.node[w] = n;
    this.vertices[n] = w;
    this.first[n] = -1;
    this.second[n] = -1;
    return n;
  }

  private grow(): void {
    const size = 2 * this.vertices.length;
    const bigger = (a: Int32Array) => {
      const b = new Int32Array(size);
      b.set(a);
      return b;
    };
    this.vertices = bigger(this.vertices);
    this.first = bigger(this.first);
    this.second = bigger(this.second);
    this.queue = new Int32Array(size);
    this.reached = new Uint8Array(size);
  }

  private connect(from: number, to: number): void {
    const a = this.first[from]!, b = this.second[from]!;
    if (a === to || b === to) return;
    if (a < 0) this.first[from] = to;
    else if (b < 0) this.second[from] = to;
    else this.branches = true;
  }

  isNonManifold(v: number): boolean {
    const mesh = this.mesh;
    this.nodes = 0;
    this.branches = false;
    const lists = mesh.weldedTriangles, from = lists.start[v]!, n = lists.length[v]!;
    for (let i = 0; i < n; i++) {
      const t = lists.items[from + i]!;
      const w0 = mesh.weldedCorner(t, 0), w1 = mesh.weldedCorner(t, 1), w2 = mesh.weldedCorner(t, 2);
      const atV = (w0 === v ? 1 : 0) + (w1 === v ? 1 : 0) + (w2 === v ? 1 : 0);
      if (atV !== 1) continue;
      const o = w0 === v ? w1 : w0;
      const q = w2 === v ? w1 : w2;
      if (o === q) continue;
      const no = this.nodeOf(v, o), nq = this.nodeOf(v, q);
      if (!this.branches) this.connect(no, nq);
      if (!this.branches) this.connect(nq, no);
    }
    if (this.nodes < 2) return false;
    if (this.branches) return true;
    const reached = this.reached, queue = this.queue;
    reached.fill(0, 0, this.nodes);
    reached[0] = 1;
    queue[0] = 0;
    let count = 1;
    for (let head = 0; head < count; head++) {
      const n = queue[head]!;
      const a = this.first[n]!, b = this.second[n]!;
      if (a >= 0 && !reached[a]) {
        reached[a] = 1;
        queue[count++] = a;
      }
      if (b >= 0 && !reached[b]) {
        reached[b] = 1;
        queue[count++] = b;
      }
    }
    return count < this.nodes;
  }
}

export function nonManifoldVertices(mesh: WeldedMesh): number[] {
  const found: number[] = [];
  const test = new LinkTest(mesh);
  for (let v = 0; v < mesh.weldedCount; v++) if (mesh.triangleCountOf(v) >= 2 && test.isNonManifold(v)) found.push(v);
  return found;
}

/** Whether triangle t is collapsed or degenerate: an edge shorter than e or twice its area at most e squared, e = max(1e-15, 1e-7 x longest edge). */
export function isDegenerateTriangle(mesh: WeldedMesh, t: number, p: number[] = new Array<number>(9)): boolean {
  if (mesh.isCollapsed(t)) return true;
  mesh.cornerCoordinates(t, p);
  const ab = sq(p[0]! - p[3]!, p[1]! - p[4]!, p[2]! - p[5]!), ac = sq(p[0]! - p[6]!, p[1]! - p[7]!, p[2]! - p[8]!), bc = sq(p[3]! - p[6]!, p[4]! - p[7]!, p[5]! - p[8]!);
  const e = relativeTolerance(1e-7, Math.sqrt(nanMax(nanMax(ab, bc), ac)));
  const e2 = e * e;
  if (ab < e2 || ac < e2 || bc < e2) return true;
  const ux = p[3]! - p[0]!, uy = p[4]! - p[1]!, uz = p[5]! - p[2]!, vx = p[6]! - p[0]!, vy = p[7]! - p[1]!, vz = p[8]! - p[2]!;
  return e2 >= Math.sqrt(sq(uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx));
}

export function degenerateTriangles(mesh: WeldedMesh): number[] {
  const found: number[] = [];
  const buffer = new Array<number>(9);
  for (let t = 0; t < mesh.triangleSlots; t++) if (mesh.isLive(t) && isDegenerateTriangle(mesh, t, buffer)) found.push(t);
  return found;
}

/** The second and later live triangles with the same welded corners in the same cyclic order, ascending. */
export function duplicateTriangles(mesh: WeldedMesh): number[] {
  // Such triangles start at the same smallest corner: each vertex compares the triangles of its list that start
  // at it (few, so pairwise; a large fan through a map of its first triangle per rotation).
  const found: number[] = [];
  const lists = mesh.weldedTriangles;
  const seconds: number[] = [], thirds: number[] = [], ids: number[] = [];
  for (let w = 0; w < mesh.weldedCount; w++) {
    const from = lists.start[w]!, end = from + lists.length[w]!;
    seconds.length = thirds.length = ids.length = 0;
    for (let i = from; i < end; i++) {
      const t = lists.items[i]!;
      if (!mesh.isLive(t) || mesh.isCollapsed(t)) continue;
      let a = mesh.weldedCorner(t, 0), b = mesh.weldedCorner(t, 1), c = mesh.weldedCorner(t, 2);
      if (c < a && c < b) [a, b, c] = [c, a, b];
      else if (b < a) [a, b, c] = [b, c, a];
      if (a !== w) continue;
      seconds.push(b);
      thirds.push(c);
      ids.push(t);
    }
    const n = ids.length;
    if (n < 2) continue;
    if (n <= 64) {
      for (let i = 0; i < n; i++) {
        for (let j = 0; j < n; j++) {
          if (seconds[j] === seconds[i] && thirds[j] === thirds[i] && ids[j]! < ids[i]!) {
            found.push(ids[i]!);
            break;
          }
        }
      }
      continue;
    }
    const first = new Map<number, number>();
    for (let i = 0; i < n; i++) {
      const key = seconds[i]! * 2 ** 25 + thirds[i]!, seen = first.get(key);
      if (seen === undefined || ids[i]! < seen) first.set(key, ids[i]!);
    }
    for (let i = 0; i < n; i++) if (first.get(seconds[i]! * 2 ** 25 + thirds[i]!) !== ids[i]) found.push(ids[i]!);
  }
  return found.sort((x, y) => x - y);
}

/** Whether the two triangles run along their shared edge in the same direction. */
export function runSameWay(mesh: WeldedMesh, s: number, t: number): boolean {
  for (let i = 0; i < 3; i++) {
    const a = mesh.weldedCorner(s, i), next = mesh.weldedCorner(s, i === 2 ? 0 : i + 1);
    for (let j = 0; j < 3; j++) if (a === mesh.weldedCorner(t, j) && next === mesh.weldedCorner(t, j === 2 ? 0 : j + 1)) return true;
  }
  return false;
}

export function isOrientable(mesh: WeldedMesh, edges: EdgeMap = mesh.edgeMap()): boolean {
  for (let e = 0; e < edges.size; e++) if (edges.count(e) === 2 && runSameWay(mesh, edges.triangle(e, 0), edges.triangle(e, 1))) return false;
  return true;
}

/** Pairs of live, non-collapsed triangles that cross under the weld tolerance. */
export function selfIntersectionPairs(mesh: WeldedMesh, limit = Infinity): [number, number][] {
  let count = 0;
  for (let t = 0; t < mesh.triangleSlots; t++) if (mesh.isLive(t) && !mesh.isCollapsed(t)) count++;
  const pairs: [number, number][] = [];
  if (count < 2) return pairs;
  const items = mesh.scratch.int32(count, false);
  for (let t = 0, i = 0; t < mesh.triangleSlots; t++) if (mesh.isLive(t) && !mesh.isCollapsed(t)) items[i++] = t;
  // Each test reads its two triangles' corners into scratch straight from the corner positions: a copy of all
  // corners would be 72 bytes of fresh memory per triangle, and fresh pages are slow to first write.
  const cp = mesh.cornerPositions, triangles = mesh.triangles;
  const load = (i: number, out: Float64Array): void => {
    const t = items[i]!;
    for (let k = 0; k < 3; k++) {
      const c = 3 * triangles[3 * t + k]!;
      out[3 * k] = cp[c]!;
      out[3 * k + 1] = cp[c + 1]!;
      out[3 * k + 2] = cp[c + 2]!;
    }
  };
  const first = new Float64Array(9), second = new Float64Array(9);
  const boxes = mesh.scratch.float64(6 * count, false);
  const t = mesh.tolerance;
  const frames = new FrameTable(count, mesh.scratch);
  for (let i = 0; i < count; i++) {
    load(i, first);
    for (let a = 0; a < 3; a++) {
      boxes[6 * i + a] = Math.min(first[a]!, first[3 + a]!, first[6 + a]!);
      boxes[6 * i + 3 + a] = Math.max(first[a]!, first[3 + a]!, first[6 + a]!);
    }
    frames.set(i, crossingFrame(first, t));
  }
  const tree = BoxTree.overBoxes(boxes, { leafItems: 4 });
  const frameA = scratchFrame(), frameB = scratchFrame();
  const candidates: number[] = [];
  for (let k = 0; k < count && pairs.length < limit; k++) {
    if (!frames.hasPlane(k)) continue;
    const o = 6 * k;
    tree.query(boxes[o]!, boxes[o + 1]!, boxes[o + 2]!, boxes[o + 3]!, boxes[o + 4]!, boxes[o + 5]!, candidates);
    load(k, first);
    const fa = frames.load(k, frameA.frame, frameA.plane);
    for (const c of candidates) {
      if (items[k]! >= items[c]!) continue;
      load(c, second);
      if (framedTrianglesCross(first, fa, second, frames.load(c, frameB.frame, frameB.plane), t)) pairs.push([items[k]!, items[c]!]);
    }
  }
  return pairs;
}

/** The signed volume and the area of the live triangles. */
export function volumeAndArea(mesh: WeldedMesh, triangles?: Iterable<number>): { volume: number; area: number } {
  // The sums in a typed array: a double captured and changed by a closure would be boxed anew at every addition.
  const sums = new Float64Array(2);
  const p = new Array<number>(9);
  const visit = (t: number) => {
    mesh.cornerCoordinates(t, p);
    const x0 = p[0]!, y0 = p[1]!, z0 = p[2]!, x1 = p[3]!, y1 = p[4]!, z1 = p[5]!, x2 = p[6]!, y2 = p[7]!, z2 = p[8]!;
    sums[0] += (x0 * (y1 * z2 - z1 * y2) + y0 * (z1 * x2 - z2 * x1) + (x1 * y2 - x2 * y1) * z0) / 6;
    const ux = x1 - x0, uy = y1 - y0, uz = z1 - z0, vx = x2 - x0, vy = y2 - y0, vz = z2 - z0;
    sums[1] += 0.5 * Math.sqrt(sq(uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx));
  };
  if (triangles) for (const t of triangles) visit(t);
  else for (let t = 0; t < mesh.triangleSlots; t++) if (mesh.isLive(t)) visit(t);
  return { volume: sums[0]!, area: sums[1]! };
}

/** The classification report; the self-intersection count is -1 when the search is off. */
export function analyse(mesh: WeldedMesh, searchSelfIntersections = true): ClassificationReport {
  const edges = mesh.edgeMap();
  let boundaryEdgeCount = 0, nonManifoldEdgeCount = 0;
  for (let e = 0; e < edges.size; e++) {
    const count = edges.count(e);
    if (count === 1) boundaryEdgeCount++;
    if (count > 2) nonManifoldEdgeCount++;
  }
  const nonManifoldVertexCount = nonManifoldVertices(mesh).length;
  let tJunctionCount = 0;
  let stretches: UncoveredStretch[] = [];
  if (boundaryEdgeCount > 0) {
    const matches = matchOpenEdges(mesh);
    tJunctionCount = countTJunctions(matches);
    stretches = uncoveredStretches(matches);
  }
  const holes = holeLoops(mesh, stretches, edges)
    .map((loop) => measureHole(mesh, loop))
    .map((hole, i) => ({ hole, i }))
    .sort((a, b) => b.hole.perimeter - a.hole.perimeter || a.i - b.i)
    .map(({ hole }) => hole);
  const { volume, area } = volumeAndArea(mesh);
  let positionCount = 0;
  for (let w = 0; w < mesh.weldedCount; w++) if (mesh.triangleCountOf(w) > 0) positionCount++;
  const watertightClass = stretches.length > 0 ? "non-watertight" : boundaryEdgeCount > 0 || nonManifoldEdgeCount > 0 || nonManifoldVertexCount > 0 ? "watertight" : "manifold-watertight";
  return {
    watertightClass,
    triangleCount: mesh.liveCount,
    positionCount,
    boundaryEdgeCount,
    holes,
    nonManifoldEdgeCount,
    nonManifoldVertexCount,
    tJunctionCount,
    degenerateTriangleCount: degenerateTriangles(mesh).length,
    duplicateTriangleCount: duplicateTriangles(mesh).length,
    componentCount: componentCount(mesh, edges),
    selfIntersectionCount: searchSelfIntersections ? selfIntersectionPairs(mesh).length : -1,
    isOrientable: isOrientable(mesh, edges),
    volume,
    surfaceArea: area,
    bounds: mesh.bounds.clone(),
  };
}
