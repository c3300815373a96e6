// Merging of overlapping 3-D polylines into as few clean pieces as possible,
// as annotation bands need them: the routes a band covers overlap at switches
// and meet end to end at joints. Stretches already covered by a longer piece
// are dropped, meeting ends are welded and aligned, continuing pieces are
// joined into chains, and chains that meet a piece turning back are
// lengthened so that the band leaves no gap at the turn.
import { Vec3 } from "../../platform/core/vec3";
import { Polyline3d } from "./polyline3d";

/** Directions whose dot product reaches this count as one. */
const SHARED_DIRECTION = 0.99996;
const CUT_REFINE_STEPS = 24;

/** Distance from p to the segment a–b. */
function segmentDistance(p: Vec3, a: Vec3, b: Vec3): number {
  const ab = b.sub(a);
  const lengthSquared = ab.lengthSquared();
  const t = lengthSquared === 0 ? 0 : Math.min(1, Math.max(0, p.sub(a).dot(ab) / lengthSquared));
  return p.distance(a.addScaled(ab, t));
}

/** A 3-D grid of kept edges answering "is any kept edge within the tolerance of this point". */
class EdgeGrid {
  private readonly cells = new Map<string, [Vec3, Vec3][]>();

  constructor(
    private readonly cellSize: number,
    private readonly tolerance: number,
  ) {}

  private cell(v: number): number {
    return Math.floor(v / this.cellSize);
  }

  add(polyline: Polyline3d): void {
    const e = this.tolerance;
    for (let i = 0; i + 1 < polyline.points.length; i++) {
      const a = polyline.points[i]!;
      const b = polyline.points[i + 1]!;
      const lo = a.min(b);
      const hi = a.max(b);
      for (let x = this.cell(lo.x - e); x <= this.cell(hi.x + e); x++)
        for (let y = this.cell(lo.y - e); y <= this.cell(hi.y + e); y++)
          for (let z = this.cell(lo.z - e); z <= this.cell(hi.z + e); z++) {
            const key = `${x},${y},${z}`;
            let edges = this.cells.get(key);
            if (edges === undefined) this.cells.set(key, (edges = []));
            edges.push([a, b]);
          }
    }
  }

  covers(p: Vec3): boolean {
    const edges = this.cells.get(`${this.cell(p.x)},${this.cell(p.y)},${this.cell(p.z)}`) ?? [];
    return edges.some(([a, b]) => segmentDistance(p, a, b) <= this.tolerance);
  }
}

/** The distance of the vertex within the tolerance of s along the polyline, else s. */
function snapToVertex(polyline: Polyline3d, s: number, tolerance: number): number {
  let best = s;
  let bestGap = tolerance;
  for (const length of polyline.lengths) {
    const gap = Math.abs(length - s);
    if (gap <= bestGap) {
      best = length;
      bestGap = gap;
    }
  }
  return best;
}

/** Step 1: the stretches of each piece, longest first, that no longer piece kept so far covers. */
function uncoveredStretches(pieces: readonly Polyline3d[], e: number, m: number): Polyline3d[] {
  const grid = new EdgeGrid(Math.max(10 * e, m, 1), e);
  const kept: Polyline3d[] = [];
  const ordered = pieces.filter((piece) => piece.points.length >= 2 && piece.length > 0).sort((x, y) => y.length - x.length);
  const step = Math.max(e, m / 2, 0.25);
  for (const piece of ordered) {
    const total = piece.length;
    const count = Math.max(1, Math.ceil(total / step));
    const at = (s: number) => piece.poseAt(s).position;
    const samples = Array.from({ length: count + 1 }, (_, i) => (total * i) / count);
    const covered = samples.map((s) => grid.covers(at(s)));
    /** Where coverage ends between a covered and an uncovered sample, on the covered side so that no gap opens. */
    const boundary = (inside: number, outside: number) => {
      let lo = inside;
      let hi = outside;
      for (let k = 0; k < CUT_REFINE_STEPS; k++) {
        const mid = (lo + hi) / 2;
        if (grid.covers(at(mid))) lo = mid;
        else hi = mid;
      }
      return snapToVertex(piece, lo, e);
    };
    const stretches: Polyline3d[] = [];
    for (let i = 0; i <= count; i++) {
      if (covered[i]) continue;
      let j = i;
      while (j + 1 <= count && !covered[j + 1]) j++;
      const from = i === 0 ? 0 : boundary(samples[i - 1]!, samples[i]!);
      const to = j === count ? total : boundary(samples[j + 1]!, samples[j]!);
      if (to - from > m && to - from > 0) stretches.push(piece.subPolyline(from, to));
      i = j;
    }
    for (const stretch of stretches) {
      grid.add(stretch);
      kept.push(stretch);
    }
  }
  return kept;
}

