// Ear-clipping triangulation of one closed outline (`triangulatePolygon`), used for
// filled outlines, terrain and solids.
//
// The outline's vertices form a ring. Degenerate vertices (coincident points,
// zero-width spikes) are pruned first; then ears are clipped one at a time under
// three rules, the strictest first: (1) no vertex inside the ear, its boundary
// included, and a turn of more than 0.1 degree at the tip; (2) the same without
// the turn; (3) a vertex on the ear's boundary blocks only when one of its ring
// neighbours enters the ear. Tolerances come from the outline's box:
//   l (tol)       = max(1e-15, 1e-7 × box diagonal)   flat tips, spikes, blocking
//   m (mergeTol)  = max(1e-15, 1e-6 × box diagonal)   coincident points
//   n (edgeEps)   = max(1e-15, 1e-13 × larger corner distance from the origin)
// Triangles keep the outline's rotational sense. Outlines of 100 points or more
// keep their remaining vertices in z-order so that the blocking test only visits
// the vertices near the ear; the tests themselves allocate nothing.
import { BitSet } from "./bitset";
import type { Point2Like } from "./vec2";
import { repairTJunctions } from "./triangulate_t_junctions";
import { ZOrderIndex } from "./z_order_index";

export interface TriangulateOptions {
  /** Split triangles along edges that outline vertices lie on (up to 8 rounds). */
  repairTJunctions?: boolean;
}

const INDEX_THRESHOLD = 100;
const MIN_TURN = 0.0017453292519943296;
const CONVEX_EPSILON = 1e-20;
const EAR_UNPREPARED = 0;
const EAR_PREPARED = 1;
const EAR_DEGENERATE = 2;

function tolerance(value: number): number {
  return value > 1e-15 ? value : 1e-15;
}

export interface OutlineBox {
  minX: number;
  minY: number;
  maxX: number;
  maxY: number;
}

export function outlineBox(points: readonly Point2Like[]): OutlineBox {
  const box = { minX: Infinity, minY: Infinity, maxX: -Infinity, maxY: -Infinity };
  for (const p of points) {
    if (!Number.isNaN(p.x)) {
      box.minX = Math.min(box.minX, p.x);
      box.maxX = Math.max(box.maxX, p.x);
    }
    if (!Number.isNaN(p.y)) {
      box.minY = Math.min(box.minY, p.y);
      box.maxY = Math.max(box.maxY, p.y);
    }
  }
  return box;
}

/** Tolerances of one outline: l, m and n of the header comment. */
export function outlineTolerances(box: OutlineBox): { tol: number; mergeTol: number; edgeEps: number } {
  const diagonal = Math.hypot(box.maxX - box.minX, box.maxY - box.minY);
  const corner = Math.max(Math.hypot(box.minX, box.minY), Math.hypot(box.maxX, box.maxY));
  return { tol: tolerance(1e-7 * diagonal), mergeTol: tolerance(1e-6 * diagonal), edgeEps: tolerance(1e-13 * corner) };
}

function signedArea(points: readonly Point2Like[]): number {
  let twice = 0;
  for (let i = 0, j = points.length - 1; i < points.length; j = i++) {
    twice += points[j]!.x * points[i]!.y - points[i]!.x * points[j]!.y;
  }
  return twice / 2;
}

/**
 * The edges of the ear under test, shared by every clipper: a clipper runs to
 * the end before the next one starts, and most outlines are small, so an own
 * array would cost more than their whole run.
 */
const EAR_EDGES = new Float64Array(12);

/**
 * The per-vertex arrays of a clipper, for `n` vertices or more. A clipper
 * reads entries below its vertex count only, and the blocker and clear-ear
 * marks it reads before writing are reset for those.
 */
class ClipperArrays {
  readonly x: Float64Array;
  readonly y: Float64Array;
  readonly prev: Int32Array;
  readonly next: Int32Array;
  readonly samePosition: Int32Array;
  readonly blocker: Int32Array;
  readonly blockerEar: Int32Array;
  readonly blockerNeighbours: Int32Array;
  readonly clearEar: Int32Array;
  readonly active: BitSet;

