// Edge keys of welded vertex pairs and the edge map: every edge of the live
// triangles whose three welded corners are distinct, with its triangles in
// ascending order.
import { NumberIndex } from "./number_index";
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
  readonly keys: number[] = [];
  /** Edge e's triangles are flat[offsets[e] .. offsets[e + 1]), ascending. */
  private readonly offsets: Int32Array;
  private readonly flat: Int32Array;
  private readonly index: NumberIndex;
  /** Per triangle and side (k to k + 1), the edge number; -1 for a removed or collapsed triangle. */
  readonly triangleEdges: Int32Array;

  constructor(mesh: WeldedMesh) {
    const count = mesh.triangleSlots;
    this.index = new NumberIndex(2 * mesh.liveCount);
    this.triangleEdges = new Int32Array(3 * count).fill(-1);
    const counts: number[] = [];
    for (let t = 0; t < count; t++) {
      if (!mesh.isLive(t)) continue;
      const w0 = mesh.weldedCorner(t, 0), w1 = mesh.weldedCorner(t, 1), w2 = mesh.weldedCorner(t, 2);
      if (w0 === w1 || w1 === w2 || w2 === w0) continue;
      this.add(t, 0, edgeKey(w0, w1), counts);
      this.add(t, 1, edgeKey(w1, w2), counts);
      this.add(t, 2, edgeKey(w2, w0), counts);
    }
    this.offsets = new Int32Array(this.keys.length + 1);
    for (let e = 0; e < counts.length; e++) this.offsets[e + 1] = this.offsets[e]! + counts[e]!;
    this.flat = new Int32Array(this.offsets[this.keys.length]!);
    const filled = this.offsets.slice(0, this.keys.length);
    for (let i = 0; i < this.triangleEdges.length; i++) {
      const e = this.triangleEdges[i]!;
      if (e >= 0) this.flat[filled[e]!++] = (i / 3) | 0;
    }
  }

  private add(t: number, side: number, key: number, counts: number[]): void {
    let e = this.index.get(key);
    if (e < 0) {
      e = this.keys.length;
      this.index.set(key, e);
      this.keys.push(key);
      counts.push(0);
    }
    counts[e]!++;
    this.triangleEdges[3 * t + side] = e;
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
