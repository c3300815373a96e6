// The plan outline of a mesh, seen straight down: its silhouette and crease
// edges, without the stretches that lie under a triangle facing up, joined
// into polylines in plan coordinates.
import type { TriMesh } from "../../../render/mesh/tri_mesh";
import { edgeKeyHigh, edgeKeyLow } from "../edge_map";
import { WeldedMesh } from "../welded_mesh";

const FACING = 1e-6;
const CREASE_COS = Math.cos((15 * Math.PI) / 180);
const HIDDEN_DEPTH = 1e-8;
const SHORTEST = 1e-12;
const MERGE_TURN_COS = Math.cos((10 * Math.PI) / 180);

export type PlanPolyline = { x: number; y: number }[];

interface Segment {
  ax: number;
  ay: number;
  az: number;
  bx: number;
  by: number;
  bz: number;
  /** The triangles the edge belongs to (never hide it). */
  own: readonly number[];
}

/** The polylines of the mesh's outline (closed ones end on their first point). */
export function planOutline(mesh: TriMesh): PlanPolyline[] {
  const welded = WeldedMesh.fromMesh(mesh);
  const edges = welded.edgeMap();
  const wp = welded.weldedPositions;
  const slots = welded.triangleSlots;
  // Unit normals of the live triangles (NaN for degenerate ones).
  const normals = new Float64Array(3 * slots).fill(NaN);
  const p = new Array<number>(9);
  for (let t = 0; t < slots; t++) {
    if (!welded.isLive(t) || welded.isCollapsed(t)) continue;
    welded.cornerCoordinates(t, p);
    const ux = p[3]! - p[0]!, uy = p[4]! - p[1]!, uz = p[5]! - p[2]!, vx = p[6]! - p[0]!, vy = p[7]! - p[1]!, vz = p[8]! - p[2]!;
    const nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const length = Math.sqrt(nx * nx + ny * ny + nz * nz);
    if (length > 0) {
      normals[3 * t] = nx / length;
      normals[3 * t + 1] = ny / length;
      normals[3 * t + 2] = nz / length;
    }
  }
  const up = (t: number) => normals[3 * t + 2]! > FACING;
  const segments: Segment[] = [];
  const valid = (t: number) => !Number.isNaN(normals[3 * t]!);
  for (let e = 0; e < edges.size; e++) {
    const count = edges.count(e);
    let kept: boolean;
    if (count === 2 && valid(edges.triangle(e, 0)) && valid(edges.triangle(e, 1))) {
      const s = edges.triangle(e, 0), t = edges.triangle(e, 1);
      const dot = normals[3 * s]! * normals[3 * t]! + normals[3 * s + 1]! * normals[3 * t + 1]! + normals[3 * s + 2]! * normals[3 * t + 2]!;
      // A neighbour seen edge-on counts as facing away: a band of vertical triangles (a sphere whose equator
      // falls between two rings) would otherwise leave its outline out.
      kept = up(s) !== up(t) || dot < CREASE_COS;
    } else {
      const own = Array.from(edges.list(e)).filter(valid);
      kept = own.length === 1 ? up(own[0]!) : own.length > 1;
    }
    if (!kept) continue;
    const own = Array.from(edges.list(e)).filter(valid);
    const a = edgeKeyLow(edges.keys[e]!), b = edgeKeyHigh(edges.keys[e]!);
    segments.push({ ax: wp[3 * a]!, ay: wp[3 * a + 1]!, az: wp[3 * a + 2]!, bx: wp[3 * b]!, by: wp[3 * b + 1]!, bz: wp[3 * b + 2]!, own });
  }
  const visible = visibleStretches(welded, normals, segments);
  return joined(visible);
}

