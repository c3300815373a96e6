// The cant (superelevation) profile of a ramp: from the plan curvature of the
// chain's centre line and a target speed, the bank angle every step, limited
// to the maximum cant and to a cant ramp of 1:N, smoothed, and held to the
// cants of the pieces joined beyond both ends of the chain.
import type { Polyline3d } from "../geometry/polyline3d";
import { doubleMovingAverage } from "../geometry/moving_average";

/** Gravity in model mm per second squared. */
const GRAVITY = 9810;
const RATE_PASSES = 8;

export type CantBasis = "model" | "prototype";

export interface CantInputs {
  /** Gauge plus rail head width of the chain's first piece. */
  railSpacing: number;
  /** Prototype km/h; no cant at 0. */
  speed: number;
  /** Plan scale denominator (87 for 1:87). */
  planScale: number;
  basis: CantBasis;
  /** Maximum cant height, mm. */
  maxCant: number;
  /** Cant ramp 1:N. */
  rampRatio: number;
  /** Cant (radians, in the chain's direction) of the piece beyond the start and the end. */
  startCant: number;
  endCant: number;
}

export interface CantProfile {
  /** Sample spacing; the samples run from 0 to the chain length. */
  step: number;
  /** Bank angles, radians. */
  angles: number[];
  /** max |d sin(angle)|. */
  maxCantHeight: number;
  /** 1 : steepest ramp. */
  steepestRamp: number;
  /** The ramp length ℓ used for smoothing. */
  rampLength: number;
  /** Some required angle exceeded the maximum. */
  clamped: boolean;
  /** The largest angle stayed below 95 % of the one wanted. */
  notReached: boolean;
}

function clamp(v: number, lo: number, hi: number): number {
  return Math.min(hi, Math.max(lo, v));
}

/** The bank angle a curvature asks for: tan(cant) = e v² κ / g. */
export function requiredCant(curvature: number, speedMmPerSecond: number, factor: number): number {
  return Math.atan((factor * speedMmPerSecond * speedMmPerSecond * curvature) / GRAVITY);
}

/** Model mm per second of a prototype speed in km/h at a plan scale. */
export function modelSpeed(kmh: number, planScale: number): number {
  return (kmh * 1000000) / 3600 / planScale;
}

function endLimited(angles: number[], spacing: number, r: number, first: number, last: number): void {
  const n = angles.length;
  const length = spacing * (n - 1);
  for (let i = 0; i < n; i++) {
    const x = i * spacing;
    let a = clamp(angles[i]!, first - r * x, first + r * x);
    a = clamp(a, last - r * (length - x), last + r * (length - x));
    angles[i] = a;
  }
}

/** Alternating forward and backward passes until adjacent samples differ by at most `limit` (or the passes run out). */
function rateLimitedOnce(values: readonly number[], limit: number): number[] {
  const a = [...values];
  for (let pass = 0; pass < RATE_PASSES; pass++) {
    let changed = false;
    const forward = pass % 2 === 0;
    if (forward) {
      for (let i = 1; i < a.length; i++) {
        const v = clamp(a[i]!, a[i - 1]! - limit, a[i - 1]! + limit);
        if (v !== a[i]) (a[i] = v), (changed = true);
      }
    } else {
      for (let i = a.length - 2; i >= 0; i--) {
        const v = clamp(a[i]!, a[i + 1]! - limit, a[i + 1]! + limit);
        if (v !== a[i]) (a[i] = v), (changed = true);
      }
    }
    if (!changed && pass > 0) break;
  }
  return a;
}

/** The rate limit run on the sequence and on its reverse, the two results averaged. */
function rateLimited(values: readonly number[], limit: number): number[] {
  const ahead = rateLimitedOnce(values, limit);
  const back = rateLimitedOnce([...values].reverse(), limit).reverse();
  return ahead.map((v, i) => (v + back[i]!) / 2);
}

/**
 * The cant profile over a centre line sampled at `count` steps; none when the
 * target speed is 0 or the line has no length.
 */
export function cantProfile(centreLine: Polyline3d, count: number, inputs: CantInputs): CantProfile | undefined {
  const length = centreLine.length;
  if (!(inputs.speed > 0) || !(length > 0) || count < 1) return undefined;
  const d = inputs.railSpacing;
  const v = modelSpeed(inputs.speed, inputs.planScale);
  const factor = inputs.basis === "prototype" ? inputs.planScale : 1;
  const maxAngle = Math.asin(clamp(inputs.maxCant / d, -1, 1));
  const ratio = Math.max(1, inputs.rampRatio);
  const r = 1 / ratio / d;
  const step = length / count;
  const curvature = centreLine.curvatureProfile(step);
  const spacing = curvature.length > 1 ? length / (curvature.length - 1) : step;
  const wanted = Math.min(maxAngle, Math.max(0, ...curvature.map((k) => Math.abs(requiredCant(k, v, factor)))));
  const rampLength = Math.max(4 * spacing, Math.abs(d * Math.sin(wanted)) * ratio);
  const smooth = doubleMovingAverage(curvature, spacing, rampLength);
  let clamped = false;
  let angles = smooth.map((k) => {
    const a = requiredCant(k, v, factor);
    if (Math.abs(a) > maxAngle) clamped = true;
    return clamp(a, -maxAngle, maxAngle);
  });
  angles[0] = inputs.startCant;
  angles[angles.length - 1] = inputs.endCant;
  endLimited(angles, spacing, r, inputs.startCant, inputs.endCant);
  angles = rateLimited(angles, r * spacing);
  const largest = Math.max(0, ...angles.map(Math.abs));
  const notReached = wanted > 1e-9 && largest < 0.95 * wanted;
  angles = doubleMovingAverage(angles, spacing, rampLength);
  endLimited(angles, spacing, r, inputs.startCant, inputs.endCant);
  const heights = angles.map((a) => d * Math.sin(a));
  let steepest = 0;
  for (let i = 1; i < heights.length; i++) steepest = Math.max(steepest, Math.abs(heights[i]! - heights[i - 1]!));
  return {
    step: spacing,
    angles,
    maxCantHeight: Math.max(0, ...heights.map(Math.abs)),
    steepestRamp: steepest > 0 ? 1 / (steepest / spacing) : Infinity,
    rampLength,
    clamped,
    notReached,
  };
}
