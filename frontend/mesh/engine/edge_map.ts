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
   * Sides are bucketed by their smaller welded vertex (a counting sort that
   * keeps side order); within a bucket the first side of each larger vertex
   * stands for its edge, and edges are numbered in the order of their first
   * side. No hashing, and linear in the number of sides.
   */
  constructor(mesh: WeldedMesh) {
    const slots = mesh.triangleSlots;
    const welded = mesh.weldedCount;
    const sides = 3 * slots;
    const low = new Int32Array(sides), high = new Int32Array(sides);
    const edgeOfSide = new Int32Array(sides).fill(-1);
    const bucketStart = new Int32Array(welded + 1);
    const triangles = mesh.triangles, weldOf = mesh.cornerWeld;
    for (let t = 0; t < slots; t++) {
      if (!mesh.isLive(t)) continue;
      const w0 = weldOf[triangles[3 * t]!]!, w1 = weldOf[triangles[3 * t + 1]!]!, w2 = weldOf[triangles[3 * t + 2]!]!;
      if (w0 === w1 || w1 === w2 || w2 === w0) continue;
      for (let k = 0; k < 3; k++) {
        const from = k === 0 ? w0 : k === 1 ? w1 : w2, to = k === 0 ? w1 : k === 1 ? w2 : w0;
        const h = 3 * t + k;
        const lo = from < to ? from : to;
        low[h] = lo;
        high[h] = from < to ? to : from;
        edgeOfSide[h] = h;
        bucketStart[lo + 1]!++;
      }
    }
    for (let w = 0; w < welded; w++) bucketStart[w + 1]! += bucketStart[w]!;
    const used = bucketStart[welded]!;
    const bucket = new Int32Array(used);
    const fill = bucketStart.slice(0, welded);
    for (let h = 0; h < sides; h++) if (edgeOfSide[h]! >= 0) bucket[fill[low[h]!]!++] = h;
    // Per larger vertex: the bucket it was last seen in and the side that stands for the edge there.
    const seenIn = new Int32Array(welded).fill(-1), firstSide = new Int32Array(welded);
    for (let lo = 0; lo < welded; lo++) {
      for (let i = bucketStart[lo]!; i < bucketStart[lo + 1]!; i++) {
        const h = bucket[i]!, hi = high[h]!;
        if (seenIn[hi] === lo) edgeOfSide[h] = firstSide[hi]!;
        else {
          seenIn[hi] = lo;
          firstSide[hi] = h;
        }
      }
    }
    // Sides point at their edge's first side; numbering in side order turns them into edge numbers.
    const counts = new Int32Array(used + 1);
    const keys = new Float64Array(used);
    let size = 0;
    for (let h = 0; h < sides; h++) {
      const first = edgeOfSide[h]!;
      if (first < 0) continue;
      let e: number;
      if (first === h) {
        e = size++;
        keys[e] = low[h]! * EDGE_KEY_FACTOR + high[h]!;
      } else e = edgeOfSide[first]!;
      edgeOfSide[h] = e;
      counts[e + 1]!++;
    }
    this.keys = keys.slice(0, size);
    this.triangleEdges = edgeOfSide;
    this.offsets = counts.slice(0, size + 1);
    for (let e = 0; e < size; e++) this.offsets[e + 1]! += this.offsets[e]!;
    this.flat = new Int32Array(this.offsets[size]!);
    const filled = this.offsets.slice(0, size);
    for (let h = 0; h < sides; h++) {
      const e = edgeOfSide[h]!;
      if (e >= 0) this.flat[filled[e]!++] = (h / 3) | 0;
    }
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
