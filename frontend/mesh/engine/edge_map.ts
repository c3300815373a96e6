// Edge keys of welded vertex pairs and the edge map: every edge of the live
// triangles whose three welded corners are distinct, with its triangles in
// ascending order.
import type { WeldedMesh } from "./welded_mesh";

/** 2^27: the factor of the smaller welded id in an edge key. */
export const EDGE_KEY_FACTOR = 134217728;

/**
 * The largest welded vertex count whose directed edge keys stay exact in a
 * double (2 x key + 1 below 2^53); beyond it distinct edges would share keys.
 */
export const MAX_WELDED_VERTICES = 2 ** 25;

/** Refuses a structure with more welded vertices than edge keys can tell apart. */
export function checkWeldedVertexCount(count: number): void {
  if (count > MAX_WELDED_VERTICES) throw new Error(`mesh too large for the script engine: ${count} vertices`);
}

export function edgeKey(a: number, b: number): number {
  return a < b ? a * EDGE_KEY_FACTOR + b : b * EDGE_KEY_FACTOR + a;
}

/** Twice the edge key, plus 1 when the edge runs from the larger id to the smaller. */
export function directedEdgeKey(from: number, to: number): number {
  return 2 * edgeKey(from, to) + (from < to ? 0 : 1);
}

export function edgeKeyLow(key: number): number {
  return Math.floor(key / EDGE_KEY_FACTOR);
}

export function edgeKeyHigh(key: number): number {
  return key % EDGE_KEY_FACTOR;
}

export class EdgeMap {
  /** Edge keys in order of first use. */
  readonly keys: Float64Array;
  /** Edge e's triangles are flat[offsets[e] .. offsets[e + 1]), ascending. */
  private readonly offsets: Int32Array;
  private readonly flat: Int32Array;
  /** Per triangle and side (k to k + 1), the edge number; -1 for a removed or collapsed triangle. */
  readonly triangleEdges: Int32Array;

  /**
   * Each edge is found from the triangle list of its smaller welded vertex:
   * walking that list once picks the edge's smallest side, a second walk
   * points every side of the edge at it; edges are then numbered in the order
   * of their smallest side. No hashing and no per-side scratch beyond the
   * side-to-edge table the map keeps: fresh memory is what large meshes pay
   * for most.
   */
  constructor(mesh: WeldedMesh) {
    const slots = mesh.triangleSlots;
    const welded = mesh.weldedCount;
    const sides = 3 * slots;
    const triangles = mesh.triangles, weldOf = mesh.cornerWeld;
    const lists = mesh.weldedTriangles, items = lists.items, listStart = lists.start, listLength = lists.length;
    // Per side: -1, or (after the walks) the edge's smallest side, then (after numbering) the edge.
    const scratch = mesh.scratch;
    const edgeOfSide = scratch.int32(sides, false).fill(-1);
    // Per larger vertex: 1 + the smaller vertex whose list it was last seen in, and the edge's smallest side there.
    const seenIn = scratch.int32(welded), firstSide = scratch.int32(welded, false);
    let size = 0, used = 0;
    for (let lo = 0; lo < welded; lo++) {
      const from = listStart[lo]!, end = from + listLength[lo]!;
      const stamp = lo + 1;
      for (let pass = 0; pass < 2; pass++) {
        for (let i = from; i < end; i++) {
          const t = items[i]!;
          if (!mesh.isLive(t)) continue;
          const w0 = weldOf[triangles[3 * t]!]!, w1 = weldOf[triangles[3 * t + 1]!]!, w2 = weldOf[triangles[3 * t + 2]!]!;
          if (w0 === w1 || w1 === w2 || w2 === w0) continue;
          for (let k = 0; k < 3; k++) {
            const a = k === 0 ? w0 : k === 1 ? w1 : w2, b = k === 0 ? w1 : k === 1 ? w2 : w0;
            if ((a < b ? a : b) !== lo) continue;
            const hi = a < b ? b : a;
            const h = 3 * t + k;
            if (pass === 1) edgeOfSide[h] = firstSide[hi]!;
            else if (seenIn[hi] !== stamp) {
              seenIn[hi] = stamp;
              firstSide[hi] = h;
              size++;
            } else if (h < firstSide[hi]!) firstSide[hi] = h;
          }
        }
      }
    }
    // Numbering in side order; a side's smallest side comes before it, so it already holds its edge number.
    const keys = scratch.float64(size, false);
    const offsets = scratch.int32(size + 1);
    let e = 0;
    for (let h = 0; h < sides; h++) {
      const first = edgeOfSide[h]!;
      if (first < 0) continue;
      let edge: number;
      if (first === h) {
        edge = e++;
        const t = (h / 3) | 0, k = h - 3 * t;
        const a = weldOf[triangles[h]!]!, b = weldOf[triangles[k === 2 ? 3 * t : h + 1]!]!;
        keys[edge] = a < b ? a * EDGE_KEY_FACTOR + b : b * EDGE_KEY_FACTOR + a;
      } else edge = edgeOfSide[first]!;
      edgeOfSide[h] = edge;
      offsets[edge]!++;
      used++;
    }
    // offsets[e] is first the end of edge e's run; filling backwards leaves it at the start, triangles ascending.
    for (let i = 1; i < size; i++) offsets[i]! += offsets[i - 1]!;
    offsets[size] = used;
    const flat = scratch.int32(used, false);
    for (let h = sides - 1; h >= 0; h--) {
      const edge = edgeOfSide[h]!;
      if (edge >= 0) flat[--offsets[edge]!] = (h / 3) | 0;
    }
    this.keys = keys;
    this.triangleEdges = edgeOfSide;
    this.offsets = offsets;
    this.flat = flat;
  }

  get size(): number {
    return this.keys.length;
  }

  /** The number of triangles on edge e. */
  count(e: number): number {
    return this.offsets[e + 1]! - this.offsets[e]!;
  }

  /** The i-th triangle of edge e. */
  triangle(e: number, i: number): number {
    return this.flat[this.offsets[e]! + i]!;
  }

  /** The triangles of edge e, ascending. */
  list(e: number): Int32Array {
    return this.flat.subarray(this.offsets[e]!, this.offsets[e + 1]!);
  }

  edgeOf(t: number, side: number): number {
    return this.triangleEdges[3 * t + side]!;
  }
}
