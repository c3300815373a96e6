// Splitting sub-paths at intersections: two lists against each other (the
// fragments of a path boolean), one list against itself, and one sub-path at
// its self-intersections (cut into loops without self-intersections).
//
// All crossings of one call are found first (candidate segment pairs from a
// sweep over their boxes), then every segment is cut at once. A crossing's
// split point q is the midpoint of the two segments' points there; a segment
// whose end lies within the tolerance of q has that end (and its neighbour's)
// moved to q instead of being cut, so both sides of a crossing meet at
// exactly the same point. A run whose crossings exceed its cap is refused
// (`complete` false, the sub-paths returned unsplit): callers must not take
// a partial split for a result.
import type { Vec2 } from "../../platform/core/vec2";
import { forEachOverlappingPair } from "./box_pairs";
import { Path2d } from "./path2d";
import { CloseSegment, type CurveSegment } from "./segment";
import { intersectSegments } from "./segment_intersections";
import { SubPath } from "./sub_path";

export interface MutualSplit {
  first: SubPath[];
  second: SubPath[];
  /** False when the crossing cap was reached and nothing was split. */
  complete: boolean;
}

export interface SelfSplit {
  subPaths: SubPath[];
  complete: boolean;
}

/** Ends closer than this make a chain a loop. */
const LOOP_CLOSURE = 1e-9;
/** Parameter slack of the line intersections, so that touching ends are found. */
const PARAMETER_SLACK = 1e-9;

interface Chain {
  segments: CurveSegment[];
  loop: boolean;
}

interface CutEvent {
  t: number;
  q: Vec2;
}

interface SegmentRef {
  chain: number;
  index: number;
}

/** A sub-path's segments with its closing segment as a plain line, and whether its ends meet. */
function chainOf(sub: SubPath): Chain {
  const segments = sub.withoutClose().segments;
  const start = segments[0]?.a;
  const end = segments[segments.length - 1]?.b;
  return { segments, loop: start !== undefined && end !== undefined && (sub.closed || start.distance(end) <= LOOP_CLOSURE) };
}

/** A closed sub-path of the segments: the last line becomes the closing segment. */
export function closedSubPath(segments: readonly CurveSegment[]): SubPath {
  const out = [...segments];
  const last = out[out.length - 1];
  if (last === undefined) return new SubPath();
  const start = out[0]!.a;
  if (last.kind === "line") out[out.length - 1] = new CloseSegment(last.a, start);
  else if (last.kind !== "close") out.push(new CloseSegment(last.b, start));
  return new SubPath(out);
}

/** Segments shorter than the threshold collapsed (their neighbours meet in the middle). */
export function collapsedSubPath(sub: SubPath, threshold: number): SubPath {
  const copy = sub.clone();
  Path2d.of([copy]).collapseShortSegments(threshold);
  return copy;
}

class CutPlan {
  private readonly events: CutEvent[][][];
  crossings = 0;

  constructor(private readonly chains: readonly Chain[]) {
    this.events = chains.map((chain) => chain.segments.map(() => []));
  }

  add(ref: SegmentRef, t: number, q: Vec2): void {
    this.events[ref.chain]![ref.index]!.push({ t, q });
  }

  /** Every chain cut at its events: the pieces between cut points (a loop is rotated to start at a cut). */
  pieces(tolerance: number): CurveSegment[][][] {
    return this.chains.map((chain, c) => cutChain(chain, this.events[c]!, tolerance));
  }
}

