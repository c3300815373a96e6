// Offset limits of a sweep: per frame the range of profile x that stays on
// this side of the centre of every bend, so that profiles do not fold inside
// tight curves. Straight runs are skipped and take limits interpolated along
// the arc length between the frames that bend.
import type { Vec3 } from "../../../platform/core/vec3";
import type { SweepFrames } from "./sweep_frames";

export interface OffsetLimit {
  left: number;
  right: number;
}

const FURTHEST_WINDOW = 32;
const NEARLY_OPPOSITE = 1.9;

function bendRadius(meanLength: number, turn: number): number {
  return meanLength / (2 * Math.asin(Math.min(1, turn / 2)));
}

/** Narrows the limit for a bend from direction a into direction b over the mean length, seen with the frame's right axis. */
function narrow(limit: OffsetLimit, a: Vec3, b: Vec3, meanLength: number, right: Vec3): boolean {
  const difference = b.sub(a);
  const turn = difference.length();
  if (turn > NEARLY_OPPOSITE) return false;
  if (turn <= 1e-12) return true;
  const sideways = difference.dot(right);
  const radius = bendRadius(meanLength, turn);
  if (sideways > 0.5 * turn) limit.right = Math.min(limit.right, radius);
  else if (sideways < -0.5 * turn) limit.left = Math.max(limit.left, -radius);
  return true;
}

/** Frames on straight runs: within 1e-6 of the path's bounds diagonal of the chord between their neighbours, along their right axis. */
function straightFrames(sampled: SweepFrames): boolean[] {
  const { frames, closed } = sampled;
  const n = frames.length;
  let low = frames[0]!.position;
  let high = frames[0]!.position;
  for (const f of frames) {
    low = low.min(f.position);
    high = high.max(f.position);
  }
  const tolerance = 1e-6 * high.distance(low);
  return frames.map((f, i) => {
    if (!closed && (i === 0 || i === n - 1)) return false;
    const a = frames[(i - 1 + n) % n]!.position;
    const b = frames[(i + 1) % n]!.position;
    const chord = b.sub(a);
    const t = chord.lengthSquared() > 0 ? f.position.sub(a).dot(chord) / chord.lengthSquared() : 0;
    const offset = f.position.sub(a.addScaled(chord, t));
    return Math.abs(offset.dot(f.right)) <= tolerance;
  });
}

/** The limits of every frame. */
export function offsetLimits(sampled: SweepFrames): OffsetLimit[] {
  const { frames, closed } = sampled;
  const n = frames.length;
  const limits: OffsetLimit[] = frames.map(() => ({ left: -Infinity, right: Infinity }));
  if (n < 2) return limits;
  const straight = straightFrames(sampled);
  const kept = frames.map((_, i) => i).filter((i) => !straight[i]);
  const m = kept.length;
  const at = (k: number) => frames[kept[((k % m) + m) % m]!]!;
  // Chord lengths summed along the kept frames, one further turn on closed paths.
  const cumulative = [0];
  for (let k = 1; k <= 2 * m; k++) cumulative.push(cumulative[k - 1]! + at(k).position.distance(at(k - 1).position));
  const arcBetween = (k0: number, k1: number) => {
    const shift = k0 < 0 ? m * Math.ceil(-k0 / m) : 0;
    return cumulative[k1 + shift]! - cumulative[k0 + shift]!;
  };
  const window = Math.min(Math.max(m - 2, 1), FURTHEST_WINDOW);
  kept.forEach((index, k) => {
    const f = frames[index]!;
    const limit = limits[index]!;
    const isStart = !closed && k === 0;
    const isEnd = !closed && k === m - 1;
    for (let step = 1; step <= window; step++) {
      if (!closed && ((k - step < 0 && !isStart) || (k + step > m - 1 && !isEnd))) break;
      if (isStart && isEnd) break;
      let incoming: Vec3;
      let outgoing: Vec3;
      let mean: number;
      if (isStart) {
        if (k + step > m - 1) break;
        incoming = sampled.startDirection;
        outgoing = at(k + step).position.sub(f.position).normalize();
        mean = arcBetween(k, k + step) / 2;
      } else if (isEnd) {
        if (k - step < 0) break;
        incoming = f.position.sub(at(k - step).position).normalize();
        outgoing = sampled.endDirection;
        mean = arcBetween(k - step, k) / 2;
      } else {
        incoming = f.position.sub(at(k - step).position).normalize();
        outgoing = at(k + step).position.sub(f.position).normalize();
        mean = (arcBetween(k - step, k) + arcBetween(k, k + step)) / 2;
      }
      if (!narrow(limit, incoming, outgoing, mean, f.right)) break;
    }
  });
  // Frames of straight runs: interpolated along the arc length between the kept frames around them.
  if (m === 0) return limits;
  const lerp = (a: number, b: number, t: number) => (Number.isFinite(a) && Number.isFinite(b) ? a + (b - a) * t : a === b ? a : Math.abs(a) > Math.abs(b) ? a : b);
  for (let i = 0; i < n; i++) {
    if (!straight[i]) continue;
    let before = i;
    while (straight[before] && (closed || before > 0)) before = (before - 1 + n) % n;
    let after = i;
    while (straight[after] && (closed || after < n - 1)) after = (after + 1) % n;
    const s = frames[i]!.s;
    const s0 = frames[before]!.s;
    let s1 = frames[after]!.s;
    let si = s;
    if (s1 < s0) s1 += sampled.length;
    if (si < s0) si += sampled.length;
    const t = s1 > s0 ? (si - s0) / (s1 - s0) : 0;
    limits[i] = { left: lerp(limits[before]!.left, limits[after]!.left, t), right: lerp(limits[before]!.right, limits[after]!.right, t) };
  }
  return limits;
}
