// Open half-edges and what covers them. A half-edge is one directed edge of a
// live triangle with three distinct welded corners; it is open when the uses
// of its edge in the two directions do not pair up and the edge does not
// carry exactly two triangles. Another half-edge running the other way
// within 2t of its line covers a stretch of it (an unwelded seam, a
// T-junction crack); what no half-edge covers is an uncovered stretch.
import { BoxTree } from "./box_tree";
import { directedEdgeKey } from "./edge_map";
import { NumberIndex } from "./number_index";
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
  halfEdges: HalfEdge[];
  open: HalfEdge[];
  /** Per open half-edge, its coverings in the order found (none for edges not longer than the tolerance). */
  coverage: Coverage[][];
  /** 2 t. */
  tolerance: number;
}

export interface UncoveredStretch {
  from: number;
  to: number;
  start: number;
  end: number;
}

function halfEdge(mesh: WeldedMesh, from: number, to: number, triangle: number): HalfEdge {
  const p = mesh.weldedPositions;
  const x = p[3 * to]! - p[3 * from]!, y = p[3 * to + 1]! - p[3 * from + 1]!, z = p[3 * to + 2]! - p[3 * from + 2]!;
  const lengthSquared = x * x + y * y + z * z;
  const length = Math.sqrt(lengthSquared);
  const inverse = lengthSquared > 0 ? 1 / length : 0;
  return { from, to, triangle, dx: x * inverse, dy: y * inverse, dz: z * inverse, length };
}

/** Per directed edge with n uses one way and f the other: the first n - f uses, unless f >= n or n + f = 2. */
export function findOpenHalfEdges(mesh: WeldedMesh): { halfEdges: HalfEdge[]; open: number[] } {
  const halfEdges: HalfEdge[] = [];
  // The uses of each directed edge: slot 2 x entry + direction bit, entries by undirected key,
  // slots in order of first use, each slot's half-edges chained in order of use.
  const entries = new NumberIndex(2 * mesh.liveCount);
  const count: number[] = [], first: number[] = [], last: number[] = [], order: number[] = [];
  const next: number[] = [];
  for (let t = 0; t < mesh.triangleSlots; t++) {
    if (!mesh.isLive(t)) continue;
    const w0 = mesh.weldedCorner(t, 0), w1 = mesh.weldedCorner(t, 1), w2 = mesh.weldedCorner(t, 2);
    if (w0 === w1 || w1 === w2 || w2 === w0) continue;
    for (let k = 0; k < 3; k++) {
      const from = k === 0 ? w0 : k === 1 ? w1 : w2;
      const to = k === 0 ? w1 : k === 1 ? w2 : w0;
      const key = directedEdgeKey(from, to);
      let entry = entries.get(Math.floor(key / 2));
      if (entry < 0) {
        entry = count.length / 2;
        entries.set(Math.floor(key / 2), entry);
        count.push(0, 0);
        first.push(-1, -1);
        last.push(-1, -1);
      }
      const slot = 2 * entry + (key % 2);
      const h = halfEdges.length;
      next.push(-1);
      if (count[slot] === 0) {
        order.push(slot);
        first[slot] = h;
      } else next[last[slot]!] = h;
      last[slot] = h;
      count[slot]!++;
      halfEdges.push(halfEdge(mesh, from, to, t));
    }
  }
  const open: number[] = [];
  for (const slot of order) {
    const n = count[slot]!;
    const f = count[slot ^ 1]!;
    if (f >= n || n + f === 2) continue;
    let h = first[slot]!;
    for (let i = 0; i < n - f; i++, h = next[h]!) open.push(h);
  }
  return { halfEdges, open };
}

function coverageOf(mesh: WeldedMesh, e: HalfEdge, c: HalfEdge, tol: number): Coverage | undefined {
  if (c.triangle === e.triangle) return undefined;
  if (c.dx * e.dx + c.dy * e.dy + c.dz * e.dz >= 0) return undefined;
  const p = mesh.weldedPositions;
  const fx = p[3 * e.from]!, fy = p[3 * e.from + 1]!, fz = p[3 * e.from + 2]!;
  const ax = p[3 * c.from]!, ay = p[3 * c.from + 1]!, az = p[3 * c.from + 2]!;
  const bx = p[3 * c.to]!, by = p[3 * c.to + 1]!, bz = p[3 * c.to + 2]!;
  const sa = (ax - fx) * e.dx + (ay - fy) * e.dy + (az - fz) * e.dz;
  const sb = (bx - fx) * e.dx + (by - fy) * e.dy + (bz - fz) * e.dz;
  const lo = nanMax(sb, 0), hi = nanMin(sa, e.length);
  if (lo >= hi) return undefined;
  const span = sa - sb;
  if (!(span > 0)) return undefined;
  for (const at of [lo, hi]) {
    const u = (sa - at) / span;
    const x = ax + (bx - ax) * u - (fx + e.dx * at);
    const y = ay + (by - ay) * u - (fy + e.dy * at);
    const z = az + (bz - az) * u - (fz + e.dz * at);
    if (Math.sqrt(x * x + y * y + z * z) > tol) return undefined;
  }
  return { start: lo, end: hi, fromOffset: sa, toOffset: sb, triangle: c.triangle, from: c.from, to: c.to };
}

/** The open half-edges with their coverings under the tolerance 2 t. */
export function matchOpenEdges(mesh: WeldedMesh): OpenEdges {
  const tolerance = 2 * mesh.tolerance;
  const { halfEdges, open } = findOpenHalfEdges(mesh);
  const result: OpenEdges = { halfEdges, open: open.map((i) => halfEdges[i]!), coverage: open.map(() => []), tolerance };
  if (open.length === 0) return result;
  const p = mesh.weldedPositions;
  const boxes = new Float64Array(6 * halfEdges.length);
  halfEdges.forEach((e, i) => {
    for (let a = 0; a < 3; a++) {
      const u = p[3 * e.from + a]!, v = p[3 * e.to + a]!;
      boxes[6 * i + a] = Math.min(u, v) - tolerance;
      boxes[6 * i + 3 + a] = Math.max(u, v) + tolerance;
    }
  });
  const tree = new BoxTree(boxes);
  const candidates: number[] = [];
  open.forEach((index, i) => {
    const e = halfEdges[index]!;
    if (!(e.length > tolerance)) return;
    const o = 6 * index;
    tree.query(boxes[o]!, boxes[o + 1]!, boxes[o + 2]!, boxes[o + 3]!, boxes[o + 4]!, boxes[o + 5]!, candidates);
    candidates.sort((a, b) => a - b);
    for (const c of candidates) {
      const coverage = coverageOf(mesh, e, halfEdges[c]!, tolerance);
      if (coverage) result.coverage[i]!.push(coverage);
    }
  });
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
