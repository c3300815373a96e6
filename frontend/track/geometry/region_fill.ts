// Filling point loops under the nonzero rule: scanline slabs and their
// trapezoids, the outline of the filled area (the trapezoids merged into
// boundary loops) and the fill triangulation (outline nested, holes bridged,
// ear clipped; trapezoid triangles when the ear clipping does not cover the
// area exactly).
//
// τ = 1e-9 × the larger box dimension. Event heights are the edge ends and
// the proper crossings between edges (found through a grid, each pair tested
// in the first cell both lie in); heights closer than τ are merged, so every
// slab between two heights is thicker than τ and no two edges cross inside it.
import { Box2 } from "../../platform/core/box";
import { triangulatePolygon } from "../../platform/core/triangulate";
import { Vec2, type Point2Like } from "../../platform/core/vec2";
import { bridgeHoles, PolygonSet, signedArea } from "./polygon_set";

export interface Trapezoid {
  bottom: number;
  top: number;
  bottomLeft: number;
  bottomRight: number;
  topLeft: number;
  topRight: number;
}

export interface FilledOutline {
  loops: Vec2[][];
  /** The area of all trapezoids. */
  area: number;
}

export interface FillTriangles {
  points: Vec2[];
  /** Index triples into `points`, counter-clockwise. */
  triangles: number[];
}

type Loops = readonly (readonly Point2Like[])[];

interface ScanEdge {
  x0: number;
  y0: number;
  x1: number;
  y1: number;
  /** +1 when the loop runs upwards along it. */
  direction: number;
}

interface Slab {
  bottom: number;
  top: number;
  trapezoids: Trapezoid[];
}

const MAX_GRID_AXIS = 2048;
/** Slabs with more active edges than this sort them with the library sort instead of by insertion. */
const INSERTION_SORT_LIMIT = 32;

function xAt(edge: ScanEdge, y: number): number {
  if (y === edge.y0) return edge.x0;
  if (y === edge.y1) return edge.x1;
  return edge.x0 + ((y - edge.y0) / (edge.y1 - edge.y0)) * (edge.x1 - edge.x0);
}

function boxOfLoops(loops: Loops): Box2 {
  const box = new Box2();
  for (const loop of loops) for (const p of loop) if (Number.isFinite(p.x) && Number.isFinite(p.y)) box.addPoint(p);
  return box;
}

function scanEdges(loops: Loops, tau: number): ScanEdge[] {
  const edges: ScanEdge[] = [];
  for (const loop of loops) {
    for (let i = 0, n = loop.length; i < n; i++) {
      const p = loop[i]!;
      const q = loop[(i + 1) % n]!;
      if (![p.x, p.y, q.x, q.y].every(Number.isFinite) || Math.abs(p.y - q.y) <= tau) continue;
      edges.push(p.y < q.y ? { x0: p.x, y0: p.y, x1: q.x, y1: q.y, direction: 1 } : { x0: q.x, y0: q.y, x1: p.x, y1: p.y, direction: -1 });
    }
  }
  return edges;
}

/** Heights of the proper crossings between edges (crossings within τ of an edge end are left out). */
function crossingHeights(edges: readonly ScanEdge[], box: Box2, tau: number): number[] {
  const size = box.size();
  const cells = Math.max(1, Math.ceil(edges.length / 4));
  const aspect = size.y > 0 ? size.x / size.y : 1;
  const nx = Math.min(MAX_GRID_AXIS, Math.max(1, Math.round(Math.sqrt(cells * aspect))));
  const ny = Math.min(MAX_GRID_AXIS, Math.max(1, Math.ceil(cells / nx)));
  const cellX = (x: number) => Math.min(nx - 1, Math.max(0, Math.floor(((x - box.lower.x) / (size.x || 1)) * nx)));
  const cellY = (y: number) => Math.min(ny - 1, Math.max(0, Math.floor(((y - box.lower.y) / (size.y || 1)) * ny)));
  const grid = new Map<number, number[]>();
  const ranges = edges.map((e, index) => {
    const range = { cx0: cellX(Math.min(e.x0, e.x1)), cx1: cellX(Math.max(e.x0, e.x1)), cy0: cellY(e.y0), cy1: cellY(e.y1) };
    for (let cx = range.cx0; cx <= range.cx1; cx++) {
      for (let cy = range.cy0; cy <= range.cy1; cy++) {
        const key = cy * nx + cx;
        const list = grid.get(key);
        if (list === undefined) grid.set(key, [index]);
        else list.push(index);
      }
    }
    return range;
  });
  const heights: number[] = [];
  for (const [key, list] of grid) {
    const cx = key % nx;
    const cy = (key - cx) / nx;
    for (let a = 0; a < list.length; a++) {
      for (let b = a + 1; b < list.length; b++) {
        const i = list[a]!;
        const j = list[b]!;
        if (Math.max(ranges[i]!.cx0, ranges[j]!.cx0) !== cx || Math.max(ranges[i]!.cy0, ranges[j]!.cy0) !== cy) continue;
        const y = properCrossingHeight(edges[i]!, edges[j]!, tau);
        if (y !== undefined) heights.push(y);
      }
    }
  }
  return heights;
}