/** A polyline under construction: its points and its travel directions at both ends. */
interface Piece {
  points: Vec3[];
  startDirection: Vec3;
  endDirection: Vec3;
}

/** One end of a piece: key = piece index × 2 (+1 at the end). */
interface End {
  piece: number;
  atEnd: boolean;
}

const endKey = (end: End) => end.piece * 2 + (end.atEnd ? 1 : 0);

function pieceOf(polyline: Polyline3d): Piece {
  const points = polyline.points;
  return {
    points: [...points],
    startDirection: polyline.startDirection ?? points[1]!.sub(points[0]!).normalize(),
    endDirection: polyline.endDirection ?? points[points.length - 1]!.sub(points[points.length - 2]!).normalize(),
  };
}

function endPoint(pieces: readonly Piece[], end: End): Vec3 {
  const points = pieces[end.piece]!.points;
  return end.atEnd ? points[points.length - 1]! : points[0]!;
}

/** The direction pointing out of the piece at that end. */
function outward(pieces: readonly Piece[], end: End): Vec3 {
  const piece = pieces[end.piece]!;
  return end.atEnd ? piece.endDirection : piece.startDirection.negate();
}

/** Step 2: groups of ends within e of each other (e at most a quarter of the shortest piece), welded and aligned. */
function weldEnds(pieces: Piece[], lengths: readonly number[], e: number): End[][] {
  const radius = lengths.reduce((r, length) => Math.min(r, length / 4), e);
  const ends: End[] = pieces.flatMap((_, piece) => [
    { piece, atEnd: false },
    { piece, atEnd: true },
  ]);
  const parent = ends.map((_, i) => i);
  const root = (i: number): number => (parent[i] === i ? i : (parent[i] = root(parent[i]!)));
  for (let i = 0; i < ends.length; i++)
    for (let j = i + 1; j < ends.length; j++) {
      if (endPoint(pieces, ends[i]!).distance(endPoint(pieces, ends[j]!)) <= radius) parent[root(i)] = root(j);
    }
  const groups = new Map<number, End[]>();
  ends.forEach((end, i) => {
    const key = root(i);
    groups.set(key, [...(groups.get(key) ?? []), end]);
  });
  const meeting = [...groups.values()].filter((group) => group.length >= 2);
  for (const group of meeting) {
    const mean = group.reduce((sum, end) => sum.add(endPoint(pieces, end)), new Vec3()).scale(1 / group.length);
    const travel = group.map((end) => (end.atEnd ? pieces[end.piece]!.endDirection : pieces[end.piece]!.startDirection));
    const sharing = travel.map((d) => travel.filter((other) => Math.abs(d.dot(other)) >= SHARED_DIRECTION).length);
    const winner = travel[sharing.indexOf(Math.max(...sharing))]!;
    group.forEach((end, i) => {
      const piece = pieces[end.piece]!;
      const points = piece.points;
      points[end.atEnd ? points.length - 1 : 0] = mean;
      const d = travel[i]!.dot(winner);
      if (Math.abs(d) < SHARED_DIRECTION) return;
      const aligned = d > 0 ? winner : winner.negate();
      if (end.atEnd) piece.endDirection = aligned;
      else piece.startDirection = aligned;
    });
  }
  return meeting;
}

/** A chain: pieces in travel order, each maybe reversed. */
type Chain = { piece: number; reversed: boolean }[];

