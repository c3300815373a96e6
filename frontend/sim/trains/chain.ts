// The distance constraints that hold a train's axles together, and their
// relaxation along the track: passes alternate from the leading end and from
// the other end; each link moves one of its two followers along the track by
// a trial search (growing steps, then bisection) until the straight distance
// between them lies within the link's range.
import { TrackPosition } from "./track_position";
import type { Follower, TrainMover } from "./train_mover";

/** Allowed straight distance between two neighbouring followers; min = max is rigid. */
export interface ChainLink {
  min: number;
  max: number;
}

export interface LinkResult {
  /** Distance outside min..max after relaxing. */
  violation: number;
  /** Distance beyond max seen in the last pass that started at the leading end (never below 0). */
  overstretch: number;
  distance: number;
}

export const CHAIN_TOLERANCE = 0.5;
const PASSES = 4;
const BISECTIONS = 18;
const GROWTH = 1.8;
const TRIES = 24;

function gap(a: Follower, b: Follower): number {
  // The positions alone: a trial move asks for no direction.
  return a.position.point.distance(b.position.point);
}

function outside(distance: number, link: ChainLink): number {
  return distance - Math.min(Math.max(distance, link.min), link.max);
}

/**
 * The places of one relaxation's trial moves: the trial being tried and the
 * best one so far, each a follower copied from the moving one (one pair a
 * relaxation, not a copy a trial).
 */
class Trials {
  readonly tried: Follower = { position: new TrackPosition(undefined, 0), derailed: false };
  triedMove = 0;
  triedGap = 0;
  triedError = 0;
  readonly best: Follower = { position: new TrackPosition(undefined, 0), derailed: false };
  bestMove = 0;
  bestGap = 0;
  bestError = 0;
  hasBest = false;

  /** Tries `moving` moved along the track by sign × move: where it ends and the distance error it leaves. */
  attempt(fixed: Follower, moving: Follower, move: number, sign: number, target: number, mover: TrainMover): void {
    const tried = this.tried;
    tried.position.copyFrom(moving.position);
    tried.derailed = moving.derailed;
    mover.move(tried, sign * move);
    this.triedMove = move;
    this.triedGap = gap(fixed, tried);
    this.triedError = this.triedGap - target;
  }

  keepTried(): void {
    this.best.position.copyFrom(this.tried.position);
    this.best.derailed = this.tried.derailed;
    this.bestMove = this.triedMove;
    this.bestGap = this.triedGap;
    this.bestError = this.triedError;
    this.hasBest = true;
  }

  /** Growing trial moves in one direction, then bisection once the error changes sign; whether a best move was found. */
  search(fixed: Follower, moving: Follower, excess: number, target: number, sign: number, mover: TrainMover): boolean {
    const limit = 4 * Math.abs(excess) + target + 10 * CHAIN_TOLERANCE;
    let step = Math.min(Math.abs(excess), limit);
    this.hasBest = false;
    let inside = 0;
    for (let tries = 0; tries < TRIES; tries++) {
      this.attempt(fixed, moving, step, sign, target, mover);
      if (Math.abs(this.triedError) <= CHAIN_TOLERANCE) {
        this.keepTried();
        return true;
      }
      if (Math.sign(this.triedError) !== Math.sign(excess)) {
        let low = inside;
        let high = step;
        this.keepTried();
        for (let k = 0; k < BISECTIONS; k++) {
          this.attempt(fixed, moving, (low + high) / 2, sign, target, mover);
          if (Math.abs(this.triedError) < Math.abs(this.bestError)) this.keepTried();
          if (Math.sign(this.triedError) === Math.sign(excess)) low = this.triedMove;
          else high = this.triedMove;
        }
        return true;
      }
      if (Math.abs(this.triedError) < Math.abs(this.hasBest ? this.bestError : excess)) this.keepTried();
      inside = step;
      if (this.tried.position.blocked || step >= limit) break;
      step = Math.min(step * GROWTH, limit);
    }
    return this.hasBest;
  }

  /**
   * Moves `moving` along the track so that its straight distance to `fixed` lies
   * in the link's range. `nearerSign` tells which way along the track brings the
   * moving follower nearer to the fixed one. The trial that is taken is the
   * follower's new place: it is not moved a second time. Answers the
   * straight distance between the two afterwards (as `gap` gives it, which
   * does not depend on the order of the two).
   */
  satisfy(fixed: Follower, moving: Follower, link: ChainLink, nearerSign: number, mover: TrainMover): number {
    const distance = gap(fixed, moving);
    const excess = outside(distance, link);
    if (Math.abs(excess) <= CHAIN_TOLERANCE) return distance;
    const target = distance - excess;
    const sign = excess > 0 ? nearerSign : -nearerSign;
    let found = this.search(fixed, moving, excess, target, sign, mover);
    if ((!found || Math.abs(this.bestError) >= Math.abs(excess)) && excess > 0) found = this.search(fixed, moving, excess, target, -sign, mover);
    if (!found || Math.abs(this.bestError) >= Math.abs(excess)) return distance;
    moving.position.copyFrom(this.best.position);
    moving.derailed = this.best.derailed;
    return this.bestGap;
  }
}

/**
 * Relaxes the chain. Followers run from the train's front (index 0) to its
 * rear, link i joins follower i and i + 1; the first pass starts at the
 * leading end (`fromFront`). The results per link go into `results` (its
 * entries are reused from step to step), which is returned.
 */
export function relaxChain(
  followers: readonly Follower[],
  links: readonly ChainLink[],
  mover: TrainMover,
  fromFront: boolean,
  results: LinkResult[] = [],
): LinkResult[] {
  results.length = Math.min(results.length, links.length);
  for (let i = 0; i < links.length; i++) {
    const result = results[i];
    if (result === undefined) results.push({ violation: 0, overstretch: 0, distance: 0 });
    else result.overstretch = 0;
  }
  const trials = new Trials();
  for (let pass = 0; pass < PASSES; pass++) {
    const leadingPass = pass % 2 === 0;
    const frontPass = leadingPass === fromFront;
    let largest = 0;
    for (let k = 0; k < links.length; k++) {
      const i = frontPass ? k : links.length - 1 - k;
      const link = links[i]!;
      const front = followers[i]!;
      const rear = followers[i + 1]!;
      // A rear follower comes nearer by moving forward, a front one by moving back.
      const after = frontPass ? trials.satisfy(front, rear, link, +1, mover) : trials.satisfy(rear, front, link, -1, mover);
      // The link's distance stands until a later pass moves one of its two: it is the one at the end.
      results[i]!.distance = after;
      if (leadingPass) results[i]!.overstretch = Math.max(0, after - link.max);
      largest = Math.max(largest, Math.abs(outside(after, link)));
    }
    if (largest <= CHAIN_TOLERANCE) break;
  }
  for (let i = 0; i < links.length; i++) {
    const result = results[i]!;
    result.violation = Math.abs(outside(result.distance, links[i]!));
  }
  return results;
}
