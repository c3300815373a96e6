// Filling point loops under the nonzero rule: scanline slabs and their
// trapezoids, the outline of the filled area (the trapezoids merged into
// boundary loops) and the fill triangulation (the trapezoids joined into
// monotone pieces, each triangulated in linear time; when those do not cover
// the area exactly, the outline nested, holes bridged and ear clipped; then
// trapezoid triangles).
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

/** The loop edges that are not horizontal, stored bottom to top; `direction` is +1 where the loop runs upwards. */
interface ScanEdges {
  count: number;
  x0: Float64Array;
  y0: Float64Array;
  x1: Float64Array;
  y1: Float64Array;
  direction: Int8Array;
}

/**
 * The slabs from the bottom: slab s spans heights[s] to heights[s + 1] and
 * holds the trapezoids first[s] to first[s + 1] − 1, stored six numbers
 * each (bottom, top, bottom left, bottom right, top left, top right) with
 * the scan edges of their left and right sides.
 */
interface Slabs {
  count: number;
  heights: Float64Array;
  first: Int32Array;
  trapezoids: number[];
  leftEdge: number[];
  rightEdge: number[];
  /** The number of scan edges. */
  edgeCount: number;
  tau: number;
  size: number;
}

const MAX_GRID_AXIS = 2048;

function xAt(edges: ScanEdges, e: number, y: number): number {
  const y0 = edges.y0[e]!;
  const y1 = edges.y1[e]!;
  if (y === y0) return edges.x0[e]!;
  if (y === y1) return edges.x1[e]!;
  return edges.x0[e]! + ((y - y0) / (y1 - y0)) * (edges.x1[e]! - edges.x0[e]!);
}

interface Bounds {
  minX: number;
  minY: number;
  width: number;
  height: number;
}

/** The box of the loops' finite points; zero width and height without any. */
function boundsOfLoops(loops: Loops): Bounds {
  let minX = Infinity;
  let minY = Infinity;
  let maxX = -Infinity;
  let maxY = -Infinity;
  for (const loop of loops) {
    for (const p of loop) {
      if (!Number.isFinite(p.x) || !Number.isFinite(p.y)) continue;
      if (p.x < minX) minX = p.x;
      if (p.x > maxX) maxX = p.x;
      if (p.y < minY) minY = p.y;
      if (p.y > maxY) maxY = p.y;
    }
  }
  return minX <= maxX ? { minX, minY, width: maxX - minX, height: maxY - minY } : { minX: 0, minY: 0, width: 0, height: 0 };
}

function scanEdges(loops: Loops, tau: number): ScanEdges {
  let total = 0;
  for (const loop of loops) total += loop.length;
  const edges: ScanEdges = { count: 0, x0: new Float64Array(total), y0: new Float64Array(total), x1: new Float64Array(total), y1: new Float64Array(total), direction: new Int8Array(total) };
  for (const loop of loops) {
    for (let i = 0, n = loop.length; i < n; i++) {
      const p = loop[i]!;
      const q = loop[i + 1 < n ? i + 1 : 0]!;
      if (!Number.isFinite(p.x) || !Number.isFinite(p.y) || !Number.isFinite(q.x) || !Number.isFinite(q.y) || Math.abs(p.y - q.y) <= tau) continue;
      const k = edges.count++;
      const upwards = p.y < q.y;
      const [a, b] = upwards ? [p, q] : [q, p];
      edges.x0[k] = a.x;
      edges.y0[k] = a.y;
      edges.x1[k] = b.x;
      edges.y1[k] = b.y;
      edges.direction[k] = upwards ? 1 : -1;
    }
  }
  return edges;
}