  constructor(readonly size: number) {
    this.x = new Float64Array(size);
    this.y = new Float64Array(size);
    this.prev = new Int32Array(size);
    this.next = new Int32Array(size);
    this.samePosition = new Int32Array(size);
    this.blocker = new Int32Array(size);
    this.blockerEar = new Int32Array(4 * size);
    this.blockerNeighbours = new Int32Array(2 * size);
    this.clearEar = new Int32Array(3 * size);
    this.active = new BitSet(size);
  }
}

/**
 * The arrays shared by clippers of outlines below the index size: a clipper
 * runs to the end before the next one starts, and most outlines are small, so
 * arrays of their own would cost more than their whole run.
 */
class SharedClipperArrays {
  private arrays = new ClipperArrays(16);

  room(n: number): ClipperArrays {
    if (n > this.arrays.size) this.arrays = new ClipperArrays(Math.max(n, 2 * this.arrays.size));
    return this.arrays;
  }
}

const SMALL_OUTLINES = new SharedClipperArrays();

class EarClipper {
  /** The outline's vertex count (the arrays may be longer). */
  private readonly n: number;
  private readonly x: Float64Array;
  private readonly y: Float64Array;
  private readonly prev: Int32Array;
  private readonly next: Int32Array;
  private readonly active: BitSet;
  private remaining: number;
  private anchor = 0;
  readonly triangles: number[] = [];
  /**
   * The last vertex found blocking each tip, with the ear (neighbours, rule) and
   * the merge count it was found under. While all of that still holds the ear is
   * still blocked, since blocking depends only on those vertices' positions (and,
   * when touching is allowed, on the blocker's neighbours): later scans of the
   * ring then skip the search for blockers.
   */
  private readonly blocker: Int32Array;
  private readonly blockerEar: Int32Array;
  private readonly blockerNeighbours: Int32Array;
  private merges = 0;
  /**
   * Per tip, the neighbours and merge count under which its ear was last found
   * free under strict containment. Vertices are only removed or, by a merge,
   * moved, so while all of that holds the ear is still free.
   */
  private readonly clearEar: Int32Array;
  /** The ear under test: whether its edges are prepared (or it is degenerate), its sense (±1) and per edge its direction x, y, start vertex and −tol × length. */
  private earState = EAR_UNPREPARED;
  private earSense = 1;
  private readonly ear = EAR_EDGES;
  /** The remaining vertices in z-order (outlines of 100 points or more). */
  private readonly index: ZOrderIndex | null;
  /** Vertices found at one position while merging (ascending). */
  private readonly samePosition: Int32Array;

  constructor(
    points: readonly Point2Like[],
    private readonly tol: number,
    private readonly mergeTol: number,
    private readonly edgeEps: number,
    private readonly ccw: boolean,
    box: OutlineBox | null,
  ) {
    const n = points.length;
    this.n = n;
    // Outlines below the index size (nearly all) work in the shared arrays, which hold more than n entries.
    const arrays = box === null ? SMALL_OUTLINES.room(n) : new ClipperArrays(n);
    this.x = arrays.x;
    this.y = arrays.y;
    for (let i = 0; i < n; i++) {
      this.x[i] = points[i]!.x;
      this.y[i] = points[i]!.y;
    }
    this.index = box === null ? null : new ZOrderIndex(this.x, this.y, box);
    this.samePosition = arrays.samePosition;
    this.prev = arrays.prev;
    this.next = arrays.next;
    for (let i = 0; i < n; i++) {
      this.prev[i] = i > 0 ? i - 1 : n - 1;
      this.next[i] = i + 1 < n ? i + 1 : 0;
    }
    this.active = arrays.active;
    for (let i = 0; i < n; i++) this.active.set(i);
    this.remaining = n;
    this.blocker = arrays.blocker.fill(-1, 0, n);
    this.blockerEar = arrays.blockerEar;
    this.blockerNeighbours = arrays.blockerNeighbours;
    this.clearEar = arrays.clearEar.fill(-1, 0, 3 * n);
  }

