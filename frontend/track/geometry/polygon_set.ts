// `PolygonSet`: simple closed point loops with an edge grid each; the nesting
// of loops into outer loops and their holes; hole bridging, which turns an
// outer loop with holes into one loop that ear clipping can take.
import { Box2 } from "../../platform/core/box";
import { outlineBox } from "../../platform/core/triangulate";
import { Vec2, type Point2Like } from "../../platform/core/vec2";

/** The edges of one loop by the columns and rows of a g × g grid over its box, g = ⌊√n⌋ + 1. */
export class EdgeGrid {
  private readonly size: number;
  private readonly columns: number[][];
  private readonly rows: number[][];
  private readonly stamps: Uint32Array;
  private stamp = 0;
  private readonly lowerX: number;
  private readonly lowerY: number;
  private readonly extentX: number;
  private readonly extentY: number;

  constructor(points: readonly Vec2[], box: Box2) {
    const n = points.length;
    this.size = Math.floor(Math.sqrt(n)) + 1;
    this.lowerX = box.lower.x;
    this.lowerY = box.lower.y;
    this.extentX = box.upper.x - box.lower.x;
    this.extentY = box.upper.y - box.lower.y;
    this.columns = Array.from({ length: this.size }, () => []);
    this.rows = Array.from({ length: this.size }, () => []);
    this.stamps = new Uint32Array(n);
    for (let i = 0; i < n; i++) {
      const a = points[i]!;
      const b = points[i + 1 < n ? i + 1 : 0]!;
      for (let c = this.column(Math.min(a.x, b.x)), last = this.column(Math.max(a.x, b.x)); c <= last; c++) this.columns[c]!.push(i);
      for (let r = this.row(Math.min(a.y, b.y)), last = this.row(Math.max(a.y, b.y)); r <= last; r++) this.rows[r]!.push(i);
    }
  }

  private cell(value: number, lower: number, extent: number): number {
    if (!(extent > 0)) return 0;
    return Math.min(this.size - 1, Math.max(0, Math.floor(((value - lower) / extent) * this.size)));
  }

  private column(x: number): number {
    return this.cell(x, this.lowerX, this.extentX);
  }

  private row(y: number): number {
    return this.cell(y, this.lowerY, this.extentY);
  }

  /** Edge i runs from point i to point i + 1: those whose column and row ranges meet the segment's. */
  query(a: Point2Like, b: Point2Like): number[] {
    if (++this.stamp === 0xffffffff) {
      this.stamps.fill(0);
      this.stamp = 1;
    }
    const marked = this.stamp;
    for (let c = this.column(Math.min(a.x, b.x)), last = this.column(Math.max(a.x, b.x)); c <= last; c++) for (const e of this.columns[c]!) this.stamps[e] = marked;
    const out: number[] = [];
    for (let r = this.row(Math.min(a.y, b.y)), last = this.row(Math.max(a.y, b.y)); r <= last; r++) {
      for (const e of this.rows[r]!) {
        if (this.stamps[e] === marked) {
          this.stamps[e] = 0; // taken once, even when it spans several rows
          out.push(e);
        }
      }
    }
    return out;
  }

  /** The edges whose y range touches the row of y (for horizontal rays). */
  rowEdges(y: number): readonly number[] {
    return this.rows[this.row(y)]!;
  }
}

/** One loop with its box and, made when first asked for, its edge grid. */
export class PolygonLoop {
  readonly box: Box2;
  private edgeGrid: EdgeGrid | undefined;

  constructor(readonly points: Vec2[]) {
    this.box = boxOf(points);
  }

  get grid(): EdgeGrid {
    this.edgeGrid ??= new EdgeGrid(this.points, this.box);
    return this.edgeGrid;
  }
}

/** The box of the points, without a corner vector per point. */
function boxOf(points: readonly Vec2[]): Box2 {
  const { minX, minY, maxX, maxY } = outlineBox(points);
  const box = new Box2();
  box.lower = new Vec2(minX, minY);
  box.upper = new Vec2(maxX, maxY);
  return box;
}

export interface NestingRecord {
  outer: Vec2[];
  holes: Vec2[][];
}

function orient(p: Point2Like, q: Point2Like, r: Point2Like): number {
  return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
}

/** The crossing point of two segments that cross properly (each strictly on both sides of the other). */
function properCrossing(a: Vec2, b: Vec2, c: Vec2, d: Vec2): Vec2 | undefined {
  const d1 = orient(a, b, c);
  const d2 = orient(a, b, d);
  const d3 = orient(c, d, a);
  const d4 = orient(c, d, b);
  if (!(d1 * d2 < 0 && d3 * d4 < 0)) return undefined;
  return a.lerp(b, d3 / (d3 - d4));
}

export function signedArea(points: readonly Point2Like[]): number {
  let sum = 0;
  for (let i = 0, n = points.length; i < n; i++) {
    const p = points[i]!;
    const q = points[(i + 1) % n]!;
    sum += p.x * q.y - q.x * p.y;
  }
  return sum / 2;
}