/** The viewer-facing triangles binned in a grid of floor(sqrt n) + 1 cells per axis over their plan boxes. */
class FacingGrid {
  /** Per cell, where its triangles start in `items` (cell c: offsets[c] .. offsets[c + 1]). */
  private readonly offsets: Int32Array;
  private readonly items: Int32Array;
  private readonly cellsPerAxis: number;
  private readonly lx: number;
  private readonly ly: number;
  private readonly sx: number;
  private readonly sy: number;
  /** Per cell, the last query that took its triangles (each triangle is answered once per query). */
  private readonly seen: Int32Array;
  private query = 0;

  constructor(
    readonly corners: Float64Array,
    count: number,
  ) {
    this.cellsPerAxis = Math.floor(Math.sqrt(count)) + 1;
    let lx = Infinity, ly = Infinity, hx = -Infinity, hy = -Infinity;
    for (let i = 0; i < 3 * count; i++) {
      const x = corners[3 * i]!, y = corners[3 * i + 1]!;
      if (x < lx) lx = x;
      if (x > hx) hx = x;
      if (y < ly) ly = y;
      if (y > hy) hy = y;
    }
    this.lx = lx;
    this.ly = ly;
    this.sx = hx > lx ? this.cellsPerAxis / (hx - lx) : 0;
    this.sy = hy > ly ? this.cellsPerAxis / (hy - ly) : 0;
    const cells = this.cellsPerAxis * this.cellsPerAxis;
    const offsets = new Int32Array(cells + 1);
    for (let i = 0; i < count; i++) this.visitTriangle(i, (cell) => offsets[cell + 1]!++);
    for (let c = 0; c < cells; c++) offsets[c + 1]! += offsets[c]!;
    const items = new Int32Array(offsets[cells]!);
    const fill = offsets.slice(0, cells);
    for (let i = 0; i < count; i++) this.visitTriangle(i, (cell) => (items[fill[cell]!++] = i));
    this.offsets = offsets;
    this.items = items;
    this.seen = new Int32Array(count);
  }

  private visitTriangle(i: number, into: (cell: number) => void): void {
    const c = this.corners, o = 9 * i;
    const x0 = c[o]!, x1 = c[o + 3]!, x2 = c[o + 6]!, y0 = c[o + 1]!, y1 = c[o + 4]!, y2 = c[o + 7]!;
    this.visit(Math.min(x0, x1, x2), Math.min(y0, y1, y2), Math.max(x0, x1, x2), Math.max(y0, y1, y2), into);
  }

  private cell(v: number, low: number, scale: number): number {
    return Math.min(this.cellsPerAxis - 1, Math.max(0, Math.floor((v - low) * scale)));
  }

  private visit(lx: number, ly: number, hx: number, hy: number, into: (cell: number) => void): void {
    const x0 = this.cell(lx, this.lx, this.sx), x1 = this.cell(hx, this.lx, this.sx);
    const y0 = this.cell(ly, this.ly, this.sy), y1 = this.cell(hy, this.ly, this.sy);
    for (let y = y0; y <= y1; y++) for (let x = x0; x <= x1; x++) into(y * this.cellsPerAxis + x);
  }

  /** Calls `each` once for every facing triangle (by list index) whose cells the box touches. */
  near(lx: number, ly: number, hx: number, hy: number, each: (i: number) => void): void {
    const stamp = ++this.query;
    this.visit(lx, ly, hx, hy, (cell) => {
      for (let k = this.offsets[cell]!, end = this.offsets[cell + 1]!; k < end; k++) {
        const i = this.items[k]!;
        if (this.seen[i] === stamp) continue;
        this.seen[i] = stamp;
        each(i);
      }
    });
  }
}

