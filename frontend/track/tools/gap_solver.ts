// Closing a gap with catalogue pieces: straights, arcs and straights again
// from a "from" pose to a target pose, found through sum tables.
//
// A sum table over unit values (curve angles of one radius, or straight
// lengths) and a quantum q holds for every multiple k·q the fewest pieces
// whose rounded unit counts add up to k, their exact sum and the last piece
// used. A combination of arcs fixes the directions of the straight slots
// between them; the two slots whose directions are farthest from parallel
// carry the remaining vector (a 2 × 2 solve) and the others run over short
// candidate lists. The search stops after its time budget, read every 256
// checks, and returns what it has.
import { normalizeSignedAngle } from "../../platform/core/angles";
import type { CataloguePiece } from "./gap_catalogue";

export interface GapPose {
  x: number;
  y: number;
  /** Heading in radians. */
  angle: number;
}

export interface GapOptions {
  positionTolerance: number;
  angleTolerance: number;
  budgetMs: number;
  maxSolutions: number;
  now: () => number;
}

export const GAP_DEFAULTS: GapOptions = { positionTolerance: 3, angleTolerance: 0.02, budgetMs: 400, maxSolutions: 8, now: () => performance.now() };

export interface PlacedCataloguePiece {
  piece: CataloguePiece;
  /** Laid from its exit to its entry (a right turn of a curve). */
  reversed: boolean;
}

export interface GapSolution {
  pieces: PlacedCataloguePiece[];
  positionError: number;
  angleError: number;
  signature: string;
}

/** The sum table of one list of values. */
export class SumTable {
  /** Per multiple k of the quantum: the fewest pieces (−1 when unreachable), their exact sum and the last piece's index (−1 for k = 0). */
  private readonly counts: Int32Array;
  private readonly sums: Float64Array;
  private readonly lasts: Int32Array;
  private readonly units: Int32Array;
  /** Per k the first reachable entry from k on (the size when none), so that lookups skip unreachable stretches. */
  private readonly nextReachable: Int32Array;
  /** The most pieces any entry holds: each piece's rounding moves an entry's sum by up to half a quantum. */
  readonly largestCount: number;
  /** The n best entries of the last lookup, with their counts and differences (kept to spare allocations). */
  private readonly bestK = new Int32Array(3);
  private readonly bestCount = new Int32Array(3);
  private readonly bestDifference = new Float64Array(3);

  constructor(
    readonly values: readonly number[],
    readonly quantum: number,
    maximum: number,
    cap: number,
  ) {
    const units = Int32Array.from(values, (v) => Math.max(1, Math.round(v / quantum)));
    let largestCount = 0;
    const size = Math.ceil(maximum / quantum) + 1;
    const counts = new Int32Array(size).fill(-1);
    const sums = new Float64Array(size);
    const lasts = new Int32Array(size).fill(-1);
    counts[0] = 0;
    for (let k = 1; k < size; k++) {
      let bestCount = -1;
      for (let i = 0; i < units.length; i++) {
        const before = k - units[i]!;
        if (before < 0) continue;
        const count = counts[before]!;
        if (count < 0 || count + 1 > cap) continue;
        if (bestCount < 0 || count + 1 < bestCount) {
          bestCount = count + 1;
          sums[k] = sums[before]! + values[i]!;
          lasts[k] = i;
        }
      }
      counts[k] = bestCount;
      if (bestCount > largestCount) largestCount = bestCount;
    }
    const nextReachable = new Int32Array(size + 1);
    nextReachable[size] = size;
    for (let k = size - 1; k >= 0; k--) nextReachable[k] = counts[k]! >= 0 ? k : nextReachable[k + 1]!;
    this.nextReachable = nextReachable;
    this.units = units;
    this.counts = counts;
    this.sums = sums;
    this.lasts = lasts;
    this.largestCount = largestCount;
  }

  /** The number of multiples of the quantum the table holds (0 included). */
  get size(): number {
    return this.counts.length;
  }

  reachable(k: number): boolean {
    return this.counts[k]! >= 0;
  }

