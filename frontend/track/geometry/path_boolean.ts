// `pathBoolean`: difference, intersection, union, exclusive or and plain
// splitting of two paths under the even-odd rule, by fragments.
//
// 1. Each operand is prepared: short segments collapsed, arcs as cubics,
//    self-intersections split into loops, closing segments as plain lines.
// 2. The operands are split at their mutual crossings into fragments
//    (path_split.ts); a fragment lies wholly inside, outside or on the other.
// 3. A fragment off the other operand is kept by the inside test of the middle
//    of its first segment. A fragment that coincides with one of the other
//    operand (a shared edge) is kept once, as the first operand's copy, exactly
//    when the result lies on one side of it only (test points a small step to
//    either side). So A − B of squares sharing an edge stays the closed A,
//    and their union drops the shared edge.
// 4. The kept fragments are joined end to end into sub-paths.
import type { Vec2 } from "../../platform/core/vec2";
import { Box2 } from "../../platform/core/box";
import { Path2d } from "./path2d";
import { closedSubPath, collapsedSubPath, splitMutualIntersections, splitSelfIntersections } from "./path_split";
import { pointInPath } from "./point_in_path";
import { QuadTree } from "./quad_tree";
import { SubPath } from "./sub_path";

export type PathBooleanOperation = "difference" | "intersection" | "union" | "xor" | "none";

export type PathBooleanResult = { ok: true; path: Path2d } | { ok: false; error: string };

const COINCIDENT_SEARCH = 0.01;
const COINCIDENT_ENDS = 1e-9;
const COINCIDENT_MIDDLE = 1e-6;
const JOIN_DISTANCE = 0.1;
const CLOSED = 1e-9;

/** The even-odd region of a boolean from the inside flags of both operands. */
function inResult(operation: "difference" | "intersection" | "union", inA: boolean, inB: boolean): boolean {
  if (operation === "difference") return inA && !inB;
  if (operation === "intersection") return inA && inB;
  return inA || inB;
}

function isFinitePath(path: Path2d): boolean {
  return path.subPaths.every((sub) => sub.segments.every((s) => [s.a, s.b, s.bbox().lower, s.bbox().upper].every((p) => Number.isFinite(p.x) && Number.isFinite(p.y))));
}

/** The operand's sub-paths ready for splitting; undefined when a self-split was refused. */
function prepare(path: Path2d): SubPath[] | undefined {
  const out: SubPath[] = [];
  for (const sub of path.subPaths) {
    if (sub.segments.length === 0) continue;
    const split = splitSelfIntersections(collapsedSubPath(sub, 0.1).arcsToCubics());
    if (!split.complete) return undefined;
    out.push(...split.subPaths.map((s) => s.withoutClose()));
  }
  return out;
}

function sameSegments(a: SubPath, b: SubPath, reversed: boolean): boolean {
  const n = a.segments.length;
  for (let i = 0; i < n; i++) {
    const sa = a.segments[i]!;
    const sb = b.segments[reversed ? n - 1 - i : i]!;
    const [ba, bb] = reversed ? [sb.b, sb.a] : [sb.a, sb.b];
    if (sa.a.distance(ba) > COINCIDENT_ENDS || sa.b.distance(bb) > COINCIDENT_ENDS) return false;
    if (!(sa.isStraight() && sb.isStraight()) && sa.pointAt(0.5).distance(sb.pointAt(0.5)) > COINCIDENT_MIDDLE) return false;
  }
  return true;
}

/** Same number of segments, the same ends in the same or the reverse order, the same middles of curves. */
function coincide(a: SubPath, b: SubPath): boolean {
  if (a.segments.length !== b.segments.length) return false;
  return sameSegments(a, b, false) || sameSegments(a, b, true);
}

function boxOfEnds(fragments: readonly SubPath[]): Box2 {
  const box = new Box2();
  for (const f of fragments) box.addPoint(f.start!).addPoint(f.end!);
  return box.grow(1);
}

/** For every first-operand fragment, the index of a second-operand fragment it coincides with. */
function coincidentPartners(first: readonly SubPath[], second: readonly SubPath[]): Map<number, number> {
  const partners = new Map<number, number>();
  if (second.length === 0 || first.length === 0) return partners;
  const ends = new QuadTree<{ index: number; p: Vec2 }>(boxOfEnds([...first, ...second]), (item) => item.p);
  second.forEach((f, index) => {
    ends.insert({ index, p: f.start! });
    ends.insert({ index, p: f.end! });
  });
  const taken = new Set<number>();
  first.forEach((f, i) => {
    for (const candidate of ends.within(f.start!, COINCIDENT_SEARCH)) {
      if (taken.has(candidate.index) || !coincide(f, second[candidate.index]!)) continue;
      partners.set(i, candidate.index);
      taken.add(candidate.index);
      return;
    }
  });
  return partners;
}

function firstMiddle(fragment: SubPath): { point: Vec2; normal: Vec2; length: number } {
  const segment = fragment.segments[0]!;
  return { point: segment.pointAt(0.5), normal: segment.normalAt(0.5), length: segment.length() };
}