  /** Runs the ear loop; false when no ear can be found while more than two vertices remain. */
  run(): boolean {
    for (let i = 0; i < this.n; i++) this.prune(i);
    while (this.remaining > 2) {
      if (this.tryClipEar(false, false) || this.tryClipEar(true, false) || this.tryClipEar(true, true)) continue;
      return false;
    }
    return true;
  }

  private dist2(i: number, j: number): number {
    const dx = this.x[i]! - this.x[j]!;
    const dy = this.y[i]! - this.y[j]!;
    return dx * dx + dy * dy;
  }

  private unlink(v: number): void {
    const a = this.prev[v]!;
    const b = this.next[v]!;
    this.next[a] = b;
    this.prev[b] = a;
    if (this.anchor === v) this.anchor = b;
    this.index?.remove(v);
    this.active.reset(v);
    this.remaining--;
  }

  /**
   * The remaining vertices at the position of h into `samePosition`, ascending
   * (in ring order from the anchor without the index); answers their count.
   */
  private verticesAt(h: number): number {
    const { x, y, index, samePosition } = this;
    const ux = x[h]!;
    const uy = y[h]!;
    let count = 0;
    if (index === null) {
      for (let k = this.anchor, i = 0; i < this.remaining; i++, k = this.next[k]!) if (x[k] === ux && y[k] === uy) samePosition[count++] = k;
      return count;
    }
    const code = index.code[h]!;
    for (let k = h; k >= 0 && index.code[k] === code; k = index.previous[k]!) if (x[k] === ux && y[k] === uy) samePosition[count++] = k;
    for (let k = index.following[h]!; k >= 0 && index.code[k] === code; k = index.following[k]!) if (x[k] === ux && y[k] === uy) samePosition[count++] = k;
    for (let i = 1; i < count; i++) {
      const v = samePosition[i]!;
      let j = i - 1;
      for (; j >= 0 && samePosition[j]! > v; j--) samePosition[j + 1] = samePosition[j]!;
      samePosition[j + 1] = v;
    }
    return count;
  }

  /** Removes coincident points and spikes from `start` on, re-examining the neighbours of each removal. */
  private prune(start: number): boolean {
    const entry = this.remaining;
    const stack = [start];
    const merge2 = this.mergeTol * this.mergeTol;
    while (this.remaining > 2 && stack.length > 0) {
      const h = stack.pop()!;
      if (!this.active.test(h)) continue;
      const p = this.prev[h]!;
      const q = this.next[h]!;
      let remove = false;
      if (merge2 >= this.dist2(h, p)) {
        if (this.x[h] !== this.x[p] || this.y[h] !== this.y[p]) this.mergeInto(h, p, stack);
        remove = true;
      } else if (merge2 >= this.dist2(q, p)) {
        remove = true;
      } else {
        const ex = this.x[q]! - this.x[p]!;
        const ey = this.y[q]! - this.y[p]!;
        const hx = this.x[h]! - this.x[p]!;
        const hy = this.y[h]! - this.y[p]!;
        const t = (hx * ex + hy * ey) / (ex * ex + ey * ey);
        if (t < 0 || t > 1) {
          const shortest = Math.sqrt(Math.min(this.dist2(h, p), this.dist2(q, h), this.dist2(p, q)));
          remove = shortest * this.tol >= Math.abs(hx * ey - hy * ex);
        }
      }
      if (remove) {
        stack.push(p, q);
        this.unlink(h);
      }
    }
    return this.remaining < entry;
  }

  /** Moves every live vertex at the position of `h` onto its predecessor `p`. */
  private mergeInto(h: number, p: number, stack: number[]): void {
    const count = this.verticesAt(h);
    this.merges++;
    for (let i = 0; i < count; i++) {
      const k = this.samePosition[i]!;
      this.x[k] = this.x[p]!;
      this.y[k] = this.y[p]!;
      this.index?.moveOnto(k, p);
      if (k !== h) stack.push(this.prev[k]!, k, this.next[k]!);
    }
  }