  /** The entries within the tolerance of v, the first n by piece count and then by difference. */
  lookup(v: number, tolerance: number, n: number): number[] {
    const out: number[] = [];
    if (n <= this.bestK.length) {
      const found = this.nearest(v, tolerance, n);
      for (let i = 0; i < found; i++) out.push(this.bestK[i]!);
      return out;
    }
    const all: { k: number; count: number; difference: number }[] = [];
    this.scanWindow(v, tolerance, (k, count, difference) => all.push({ k, count, difference }));
    all.sort((a, b) => a.count - b.count || a.difference - b.difference);
    return all.slice(0, n).map((f) => f.k);
  }

  /** The best entry within the tolerance of v (fewest pieces, then smallest difference), or −1. */
  best(v: number, tolerance: number): number {
    return this.nearest(v, tolerance, 1) > 0 ? this.bestK[0]! : -1;
  }

  /** The entry at `rank` of the last `nearest` answer. */
  nearestEntry(rank: number): number {
    return this.bestK[rank]!;
  }

  /**
   * Up to n (at most 3) entries within the tolerance of v, ordered as `lookup`
   * orders them, kept for `nearestEntry`; answers how many were found.
   */
  nearest(v: number, tolerance: number, n: number): number {
    const { counts, sums, bestK, bestCount, bestDifference, nextReachable } = this;
    const centre = Math.round(v / this.quantum);
    const spread = Math.ceil(tolerance / this.quantum) + Math.ceil(this.largestCount / 2);
    const last = Math.min(counts.length - 1, centre + spread);
    const lowest = Math.max(0, centre - spread);
    let found = 0;
    if (!(lowest <= last)) return 0;
    for (let k = nextReachable[lowest]!; k <= last; k = nextReachable[k + 1]!) {
      const count = counts[k]!;
      const difference = Math.abs(sums[k]! - v);
      if (!(difference <= tolerance)) continue;
      // Insert after every kept entry that is not worse: the order of equals stays the order of k.
      let at = found;
      while (at > 0 && (bestCount[at - 1]! > count || (bestCount[at - 1] === count && bestDifference[at - 1]! > difference))) at--;
      if (at >= n) continue;
      for (let i = Math.min(found, n - 1); i > at; i--) {
        bestK[i] = bestK[i - 1]!;
        bestCount[i] = bestCount[i - 1]!;
        bestDifference[i] = bestDifference[i - 1]!;
      }
      bestK[at] = k;
      bestCount[at] = count;
      bestDifference[at] = difference;
      if (found < n) found++;
    }
    return found;
  }

  private scanWindow(v: number, tolerance: number, take: (k: number, count: number, difference: number) => void): void {
    const centre = Math.round(v / this.quantum);
    const spread = Math.ceil(tolerance / this.quantum) + Math.ceil(this.largestCount / 2);
    for (let k = Math.max(0, centre - spread); k <= Math.min(this.counts.length - 1, centre + spread); k++) {
      if (this.counts[k]! < 0) continue;
      const difference = Math.abs(this.sums[k]! - v);
      if (difference <= tolerance) take(k, this.counts[k]!, difference);
    }
  }

  /** The piece indices of an entry. */
  pieces(k: number): number[] {
    const out: number[] = [];
    for (let at = k; at > 0; ) {
      const last = this.lasts[at]!;
      out.push(last);
      at -= this.units[last]!;
    }
    return out;
  }

  sum(k: number): number {
    return this.sums[k]!;
  }

  count(k: number): number {
    return this.counts[k]!;
  }
}

interface ArcGroup {
  radius: number;
  curvature: number;
  pieces: CataloguePiece[];
  table: SumTable;
}

interface Arc {
  group: number;
  entry: number;
  sign: 1 | -1;
}

interface Candidate {
  straights: number[];
  arcs: Arc[];
  count: number;
  positionError: number;
  angleError: number;
}

class Budget {
  private checks = 0;
  private readonly end: number;
  over = false;

  constructor(private readonly options: GapOptions) {
    this.end = options.now() + options.budgetMs;
  }

