// Polygon boolean by arrangement (`combineLoops`), used by the mesh booleans and tiling.
//
// The loops of all operands are cut into one set of edges that meet only at their
// ends (points closer than e are merged, edges are split at nearby points and at
// crossings). Each edge that lies on the boundary of some operand (used an odd
// number of times by it) is probed: a ray from a point on the edge counts the
// boundary crossings per operand, which gives the inside flags on its left, and
// the edge's own operands flip on its right. An edge is kept for a predicate when
// the predicate differs between the sides, oriented with the inside on its left.
// Kept edges are balanced at every node (using the edges no probe could decide)
// and chained into loops by taking the sharpest left turn at every node.
// e = 1e-6 × the diagonal of all points' box.
import { Vec2, type Point2Like } from "./vec2";

/** Decides from the per-operand inside flags whether a point belongs to the result. */
export type LoopPredicate = (inside: readonly boolean[]) => boolean;

export const UNION: LoopPredicate = (inside) => inside.some(Boolean);
export const INTERSECTION: LoopPredicate = (inside) => inside.length > 0 && inside.every(Boolean);
export const DIFFERENCE: LoopPredicate = (inside) => inside[0] === true && inside[1] !== true;

type Loops = readonly (readonly Point2Like[])[];

const PROBES: readonly (readonly [number, number])[] = [
  [0.5, 0], [0.5, 0.41], [0.29, -0.53], [0.71, 0.97], [0.13, -1.13],
  [0.87, 1.31], [0.37, -1.47], [0.61, 0.23], [0.19, -0.79],
];
const PARALLEL_LIMIT = 1e-30;
const TWO_PI = 2 * Math.PI;

/** Points merged through a grid of cell size e. */
class NodeSet {
  readonly x: number[] = [];
  readonly y: number[] = [];
  private readonly cells = new Map<string, number[]>();

  constructor(private readonly e: number) {}

  get count(): number {
    return this.x.length;
  }

  node(px: number, py: number): number {
    const cx = Math.floor(px / this.e);
    const cy = Math.floor(py / this.e);
    for (let dx = -1; dx <= 1; dx++) {
      for (let dy = -1; dy <= 1; dy++) {
        for (const id of this.cells.get(`${cx + dx},${cy + dy}`) ?? []) {
          if (Math.hypot(this.x[id]! - px, this.y[id]! - py) < this.e) return id;
        }
      }
    }
    const id = this.x.length;
    this.x.push(px);
    this.y.push(py);
    const key = `${cx},${cy}`;
    const cell = this.cells.get(key);
    if (cell) cell.push(id);
    else this.cells.set(key, [id]);
    return id;
  }
}

interface RawEdge {
  a: number;
  b: number;
  operand: number;
}

interface BoundaryEdge {
  a: number;
  b: number;
  /** Per operand: whether this edge is on its boundary. */
  boundary: boolean[];
}

interface DirectedEdge {
  from: number;
  to: number;
}

function loopEdges(operands: readonly Loops[], nodes: NodeSet): RawEdge[] {
  const edges: RawEdge[] = [];
  operands.forEach((loops, operand) => {
    for (const loop of loops) {
      const ids: number[] = [];
      for (const p of loop) {
        const id = nodes.node(p.x, p.y);
        if (ids[ids.length - 1] !== id) ids.push(id);
      }
      while (ids.length > 1 && ids[0] === ids[ids.length - 1]) ids.pop();
      if (ids.length < 2) continue;
      ids.forEach((id, i) => edges.push({ a: id, b: ids[(i + 1) % ids.length]!, operand }));
    }
  });
  return edges;
}