function properCrossingHeight(e: ScanEdge, f: ScanEdge, tau: number): number | undefined {
  const lo = Math.max(e.y0, f.y0);
  const hi = Math.min(e.y1, f.y1);
  if (hi - lo <= tau) return undefined;
  const dLo = xAt(e, lo) - xAt(f, lo);
  const dHi = xAt(e, hi) - xAt(f, hi);
  if (!(dLo * dHi < 0) || Math.abs(dLo) <= tau || Math.abs(dHi) <= tau) return undefined;
  const y = lo + (dLo / (dLo - dHi)) * (hi - lo);
  return y - lo <= tau || hi - y <= tau ? undefined : y;
}

function mergedHeights(values: number[], tau: number): number[] {
  values.sort((a, b) => a - b);
  const out: number[] = [];
  for (const v of values) if (out.length === 0 || v - out[out.length - 1]! > tau) out.push(v);
  return out;
}

function tolerances(box: Box2): { tau: number; size: number } {
  const size = box.isEmpty() ? 0 : Math.max(box.size().x, box.size().y);
  return { tau: Math.max(1e-15, 1e-9 * size), size };
}

/** The slabs of the loops with the trapezoids of non-zero winding in each. */
function scanSlabs(loops: Loops): { slabs: Slab[]; tau: number; size: number } {
  const box = boxOfLoops(loops);
  const { tau, size } = tolerances(box);
  const edges = scanEdges(loops, tau);
  if (edges.length === 0) return { slabs: [], tau, size };
  const ends: number[] = crossingHeights(edges, box, tau);
  for (const e of edges) ends.push(e.y0, e.y1);
  const heights = mergedHeights(ends, tau);
  const byBottom = [...edges].sort((a, b) => a.y0 - b.y0);
  let next = 0;
  const active: ScanEdge[] = [];
  // Per slab, the active edges ordered by x at the slab's middle (a stable insertion sort: ties keep their order).
  const sorted: ScanEdge[] = [];
  let xs = new Float64Array(16);
  const slabs: Slab[] = [];
  for (let k = 0; k + 1 < heights.length; k++) {
    const bottom = heights[k]!;
    const top = heights[k + 1]!;
    const middle = (bottom + top) / 2;
    while (next < byBottom.length && byBottom[next]!.y0 < middle) active.push(byBottom[next++]!);
    let kept = 0;
    for (const e of active) if (e.y1 > middle) active[kept++] = e;
    active.length = kept;
    if (xs.length < kept) xs = new Float64Array(2 * kept);
    sorted.length = 0;
    if (kept > INSERTION_SORT_LIMIT) {
      const pairs = active.map((edge) => ({ edge, x: xAt(edge, middle) })).sort((a, b) => a.x - b.x);
      pairs.forEach((pair, i) => {
        sorted.push(pair.edge);
        xs[i] = pair.x;
      });
    } else {
      for (const edge of active) {
        const x = xAt(edge, middle);
        let at = sorted.length;
        while (at > 0 && xs[at - 1]! > x) {
          sorted[at] = sorted[at - 1]!;
          xs[at] = xs[at - 1]!;
          at--;
        }
        sorted[at] = edge;
        xs[at] = x;
      }
    }
    const trapezoids: Trapezoid[] = [];
    let winding = 0;
    let left: ScanEdge | undefined;
    for (let i = 0; i < sorted.length; ) {
      // Edges within τ of each other count as one, with their directions summed.
      let direction = 0;
      let j = i;
      while (j < sorted.length && xs[j]! - xs[i]! <= tau) direction += sorted[j++]!.direction;
      const edge = sorted[i]!;
      i = j;
      if (direction === 0) continue;
      const before = winding;
      winding += direction;
      if (before === 0) left = edge;
      else if (winding === 0 && left !== undefined) {
        const t = { bottom, top, bottomLeft: xAt(left, bottom), bottomRight: xAt(edge, bottom), topLeft: xAt(left, top), topRight: xAt(edge, top) };
        if (t.bottomRight - t.bottomLeft > tau || t.topRight - t.topLeft > tau) trapezoids.push(t);
      }
    }
    slabs.push({ bottom, top, trapezoids });
  }
  return { slabs, tau, size };
}