/** Heights of the proper crossings between edges (crossings within τ of an edge end are left out), appended to `heights`. */
function addCrossingHeights(edges: ScanEdges, bounds: Bounds, tau: number, heights: number[]): void {
  const count = edges.count;
  const cells = Math.max(1, Math.ceil(count / 4));
  const aspect = bounds.height > 0 ? bounds.width / bounds.height : 1;
  const nx = Math.min(MAX_GRID_AXIS, Math.max(1, Math.round(Math.sqrt(cells * aspect))));
  const ny = Math.min(MAX_GRID_AXIS, Math.max(1, Math.ceil(cells / nx)));
  const width = bounds.width || 1;
  const height = bounds.height || 1;
  const cellX = (x: number) => Math.min(nx - 1, Math.max(0, Math.floor(((x - bounds.minX) / width) * nx)));
  const cellY = (y: number) => Math.min(ny - 1, Math.max(0, Math.floor(((y - bounds.minY) / height) * ny)));
  const cx0 = new Int32Array(count);
  const cx1 = new Int32Array(count);
  const cy0 = new Int32Array(count);
  const cy1 = new Int32Array(count);
  // The edges of each cell in one array, cell by cell (counted first, then placed).
  const start = new Int32Array(nx * ny + 1);
  for (let e = 0; e < count; e++) {
    cx0[e] = cellX(Math.min(edges.x0[e]!, edges.x1[e]!));
    cx1[e] = cellX(Math.max(edges.x0[e]!, edges.x1[e]!));
    cy0[e] = cellY(edges.y0[e]!);
    cy1[e] = cellY(edges.y1[e]!);
    for (let cy = cy0[e]!; cy <= cy1[e]!; cy++) for (let cx = cx0[e]!; cx <= cx1[e]!; cx++) start[cy * nx + cx + 1]++;
  }
  for (let c = 0; c < nx * ny; c++) start[c + 1] += start[c]!;
  const filled = start.slice(0, nx * ny);
  const members = new Int32Array(start[nx * ny]!);
  for (let e = 0; e < count; e++) {
    for (let cy = cy0[e]!; cy <= cy1[e]!; cy++) for (let cx = cx0[e]!; cx <= cx1[e]!; cx++) members[filled[cy * nx + cx]!++] = e;
  }
  for (let cy = 0; cy < ny; cy++) {
    for (let cx = 0; cx < nx; cx++) {
      const cell = cy * nx + cx;
      for (let a = start[cell]!; a < start[cell + 1]!; a++) {
        const i = members[a]!;
        for (let b = a + 1; b < start[cell + 1]!; b++) {
          const j = members[b]!;
          // Each pair is tested once, in the first cell both lie in.
          if (Math.max(cx0[i]!, cx0[j]!) !== cx || Math.max(cy0[i]!, cy0[j]!) !== cy) continue;
          const y = properCrossingHeight(edges, i, j, tau);
          if (y !== undefined) heights.push(y);
        }
      }
    }
  }
}

function properCrossingHeight(edges: ScanEdges, e: number, f: number, tau: number): number | undefined {
  const lo = Math.max(edges.y0[e]!, edges.y0[f]!);
  const hi = Math.min(edges.y1[e]!, edges.y1[f]!);
  if (hi - lo <= tau) return undefined;
  const dLo = xAt(edges, e, lo) - xAt(edges, f, lo);
  const dHi = xAt(edges, e, hi) - xAt(edges, f, hi);
  if (!(dLo * dHi < 0) || Math.abs(dLo) <= tau || Math.abs(dHi) <= tau) return undefined;
  const y = lo + (dLo / (dLo - dHi)) * (hi - lo);
  return y - lo <= tau || hi - y <= tau ? undefined : y;
}

/** The values sorted in place, each closer than τ to the last kept one dropped. */
function mergedHeights(values: Float64Array, tau: number): Float64Array {
  const sorted = values.sort();
  let kept = 0;
  for (const v of sorted) if (kept === 0 || v - sorted[kept - 1]! > tau) sorted[kept++] = v;
  return sorted.subarray(0, kept);
}

/**
 * The edges ordered by their bottoms (ties in edge order), found as the slab
 * each edge enters: the first whose middle lies above its bottom.
 */
function edgesByBottom(edges: ScanEdges, heights: Float64Array): Int32Array {
  const count = edges.count;
  const slabCount = Math.max(0, heights.length - 1);
  const entry = new Int32Array(count);
  const start = new Int32Array(slabCount + 2);
  for (let e = 0; e < count; e++) {
    const y = edges.y0[e]!;
    let lo = 0;
    let hi = slabCount;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (y < (heights[mid]! + heights[mid + 1]!) / 2) hi = mid;
      else lo = mid + 1;
    }
    entry[e] = lo;
    start[lo + 1]++;
  }
  for (let k = 0; k <= slabCount; k++) start[k + 1] += start[k]!;
  const order = new Int32Array(count);
  for (let e = 0; e < count; e++) order[start[entry[e]!]!++] = e;
  // Within one slab's entries, by bottom (a stable insertion sort; they are almost always equal).
  for (let i = 1; i < count; i++) {
    const e = order[i]!;
    let at = i;
    while (at > 0 && entry[order[at - 1]!] === entry[e] && edges.y0[order[at - 1]!]! > edges.y0[e]!) {
      order[at] = order[at - 1]!;
      at--;
    }
    order[at] = e;
  }
  return order;
}