function selectFragments(operation: "difference" | "intersection" | "union", a: Path2d, b: Path2d, first: readonly SubPath[], second: readonly SubPath[]): SubPath[] {
  const inside = (path: Path2d, p: Vec2) => pointInPath(path, p).inside;
  const step = Math.min(0.1, Math.max(1e-9, 1e-4 * Math.max(a.bbox().diagonal(), b.bbox().diagonal())));
  const partners = coincidentPartners(first, second);
  const partnered = new Set(partners.values());
  const kept: SubPath[] = [];
  first.forEach((fragment, i) => {
    const { point, normal, length } = firstMiddle(fragment);
    if (partners.has(i)) {
      const offset = Math.min(step, length / 4);
      const left = point.addScaled(normal, offset);
      const right = point.addScaled(normal, -offset);
      if (inResult(operation, inside(a, left), inside(b, left)) !== inResult(operation, inside(a, right), inside(b, right))) kept.push(fragment);
      return;
    }
    const inB = inside(b, point);
    if (operation === "intersection" ? inB : !inB) kept.push(fragment);
  });
  second.forEach((fragment, i) => {
    if (partnered.has(i)) return;
    const inA = inside(a, firstMiddle(fragment).point);
    if (operation === "union" ? !inA : inA) kept.push(fragment);
  });
  return kept;
}

interface Piece {
  sub: SubPath;
  alive: boolean;
}

/** Joins fragments end to end (nearest candidate within 0.1); loops come out closed. */
export function joinFragments(fragments: readonly SubPath[]): SubPath[] {
  const usable = fragments.filter((f) => f.segments.length > 0);
  if (usable.length === 0) return [];
  const box = boxOfEnds(usable);
  const starts = new QuadTree<Piece>(box, (piece) => piece.sub.start!);
  const ends = new QuadTree<Piece>(box, (piece) => piece.sub.end!);
  const queue: Piece[] = usable.map((sub) => ({ sub, alive: true }));
  for (const piece of queue) {
    starts.insert(piece);
    ends.insert(piece);
  }
  const out: SubPath[] = [];
  while (queue.length > 0) {
    const piece = queue.pop()!;
    if (!piece.alive) continue;
    const sub = piece.sub;
    const start = sub.start!;
    const end = sub.end!;
    if (start.distance(end) <= CLOSED) {
      piece.alive = false;
      out.push(closedSubPath(sub.segments));
      continue;
    }
    let best: { distance: number; join: () => SubPath; other: Piece } | undefined;
    const consider = (candidates: Piece[], at: Vec2, point: (p: Piece) => Vec2, join: (other: SubPath) => SubPath) => {
      for (const other of candidates) {
        if (other === piece || !other.alive) continue;
        const distance = point(other).distance(at);
        if (best === undefined || distance < best.distance) best = { distance, other, join: () => join(other.sub) };
      }
    };
    consider(starts.within(end, JOIN_DISTANCE), end, (p) => p.sub.start!, (other) => appended(sub, other));
    consider(ends.within(end, JOIN_DISTANCE), end, (p) => p.sub.end!, (other) => appended(sub, other.reverse()));
    consider(ends.within(start, JOIN_DISTANCE), start, (p) => p.sub.end!, (other) => appended(other, sub));
    consider(starts.within(start, JOIN_DISTANCE), start, (p) => p.sub.start!, (other) => appended(other.reverse(), sub));
    piece.alive = false;
    if (best === undefined) {
      // A chain whose own ends meet within the join distance is a loop with a tiny gap.
      out.push(start.distance(end) <= JOIN_DISTANCE && sub.segments.length > 1 ? closedSubPath(sub.segments) : sub);
      continue;
    }
    best.other.alive = false;
    const joined: Piece = { sub: best.join(), alive: true };
    starts.insert(joined);
    ends.insert(joined);
    queue.push(joined);
  }
  for (const sub of out) sub.checkConsistency();
  return out;
}

function appended(head: SubPath, tail: SubPath): SubPath {
  const joined = head.clone();
  joined.append(tail);
  return joined;
}

function failure(error: string): PathBooleanResult {
  return { ok: false, error: `pathBoolean: ${error}` };
}

/**
 * The boolean of two paths under the even-odd rule: "difference" A − B (the
 * default), "intersection", "union", "xor" (A − B joined with B − A) or
 * "none" (every fragment as its own sub-path). Fails, leaving nothing
 * half-done, when a coordinate is not finite or a split reaches its cap.
 */
export function pathBoolean(a: Path2d, b: Path2d, operation: PathBooleanOperation = "difference"): PathBooleanResult {
  if (!isFinitePath(a) || !isFinitePath(b)) return failure("a coordinate is not a finite number");
  if (operation === "xor") {
    const ab = pathBoolean(a, b, "difference");
    if (!ab.ok) return ab;
    const ba = pathBoolean(b, a, "difference");
    if (!ba.ok) return ba;
    return { ok: true, path: Path2d.of([...ab.path.subPaths, ...ba.path.subPaths]) };
  }
  const first = prepare(a);
  const second = prepare(b);
  if (first === undefined || second === undefined) return failure("too many self-intersections");
  const split = splitMutualIntersections(first, second);
  if (!split.complete) return failure("too many intersections");
  if (operation === "none") return { ok: true, path: Path2d.of([...split.first, ...split.second]) };
  const kept = selectFragments(operation, Path2d.of(first), Path2d.of(second), split.first, split.second);
  return { ok: true, path: Path2d.of(joinFragments(kept)) };
}