/** The parameter interval of segment a + s (b - a), s in [0, 1], that lies in the plan triangle (its edges included), or undefined. */
function intervalInTriangle(corners: Float64Array, i: number, s: Segment, tolerance: number): [number, number] | undefined {
  let lo = 0, hi = 1;
  const o = 9 * i;
  const x = [corners[o]!, corners[o + 3]!, corners[o + 6]!], y = [corners[o + 1]!, corners[o + 4]!, corners[o + 7]!];
  const orientation = (x[1]! - x[0]!) * (y[2]! - y[0]!) - (y[1]! - y[0]!) * (x[2]! - x[0]!);
  if (orientation === 0) return undefined;
  const sign = orientation > 0 ? 1 : -1;
  for (let k = 0; k < 3; k++) {
    const px = x[k]!, py = y[k]!, qx = x[(k + 1) % 3]!, qy = y[(k + 1) % 3]!;
    const ex = qx - px, ey = qy - py;
    const length = Math.hypot(ex, ey);
    // Signed distance of a point to the edge's line, positive inside.
    const at = (vx: number, vy: number) => (sign * (ex * (vy - py) - ey * (vx - px))) / length + tolerance;
    const da = at(s.ax, s.ay), db = at(s.bx, s.by);
    if (da < 0 && db < 0) return undefined;
    if (da < 0) lo = Math.max(lo, da / (da - db));
    else if (db < 0) hi = Math.min(hi, da / (da - db));
  }
  return lo < hi ? [lo, hi] : undefined;
}

/**
 * Within [lo, hi], the interval where the triangle's plane lies more than
 * HIDDEN_DEPTH above the segment. The interval may reach `tolerance` beyond
 * the triangle's edges, where a steep plane rises by its slope times that:
 * the margin grows with it, so a triangle never hides a neighbour's edge it
 * only touches.
 */
function coveredPart(corners: Float64Array, normals: Float64Array, triangle: number, i: number, s: Segment, lo: number, hi: number, tolerance: number): [number, number] | undefined {
  const nx = normals[3 * triangle]!, ny = normals[3 * triangle + 1]!, nz = normals[3 * triangle + 2]!;
  const o = 9 * i;
  const d = nx * corners[o]! + ny * corners[o + 1]! + nz * corners[o + 2]!;
  const margin = HIDDEN_DEPTH + (2 * tolerance * Math.sqrt(nx * nx + ny * ny)) / nz;
  // Height of the plane above the segment point at parameter s: linear in s.
  const gap = (x: number, y: number, z: number) => (d - nx * x - ny * y) / nz - z - margin;
  const mix = (t: number, a: number, b: number) => a + (b - a) * t;
  const g0 = gap(mix(lo, s.ax, s.bx), mix(lo, s.ay, s.by), mix(lo, s.az, s.bz));
  const g1 = gap(mix(hi, s.ax, s.bx), mix(hi, s.ay, s.by), mix(hi, s.az, s.bz));
  if (g0 <= 0 && g1 <= 0) return undefined;
  if (g0 > 0 && g1 > 0) return [lo, hi];
  const cut = lo + ((hi - lo) * g0) / (g0 - g1);
  return g0 > 0 ? [lo, cut] : [cut, hi];
}

function visibleStretches(welded: WeldedMesh, normals: Float64Array, segments: readonly Segment[]): Segment[] {
  const facing: number[] = [];
  for (let t = 0; t < welded.triangleSlots; t++) if (normals[3 * t + 2]! > FACING) facing.push(t);
  const corners = new Float64Array(9 * facing.length);
  const p = new Array<number>(9);
  facing.forEach((t, i) => {
    welded.cornerCoordinates(t, p);
    corners.set(p, 9 * i);
  });
  const grid = new FacingGrid(corners, facing.length);
  const b = welded.bounds;
  const tolerance = 1e-9 * Math.max(1, Math.hypot(b.upper.x - b.lower.x, b.upper.y - b.lower.y));
  const out: Segment[] = [];
  for (const s of segments) {
    const hidden: [number, number][] = [];
    grid.near(Math.min(s.ax, s.bx), Math.min(s.ay, s.by), Math.max(s.ax, s.bx), Math.max(s.ay, s.by), (i) => {
      const t = facing[i]!;
      if (s.own.includes(t)) return;
      const inside = intervalInTriangle(corners, i, s, tolerance);
      if (!inside) return;
      const covered = coveredPart(corners, normals, t, i, s, inside[0], inside[1], tolerance);
      if (covered) hidden.push(covered);
    });
    hidden.sort((u, v) => u[0] - v[0]);
    let from = 0;
    const keep = (lo: number, hi: number) => {
      const mix = (t: number, a: number, c: number) => a + (c - a) * t;
      const piece: Segment = { ax: mix(lo, s.ax, s.bx), ay: mix(lo, s.ay, s.by), az: mix(lo, s.az, s.bz), bx: mix(hi, s.ax, s.bx), by: mix(hi, s.ay, s.by), bz: mix(hi, s.az, s.bz), own: s.own };
      if (Math.hypot(piece.bx - piece.ax, piece.by - piece.ay) >= SHORTEST) out.push(piece);
    };
    for (const [lo, hi] of hidden) {
      if (lo > from) keep(from, lo);
      from = Math.max(from, hi);
    }
    if (from < 1) keep(from, 1);
  }
  return out;
}