  /** One scan of the ring from the anchor's successor; true when anything changed. */
  private tryClipEar(skipAngleCheck: boolean, allowTouching: boolean): boolean {
    if (this.remaining < 3) return false;
    let changed = false;
    let examined = 0;
    let tip = this.next[this.anchor]!;
    for (;;) {
      const p = this.prev[tip]!;
      const q = this.next[tip]!;
      if (this.isFlatTip(p, tip, q)) {
        this.unlink(tip);
        if (this.prune(p) || this.prune(q)) return true;
        changed = true;
      } else {
        if (this.isConvex(p, tip, q) && !this.isBlocked(p, tip, q, allowTouching)) {
          if (skipAngleCheck || this.turnsEnough(p, tip, q)) {
            this.triangles.push(p, tip, q);
            this.unlink(tip);
            this.prune(p);
            this.prune(q);
            return true;
          }
        }
        examined++;
      }
      if (examined >= this.remaining || this.remaining <= 2) return changed;
      tip = q;
    }
  }

  private isFlatTip(p: number, tip: number, q: number): boolean {
    const ex = this.x[q]! - this.x[p]!;
    const ey = this.y[q]! - this.y[p]!;
    const length2 = ex * ex + ey * ey;
    let t = 0;
    if (length2 > 0) t = Math.max(0, Math.min(1, ((this.x[tip]! - this.x[p]!) * ex + (this.y[tip]! - this.y[p]!) * ey) / length2));
    const dx = this.x[p]! + t * ex - this.x[tip]!;
    const dy = this.y[p]! + t * ey - this.y[tip]!;
    return this.tol * this.tol >= dx * dx + dy * dy;
  }

  private isConvex(p: number, tip: number, q: number): boolean {
    const cross =
      (this.x[q]! - this.x[p]!) * (this.y[tip]! - this.y[p]!) - (this.y[q]! - this.y[p]!) * (this.x[tip]! - this.x[p]!);
    return (cross < CONVEX_EPSILON) === this.ccw;
  }

  private turnsEnough(p: number, tip: number, q: number): boolean {
    const ax = this.x[tip]! - this.x[p]!;
    const ay = this.y[tip]! - this.y[p]!;
    const bx = this.x[q]! - this.x[tip]!;
    const by = this.y[q]! - this.y[tip]!;
    const lengths = Math.hypot(ax, ay) * Math.hypot(bx, by);
    if (lengths < 2.220446049250313e-16) return false;
    return Math.acos(Math.max(-1, Math.min(1, (ax * bx + ay * by) / lengths))) > MIN_TURN;
  }

  private isBlocked(p: number, tip: number, q: number, allowTouching: boolean): boolean {
    const mode = allowTouching ? 1 : 0;
    if (this.stillBlocked(p, tip, q, mode)) return true;
    if (mode === 0 && this.stillClear(p, tip, q)) return false;
    // The ear's edges are prepared when the first vertex in its box needs testing: a degenerate ear is blocked by none.
    this.earState = EAR_UNPREPARED;
    const minX = Math.min(this.x[p]!, this.x[tip]!, this.x[q]!) - this.tol;
    const minY = Math.min(this.y[p]!, this.y[tip]!, this.y[q]!) - this.tol;
    const maxX = Math.max(this.x[p]!, this.x[tip]!, this.x[q]!) + this.tol;
    const maxY = Math.max(this.y[p]!, this.y[tip]!, this.y[q]!) + this.tol;
    const index = this.index;
    if (index === null) {
      for (let k = this.anchor, i = 0; i < this.remaining; i++, k = this.next[k]!) {
        if (this.blocksInBox(p, tip, q, k, allowTouching, minX, minY, maxX, maxY)) return this.keepBlocker(p, tip, q, k, mode);
      }
      return this.keepClear(p, tip, q, mode);
    }
    // The tip lies in the box, so the vertices in it are the neighbours in z-order with codes between the corners'.
    const lowest = index.codeAt(minX, minY);
    const highest = index.codeAt(maxX, maxY);
    const { x, y } = this;
    const { code, following, previous } = index;
    // The box test is written out in both walks: they visit many vertices outside the box.
    for (let k = following[tip]!; k >= 0 && code[k]! <= highest; k = following[k]!) {
      const kx = x[k]!;
      const ky = y[k]!;
      if (kx < minX || kx > maxX || ky < minY || ky > maxY) continue;
      if (this.blocksInBox(p, tip, q, k, allowTouching, minX, minY, maxX, maxY)) return this.keepBlocker(p, tip, q, k, mode);
    }
    for (let k = previous[tip]!; k >= 0 && code[k]! >= lowest; k = previous[k]!) {
      const kx = x[k]!;
      const ky = y[k]!;
      if (kx < minX || kx > maxX || ky < minY || ky > maxY) continue;
      if (this.blocksInBox(p, tip, q, k, allowTouching, minX, minY, maxX, maxY)) return this.keepBlocker(p, tip, q, k, mode);
    }
    return this.keepClear(p, tip, q, mode);
  }