/** Adds the proper crossings of all edge pairs as nodes. */
function addCrossings(edges: readonly RawEdge[], nodes: NodeSet): void {
  const order = edges.map((_, i) => i).sort((i, j) => minX(edges[i]!, nodes) - minX(edges[j]!, nodes));
  for (let oi = 0; oi < order.length; oi++) {
    const p = edges[order[oi]!]!;
    const pMax = Math.max(nodes.x[p.a]!, nodes.x[p.b]!);
    for (let oj = oi + 1; oj < order.length; oj++) {
      const q = edges[order[oj]!]!;
      if (minX(q, nodes) > pMax) break;
      const ax = nodes.x[p.a]!;
      const ay = nodes.y[p.a]!;
      const d1x = nodes.x[p.b]! - ax;
      const d1y = nodes.y[p.b]! - ay;
      const cx = nodes.x[q.a]!;
      const cy = nodes.y[q.a]!;
      const d2x = nodes.x[q.b]! - cx;
      const d2y = nodes.y[q.b]! - cy;
      const denominator = d1x * d2y - d1y * d2x;
      if (Math.abs(denominator) <= PARALLEL_LIMIT) continue;
      const t = ((cx - ax) * d2y - (cy - ay) * d2x) / denominator;
      const u = ((cx - ax) * d1y - (cy - ay) * d1x) / denominator;
      if (t > 0 && t < 1 && u > 0 && u < 1) nodes.node(ax + t * d1x, ay + t * d1y);
    }
  }
}

function minX(edge: RawEdge, nodes: NodeSet): number {
  return Math.min(nodes.x[edge.a]!, nodes.x[edge.b]!);
}

/** Splits every edge at the nodes within e of it, then merges equal undirected edges. */
function splitAndMerge(edges: readonly RawEdge[], nodes: NodeSet, e: number, operandCount: number): BoundaryEdge[] {
  const byX = Array.from({ length: nodes.count }, (_, i) => i).sort((i, j) => nodes.x[i]! - nodes.x[j]!);
  const xs = byX.map((i) => nodes.x[i]!);
  const counts = new Map<number, { a: number; b: number; uses: number[] }>();
  for (const edge of edges) {
    const ax = nodes.x[edge.a]!;
    const ay = nodes.y[edge.a]!;
    const ux = nodes.x[edge.b]! - ax;
    const uy = nodes.y[edge.b]! - ay;
    const length2 = ux * ux + uy * uy;
    const splits: { id: number; t: number }[] = [];
    const lowX = Math.min(ax, ax + ux) - e;
    const highX = Math.max(ax, ax + ux) + e;
    for (let k = lowerBound(xs, lowX); k < xs.length && xs[k]! <= highX; k++) {
      const id = byX[k]!;
      if (id === edge.a || id === edge.b) continue;
      const vx = nodes.x[id]! - ax;
      const vy = nodes.y[id]! - ay;
      const t = (vx * ux + vy * uy) / length2;
      if (!(t > 0 && t < 1)) continue;
      if (Math.abs(vx * uy - vy * ux) / Math.sqrt(length2) <= e) splits.push({ id, t });
    }
    splits.sort((p, q) => p.t - q.t);
    const chain = [edge.a, ...splits.map((s) => s.id), edge.b];
    for (let i = 0; i + 1 < chain.length; i++) {
      const a = Math.min(chain[i]!, chain[i + 1]!);
      const b = Math.max(chain[i]!, chain[i + 1]!);
      if (a === b) continue;
      const key = a * nodes.count + b;
      let entry = counts.get(key);
      if (!entry) {
        entry = { a, b, uses: new Array<number>(operandCount).fill(0) };
        counts.set(key, entry);
      }
      entry.uses[edge.operand]!++;
    }
  }
  const boundary: BoundaryEdge[] = [];
  for (const { a, b, uses } of counts.values()) {
    const flags = uses.map((u) => u % 2 === 1);
    if (flags.some(Boolean)) boundary.push({ a, b, boundary: flags });
  }
  return boundary;
}