/** Stretches joined through end points keyed to 9 decimals; points where a polyline turns by less than 10 degrees are dropped. */
function joined(segments: readonly Segment[]): PlanPolyline[] {
  const key = (x: number, y: number) => `${x.toFixed(9)},${y.toFixed(9)}`;
  const points = new Map<string, { x: number; y: number }>();
  const ends = new Map<string, number[]>();
  const pairs: [string, string][] = [];
  for (const s of segments) {
    const a = key(s.ax, s.ay), b = key(s.bx, s.by);
    if (a === b) continue;
    if (!points.has(a)) points.set(a, { x: s.ax, y: s.ay });
    if (!points.has(b)) points.set(b, { x: s.bx, y: s.by });
    const index = pairs.length;
    pairs.push([a, b]);
    for (const k of [a, b]) {
      const list = ends.get(k);
      if (list) list.push(index);
      else ends.set(k, [index]);
    }
  }
  const used = new Uint8Array(pairs.length);
  const walk = (start: string, first: number): string[] => {
    const chain = [start];
    let at = start, edge = first;
    while (edge >= 0 && !used[edge]) {
      used[edge] = 1;
      const [a, b] = pairs[edge]!;
      at = a === at ? b : a;
      chain.push(at);
      const list = ends.get(at)!;
      edge = list.length === 2 ? (list[0] === edge ? list[1]! : list[0]!) : -1;
    }
    return chain;
  };
  const chains: string[][] = [];
  // Open chains from their ends (points not on exactly two stretches), then the closed loops.
  for (const [k, list] of ends) if (list.length !== 2) for (const e of list) if (!used[e]) chains.push(walk(k, e));
  for (let e = 0; e < pairs.length; e++) if (!used[e]) chains.push(walk(pairs[e]![0], e));
  return chains.map((chain) => straightened(chain.map((k) => points.get(k)!)));
}

function straightened(line: PlanPolyline): PlanPolyline {
  const closed = line.length > 3 && line[0] === line[line.length - 1];
  const out: PlanPolyline = [line[0]!];
  for (let i = 1; i + 1 < line.length; i++) {
    const a = out[out.length - 1]!, b = line[i]!, c = line[i + 1]!;
    if (!turnsLittle(a, b, c)) out.push(b);
  }
  out.push(line[line.length - 1]!);
  // A closed line may also lose its start point when it sits on a straight stretch.
  if (closed && out.length > 4 && turnsLittle(out[out.length - 2]!, out[0]!, out[1]!)) {
    out.shift();
    out[out.length - 1] = out[0]!;
  }
  return out;
}

function turnsLittle(a: { x: number; y: number }, b: { x: number; y: number }, c: { x: number; y: number }): boolean {
  const ux = b.x - a.x, uy = b.y - a.y, vx = c.x - b.x, vy = c.y - b.y;
  const lu = Math.hypot(ux, uy), lv = Math.hypot(vx, vy);
  if (!(lu > 0) || !(lv > 0)) return true;
  return (ux * vx + uy * vy) / (lu * lv) > MERGE_TURN_COS;
}