/** Points closer than the tolerance to the previous kept point dropped, and a last point repeating the second-last or the first. */
function cleanLoop(points: readonly Point2Like[]): Vec2[] {
  const box = Box2.of(points);
  const tolerance = Math.max(1e-9, 1e-6 * box.diagonal());
  const kept: Vec2[] = [];
  for (const p of points) {
    if (!Number.isFinite(p.x) || !Number.isFinite(p.y)) continue;
    if (kept.length === 0 || kept[kept.length - 1]!.distance(p) > tolerance) kept.push(Vec2.from(p));
  }
  while (kept.length > 1 && (kept[kept.length - 1]!.distance(kept[0]!) <= tolerance || (kept.length > 2 && kept[kept.length - 1]!.distance(kept[kept.length - 2]!) <= tolerance))) kept.pop();
  return kept;
}

/** The first crossing of two non-adjacent edges of the loop, as the loop cut in two there. */
function splitAtFirstCrossing(loop: PolygonLoop): [Vec2[], Vec2[]] | undefined {
  const points = loop.points;
  const n = points.length;
  for (let i = 0; i < n; i++) {
    const a = points[i]!;
    const b = points[(i + 1) % n]!;
    for (const j of loop.grid.query(a, b)) {
      if (j <= i + 1 || (i === 0 && j === n - 1)) continue;
      const x = properCrossing(a, b, points[j]!, points[(j + 1) % n]!);
      if (x === undefined) continue;
      const stretch = [x, ...points.slice(i + 1, j + 1)];
      const rest = [x, ...points.slice(j + 1), ...points.slice(0, i + 1)];
      return [stretch, rest];
    }
  }
  return undefined;
}

export class PolygonSet {
  private constructor(readonly loops: PolygonLoop[]) {}

  /**
   * A set of simple loops: unless `keep` is set, near-duplicate points are
   * dropped and self-crossing loops are cut at their crossings; loops of
   * fewer than three points are dropped.
   */
  static fromLoops(loops: readonly (readonly Point2Like[])[], keep = false): PolygonSet {
    const out: PolygonLoop[] = [];
    const work = loops.map((l) => (keep ? l.map(Vec2.from) : cleanLoop(l)));
    let budget = 4 * work.reduce((sum, l) => sum + l.length, 0) + 16;
    while (work.length > 0) {
      const points = work.pop()!;
      if (points.length < 3) continue;
      const loop = new PolygonLoop(points);
      const split = keep || budget-- <= 0 ? undefined : splitAtFirstCrossing(loop);
      if (split === undefined) out.push(loop);
      else work.push(...split.map(cleanLoop));
    }
    return new PolygonSet(out.reverse());
  }

  /** Outer loops with their direct holes, nested round by round. */
  nesting(): NestingRecord[] {
    const loops = this.loops;
    const inside = loops.map((b) => loops.map((a) => a !== b && liesInside(b, a)));
    const remaining = new Set(loops.map((_, i) => i));
    const records: NestingRecord[] = [];
    while (remaining.size > 0) {
      const outers = [...remaining].filter((b) => ![...remaining].some((a) => inside[b]![a]));
      if (outers.length === 0) break;
      const taken = new Set<number>(outers);
      for (const o of outers) {
        const holes = [...remaining].filter((h) => !taken.has(h) && inside[h]![o] && ![...remaining].some((third) => third !== o && third !== h && inside[h]![third] && inside[third]![o]));
        holes.forEach((h) => taken.add(h));
        records.push({ outer: loops[o]!.points, holes: holes.map((h) => loops[h]!.points) });
      }
      for (const t of taken) remaining.delete(t);
    }
    return records;
  }
}

type Placement = "inside" | "outside" | "edge";