/** Step 3: chains joined through points where exactly two ends of different pieces meet and the travel continues. */
function joinChains(pieces: readonly Piece[], groups: readonly End[][]): Chain[] {
  const link = new Map<number, End>();
  for (const group of groups) {
    if (group.length !== 2) continue;
    const [x, y] = group as [End, End];
    if (x.piece === y.piece || outward(pieces, x).dot(outward(pieces, y)) >= 0) continue;
    link.set(endKey(x), y);
    link.set(endKey(y), x);
  }
  /** Entering the partner through `end` means walking it away from that end. */
  const step = (end: End) => ({ piece: end.piece, reversed: end.atEnd });
  const exitKey = (item: { piece: number; reversed: boolean }) => item.piece * 2 + (item.reversed ? 0 : 1);
  const entryKey = (item: { piece: number; reversed: boolean }) => item.piece * 2 + (item.reversed ? 1 : 0);
  const visited = new Set<number>();
  const chains: Chain[] = [];
  for (let start = 0; start < pieces.length; start++) {
    if (visited.has(start)) continue;
    let head = { piece: start, reversed: false };
    for (;;) {
      const before = link.get(entryKey(head));
      if (before === undefined || before.piece === start) break;
      head = { piece: before.piece, reversed: !before.atEnd };
    }
    const chain: Chain = [];
    let item: { piece: number; reversed: boolean } | undefined = head;
    while (item !== undefined && !visited.has(item.piece)) {
      visited.add(item.piece);
      chain.push(item);
      const next = link.get(exitKey(item));
      item = next === undefined ? undefined : step(next);
    }
    chains.push(chain);
  }
  return chains;
}

function chainPolyline(pieces: readonly Piece[], chain: Chain): { points: Vec3[]; startDirection: Vec3; endDirection: Vec3 } {
  const points: Vec3[] = [];
  for (const { piece, reversed } of chain) {
    const own = reversed ? [...pieces[piece]!.points].reverse() : pieces[piece]!.points;
    points.push(...(points.length === 0 ? own : own.slice(1)));
  }
  const first = chain[0]!;
  const last = chain[chain.length - 1]!;
  const firstPiece = pieces[first.piece]!;
  const lastPiece = pieces[last.piece]!;
  return {
    points,
    startDirection: first.reversed ? firstPiece.endDirection.negate() : firstPiece.startDirection,
    endDirection: last.reversed ? lastPiece.startDirection.negate() : lastPiece.endDirection,
  };
}

/**
 * Merges polylines with positional tolerance e and minimum piece length m:
 * stretches covered by longer pieces are dropped, meeting ends are welded and
 * their directions aligned, continuing pieces are joined, and (with m > 0) a
 * chain whose end meets another piece leaving backwards is lengthened by m.
 */
export function mergePolylines(polylines: readonly Polyline3d[], tolerance: number, minimumLength: number): Polyline3d[] {
  const e = Math.max(0, tolerance);
  const m = Math.max(0, minimumLength);
  const kept = uncoveredStretches(polylines, e, m);
  const pieces = kept.map(pieceOf);
  const groups = weldEnds(
    pieces,
    kept.map((polyline) => polyline.length),
    e,
  );
  const chains = joinChains(pieces, groups);
  const chainOf = new Map<number, number>();
  chains.forEach((chain, index) => chain.forEach(({ piece }) => chainOf.set(piece, index)));
  const groupOf = new Map<number, End[]>();
  for (const group of groups) for (const end of group) groupOf.set(endKey(end), group);
  return chains.map((chain, index) => {
    const joined = chainPolyline(pieces, chain);
    if (m > 0) {
      const first = chain[0]!;
      const last = chain[chain.length - 1]!;
      const chainEnds: [End, Vec3, boolean][] = [
        [{ piece: first.piece, atEnd: first.reversed }, joined.startDirection.negate(), false],
        [{ piece: last.piece, atEnd: !last.reversed }, joined.endDirection, true],
      ];
      for (const [end, out, atEnd] of chainEnds) {
        const turnsBack = (groupOf.get(endKey(end)) ?? []).some(
          (other) => chainOf.get(other.piece) !== index && outward(pieces, other).dot(out) > 0,
        );
        if (!turnsBack) continue;
        if (atEnd) joined.points.push(joined.points[joined.points.length - 1]!.addScaled(out, m));
        else joined.points.unshift(joined.points[0]!.addScaled(out, m));
      }
    }
    const polyline = Polyline3d.of(joined.points);
    polyline.startDirection = joined.startDirection;
    polyline.endDirection = joined.endDirection;
    return polyline;
  });
}
