// The distance constraints that hold a train's axles together, and their
// relaxation along the track: passes alternate from the leading end and from
// the other end; each link moves one of its two followers along the track by
// a trial search (growing steps, then bisection) until the straight distance
// between them lies within the link's range.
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
  return a.position.pose.position.distance(b.position.pose.position);
}

function outside(distance: number, link: ChainLink): number {
  return distance - Math.min(Math.max(distance, link.min), link.max);
}

function trial(follower: Follower, distance: number, mover: TrainMover): Follower {
  const copy: Follower = { position: follower.position.clone(), derailed: follower.derailed };
  mover.move(copy, distance);
  return copy;
}

/** A trial move along the track: how far, the distance error it leaves, and the follower where it ends. */
interface Trial {
  move: number;
  error: number;
  follower: Follower;
}

/**
 * Moves `moving` along the track so that its straight distance to `fixed` lies
 * in the link's range. `forward` tells which way along the track brings the
 * moving follower nearer to the fixed one. The trial that is taken is the
 * follower's new place: it is not moved a second time.
 */
function satisfy(fixed: Follower, moving: Follower, link: ChainLink, nearerSign: number, mover: TrainMover): void {
  const distance = gap(fixed, moving);
  const excess = outside(distance, link);
  if (Math.abs(excess) <= CHAIN_TOLERANCE) return;
  const target = distance - excess;
  const attempt = (move: number, sign: number): Trial => {
    const follower = trial(moving, sign * move, mover);
    return { move, error: gap(fixed, follower) - target, follower };
  };
  const search = (sign: number): Trial | undefined => {
    const limit = 4 * Math.abs(excess) + target + 10 * CHAIN_TOLERANCE;
    let step = Math.min(Math.abs(excess), limit);
    let best: Trial | undefined;
    let inside = 0;
    for (let tries = 0; tries < TRIES; tries++) {
      const tried = attempt(step, sign);
      if (Math.abs(tried.error) <= CHAIN_TOLERANCE) return tried;
      if (Math.sign(tried.error) !== Math.sign(excess)) {
        let low = inside;
        let high = step;
        best = tried;
        for (let k = 0; k < BISECTIONS; k++) {
          const middle = attempt((low + high) / 2, sign);
          if (Math.abs(middle.error) < Math.abs(best.error)) best = middle;
          if (Math.sign(middle.error) === Math.sign(excess)) low = middle.move;
          else high = middle.move;
        }
        return best;
      }
      if (Math.abs(tried.error) < Math.abs(best?.error ?? excess)) best = tried;
      inside = step;
      if (tried.follower.position.blocked || step >= limit) break;
      step = Math.min(step * GROWTH, limit);
    }
    return best;
  };
  const sign = excess > 0 ? nearerSign : -nearerSign;
  let found = search(sign);
  if ((found === undefined || Math.abs(found.error) >= Math.abs(excess)) && excess > 0) found = search(-sign);
  if (found === undefined || Math.abs(found.error) >= Math.abs(excess)) return;
  moving.position.copyFrom(found.follower.position);
  moving.derailed = found.follower.derailed;
}

/**
 * Relaxes the chain. Followers run from the train's front (index 0) to its
 * rear, link i joins follower i and i + 1; the first pass starts at the
 * leading end (`fromFront`).
 */
export function relaxChain(followers: readonly Follower[], links: readonly ChainLink[], mover: TrainMover, fromFront: boolean): LinkResult[] {
  const overstretch = links.map(() => 0);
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
      if (frontPass) satisfy(front, rear, link, +1, mover);
      else satisfy(rear, front, link, -1, mover);
      const after = gap(front, rear);
      if (leadingPass) overstretch[i] = Math.max(0, after - link.max);
      largest = Math.max(largest, Math.abs(outside(after, link)));
    }
    if (largest <= CHAIN_TOLERANCE) break;
  }
  return links.map((link, i) => {
    const distance = gap(followers[i]!, followers[i + 1]!);
    return { violation: Math.abs(outside(distance, link)), overstretch: overstretch[i]!, distance };
  });
}