/** The trapezoids of the nonzero fill of the loops, slab by slab from the bottom. */
export function fillTrapezoids(loops: Loops): Trapezoid[] {
  return scanSlabs(loops).slabs.flatMap((slab) => slab.trapezoids);
}

export function trapezoidArea(t: Trapezoid): number {
  return ((t.bottomRight - t.bottomLeft + t.topRight - t.topLeft) * (t.top - t.bottom)) / 2;
}

interface BoundaryEdge {
  from: Vec2;
  to: Vec2;
  chained: boolean;
}

type Span = [number, number];

/** Parts of the spans `a` not covered by the spans `b` (both sorted and disjoint), longer than τ. */
function spanDifference(a: readonly Span[], b: readonly Span[], tau: number): Span[] {
  const out: Span[] = [];
  for (const [lo, hi] of a) {
    let current = lo;
    for (const [blo, bhi] of b) {
      if (bhi <= current || blo >= hi) continue;
      if (blo > current && blo - current > tau) out.push([current, blo]);
      current = Math.max(current, bhi);
    }
    if (hi - current > tau) out.push([current, hi]);
  }
  return out;
}

function boundaryEdges(slabs: readonly Slab[], tau: number): BoundaryEdge[] {
  const edges: BoundaryEdge[] = [];
  const add = (from: Vec2, to: Vec2) => edges.push({ from, to, chained: false });
  let previousTops: Span[] = [];
  let previousTop = Number.NaN;
  for (const slab of slabs) {
    const bottoms: Span[] = slab.trapezoids.map((t) => [t.bottomLeft, t.bottomRight]);
    // Slabs follow each other without gaps: the previous one's top is this one's bottom.
    const below = previousTops;
    for (const [lo, hi] of spanDifference(below, bottoms, tau)) add(new Vec2(hi, slab.bottom), new Vec2(lo, slab.bottom));
    for (const [lo, hi] of spanDifference(bottoms, below, tau)) add(new Vec2(lo, slab.bottom), new Vec2(hi, slab.bottom));
    for (const t of slab.trapezoids) {
      add(new Vec2(t.topLeft, t.top), new Vec2(t.bottomLeft, t.bottom));
      add(new Vec2(t.bottomRight, t.bottom), new Vec2(t.topRight, t.top));
    }
    previousTops = slab.trapezoids.map((t) => [t.topLeft, t.topRight]);
    previousTop = slab.top;
  }
  for (const [lo, hi] of previousTops) add(new Vec2(hi, previousTop), new Vec2(lo, previousTop));
  return edges;
}

/** The signed turn from a direction onto an edge's direction, in (−π, π]. */
function turn(a: Vec2, edge: BoundaryEdge): number {
  const bx = edge.to.x - edge.from.x;
  const by = edge.to.y - edge.from.y;
  return Math.atan2(a.x * by - a.y * bx, a.x * bx + a.y * by);
}