  /** Counts a check; every 256 checks the clock is read. */
  tick(): boolean {
    if (++this.checks % 256 === 0 && this.options.now() > this.end) this.over = true;
    return !this.over;
  }
}

class GapSearch {
  readonly straights: CataloguePiece[];
  readonly groups: ArcGroup[];
  readonly straightTable: SumTable;
  readonly found = new Map<string, Candidate>();
  readonly budget: Budget;

  constructor(
    pieces: readonly CataloguePiece[],
    readonly from: GapPose,
    readonly target: GapPose,
    readonly options: GapOptions,
  ) {
    // The clock starts before the tables are built: the budget bounds the whole solve the user waits for.
    this.budget = new Budget(options);
    this.straights = pieces.filter((p) => p.curvature === 0);
    const byCurvature = new Map<number, CataloguePiece[]>();
    for (const piece of pieces) {
      if (piece.curvature === 0) continue;
      const list = byCurvature.get(piece.curvature);
      if (list === undefined) byCurvature.set(piece.curvature, [piece]);
      else list.push(piece);
    }
    this.groups = [...byCurvature].map(([curvature, list]) => ({
      curvature,
      radius: 1 / curvature,
      pieces: list,
      table: new SumTable(list.map((p) => p.length * curvature), 0.02 / 16, 2 * Math.PI, 16),
    }));
    const largestRadius = Math.max(0, ...this.groups.map((g) => g.radius));
    const longest = Math.max(0, ...this.straights.map((p) => p.length));
    const distance = Math.hypot(target.x - from.x, target.y - from.y);
    const maximum = Math.max(1, 2 * distance + 4 * largestRadius + longest);
    this.straightTable = new SumTable(this.straights.map((p) => p.length), 3 / 16, maximum, Math.ceil(maximum / Math.max(longest, 1)) + 8);
  }

  arcAngle(arc: Arc): number {
    return arc.sign * this.groups[arc.group]!.table.sum(arc.entry);
  }

  /** The pose moved through straight, arc, straight, ..., straight. */
  walk(straights: readonly number[], arcs: readonly Arc[]): GapPose {
    let { x, y, angle } = this.from;
    const straight = (k: number) => {
      const length = this.straightTable.sum(k);
      x += length * Math.cos(angle);
      y += length * Math.sin(angle);
    };
    straight(straights[0]!);
    arcs.forEach((arc, i) => {
      const theta = this.arcAngle(arc);
      const chord = 2 * this.groups[arc.group]!.radius * Math.sin(Math.abs(theta) / 2);
      x += chord * Math.cos(angle + theta / 2);
      y += chord * Math.sin(angle + theta / 2);
      angle += theta;
      straight(straights[i + 1]!);
    });
    return { x, y, angle };
  }

  check(straights: readonly number[], arcs: readonly Arc[]): void {
    if (!this.budget.tick()) return;
    const end = this.walk(straights, arcs);
    const positionError = Math.hypot(end.x - this.target.x, end.y - this.target.y);
    const angleError = Math.abs(normalizeSignedAngle(end.angle - this.target.angle));
    if (positionError > this.options.positionTolerance || angleError > this.options.angleTolerance) return;
    const key = `${straights.join(",")}|${arcs.map((a) => `${a.group}:${a.entry}:${a.sign}`).join(",")}`;
    if (this.found.has(key)) return;
    const count = straights.reduce((sum, k) => sum + this.straightTable.count(k), 0) + arcs.reduce((sum, a) => sum + this.groups[a.group]!.table.count(a.entry), 0);
    this.found.set(key, { straights: [...straights], arcs: [...arcs], count, positionError, angleError });
  }