function cutChain(chain: Chain, events: readonly CutEvent[][], tolerance: number): CurveSegment[][] {
  const segments = chain.segments;
  const n = segments.length;
  const vertices: Vec2[] = segments.map((s) => s.a);
  vertices.push(segments[n - 1]!.b);
  const snapped = new Map<number, Vec2>();
  const interior: CutEvent[][] = segments.map(() => []);
  const snap = (k: number, q: Vec2) => {
    const index = chain.loop && k === n ? 0 : k;
    if (!snapped.has(index)) snapped.set(index, q);
  };
  events.forEach((list, k) => {
    const segment = segments[k]!;
    for (const event of list) {
      if (event.q.distance(segment.a) <= tolerance) snap(k, event.q);
      else if (event.q.distance(segment.b) <= tolerance) snap(k + 1, event.q);
      else interior[k]!.push(event);
    }
  });
  const vertexAt = (k: number): Vec2 => snapped.get(chain.loop && k === n ? 0 : k) ?? vertices[k]!;
  const out: CurveSegment[] = [];
  const cuts: number[] = [];
  for (let k = 0; k < n; k++) {
    if (snapped.has(k)) cuts.push(out.length);
    const segment = segments[k]!;
    const splits = interior[k]!.sort((x, y) => x.t - y.t).filter((e, i, all) => i === 0 || e.q.distance(all[i - 1]!.q) > tolerance);
    let t0 = 0;
    let start = vertexAt(k);
    for (const split of splits) {
      out.push(segment.subSegment(t0, split.t).withEnds(start, split.q));
      cuts.push(out.length);
      t0 = split.t;
      start = split.q;
    }
    out.push((t0 === 0 ? segment : segment.subSegment(t0, 1)).withEnds(start, vertexAt(k + 1)));
  }
  if (!chain.loop && snapped.has(n)) cuts.push(out.length);
  const unique = [...new Set(cuts)].filter((c) => chain.loop || (c > 0 && c < out.length)).sort((x, y) => x - y);
  if (unique.length === 0) return [out];
  if (!chain.loop) {
    const pieces: CurveSegment[][] = [];
    let from = 0;
    for (const cut of [...unique, out.length]) {
      if (cut > from) pieces.push(out.slice(from, cut));
      from = cut;
    }
    return pieces;
  }
  const first = unique[0]! % out.length;
  const rotated = [...out.slice(first), ...out.slice(0, first)];
  const shifted = unique.map((c) => (c - first + out.length) % out.length).sort((x, y) => x - y);
  const pieces: CurveSegment[][] = [];
  for (let i = 0; i < shifted.length; i++) {
    const from = shifted[i]!;
    const to = i + 1 < shifted.length ? shifted[i + 1]! : rotated.length;
    if (to > from) pieces.push(rotated.slice(from, to));
  }
  return pieces;
}

interface SearchRules {
  tolerance: number;
  /** Whether two chains are tested against each other. */
  pairs: (c1: number, c2: number) => boolean;
  /** Whether a chain is tested against itself. */
  self: boolean;
  /** Largest number of crossings accepted. */
  cap: number;
}

function isChainEnd(chain: Chain, p: Vec2, tolerance: number): boolean {
  const segments = chain.segments;
  return segments[0]!.a.distance(p) <= tolerance || segments[segments.length - 1]!.b.distance(p) <= tolerance;
}

/** Finds the crossings and collects the cut events; false when the cap is passed. */
function planCuts(chains: readonly Chain[], rules: SearchRules, plan: CutPlan): boolean {
  const refs: SegmentRef[] = [];
  chains.forEach((chain, c) => chain.segments.forEach((_, index) => refs.push({ chain: c, index })));
  const boxes = refs.map((ref) => chains[ref.chain]!.segments[ref.index]!.bbox());
  let refused = false;
  forEachOverlappingPair(boxes, rules.tolerance, (i, j) => {
    if (refused) return;
    const r1 = refs[i]!;
    const r2 = refs[j]!;
    const sameChain = r1.chain === r2.chain;
    if (sameChain ? !rules.self || r1.index === r2.index : !rules.pairs(r1.chain, r2.chain)) return;
    const chain1 = chains[r1.chain]!;
    const chain2 = chains[r2.chain]!;
    const s1 = chain1.segments[r1.index]!;
    const s2 = chain2.segments[r2.index]!;
    for (const hit of intersectSegments(s1, s2, PARAMETER_SLACK)) {
      const p1 = s1.pointAt(hit.t);
      const p2 = s2.pointAt(hit.u);
      const q = p1.lerp(p2, 0.5);
      if (sameChain ? isNeighbourJoint(chain1, r1.index, r2.index, q, rules.tolerance) : isChainEnd(chain1, q, rules.tolerance) && isChainEnd(chain2, q, rules.tolerance)) continue;
      if (++plan.crossings > rules.cap) {
        refused = true;
        return;
      }
      plan.add(r1, hit.t, q);
      plan.add(r2, hit.u, q);
    }
  });
  return !refused;
}

/** The joint two neighbouring segments of one chain share is no crossing. */
function isNeighbourJoint(chain: Chain, i: number, j: number, q: Vec2, tolerance: number): boolean {
  const lo = Math.min(i, j);
  const hi = Math.max(i, j);
  const segments = chain.segments;
  if (hi === lo + 1 && q.distance(segments[lo]!.b) <= tolerance) return true;
  return chain.loop && lo === 0 && hi === segments.length - 1 && q.distance(segments[0]!.a) <= tolerance;
}