/**
 * Boundary edges chained end to start: the nearest start, and among equally
 * near ones the one whose angle from the reversed incoming edge, measured
 * clockwise, is smallest (the sharpest left turn), so that loops touching at
 * a point stay apart.
 */
function chainLoops(edges: BoundaryEdge[], tau: number, size: number): Vec2[][] {
  const cell = Math.max(tau, 1e-12 * size);
  const wide = Math.max(1000 * tau, 1e-7 * size);
  // Starts hashed by their bucket of two cells' side, so that the disc of one cell around a point meets
  // at most 2 × 2 buckets; a shared hash only adds candidates, which the distance test sorts out.
  const bucket = 2 * cell;
  const hash = (i: number, j: number) => Math.imul(i | 0, 73856093) ^ Math.imul(j | 0, 19349663);
  const starts = new Map<number, BoundaryEdge[]>();
  for (const edge of edges) {
    const key = hash(Math.floor(edge.from.x / bucket), Math.floor(edge.from.y / bucket));
    const list = starts.get(key);
    if (list === undefined) starts.set(key, [edge]);
    else list.push(edge);
  }
  /** The nearest unchained start within a cell of p, the one turning most to the left among equally near ones. */
  const nextAt = (p: Vec2, incoming: Vec2, first: BoundaryEdge): BoundaryEdge | undefined => {
    const i0 = Math.floor((p.x - cell) / bucket);
    const i1 = Math.floor((p.x + cell) / bucket);
    const j0 = Math.floor((p.y - cell) / bucket);
    const j1 = Math.floor((p.y + cell) / bucket);
    let chosen: BoundaryEdge | undefined;
    let chosenDistance = Infinity;
    let chosenTurn = Number.NaN;
    for (let i = i0; i <= i1; i++) {
      for (let j = j0; j <= j1; j++) {
        const list = starts.get(hash(i, j));
        if (list === undefined) continue;
        for (const e of list) {
          if (e.chained && e !== first) continue;
          const distance = Math.hypot(e.from.x - p.x, e.from.y - p.y);
          if (distance > cell) continue;
          if (distance < chosenDistance - cell / 2) {
            chosen = e;
            chosenDistance = distance;
            chosenTurn = Number.NaN;
          } else if (Math.abs(distance - chosenDistance) <= cell / 2 && e !== chosen) {
            // The turns are needed only when two starts are equally near.
            if (Number.isNaN(chosenTurn)) chosenTurn = turn(incoming, chosen!);
            const bend = turn(incoming, e);
            if (bend > chosenTurn) {
              chosen = e;
              chosenDistance = distance;
              chosenTurn = bend;
            }
          }
        }
      }
    }
    return chosen;
  };
  const loops: Vec2[][] = [];
  for (const first of edges) {
    if (first.chained) continue;
    first.chained = true;
    const loop = [first.from];
    let current = first;
    for (let guard = 0; guard <= edges.length; guard++) {
      const p = current.to;
      let chosen = nextAt(p, current.to.sub(current.from), first);
      if (chosen === undefined) {
        let best = wide;
        for (const e of edges) {
          if (e.chained && e !== first) continue;
          const distance = e.from.distance(p);
          if (distance <= best) {
            best = distance;
            chosen = e;
          }
        }
      }
      if (chosen === undefined || chosen === first) break;
      chosen.chained = true;
      loop.push(chosen.from);
      current = chosen;
    }
    const cleaned = cleanOutlineLoop(loop, tau);
    if (cleaned.length >= 3) loops.push(cleaned);
  }
  return loops;
}

/** Distance of m from the chord a–b (from a when the chord has no length). */
function offChord(a: Vec2, m: Vec2, b: Vec2): number {
  const cx = b.x - a.x;
  const cy = b.y - a.y;
  const length = Math.hypot(cx, cy);
  return length === 0 ? Math.hypot(m.x - a.x, m.y - a.y) : Math.abs(cx * (m.y - a.y) - cy * (m.x - a.x)) / length;
}