  /** Straight lengths for the slots between the arcs; `others` are the candidates of the non-carrying slots. */
  solveStraights(arcs: readonly Arc[], others: readonly number[]): void {
    // Every arc combination counts against the budget, found or not.
    if (!this.budget.tick()) return;
    const tolerance = this.options.positionTolerance;
    const directions = [this.from.angle];
    let x = this.from.x;
    let y = this.from.y;
    for (const arc of arcs) {
      const angle = directions[directions.length - 1]!;
      const theta = this.arcAngle(arc);
      const chord = 2 * this.groups[arc.group]!.radius * Math.sin(Math.abs(theta) / 2);
      x += chord * Math.cos(angle + theta / 2);
      y += chord * Math.sin(angle + theta / 2);
      directions.push(angle + theta);
    }
    const dx = this.target.x - x;
    const dy = this.target.y - y;
    const unit = directions.map((a) => [Math.cos(a), Math.sin(a)] as const);
    if (arcs.length === 0) {
      const [ex, ey] = unit[0]!;
      if (Math.abs(ex * dy - ey * dx) > tolerance) return;
      for (const k of this.straightTable.lookup(ex * dx + ey * dy, tolerance, 3)) this.check([k], arcs);
      return;
    }
    let carry: [number, number] = [0, 1];
    let best = -1;
    for (let i = 0; i < unit.length; i++) {
      for (let j = i + 1; j < unit.length; j++) {
        const m = Math.abs(unit[i]![0] * unit[j]![1] - unit[i]![1] * unit[j]![0]);
        if (m > best) {
          best = m;
          carry = [i, j];
        }
      }
    }
    if (best < 0.05) return;
    const [ci, cj] = carry;
    const free = unit.map((_, i) => i).filter((i) => i !== ci && i !== cj);
    const slots = new Array<number>(unit.length).fill(0);
    const visit = (depth: number, rx: number, ry: number): void => {
      if (this.budget.over) return;
      if (depth < free.length) {
        const slot = free[depth]!;
        for (const k of others) {
          slots[slot] = k;
          const length = this.straightTable.sum(k);
          visit(depth + 1, rx - length * unit[slot]![0], ry - length * unit[slot]![1]);
        }
        return;
      }
      const [ax, ay] = unit[ci]!;
      const [bx, by] = unit[cj]!;
      const det = ax * by - ay * bx;
      const a = (rx * by - ry * bx) / det;
      const b = (ax * ry - ay * rx) / det;
      if (a < -tolerance || b < -tolerance) return;
      const table = this.straightTable;
      const foundA = table.nearest(a, tolerance, 3);
      if (foundA === 0) return;
      const first = [table.nearestEntry(0), table.nearestEntry(1), table.nearestEntry(2)];
      const foundB = table.nearest(b, tolerance, 3);
      const second = [table.nearestEntry(0), table.nearestEntry(1), table.nearestEntry(2)];
      for (let i = 0; i < foundA; i++) {
        for (let j = 0; j < foundB; j++) {
          slots[ci] = first[i]!;
          slots[cj] = second[j]!;
          this.check(slots, arcs);
        }
      }
    };
    visit(0, dx, dy);
  }

  /** Per group, the best entry for a turn (normalised into (−π, π]). */
  bestArcs(turn: number): Arc[] {
    const normalised = normalizeSignedAngle(turn);
    const sign: 1 | -1 = normalised < 0 ? -1 : 1;
    const wanted = Math.abs(normalised);
    const out: Arc[] = [];
    for (let group = 0; group < this.groups.length; group++) {
      const entry = this.groups[group]!.table.best(wanted, this.options.angleTolerance);
      if (entry > 0) out.push({ group, entry, sign });
    }
    return out;
  }

  /** Every entry up to the limit, bucketed by round(angle / 0.01) keeping the fewest pieces, both signs, by piece count. */
  arcList(limit: number): Arc[] {
    const out: { arc: Arc; count: number }[] = [];
    this.groups.forEach((group, index) => {
      const buckets = new Map<number, number>();
      const table = group.table;
      for (let k = 1; k < table.size; k++) {
        if (!table.reachable(k) || table.sum(k) > limit) continue;
        const bucket = Math.round(table.sum(k) / 0.01);
        const kept = buckets.get(bucket);
        if (kept === undefined || table.count(kept) > table.count(k)) buckets.set(bucket, k);
      }
      for (const k of buckets.values()) for (const sign of [1, -1] as const) out.push({ arc: { group: index, entry: k, sign }, count: group.table.count(k) });
    });
    return out.sort((a, b) => a.count - b.count).map((a) => a.arc);
  }

