// Slope limiting of evenly sampled profiles (heights along a track, terrain
// sections): the change between neighbours is kept within the maximum slope
// times the sample step.

const MAX_PASSES = 8;
const LEVEL_STEPS = 64;

/** One pass over the list clamping each value to its predecessor in the walking direction; answers whether it changed anything. */
function clampPass(values: number[], limit: number, forward: boolean): boolean {
  let changed = false;
  const n = values.length;
  for (let k = 1; k < n; k++) {
    const i = forward ? k : n - 1 - k;
    const previous = values[forward ? i - 1 : i + 1]!;
    const clamped = Math.min(previous + limit, Math.max(previous - limit, values[i]!));
    if (clamped !== values[i]) {
      values[i] = clamped;
      changed = true;
    }
  }
  return changed;
}

/** Alternating passes, at most eight, beginning with the given direction, until a pass changes nothing. */
function relax(values: number[], limit: number, forwardFirst: boolean): number[] {
  for (let pass = 0; pass < MAX_PASSES; pass++) {
    const forward = pass % 2 === 0 ? forwardFirst : !forwardFirst;
    if (!clampPass(values, limit, forward)) break;
  }
  return values;
}

function slopeLimit(step: number, maxSlope: number): number | undefined {
  const limit = Math.abs(maxSlope * step);
  return Number.isFinite(limit) ? limit : undefined;
}

/**
 * Limits the change between neighbours (samples `step` apart) to maxSlope × step:
 * one copy relaxed from the start, one from the end, averaged so that neither
 * end is favoured.
 */
export function limitSlope(values: readonly number[], step: number, maxSlope: number): number[] {
  const limit = slopeLimit(step, maxSlope);
  if (limit === undefined || values.length < 2) return [...values];
  const fromStart = relax([...values], limit, true);
  const fromEnd = relax([...values], limit, false);
  return fromStart.map((value, i) => (value + fromEnd[i]!) / 2);
}

/** The lowest profile within the slope that is nowhere below the values, or (below) the highest nowhere above them. */
function envelope(values: readonly number[], limit: number, above: boolean): number[] {
  const out = [...values];
  const n = out.length;
  for (let i = 1; i < n; i++) out[i] = above ? Math.max(out[i]!, out[i - 1]! - limit) : Math.min(out[i]!, out[i - 1]! + limit);
  for (let i = n - 2; i >= 0; i--) out[i] = above ? Math.max(out[i]!, out[i + 1]! - limit) : Math.min(out[i]!, out[i + 1]! + limit);
  return out;
}

/**
 * The slope-limited profile that stays as level as it can: a level clamped
 * between the highest slope-limited profile below the values and the lowest
 * above them. The level is found by 64 bisection steps so that the profile
 * keeps the mean of the values (what is cut away is filled elsewhere).
 */
export function limitSlopeAroundLevel(values: readonly number[], step: number, maxSlope: number): number[] {
  const limit = slopeLimit(step, maxSlope);
  if (limit === undefined || values.length < 2) return [...values];
  const below = envelope(values, limit, false);
  const above = envelope(values, limit, true);
  const profile = (level: number) => values.map((_, i) => Math.min(above[i]!, Math.max(below[i]!, level)));
  const sum = (list: readonly number[]) => list.reduce((total, value) => total + value, 0);
  const target = sum(values);
  let lo = values.reduce((low, value) => Math.min(low, value), Infinity);
  let hi = values.reduce((high, value) => Math.max(high, value), -Infinity);
  for (let i = 0; i < LEVEL_STEPS; i++) {
    const mid = (lo + hi) / 2;
    if (sum(profile(mid)) < target) lo = mid;
    else hi = mid;
  }
  return profile((lo + hi) / 2);
}