/** Points within τ of the previous and collinear middle points dropped; starts at the lowest-left point. */
function cleanOutlineLoop(points: readonly Vec2[], tau: number): Vec2[] {
  const spaced = points.filter((p, i) => i === 0 || p.distance(points[i - 1]!) > tau);
  while (spaced.length > 1 && spaced[spaced.length - 1]!.distance(spaced[0]!) <= tau) spaced.pop();
  // One sweep with a stack drops every middle point within τ of its neighbours' chord; the seam is settled after it.
  const loop: Vec2[] = [];
  for (const p of spaced) {
    while (loop.length >= 2 && offChord(loop[loop.length - 2]!, loop[loop.length - 1]!, p) <= tau) loop.pop();
    loop.push(p);
  }
  for (let changed = true; changed && loop.length >= 3; ) {
    changed = false;
    if (offChord(loop[loop.length - 2]!, loop[loop.length - 1]!, loop[0]!) <= tau) {
      loop.pop();
      changed = true;
    } else if (offChord(loop[loop.length - 1]!, loop[0]!, loop[1]!) <= tau) {
      loop.shift();
      changed = true;
    }
  }
  if (loop.length < 3) return [];
  let lowest = 0;
  loop.forEach((p, i) => {
    const q = loop[lowest]!;
    if (p.y < q.y || (p.y === q.y && p.x < q.x)) lowest = i;
  });
  return [...loop.slice(lowest), ...loop.slice(0, lowest)];
}

/** The outline of the nonzero fill: outer loops counter-clockwise, holes clockwise, with the area of all trapezoids. */
export function filledOutline(loops: Loops): FilledOutline {
  const { slabs, tau, size } = scanSlabs(loops);
  const area = slabs.reduce((sum, slab) => sum + slab.trapezoids.reduce((s, t) => s + trapezoidArea(t), 0), 0);
  return { loops: chainLoops(boundaryEdges(slabs, tau), tau, size), area };
}

function trapezoidTriangles(trapezoids: readonly Trapezoid[]): FillTriangles {
  const points: Vec2[] = [];
  const triangles: number[] = [];
  const add = (a: Vec2, b: Vec2, c: Vec2) => {
    const area = signedArea([a, b, c]);
    if (area === 0) return;
    const base = points.length;
    points.push(...(area > 0 ? [a, b, c] : [a, c, b]));
    triangles.push(base, base + 1, base + 2);
  };
  for (const t of trapezoids) {
    const bl = new Vec2(t.bottomLeft, t.bottom);
    const br = new Vec2(t.bottomRight, t.bottom);
    const tr = new Vec2(t.topRight, t.top);
    const tl = new Vec2(t.topLeft, t.top);
    add(bl, br, tr);
    add(bl, tr, tl);
  }
  return { points, triangles };
}

export function trianglesArea(fill: FillTriangles): number {
  let area = 0;
  for (let i = 0; i + 2 < fill.triangles.length; i += 3) {
    area += Math.abs(signedArea([fill.points[fill.triangles[i]!]!, fill.points[fill.triangles[i + 1]!]!, fill.points[fill.triangles[i + 2]!]!]));
  }
  return area;
}

/**
 * Triangles covering the nonzero fill of the loops: the filled outline
 * nested, holes bridged and ear clipped, accepted when their area equals the
 * trapezoids' (1e-6 relative, at least 1e-6 absolute); else two triangles per
 * trapezoid.
 */
export function fillTriangulation(loops: Loops): FillTriangles {
  const outline = filledOutline(loops);
  const out: FillTriangles = { points: [], triangles: [] };
  let clipped = true;
  for (const record of PolygonSet.fromLoops(outline.loops, true).nesting()) {
    const bridged = bridgeHoles(record);
    const triangles = bridged.failed.length === 0 ? triangulatePolygon(bridged.points) : null;
    if (triangles === null) {
      clipped = false;
      break;
    }
    const base = out.points.length;
    out.points.push(...bridged.points);
    for (const index of triangles) out.triangles.push(base + index);
  }
  if (clipped && Math.abs(trianglesArea(out) - outline.area) <= Math.max(1e-6, 1e-6 * outline.area)) return out;
  return trapezoidTriangles(scanSlabs(loops).slabs.flatMap((slab) => slab.trapezoids));
}