/** The slabs of the loops with the trapezoids of non-zero winding in each. */
function scanSlabs(loops: Loops): Slabs {
  const bounds = boundsOfLoops(loops);
  const size = Math.max(bounds.width, bounds.height);
  const tau = Math.max(1e-15, 1e-9 * size);
  const edges = scanEdges(loops, tau);
  const slabs: Slabs = { count: 0, heights: new Float64Array(0), first: new Int32Array(1), trapezoids: [], leftEdge: [], rightEdge: [], edgeCount: edges.count, tau, size };
  const count = edges.count;
  if (count === 0) return slabs;
  const crossings: number[] = [];
  addCrossingHeights(edges, bounds, tau, crossings);
  const ends = new Float64Array(crossings.length + 2 * count);
  ends.set(crossings);
  for (let e = 0, at = crossings.length; e < count; e++, at += 2) {
    ends[at] = edges.y0[e]!;
    ends[at + 1] = edges.y1[e]!;
  }
  const heights = mergedHeights(ends, tau);
  slabs.heights = heights;
  slabs.count = Math.max(0, heights.length - 1);
  const byBottom = edgesByBottom(edges, heights);
  slabs.first = new Int32Array(slabs.count + 1);
  const { trapezoids, leftEdge, rightEdge } = slabs;
  let next = 0;
  // The active edges, kept ordered by x at the slab's middle from slab to slab: between two slabs the
  // order changes only where edges start, end or cross, so the insertion sort moves few of them.
  const active = new Int32Array(count);
  let activeCount = 0;
  const xs = new Float64Array(count);
  for (let k = 0; k < slabs.count; k++) {
    const bottom = heights[k]!;
    const top = heights[k + 1]!;
    const middle = (bottom + top) / 2;
    let kept = 0;
    for (let i = 0; i < activeCount; i++) if (edges.y1[active[i]!]! > middle) active[kept++] = active[i]!;
    while (next < count && edges.y0[byBottom[next]!]! < middle) {
      const edge = byBottom[next++]!;
      if (edges.y1[edge]! > middle) active[kept++] = edge;
    }
    activeCount = kept;
    for (let n = 0; n < kept; n++) {
      const edge = active[n]!;
      const x = xAt(edges, edge, middle);
      let at = n;
      while (at > 0 && xs[at - 1]! > x) {
        active[at] = active[at - 1]!;
        xs[at] = xs[at - 1]!;
        at--;
      }
      active[at] = edge;
      xs[at] = x;
    }
    let winding = 0;
    let left = -1;
    for (let i = 0; i < kept; ) {
      // Edges within τ of each other count as one, with their directions summed.
      let direction = 0;
      let j = i;
      while (j < kept && xs[j]! - xs[i]! <= tau) direction += edges.direction[active[j++]!]!;
      const edge = active[i]!;
      i = j;
      if (direction === 0) continue;
      const before = winding;
      winding += direction;
      if (before === 0) left = edge;
      else if (winding === 0 && left >= 0) {
        const bottomLeft = xAt(edges, left, bottom);
        const bottomRight = xAt(edges, edge, bottom);
        const topLeft = xAt(edges, left, top);
        const topRight = xAt(edges, edge, top);
        if (bottomRight - bottomLeft > tau || topRight - topLeft > tau) {
          trapezoids.push(bottom, top, bottomLeft, bottomRight, topLeft, topRight);
          leftEdge.push(left);
          rightEdge.push(edge);
        }
      }
    }
    slabs.first[k + 1] = leftEdge.length;
  }
  return slabs;
}

/** The trapezoids of the nonzero fill of the loops, slab by slab from the bottom. */
export function fillTrapezoids(loops: Loops): Trapezoid[] {
  const t = scanSlabs(loops).trapezoids;
  const out: Trapezoid[] = [];
  for (let i = 0; i < t.length; i += 6) out.push({ bottom: t[i]!, top: t[i + 1]!, bottomLeft: t[i + 2]!, bottomRight: t[i + 3]!, topLeft: t[i + 4]!, topRight: t[i + 5]! });
  return out;
}

export function trapezoidArea(t: Trapezoid): number {
  return ((t.bottomRight - t.bottomLeft + t.topRight - t.topLeft) * (t.top - t.bottom)) / 2;
}

/** The area of all trapezoids, summed slab by slab. */
function slabsArea(slabs: Slabs): number {
  const t = slabs.trapezoids;
  let area = 0;
  for (let s = 0; s < slabs.count; s++) {
    let slab = 0;
    for (let k = slabs.first[s]!; k < slabs.first[s + 1]!; k++) {
      const i = 6 * k;
      slab += ((t[i + 3]! - t[i + 2]! + t[i + 5]! - t[i + 4]!) * (t[i + 1]! - t[i]!)) / 2;
    }
    area += slab;
  }
  return area;
}