  straightCandidates(maxPieces: number): number[] {
    const out: number[] = [];
    const table = this.straightTable;
    for (let k = 0; k < table.size; k++) if (table.reachable(k) && table.count(k) <= maxPieces) out.push(k);
    return out;
  }

  run(): void {
    const turn = this.target.angle - this.from.angle;
    this.solveStraights([], []);
    for (const arc of this.bestArcs(turn)) this.solveStraights([arc], []);
    if (this.groups.length === 0) return;
    const upToTwo = this.straightCandidates(2);
    for (const first of this.arcList(Math.PI)) {
      if (!this.budget.tick()) return;
      for (const second of this.bestArcs(turn - this.arcAngle(first))) this.solveStraights([first, second], upToTwo);
    }
    const upToOne = this.straightCandidates(1);
    const quarter = this.arcList(Math.PI / 2);
    for (const first of quarter) {
      for (const second of quarter) {
        if (!this.budget.tick()) return;
        for (const third of this.bestArcs(turn - this.arcAngle(first) - this.arcAngle(second))) this.solveStraights([first, second, third], upToOne);
      }
    }
  }

  expand(candidate: Candidate): PlacedCataloguePiece[] {
    const list: PlacedCataloguePiece[] = [];
    const straightRun = (k: number) => sortedRun(this.straightTable.pieces(k).map((i) => ({ piece: this.straights[i]!, reversed: false })));
    list.push(...straightRun(candidate.straights[0]!));
    candidate.arcs.forEach((arc, i) => {
      const group = this.groups[arc.group]!;
      list.push(...sortedRun(group.table.pieces(arc.entry).map((p) => ({ piece: group.pieces[p]!, reversed: arc.sign < 0 }))));
      list.push(...straightRun(candidate.straights[i + 1]!));
    });
    return list;
  }
}

/** Pieces of one run (same curvature and direction) by length, longest first, then by id. */
function sortedRun(pieces: PlacedCataloguePiece[]): PlacedCataloguePiece[] {
  return pieces.sort((a, b) => b.piece.length - a.piece.length || (a.piece.id < b.piece.id ? -1 : a.piece.id > b.piece.id ? 1 : 0));
}

/** Per run of equal curvature and direction: the curvature, "~" when reversed, ":" and the run's length with two decimals. */
export function pieceSignature(pieces: readonly PlacedCataloguePiece[]): string {
  const runs: { curvature: number; reversed: boolean; length: number }[] = [];
  for (const { piece, reversed } of pieces) {
    const last = runs[runs.length - 1];
    const turned = piece.curvature !== 0 && reversed;
    if (last !== undefined && last.curvature === piece.curvature && last.reversed === turned) last.length += piece.length;
    else runs.push({ curvature: piece.curvature, reversed: turned, length: piece.length });
  }
  return runs.map((r) => `${r.curvature}${r.reversed ? "~" : ""}:${r.length.toFixed(2)}`).join(",");
}

/** Up to `maxSolutions` piece lists closing the gap, fewest pieces first, then the smallest weighted error. */
export function solveGap(pieces: readonly CataloguePiece[], from: GapPose, target: GapPose, options: Partial<GapOptions> = {}): GapSolution[] {
  const full = { ...GAP_DEFAULTS, ...options };
  const search = new GapSearch(pieces, from, target, full);
  search.run();
  const ranked = [...search.found.values()].sort(
    (a, b) => a.count - b.count || a.positionError / 3 + a.angleError / 0.02 - (b.positionError / 3 + b.angleError / 0.02),
  );
  const out: GapSolution[] = [];
  const seen = new Set<string>();
  for (const candidate of ranked) {
    const list = search.expand(candidate);
    const signature = pieceSignature(list);
    if (seen.has(signature)) continue;
    seen.add(signature);
    out.push({ pieces: list, positionError: candidate.positionError, angleError: candidate.angleError, signature });
    if (out.length >= full.maxSolutions) break;
  }
  return out;
}
