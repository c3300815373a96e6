// Open half-edges and what covers them. A half-edge is one directed edge of a
// live triangle with three distinct welded corners; it is open when the uses
// of its edge in the two directions do not pair up and the edge does not
// carry exactly two triangles. Another half-edge running the other way
// within 2t of its line covers a stretch of it (an unwelded seam, a
// T-junction crack); what no half-edge covers is an uncovered stretch.
import { BoxTree } from "../../platform/core/box_tree";
import { nanMax, nanMin, type WeldedMesh } from "./welded_mesh";

export interface HalfEdge {
  from: number;
  to: number;
  triangle: number;
  /** Unit direction; zero for a zero-length edge. */
  dx: number;
  dy: number;
  dz: number;
  length: number;
}

/** A stretch [start, end] of an open half-edge covered by the half-edge (from, to) of a triangle. */
export interface Coverage {
  start: number;
  end: number;
  /** Where the covering edge's ends project onto the open edge. */
  fromOffset: number;
  toOffset: number;
  triangle: number;
  from: number;
  to: number;
}

export interface OpenEdges {
  open: HalfEdge[];
  /** Per open half-edge, its coverings in the order found (none for edges not longer than the tolerance). */
  coverage: Coverage[][];
  /** 2 t. */
  tolerance: number;
}

/** Every half-edge, in order of its triangle and side: its welded ends and its triangle. */
export interface HalfEdgeTable {
  count: number;
  from: Int32Array;
  to: Int32Array;
  triangle: Int32Array;
}

export interface UncoveredStretch {
  from: number;
  to: number;
  start: number;
  end: number;
}

/** The half-edge from `from` to `to` of the triangle with its unit direction and length. */
export function halfEdge(mesh: WeldedMesh, from: number, to: number, triangle: number): HalfEdge {
  const p = mesh.weldedPositions;
  const x = p[3 * to]! - p[3 * from]!, y = p[3 * to + 1]! - p[3 * from + 1]!, z = p[3 * to + 2]! - p[3 * from + 2]!;
  const lengthSquared = x * x + y * y + z * z;
  const length = Math.sqrt(lengthSquared);
  const inverse = lengthSquared > 0 ? 1 / length : 0;
  return { from, to, triangle, dx: x * inverse, dy: y * inverse, dz: z * inverse, length };
}

/** Per directed edge with n uses one way and f the other: the first n - f uses, unless f >= n or n + f = 2. */
export function findOpenHalfEdges(mesh: WeldedMesh): { halfEdges: HalfEdgeTable; open: number[] } {
  const capacity = 3 * mesh.liveCount;
  const halfEdges: HalfEdgeTable = { count: 0, from: new Int32Array(capacity), to: new Int32Array(capacity), triangle: new Int32Array(capacity) };
  // The uses of each directed edge: slot 2 x edge + direction bit (edges of the edge map),
  // slots in order of first use, each slot's half-edges chained in order of use.
  const edges = mesh.edgeMap();
  const count = new Int32Array(2 * edges.size), first = new Int32Array(2 * edges.size), last = new Int32Array(2 * edges.size);
  const order = new Int32Array(capacity), next = new Int32Array(capacity);
  let slotCount = 0;
  for (let t = 0; t < mesh.triangleSlots; t++) {
    if (!mesh.isLive(t)) continue;
    const w0 = mesh.weldedCorner(t, 0), w1 = mesh.weldedCorner(t, 1), w2 = mesh.weldedCorner(t, 2);
    if (w0 === w1 || w1 === w2 || w2 === w0) continue;
    for (let k = 0; k < 3; k++) {
      const from = k === 0 ? w0 : k === 1 ? w1 : w2;
      const to = k === 0 ? w1 : k === 1 ? w2 : w0;
      const slot = 2 * edges.edgeOf(t, k) + (from < to ? 0 : 1);
      const h = halfEdges.count++;
      next[h] = -1;
      if (count[slot] === 0) {
        order[slotCount++] = slot;
        first[slot] = h;
      } else next[last[slot]!] = h;
      last[slot] = h;
      count[slot]!++;
      halfEdges.from[h] = from;
      halfEdges.to[h] = to;
      halfEdges.triangle[h] = t;
    }
  }
  const open: number[] = [];
  for (let i = 0; i < slotCount; i++) {
    const slot = order[i]!;
    const n = count[slot]!;
    const f = count[slot ^ 1]!;
    if (f >= n || n + f === 2) continue;
    let h = first[slot]!;
    for (let j = 0; j < n - f; j++, h = next[h]!) open.push(h);
  }
  return { halfEdges, open };
}