/** Boundary edges of the filled area, from (fromX, fromY) to (toX, toY), in the order they were started. */
class BoundaryEdges {
  readonly fromX: number[] = [];
  readonly fromY: number[] = [];
  readonly toX: number[] = [];
  readonly toY: number[] = [];

  get count(): number {
    return this.fromX.length;
  }

  add(fromX: number, fromY: number, toX: number, toY: number): number {
    this.fromX.push(fromX);
    this.fromY.push(fromY);
    this.toX.push(toX);
    this.toY.push(toY);
    return this.fromX.length - 1;
  }
}

/**
 * Horizontal boundary edges at height y over the parts of the spans a (trapezoids aFirst to aEnd − 1,
 * at field aField: 2 bottoms, 4 tops) not covered by the spans b, longer than τ; leftwards when `leftwards`.
 */
function addSpanDifference(out: BoundaryEdges, t: readonly number[], aFirst: number, aEnd: number, aField: number, bFirst: number, bEnd: number, bField: number, y: number, leftwards: boolean, tau: number): void {
  const add = (lo: number, hi: number) => (leftwards ? out.add(hi, y, lo, y) : out.add(lo, y, hi, y));
  for (let a = aFirst; a < aEnd; a++) {
    const lo = t[6 * a + aField]!;
    const hi = t[6 * a + aField + 1]!;
    let current = lo;
    for (let b = bFirst; b < bEnd; b++) {
      const blo = t[6 * b + bField]!;
      const bhi = t[6 * b + bField + 1]!;
      if (bhi <= current || blo >= hi) continue;
      if (blo > current && blo - current > tau) add(current, blo);
      current = Math.max(current, bhi);
    }
    if (hi - current > tau) add(current, hi);
  }
}

/**
 * The boundary of the trapezoids: per slab the horizontal differences between the spans covered below
 * and above its bottom, then each trapezoid's left side (downwards) and right side (upwards). A side on
 * the same edge as the same side of a trapezoid in the slab below, meeting it, extends that side.
 */
function boundaryEdges(slabs: Slabs): BoundaryEdges {
  const { trapezoids: t, first, heights, leftEdge, rightEdge, tau } = slabs;
  const out = new BoundaryEdges();
  const joinTolerance = Math.max(1000 * tau, 1e-7 * slabs.size);
  // Per scan edge, the boundary edge its last left (right) side went into and the slab of that side.
  const edgeCount = slabs.edgeCount;
  const leftSlab = new Int32Array(edgeCount).fill(-2);
  const leftBoundary = new Int32Array(edgeCount);
  const rightSlab = new Int32Array(edgeCount).fill(-2);
  const rightBoundary = new Int32Array(edgeCount);
  for (let s = 0; s < slabs.count; s++) {
    const bottom = heights[s]!;
    const belowFirst = s > 0 ? first[s - 1]! : 0;
    // Slabs follow each other without gaps: the previous one's top is this one's bottom.
    addSpanDifference(out, t, belowFirst, first[s]!, 4, first[s]!, first[s + 1]!, 2, bottom, true, tau);
    addSpanDifference(out, t, first[s]!, first[s + 1]!, 2, belowFirst, first[s]!, 4, bottom, false, tau);
    for (let k = first[s]!; k < first[s + 1]!; k++) {
      const at = 6 * k;
      const l = leftEdge[k]!;
      const left = leftBoundary[l]!;
      if (leftSlab[l] === s - 1 && out.fromY[left] === bottom && Math.abs(out.fromX[left]! - t[at + 2]!) <= joinTolerance) {
        out.fromX[left] = t[at + 4]!;
        out.fromY[left] = t[at + 1]!;
      } else leftBoundary[l] = out.add(t[at + 4]!, t[at + 1]!, t[at + 2]!, bottom);
      leftSlab[l] = s;
      const r = rightEdge[k]!;
      const right = rightBoundary[r]!;
      if (rightSlab[r] === s - 1 && out.toY[right] === bottom && Math.abs(out.toX[right]! - t[at + 3]!) <= joinTolerance) {
        out.toX[right] = t[at + 5]!;
        out.toY[right] = t[at + 1]!;
      } else rightBoundary[r] = out.add(t[at + 3]!, bottom, t[at + 5]!, t[at + 1]!);
      rightSlab[r] = s;
    }
  }
  if (slabs.count > 0) {
    const s = slabs.count - 1;
    for (let k = first[s]!; k < first[s + 1]!; k++) out.add(t[6 * k + 5]!, heights[s + 1]!, t[6 * k + 4]!, heights[s + 1]!);
  }
  return out;
}