function lowerBound(values: readonly number[], x: number): number {
  let lo = 0;
  let hi = values.length;
  while (lo < hi) {
    const mid = (lo + hi) >>> 1;
    if (values[mid]! < x) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

/** Inside flags per operand on the left of `edge`, or null when every probe was too close to a crossing. */
function probeLeft(edge: BoundaryEdge, edges: readonly BoundaryEdge[], nodes: NodeSet, e: number): boolean[] | null {
  const ax = nodes.x[edge.a]!;
  const ay = nodes.y[edge.a]!;
  const ux = nodes.x[edge.b]! - ax;
  const uy = nodes.y[edge.b]! - ay;
  const length = Math.hypot(ux, uy);
  const nx = -uy / length;
  const ny = ux / length;
  probes: for (const [position, angle] of PROBES) {
    const px = ax + position * ux;
    const py = ay + position * uy;
    const dx = nx * Math.cos(angle) - ny * Math.sin(angle);
    const dy = nx * Math.sin(angle) + ny * Math.cos(angle);
    const parity = edge.boundary.map(() => false);
    for (const other of edges) {
      if (other === edge) continue;
      const sx = nodes.x[other.a]! - px;
      const sy = nodes.y[other.a]! - py;
      const tx = nodes.x[other.b]! - px;
      const ty = nodes.y[other.b]! - py;
      const sideS = dx * sy - dy * sx;
      const sideT = dx * ty - dy * tx;
      if (sideS > 0 === sideT > 0) continue;
      const ex = tx - sx;
      const ey = ty - sy;
      const along = (sx * ey - sy * ex) / (dx * ey - dy * ex);
      if (Math.abs(along) < e) continue probes;
      if (along < 0) continue;
      other.boundary.forEach((onBoundary, k) => {
        if (onBoundary) parity[k] = !parity[k];
      });
    }
    return parity;
  }
  return null;
}

/** Makes incoming and outgoing counts equal at every node; false when an end finds no partner. */
function balance(kept: DirectedEdge[], spares: readonly BoundaryEdge[], nodes: NodeSet, e: number): boolean {
  const net = new Array<number>(nodes.count).fill(0);
  const add = (from: number, to: number) => {
    kept.push({ from, to });
    net[from]!--;
    net[to]!++;
  };
  for (const edge of kept) {
    net[edge.from]!--;
    net[edge.to]!++;
  }
  const spareAt = new Map<number, number[]>();
  spares.forEach((s, i) => {
    for (const n of [s.a, s.b]) spareAt.set(n, [...(spareAt.get(n) ?? []), i]);
  });
  const spareUsed = spares.map(() => false);
  const findPath = (start: number): number[] | null => {
    const previous = new Map<number, number>([[start, -1]]);
    const queue = [start];
    for (let head = 0; head < queue.length; head++) {
      const node = queue[head]!;
      if (node !== start && net[node]! < 0) {
        const spareIndices: number[] = [];
        for (let n = node; n !== start; ) {
          const spare = previous.get(n)!;
          spareIndices.unshift(spare);
          n = spares[spare]!.a === n ? spares[spare]!.b : spares[spare]!.a;
        }
        return spareIndices;
      }
      for (const spare of spareAt.get(node) ?? []) {
        if (spareUsed[spare]) continue;
        const other = spares[spare]!.a === node ? spares[spare]!.b : spares[spare]!.a;
        if (previous.has(other)) continue;
        previous.set(other, spare);
        queue.push(other);
      }
    }
    return null;
  };
  for (let progress = true; progress; ) {
    progress = false;
    for (let node = 0; node < nodes.count && !progress; node++) {
      if (net[node]! <= 0) continue;
      const path = findPath(node);
      if (!path) continue;
      let at = node;
      for (const spare of path) {
        spareUsed[spare] = true;
        const next = spares[spare]!.a === at ? spares[spare]!.b : spares[spare]!.a;
        add(at, next);
        at = next;
      }
      progress = true;
    }
  }
  for (let node = 0; node < nodes.count; node++) {
    while (net[node]! > 0) {
      let partner = -1;
      let nearest = Infinity;
      for (let other = 0; other < nodes.count; other++) {
        if (net[other]! >= 0) continue;
        const distance = Math.hypot(nodes.x[other]! - nodes.x[node]!, nodes.y[other]! - nodes.y[node]!);
        if (distance <= 4 * e && distance <= nearest) {
          nearest = distance;
          partner = other;
        }
      }
      if (partner < 0) return false;
      add(node, partner);
    }
  }
  return true;
}

/** Chains directed edges into loops, taking the sharpest left turn at every node. */
function chainLoops(edges: readonly DirectedEdge[], nodes: NodeSet): Vec2[][] {
  const outgoing = new Map<number, number[]>();
  edges.forEach((edge, i) => outgoing.set(edge.from, [...(outgoing.get(edge.from) ?? []), i]));
  const used = edges.map(() => false);
  const loops: Vec2[][] = [];
  const direction = (from: number, to: number) => Math.atan2(nodes.y[to]! - nodes.y[from]!, nodes.x[to]! - nodes.x[from]!);
  edges.forEach((first, firstIndex) => {
    if (used[firstIndex]) return;
    used[firstIndex] = true;
    const points = [new Vec2(nodes.x[first.from]!, nodes.y[first.from]!)];
    let current = first;
    for (;;) {
      const node = current.to;
      const candidates = outgoing.get(node) ?? [];
      const back = direction(node, current.from);
      let best = -1;
      let bestTurn = Infinity;
      for (const index of candidates) {
        const out = edges[index]!;
        if (out.to === current.from && candidates.length > 1) continue;
        let turn = (back - direction(node, out.to)) % TWO_PI;
        if (turn <= 0) turn += TWO_PI;
        if (turn < bestTurn) {
          bestTurn = turn;
          best = index;
        }
      }
      if (best < 0) return;
      if (best === firstIndex) {
        if (points.length >= 3) loops.push(points);
        return;
      }
      if (used[best]) return;
      used[best] = true;
      points.push(new Vec2(nodes.x[node]!, nodes.y[node]!));
      current = edges[best]!;
    }
  });
  return loops;
}

/**
 * Combines closed loops of several operands by region rules: for each predicate a
 * list of loops with the inside on their left (counter-clockwise outlines,
 * clockwise holes). Null when the boundary of some result cannot be closed.
 */
export function combineLoops(operands: readonly Loops[], predicates: readonly LoopPredicate[]): Vec2[][][] | null {
  let lowX = Infinity;
  let lowY = Infinity;
  let highX = -Infinity;
  let highY = -Infinity;
  for (const loops of operands) {
    for (const loop of loops) {
      for (const p of loop) {
        lowX = Math.min(lowX, p.x);
        lowY = Math.min(lowY, p.y);
        highX = Math.max(highX, p.x);
        highY = Math.max(highY, p.y);
      }
    }
  }
  const e = 1e-6 * Math.hypot(highX - lowX, highY - lowY);
  if (!(e > 0) || !Number.isFinite(e)) return predicates.map(() => []);
  const nodes = new NodeSet(e);
  const raw = loopEdges(operands, nodes);
  addCrossings(raw, nodes);
  const boundary = splitAndMerge(raw, nodes, e, operands.length);
  const sides = boundary.map((edge) => {
    const left = probeLeft(edge, boundary, nodes, e);
    return left && { left, right: left.map((inside, k) => inside !== edge.boundary[k]) };
  });
  const spares = boundary.filter((_, i) => sides[i] === null);
  const results: Vec2[][][] = [];
  for (const predicate of predicates) {
    const kept: DirectedEdge[] = [];
    boundary.forEach((edge, i) => {
      const side = sides[i];
      if (!side) return;
      const left = predicate(side.left);
      if (left === predicate(side.right)) return;
      kept.push(left ? { from: edge.a, to: edge.b } : { from: edge.b, to: edge.a });
    });
    if (!balance(kept, spares, nodes, e)) return null;
    results.push(chainLoops(kept, nodes));
  }
  return results;
}