function totalSegments(subs: readonly SubPath[]): number {
  return subs.reduce((sum, s) => sum + s.segments.length, 0);
}

/**
 * Splits the sub-paths of two lists at their mutual crossings (tolerance t,
 * default 0.001); pieces shorter than 0.1 are collapsed. At most
 * (2 + segments of the first) × (2 + segments of the second) crossings.
 */
export function splitMutualIntersections(first: readonly SubPath[], second: readonly SubPath[], tolerance = 0.001): MutualSplit {
  const usable = (subs: readonly SubPath[]) => subs.filter((s) => s.segments.length > 0);
  const a = usable(first);
  const b = usable(second);
  const chains = [...a, ...b].map(chainOf);
  const plan = new CutPlan(chains);
  const cap = (2 + totalSegments(a)) * (2 + totalSegments(b));
  const complete = planCuts(chains, { tolerance, pairs: (c1, c2) => c1 < a.length !== c2 < a.length, self: false, cap }, plan);
  if (!complete) {
    console.error("max iterations reached, fail ", plan.crossings);
    return { first: a.map((s) => s.withoutClose()), second: b.map((s) => s.withoutClose()), complete };
  }
  const pieces = plan.pieces(tolerance).map((list) => list.map((segments) => collapsedSubPath(new SubPath(segments), 0.1)));
  return { first: pieces.slice(0, a.length).flat(), second: pieces.slice(a.length).flat(), complete };
}

/** Splits the fragments of one list at their crossings with each other (tolerance 1e-6, at most (total segments)² crossings). */
export function splitSelfFragments(fragments: readonly SubPath[], tolerance = 1e-6): SelfSplit {
  const usable = fragments.filter((s) => s.segments.length > 0);
  const chains = usable.map(chainOf);
  const plan = new CutPlan(chains);
  const total = totalSegments(usable);
  const complete = planCuts(chains, { tolerance, pairs: () => true, self: false, cap: total * total }, plan);
  if (!complete) {
    console.error("splitSelfFragments : Max iterations reached, fail");
    return { subPaths: usable.map((s) => s.withoutClose()), complete };
  }
  return { subPaths: plan.pieces(tolerance).flat().map((segments) => new SubPath(segments)), complete };
}

function pointKey(p: Vec2): string {
  return `${p.x},${p.y}`;
}

/** Cuts the loops out of a chain whose crossings are shared vertices: every repeated vertex closes a loop. */
function extractLoops(segments: readonly CurveSegment[]): { loops: CurveSegment[][]; rest: CurveSegment[] } {
  const loops: CurveSegment[][] = [];
  const stack: CurveSegment[] = [];
  const seen = new Map<string, number>([[pointKey(segments[0]!.a), 0]]);
  for (const segment of segments) {
    stack.push(segment);
    const key = pointKey(segment.b);
    const at = seen.get(key);
    if (at === undefined) {
      seen.set(key, stack.length);
      continue;
    }
    const loop = stack.splice(at);
    for (const s of loop.slice(0, -1)) seen.delete(pointKey(s.b));
    loops.push(loop);
  }
  return { loops, rest: stack };
}

/**
 * Splits one sub-path at its self-intersections (tolerance 0.01) into
 * sub-paths without any: each loop cut out at a crossing becomes a closed
 * sub-path; what remains keeps the sub-path's own closedness. At most
 * 20 n² crossings.
 */
export function splitSelfIntersections(sub: SubPath): SelfSplit {
  const collapsed = collapsedSubPath(sub, 0.02);
  if (collapsed.segments.length === 0) return { subPaths: [], complete: true };
  const chain = chainOf(collapsed);
  const plan = new CutPlan([chain]);
  const n = chain.segments.length;
  const complete = planCuts([chain], { tolerance: 0.01, pairs: () => false, self: true, cap: 20 * n * n }, plan);
  if (!complete) {
    console.error("max iterations reached, fail ", plan.crossings);
    return { subPaths: [collapsed], complete };
  }
  if (plan.crossings === 0) return { subPaths: [collapsed], complete };
  const cut = plan.pieces(0.01)[0]!.flat();
  const { loops, rest } = extractLoops(cut);
  const out = loops.map((loop) => collapsedSubPath(closedSubPath(loop), 0.02));
  if (rest.length > 0) out.push(collapsedSubPath(chain.loop ? closedSubPath(rest) : new SubPath(rest), 0.02));
  return { subPaths: out.filter((s) => s.segments.length > 0), complete };
}