/**
 * Boundary edges chained end to start: the nearest start, and among equally
 * near ones the one whose angle from the reversed incoming edge, measured
 * clockwise, is smallest (the sharpest left turn), so that loops touching at
 * a point stay apart.
 */
function chainLoops(edges: BoundaryEdges, tau: number, size: number): Vec2[][] {
  const { fromX, fromY, toX, toY, count } = edges;
  const cell = Math.max(tau, 1e-12 * size);
  const wide = Math.max(1000 * tau, 1e-7 * size);
  // Starts hashed by their bucket of two cells' side, so that the disc of one cell around a point meets
  // at most 2 × 2 buckets; a shared hash only adds candidates, which the distance test sorts out. The
  // table is open addressing on the hash; each slot heads a list of edges through `nextInBucket`.
  const bucket = 2 * cell;
  const hash = (i: number, j: number) => Math.imul(i | 0, 73856093) ^ Math.imul(j | 0, 19349663);
  let slots = 16;
  while (slots < 2 * count) slots *= 2;
  const mask = slots - 1;
  const slotHash = new Int32Array(slots);
  const slotHead = new Int32Array(slots).fill(-1);
  const nextInBucket = new Int32Array(count);
  const slotOf = (h: number) => {
    let slot = Math.imul(h, 0x9e3779b1) & mask;
    while (slotHead[slot] !== -1 && slotHash[slot] !== h) slot = (slot + 1) & mask;
    return slot;
  };
  // Filled from the last edge so that each list runs in edge order.
  for (let e = count - 1; e >= 0; e--) {
    const h = hash(Math.floor(fromX[e]! / bucket), Math.floor(fromY[e]! / bucket));
    const slot = slotOf(h);
    slotHash[slot] = h;
    nextInBucket[e] = slotHead[slot]!;
    slotHead[slot] = e;
  }
  const chained = new Uint8Array(count);
  /** The signed turn from the direction (ax, ay) onto edge e's direction, in (−π, π]. */
  const turn = (ax: number, ay: number, e: number) => {
    const bx = toX[e]! - fromX[e]!;
    const by = toY[e]! - fromY[e]!;
    return Math.atan2(ax * by - ay * bx, ax * bx + ay * by);
  };
  /** The nearest unchained start within a cell of p, the one turning most to the left among equally near ones. */
  const nextAt = (px: number, py: number, ax: number, ay: number, first: number): number => {
    const i0 = Math.floor((px - cell) / bucket);
    const i1 = Math.floor((px + cell) / bucket);
    const j0 = Math.floor((py - cell) / bucket);
    const j1 = Math.floor((py + cell) / bucket);
    let chosen = -1;
    let chosenDistance = Infinity;
    let chosenTurn = Number.NaN;
    for (let i = i0; i <= i1; i++) {
      for (let j = j0; j <= j1; j++) {
        const h = hash(i, j);
        for (let e = slotHead[slotOf(h)]!; e >= 0; e = nextInBucket[e]!) {
          if (chained[e] === 1 && e !== first) continue;
          const distance = Math.hypot(fromX[e]! - px, fromY[e]! - py);
          if (distance > cell) continue;
          if (distance < chosenDistance - cell / 2) {
            chosen = e;
            chosenDistance = distance;
            chosenTurn = Number.NaN;
          } else if (Math.abs(distance - chosenDistance) <= cell / 2 && e !== chosen) {
            // The turns are needed only when two starts are equally near.
            if (Number.isNaN(chosenTurn)) chosenTurn = turn(ax, ay, chosen);
            const bend = turn(ax, ay, e);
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
  const loopX: number[] = [];
  const loopY: number[] = [];
  for (let first = 0; first < count; first++) {
    if (chained[first] === 1) continue;
    chained[first] = 1;
    loopX.length = 0;
    loopY.length = 0;
    loopX.push(fromX[first]!);
    loopY.push(fromY[first]!);
    let current = first;
    for (let guard = 0; guard <= count; guard++) {
      const px = toX[current]!;
      const py = toY[current]!;
      let chosen = nextAt(px, py, px - fromX[current]!, py - fromY[current]!, first);
      if (chosen < 0) {
        let best = wide;
        for (let e = 0; e < count; e++) {
          if (chained[e] === 1 && e !== first) continue;
          const dx = fromX[e]! - px;
          const dy = fromY[e]! - py;
          const distance = Math.sqrt(dx * dx + dy * dy);
          if (distance <= best) {
            best = distance;
            chosen = e;
          }
        }
      }
      if (chosen < 0 || chosen === first) break;
      chained[chosen] = 1;
      loopX.push(fromX[chosen]!);
      loopY.push(fromY[chosen]!);
      current = chosen;
    }
    const cleaned = cleanOutlineLoop(loopX, loopY, tau);
    if (cleaned.length >= 3) loops.push(cleaned);
  }
  return loops;
}

/** Distance of point m from the chord a–b (from a when the chord has no length). */
function offChord(ax: number, ay: number, mx: number, my: number, bx: number, by: number): number {
  const cx = bx - ax;
  const cy = by - ay;
  const length = Math.hypot(cx, cy);
  return length === 0 ? Math.hypot(mx - ax, my - ay) : Math.abs(cx * (my - ay) - cy * (mx - ax)) / length;
}

/** Points within τ of the previous and collinear middle points dropped; starts at the lowest-left point. */
function cleanOutlineLoop(xs: readonly number[], ys: readonly number[], tau: number): Vec2[] {
  const distance = (i: number, j: number) => {
    const dx = xs[i]! - xs[j]!;
    const dy = ys[i]! - ys[j]!;
    return Math.sqrt(dx * dx + dy * dy);
  };
  const spaced: number[] = [];
  for (let i = 0; i < xs.length; i++) if (i === 0 || distance(i, i - 1) > tau) spaced.push(i);
  while (spaced.length > 1 && distance(spaced[spaced.length - 1]!, spaced[0]!) <= tau) spaced.pop();
  // One sweep with a stack drops every middle point within τ of its neighbours' chord; the seam is settled after it.
  const loop: number[] = [];
  const off = (a: number, m: number, b: number) => offChord(xs[a]!, ys[a]!, xs[m]!, ys[m]!, xs[b]!, ys[b]!);
  for (const p of spaced) {
    while (loop.length >= 2 && off(loop[loop.length - 2]!, loop[loop.length - 1]!, p) <= tau) loop.pop();
    loop.push(p);
  }
  for (let changed = true; changed && loop.length >= 3; ) {
    changed = false;
    if (off(loop[loop.length - 2]!, loop[loop.length - 1]!, loop[0]!) <= tau) {
      loop.pop();
      changed = true;
    } else if (off(loop[loop.length - 1]!, loop[0]!, loop[1]!) <= tau) {
      loop.shift();
      changed = true;
    }
  }
  if (loop.length < 3) return [];
  let lowest = 0;
  loop.forEach((p, i) => {
    const q = loop[lowest]!;
    if (ys[p]! < ys[q]! || (ys[p] === ys[q] && xs[p]! < xs[q]!)) lowest = i;
  });
  return [...loop.slice(lowest), ...loop.slice(0, lowest)].map((i) => new Vec2(xs[i]!, ys[i]!));
}

/** The outline of the nonzero fill: outer loops counter-clockwise, holes clockwise, with the area of all trapezoids. */
export function filledOutline(loops: Loops): FilledOutline {
  const slabs = scanSlabs(loops);
  return { loops: chainLoops(boundaryEdges(slabs), slabs.tau, slabs.size), area: slabsArea(slabs) };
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

/** Points of one monotone piece, lowest first by (y, x), with the chain of each: 0 left, 1 right. */
class PieceChains {
  leftX = new Float64Array(64);
  leftY = new Float64Array(64);
  left = 0;
  rightX = new Float64Array(64);
  rightY = new Float64Array(64);
  right = 0;
  /** The merged points. */
  x = new Float64Array(128);
  y = new Float64Array(128);
  side = new Uint8Array(128);
  count = 0;
  stack = new Int32Array(128);

  clear(): void {
    this.left = 0;
    this.right = 0;
  }

  pushLeft(x: number, y: number): void {
    if (this.left === this.leftX.length) [this.leftX, this.leftY] = [grown(this.leftX), grown(this.leftY)];
    this.leftX[this.left] = x;
    this.leftY[this.left++] = y;
  }

  pushRight(x: number, y: number): void {
    if (this.right === this.rightX.length) [this.rightX, this.rightY] = [grown(this.rightX), grown(this.rightY)];
    this.rightX[this.right] = x;
    this.rightY[this.right++] = y;
  }

  /** Both chains start and end at the same point: the merged order takes it once at each end. */
  merge(): void {
    const total = this.left + this.right - 2;
    if (this.x.length < total) {
      let size = this.x.length;
      while (size < total) size *= 2;
      this.x = new Float64Array(size);
      this.y = new Float64Array(size);
      this.side = new Uint8Array(size);
      this.stack = new Int32Array(size);
    }
    const { leftX, leftY, rightX, rightY, x, y, side } = this;
    let i = 1;
    let j = 1;
    x[0] = leftX[0]!;
    y[0] = leftY[0]!;
    side[0] = 0;
    let n = 1;
    const lastLeft = this.left - 1;
    const lastRight = this.right - 1;
    while (i < lastLeft || j < lastRight) {
      const takeLeft = j >= lastRight || (i < lastLeft && (leftY[i]! < rightY[j]! || (leftY[i] === rightY[j] && leftX[i]! < rightX[j]!)));
      if (takeLeft) {
        x[n] = leftX[i]!;
        y[n] = leftY[i++]!;
        side[n++] = 0;
      } else {
        x[n] = rightX[j]!;
        y[n] = rightY[j++]!;
        side[n++] = 1;
      }
    }
    x[n] = leftX[lastLeft]!;
    y[n] = leftY[lastLeft]!;
    side[n++] = 0;
    this.count = n;
  }
}

function grown(values: Float64Array): Float64Array<ArrayBuffer> {
  const out = new Float64Array(2 * values.length);
  out.set(values);
  return out;
}

/**
 * The trapezoids of consecutive slabs joined into y-monotone pieces and each
 * piece triangulated in linear time (the stack sweep of monotone polygons).
 * A trapezoid continues the piece of the one below when its bottom is that
 * one's top (both ends within the join tolerance, neither a single point);
 * a side point is added where the side changes edges. Where a piece ends or
 * starts, the corners of the trapezoids beyond its horizontal side that lie
 * inside it are points of that side too, so that neighbouring triangles meet
 * corner to corner. Triangles of zero area are dropped, the others turned
 * counter-clockwise.
 */
function monotoneTriangles(slabs: Slabs): FillTriangles {
  const { trapezoids: t, first, heights, leftEdge, rightEdge, tau } = slabs;
  const total = leftEdge.length;
  const joinTolerance = Math.max(1000 * tau, 1e-7 * slabs.size);
  // The trapezoid continuing each one upwards (−1: the piece ends at its top), and whether one continues into it.
  const up = new Int32Array(total).fill(-1);
  const continued = new Uint8Array(total);
  for (let s = 1; s < slabs.count; s++) {
    let b = first[s - 1]!;
    let a = first[s]!;
    while (b < first[s]! && a < first[s + 1]!) {
      const bl = t[6 * b + 4]!;
      const br = t[6 * b + 5]!;
      const al = t[6 * a + 2]!;
      const ar = t[6 * a + 3]!;
      if (Math.abs(bl - al) <= joinTolerance && Math.abs(br - ar) <= joinTolerance && br - bl > joinTolerance && ar - al > joinTolerance) {
        up[b] = a;
        continued[a] = 1;
        b++;
        a++;
      } else if (br < ar) b++;
      else a++;
    }
  }
  const out: FillTriangles = { points: [], triangles: [] };
  const chains = new PieceChains();
  /** The corners (at `field`: 2 bottoms, 4 tops) of the trapezoids first to end − 1 strictly inside lo..hi, onto the chain. */
  const addInside = (from: number, end: number, field: number, lo: number, hi: number, y: number, left: boolean) => {
    // The first trapezoid whose right corner lies beyond lo.
    let l = from;
    let h = end;
    while (l < h) {
      const mid = (l + h) >> 1;
      if (t[6 * mid + field + 1]! <= lo) l = mid + 1;
      else h = mid;
    }
    let last = lo;
    for (let k = l; k < end && t[6 * k + field]! < hi; k++) {
      for (let c = 0; c < 2; c++) {
        const x = t[6 * k + field + c]!;
        if (x - last <= joinTolerance || hi - x <= joinTolerance) continue;
        if (left) chains.pushLeft(x, y);
        else chains.pushRight(x, y);
        last = x;
      }
    }
  };
  for (let s = 0; s < slabs.count; s++) {
    for (let start = first[s]!; start < first[s + 1]!; start++) {
      if (continued[start] === 1) continue;
      chains.clear();
      const bottom = heights[s]!;
      const bl = t[6 * start + 2]!;
      const br = t[6 * start + 3]!;
      chains.pushLeft(bl, bottom);
      chains.pushRight(bl, bottom);
      if (br - bl > joinTolerance) {
        if (s > 0) addInside(first[s - 1]!, first[s]!, 4, bl, br, bottom, false);
        chains.pushRight(br, bottom);
      }
      let k = start;
      let slab = s;
      for (;;) {
        const top = heights[slab + 1]!;
        const next = up[k]!;
        if (next < 0) break;
        if (leftEdge[next] !== leftEdge[k]) chains.pushLeft(t[6 * k + 4]!, top);
        if (rightEdge[next] !== rightEdge[k]) chains.pushRight(t[6 * k + 5]!, top);
        k = next;
        slab++;
      }
      const top = heights[slab + 1]!;
      const tl = t[6 * k + 4]!;
      const tr = t[6 * k + 5]!;
      chains.pushLeft(tl, top);
      if (tr - tl > joinTolerance) {
        if (slab + 1 < slabs.count) addInside(first[slab + 1]!, first[slab + 2]!, 2, tl, tr, top, true);
        chains.pushLeft(tr, top);
        chains.pushRight(tr, top);
      } else chains.pushRight(tl, top);
      triangulateMonotone(chains, out);
    }
  }
  return out;
}

/** The stack sweep over one merged piece, its triangles appended to `out` with points of their own. */
function triangulateMonotone(chains: PieceChains, out: FillTriangles): void {
  chains.merge();
  const { x, y, side, stack, count } = chains;
  if (count < 3) return;
  const base = out.points.length;
  for (let i = 0; i < count; i++) out.points.push(new Vec2(x[i]!, y[i]!));
  const triangle = (a: number, b: number, c: number) => {
    // The sum `signedArea` and `trianglesArea` form, so that the sense agrees with theirs.
    let twice = x[a]! * y[b]! - x[b]! * y[a]!;
    twice += x[b]! * y[c]! - x[c]! * y[b]!;
    twice += x[c]! * y[a]! - x[a]! * y[c]!;
    if (twice > 0) out.triangles.push(base + a, base + b, base + c);
    else if (twice < 0) out.triangles.push(base + a, base + c, base + b);
  };
  stack[0] = 0;
  stack[1] = 1;
  let height = 2;
  for (let j = 2; j < count - 1; j++) {
    if (side[j] !== side[stack[height - 1]!]) {
      for (let i = height - 1; i > 0; i--) triangle(j, stack[i]!, stack[i - 1]!);
      stack[0] = j - 1;
      stack[1] = j;
      height = 2;
    } else {
      let last = stack[--height]!;
      // The diagonal to the next stack vertex lies inside where the popped one turns towards the inside.
      const sense = side[j] === 1 ? 1 : -1;
      while (height > 0) {
        const top = stack[height - 1]!;
        const cross = (x[last]! - x[top]!) * (y[j]! - y[last]!) - (y[last]! - y[top]!) * (x[j]! - x[last]!);
        if (!(cross * sense > 0)) break;
        triangle(top, last, j);
        last = top;
        height--;
      }
      stack[height++] = last;
      stack[height++] = j;
    }
  }
  const j = count - 1;
  for (let i = height - 1; i > 0; i--) triangle(j, stack[i]!, stack[i - 1]!);
}

export function trianglesArea(fill: FillTriangles): number {
  let area = 0;
  for (let i = 0; i + 2 < fill.triangles.length; i += 3) {
    const a = fill.points[fill.triangles[i]!]!;
    const b = fill.points[fill.triangles[i + 1]!]!;
    const c = fill.points[fill.triangles[i + 2]!]!;
    // The sum `signedArea` forms, term by term, without a list per triangle.
    let twice = a.x * b.y - b.x * a.y;
    twice += b.x * c.y - c.x * b.y;
    twice += c.x * a.y - a.x * c.y;
    area += Math.abs(twice / 2);
  }
  return area;
}

/**
 * Triangles covering the nonzero fill of the loops, accepted when their area
 * equals the trapezoids' (1e-6 relative, at least 1e-6 absolute): first the
 * trapezoids joined into monotone pieces; then the filled outline nested,
 * holes bridged and ear clipped; else two triangles per trapezoid.
 */
export function fillTriangulation(loops: Loops): FillTriangles {
  const slabs = scanSlabs(loops);
  const area = slabsArea(slabs);
  const exact = (fill: FillTriangles) => Math.abs(trianglesArea(fill) - area) <= Math.max(1e-6, 1e-6 * area);
  const monotone = monotoneTriangles(slabs);
  if (exact(monotone)) return monotone;
  const out: FillTriangles = { points: [], triangles: [] };
  let clipped = true;
  for (const record of PolygonSet.fromLoops(chainLoops(boundaryEdges(slabs), slabs.tau, slabs.size), true).nesting()) {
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
  if (clipped && exact(out)) return out;
  return trapezoidTriangles(fillTrapezoids(loops));
}