/** Where a point lies against a loop: on an edge (within the tolerance), inside or outside (even-odd ray through the loop's row). */
function placeInLoop(loop: PolygonLoop, p: Vec2, tolerance: number): Placement {
  const points = loop.points;
  const n = points.length;
  let inside = false;
  for (const i of loop.grid.rowEdges(p.y)) {
    const a = points[i]!;
    const b = points[(i + 1) % n]!;
    // Written out with scalars: this runs for every edge in the point's row.
    const abx = b.x - a.x;
    const aby = b.y - a.y;
    const lengthSquared = abx * abx + aby * aby;
    const t = lengthSquared === 0 ? 0 : Math.min(1, Math.max(0, ((p.x - a.x) * abx + (p.y - a.y) * aby) / lengthSquared));
    const dx = a.x + abx * t - p.x;
    const dy = a.y + aby * t - p.y;
    if (Math.sqrt(dx * dx + dy * dy) <= tolerance) return "edge";
    if (a.y > p.y !== b.y > p.y && p.x < ((b.x - a.x) * (p.y - a.y)) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside ? "inside" : "outside";
}

/** B lies inside A: boxes overlap, every edge middle of B on an edge of A or inside it, one strictly inside. */
function liesInside(b: PolygonLoop, a: PolygonLoop): boolean {
  if (!a.box.intersects(b.box)) return false;
  const tolerance = 1e-9 * a.box.diagonal();
  const n = b.points.length;
  let strictly = false;
  for (let i = 0; i < n; i++) {
    const place = placeInLoop(a, b.points[i]!.lerp(b.points[(i + 1) % n]!, 0.5), tolerance);
    if (place === "outside") return false;
    if (place === "inside") strictly = true;
  }
  return strictly;
}

function crossesAny(p: Vec2, q: Vec2, loops: readonly (readonly Vec2[])[]): boolean {
  for (const loop of loops) {
    for (let i = 0, n = loop.length; i < n; i++) {
      const c = loop[i]!;
      const d = loop[(i + 1) % n]!;
      if (properCrossing(p, q, c, d) !== undefined) return true;
      // A loop vertex lying on the bridge blocks it too (the bridge would touch the loop there).
      if (!c.equals(p) && !c.equals(q) && Math.abs(orient(p, q, c)) <= 1e-12 * p.distanceSquared(q) && c.sub(p).dot(q.sub(p)) > 0 && c.sub(q).dot(p.sub(q)) > 0) return true;
    }
  }
  return false;
}

function leftmostIndex(points: readonly Vec2[]): number {
  let best = 0;
  points.forEach((p, i) => {
    const q = points[best]!;
    if (p.x < q.x || (p.x === q.x && p.y < q.y)) best = i;
  });
  return best;
}

/** The start of the outer edge whose crossing with the leftward ray from v lies farthest right. */
function rayStart(outer: readonly Vec2[], v: Vec2): number {
  let best = 0;
  let bestX = -Infinity;
  for (let i = 0, n = outer.length; i < n; i++) {
    const a = outer[i]!;
    const b = outer[(i + 1) % n]!;
    if (a.y > v.y === b.y > v.y) continue;
    const x = a.x + ((v.y - a.y) / (b.y - a.y)) * (b.x - a.x);
    if (x <= v.x && x > bestX) {
      bestX = x;
      best = i;
    }
  }
  return best;
}

export interface BridgedLoop {
  points: Vec2[];
  /** Holes that found no bridge. */
  failed: Vec2[][];
}

/** One loop without holes: the outer loop counter-clockwise with every hole spliced in through a bridge. */
export function bridgeHoles(record: NestingRecord): BridgedLoop {
  let outer = signedArea(record.outer) < 0 ? [...record.outer].reverse() : [...record.outer];
  const tolerance = Math.max(1e-12, 1e-9 * boxOf(outer).diagonal());
  const holes = record.holes.map((h) => (signedArea(h) > 0 ? [...h].reverse() : [...h]));
  // Each hole's box once, not per comparison (and without spreading a long hole into arguments).
  const boxes = new Map(holes.map((h) => [h, boxOf(h)]));
  holes.sort((a, b) => boxes.get(b)!.upper.y - boxes.get(a)!.upper.y || boxes.get(a)!.lower.x - boxes.get(b)!.lower.x);
  const used: Vec2[] = [];
  const isUsed = (p: Vec2) => used.some((u) => u.distance(p) <= tolerance);
  let pending = holes;
  for (let round = 0; round < 2 && pending.length > 0; round++) {
    const retry: Vec2[][] = [];
    pending.forEach((hole, k) => {
      const others = [...pending.slice(k + 1), ...retry];
      const bridged = bridgeOne(outer, hole, others, isUsed);
      if (bridged === undefined) {
        retry.push(hole);
        return;
      }
      used.push(bridged.outerPoint, bridged.holePoint);
      outer = bridged.points;
    });
    pending = retry;
  }
  if (pending.length > 0) console.warn("failed to remove all holes");
  return { points: outer, failed: pending };
}

function bridgeOne(outer: Vec2[], hole: Vec2[], others: readonly Vec2[][], isUsed: (p: Vec2) => boolean): { points: Vec2[]; outerPoint: Vec2; holePoint: Vec2 } | undefined {
  const v = leftmostIndex(hole);
  const start = rayStart(outer, hole[v]!);
  const blocking = [outer, hole, ...others];
  for (let h = 0; h < hole.length; h++) {
    const j = (v + h) % hole.length;
    const holePoint = hole[j]!;
    if (isUsed(holePoint)) continue;
    for (let o = 0; o < outer.length; o++) {
      const i = (start + o) % outer.length;
      const outerPoint = outer[i]!;
      if (isUsed(outerPoint) || crossesAny(outerPoint, holePoint, blocking)) continue;
      const around = [...hole.slice(j), ...hole.slice(0, j), holePoint];
      return { points: [...outer.slice(0, i + 1), ...around, outerPoint, ...outer.slice(i + 1)], outerPoint, holePoint };
    }
  }
  return undefined;
}
