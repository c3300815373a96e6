// The speed rules of a running train: throttle response, braking speed for a
// distance, the automatic speed towards a mandated speed, the prototype factor,
// and the seeded generator that picks the side a derailed vehicle falls to.

/** Model millimetres per ms², 0.625 model m/s². */
export const DECELERATION = 0.000625;
/** Speed change per second of the automatic speed, model mm per ms. */
export const AUTOMATIC_RATE = 0.15;
export const MAX_SPEED = 10;
/** A train without vehicles runs on this gauge. */
export const DEFAULT_GAUGE = 16.5;
/** Longest frame interval a step takes; longer pauses count as this. */
export const LONGEST_STEP = 200;

/** The frame interval as a step uses it: 0..200 ms, 0 for anything not finite. */
export function clampInterval(dt: number): number {
  return Number.isFinite(dt) ? Math.min(Math.max(dt, 0), LONGEST_STEP) : 0;
}

/** The speed after applying the throttle for dt ms (0.15 per s, 0.9 with boost), within ±10. */
export function throttledSpeed(speed: number, throttle: number, boost: boolean, dt: number): number {
  if (throttle === 0) return speed;
  const next = speed + (throttle * (boost ? 0.9 : 0.15) * dt) / 1000;
  return Math.min(Math.max(next, -MAX_SPEED), MAX_SPEED);
}

/** The highest speed from which a train still slows to `endSpeed` within `distance`. */
export function brakingSpeed(distance: number, endSpeed: number): number {
  return Math.sqrt(endSpeed * endSpeed + 2 * DECELERATION * Math.max(0, distance));
}

/** The automatic speed after one step: towards a mandated speed, else falling to 0, 0.15 per second. */
export function nextAutomaticSpeed(automatic: number, applied: number, mandated: number | undefined, dt: number): number {
  const change = (AUTOMATIC_RATE * dt) / 1000;
  if (mandated !== undefined) return Math.min(mandated, applied + change);
  return Math.max(0, Math.min(automatic, applied + change) - change);
}

/** 1435 ÷ the gauge: the factor between prototype and model sizes. */
export function prototypeFactor(gauge: number): number {
  return 1435 / (gauge > 0 ? gauge : DEFAULT_GAUGE);
}

/** A seed from a text (the train's name). */
export function seedOf(text: string): number {
  let hash = 2166136261;
  for (let i = 0; i < text.length; i++) hash = Math.imul(hash ^ text.charCodeAt(i), 16777619);
  return hash >>> 0;
}