  /** Whether vertex k, other than the ear's three, lies in the ear's grown box and blocks the ear. */
  private blocksInBox(p: number, tip: number, q: number, k: number, allowTouching: boolean, minX: number, minY: number, maxX: number, maxY: number): boolean {
    if (k === p || k === tip || k === q) return false;
    const kx = this.x[k]!;
    const ky = this.y[k]!;
    if (kx < minX || kx > maxX || ky < minY || ky > maxY) return false;
    if (this.earState === EAR_UNPREPARED) this.earState = this.prepareEar(p, tip, q) ? EAR_PREPARED : EAR_DEGENERATE;
    return this.earState === EAR_PREPARED && this.blocks(p, tip, q, k, allowTouching);
  }

  /** Records the ear at tip as free under strict containment; answers false. */
  private keepClear(p: number, tip: number, q: number, mode: number): boolean {
    if (mode === 0) {
      this.clearEar[3 * tip] = p;
      this.clearEar[3 * tip + 1] = q;
      this.clearEar[3 * tip + 2] = this.merges;
    }
    return false;
  }

  /** Whether the ear at tip was found free under strict containment with the same neighbours and merge count. */
  private stillClear(p: number, tip: number, q: number): boolean {
    const at = 3 * tip;
    return this.clearEar[at] === p && this.clearEar[at + 1] === q && this.clearEar[at + 2] === this.merges;
  }

  /** Records k as the blocker of the ear at tip; answers true. */
  private keepBlocker(p: number, tip: number, q: number, k: number, mode: number): boolean {
    this.blocker[tip] = k;
    const ear = 4 * tip;
    this.blockerEar[ear] = p;
    this.blockerEar[ear + 1] = q;
    this.blockerEar[ear + 2] = mode;
    this.blockerEar[ear + 3] = this.merges;
    this.blockerNeighbours[2 * tip] = this.prev[k]!;
    this.blockerNeighbours[2 * tip + 1] = this.next[k]!;
    return true;
  }

  /** Whether the blocker last found for this ear still blocks it (nothing it depends on has changed). */
  private stillBlocked(p: number, tip: number, q: number, mode: number): boolean {
    const k = this.blocker[tip]!;
    if (k < 0 || !this.active.test(k)) return false;
    const ear = 4 * tip;
    const { blockerEar, blockerNeighbours } = this;
    if (blockerEar[ear] !== p || blockerEar[ear + 1] !== q || blockerEar[ear + 2] !== mode || blockerEar[ear + 3] !== this.merges) return false;
    return mode === 0 || (blockerNeighbours[2 * tip] === this.prev[k] && blockerNeighbours[2 * tip + 1] === this.next[k]);
  }

  private signedDistance(sx: number, sy: number, ex: number, ey: number, px: number, py: number): number {
    const length = Math.hypot(ex - sx, ey - sy);
    if (length < 1e-20) return Math.hypot(px - sx, py - sy);
    return ((ex - sx) * (py - sy) - (ey - sy) * (px - sx)) / length;
  }