/** How half-edge c (from a to b) covers the open half-edge e, if it runs the other way within tol of e's line. */
function coverageOf(mesh: WeldedMesh, e: HalfEdge, c: number, halfEdges: HalfEdgeTable, tol: number): Coverage | undefined {
  const triangle = halfEdges.triangle[c]!;
  if (triangle === e.triangle) return undefined;
  const p = mesh.weldedPositions;
  const from = halfEdges.from[c]!, to = halfEdges.to[c]!;
  const ax = p[3 * from]!, ay = p[3 * from + 1]!, az = p[3 * from + 2]!;
  const bx = p[3 * to]!, by = p[3 * to + 1]!, bz = p[3 * to + 2]!;
  // c's unit direction, as `halfEdge` computes it.
  const x = bx - ax, y = by - ay, z = bz - az;
  const lengthSquared = x * x + y * y + z * z;
  const inverse = lengthSquared > 0 ? 1 / Math.sqrt(lengthSquared) : 0;
  if (x * inverse * e.dx + y * inverse * e.dy + z * inverse * e.dz >= 0) return undefined;
  const fx = p[3 * e.from]!, fy = p[3 * e.from + 1]!, fz = p[3 * e.from + 2]!;
  const sa = (ax - fx) * e.dx + (ay - fy) * e.dy + (az - fz) * e.dz;
  const sb = (bx - fx) * e.dx + (by - fy) * e.dy + (bz - fz) * e.dz;
  const lo = nanMax(sb, 0), hi = nanMin(sa, e.length);
  if (lo >= hi) return undefined;
  const span = sa - sb;
  if (!(span > 0)) return undefined;
  for (let end = 0; end < 2; end++) {
    const at = end === 0 ? lo : hi;
    const u = (sa - at) / span;
    const dx = ax + (bx - ax) * u - (fx + e.dx * at);
    const dy = ay + (by - ay) * u - (fy + e.dy * at);
    const dz = az + (bz - az) * u - (fz + e.dz * at);
    if (Math.sqrt(dx * dx + dy * dy + dz * dz) > tol) return undefined;
  }
  return { start: lo, end: hi, fromOffset: sa, toOffset: sb, triangle, from, to };
}

/** The open half-edges with their coverings under the tolerance 2 t. */
export function matchOpenEdges(mesh: WeldedMesh): OpenEdges {
  const tolerance = 2 * mesh.tolerance;
  const { halfEdges, open } = findOpenHalfEdges(mesh);
  const result: OpenEdges = { open: open.map((h) => halfEdge(mesh, halfEdges.from[h]!, halfEdges.to[h]!, halfEdges.triangle[h]!)), coverage: open.map(() => []), tolerance };
  if (open.length === 0) return result;
  const p = mesh.weldedPositions;
  const boxes = new Float64Array(6 * halfEdges.count);
  for (let i = 0; i < halfEdges.count; i++) {
    const from = 3 * halfEdges.from[i]!, to = 3 * halfEdges.to[i]!;
    for (let a = 0; a < 3; a++) {
      const u = p[from + a]!, v = p[to + a]!;
      boxes[6 * i + a] = Math.min(u, v) - tolerance;
      boxes[6 * i + 3 + a] = Math.max(u, v) + tolerance;
    }
  }
  // A tree over the open edges' boxes, queried with every half-edge's box in order:
  // each open edge's candidates come out ascending, and no tree over all half-edges is built.
  const queried: number[] = [];
  for (let i = 0; i < open.length; i++) if (result.open[i]!.length > tolerance) queried.push(i);
  const openBoxes = new Float64Array(6 * queried.length);
  queried.forEach((i, item) => openBoxes.set(boxes.subarray(6 * open[i]!, 6 * open[i]! + 6), 6 * item));
  const tree = BoxTree.overBoxes(openBoxes, { leafItems: 4 });
  const hits: number[] = [];
  for (let c = 0, o = 0; c < halfEdges.count; c++, o += 6) {
    tree.query(boxes[o]!, boxes[o + 1]!, boxes[o + 2]!, boxes[o + 3]!, boxes[o + 4]!, boxes[o + 5]!, hits);
    for (const item of hits) {
      const i = queried[item]!;
      const coverage = coverageOf(mesh, result.open[i]!, c, halfEdges, tolerance);
      if (coverage) result.coverage[i]!.push(coverage);
    }
  }
  return result;
}

/** The parts of every open half-edge longer than 2 t that nothing covers, each longer than 2 t. */
export function uncoveredStretches(matches: OpenEdges): UncoveredStretch[] {
  const tol = matches.tolerance;
  const out: UncoveredStretch[] = [];
  matches.open.forEach((e, i) => {
    if (!(e.length > tol)) return;
    const sorted = [...matches.coverage[i]!].sort((a, b) => a.start - b.start);
    let covered = 0;
    for (const o of sorted) {
      if (o.start - covered > tol) out.push({ from: e.from, to: e.to, start: covered, end: o.start });
      covered = nanMax(covered, o.end);
    }
    if (e.length - covered > tol) out.push({ from: e.from, to: e.to, start: covered, end: e.length });
  });
  return out;
}

/** Ends of covering half-edges strictly inside an open half-edge (farther than 2 t from its ends), once per (vertex, edge). */
export function countTJunctions(matches: OpenEdges): number {
  const tol = matches.tolerance;
  const seen = new Set<string>();
  matches.open.forEach((e, i) => {
    if (!(e.length > tol)) return;
    for (const o of matches.coverage[i]!) {
      for (const [v, offset] of [
        [o.from, o.fromOffset],
        [o.to, o.toOffset],
      ] as const) {
        if (!(tol < offset && offset < e.length - tol)) continue;
        if (v === e.from || v === e.to) continue;
        seen.add(`${v},${e.from},${e.to}`);
      }
    }
  });
  return seen.size;
}