  /**
   * The ear's orientation and, for the strict test, each edge's direction and
   * its allowed outside margin (tol × length); false for a degenerate ear.
   */
  private prepareEar(p: number, tip: number, q: number): boolean {
    const { x, y } = this;
    const c = (x[tip]! - x[p]!) * (y[q]! - y[p]!) - (y[tip]! - y[p]!) * (x[q]! - x[p]!);
    if (c === 0) return false;
    this.earSense = c > 0 ? 1 : -1;
    this.setEarEdge(0, p, tip);
    this.setEarEdge(4, tip, q);
    this.setEarEdge(8, q, p);
    return true;
  }

  private setEarEdge(at: number, s: number, e: number): void {
    const ex = this.x[e]! - this.x[s]!;
    const ey = this.y[e]! - this.y[s]!;
    this.ear[at] = ex;
    this.ear[at + 1] = ey;
    this.ear[at + 2] = s;
    this.ear[at + 3] = -this.tol * Math.hypot(ex, ey);
  }

  private blocks(p: number, tip: number, q: number, k: number, allowTouching: boolean): boolean {
    const { x, y } = this;
    if (!allowTouching) {
      // No more than tol outside any of the three edges.
      const { ear, earSense } = this;
      const kx = x[k]!;
      const ky = y[k]!;
      for (let i = 0; i < 12; i += 4) {
        const s = ear[i + 2]!;
        if (earSense * (ear[i]! * (ky - y[s]!) - ear[i + 1]! * (kx - x[s]!)) < ear[i + 3]!) return false;
      }
      return true;
    }
    const c = this.earSense;
    // The ear's corners counter-clockwise: a, b, c.
    const a = p;
    const b = c > 0 ? tip : q;
    const d = c > 0 ? q : tip;
    const onAB = this.edgeDistance(a, b, k);
    if (onAB < -this.tol) return false;
    const onBD = this.edgeDistance(b, d, k);
    if (onBD < -this.tol) return false;
    const onDA = this.edgeDistance(d, a, k);
    if (onDA < -this.tol) return false;
    const eps = this.edgeEps;
    if (onAB > eps && onBD > eps && onDA > eps) return true;
    return this.neighbourEnters(a, b, d, onAB <= eps, onBD <= eps, onDA <= eps, this.prev[k]!) || this.neighbourEnters(a, b, d, onAB <= eps, onBD <= eps, onDA <= eps, this.next[k]!);
  }

  /** The signed distance of vertex k from the edge s–e, positive on its left. */
  private edgeDistance(s: number, e: number, k: number): number {
    return this.signedDistance(this.x[s]!, this.y[s]!, this.x[e]!, this.y[e]!, this.x[k]!, this.y[k]!);
  }

  /** Whether vertex r lies more than `tol` inside every edge of the ear a, b, d that the touching vertex lies on. */
  private neighbourEnters(a: number, b: number, d: number, onAB: boolean, onBD: boolean, onDA: boolean, r: number): boolean {
    const tol = this.tol;
    if (onAB && this.edgeDistance(a, b, r) <= tol) return false;
    if (onBD && this.edgeDistance(b, d, r) <= tol) return false;
    return !(onDA && this.edgeDistance(d, a, r) <= tol);
  }
}
/**
 * Triangles of one closed outline as a flat list of vertex-index triples, or null
 * when it cannot be triangulated (fewer than 3 points, a flat outline of 100 or
 * more points, or no ear to clip). Vertices that pruning removes are in no
 * triangle unless T-junction repair is asked for.
 */
export function triangulatePolygon(outline: readonly Point2Like[], options: TriangulateOptions = {}): number[] | null {
  const n = outline.length;
  if (n < 3) return null;
  const box = outlineBox(outline);
  const indexed = n >= INDEX_THRESHOLD;
  if (indexed && (!(box.maxY - box.minY > 0) || !(box.maxX - box.minX > 0))) return null;
  const { tol, mergeTol, edgeEps } = outlineTolerances(box);
  const clipper = new EarClipper(outline, tol, mergeTol, edgeEps, signedArea(outline) > 0, indexed ? box : null);
  if (!clipper.run()) {
    console.warn(`triangulatePolygon: no ear clipping found for a ${n}-vertex outline`);
    return null;
  }
  return options.repairTJunctions ? repairTJunctions(outline, clipper.triangles, mergeTol, edgeEps) : clipper.triangles;
}
