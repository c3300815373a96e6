// The grade profile of a ramp: heights every step along a chain of length L
// from a start height to an end height, with parabolic vertical transitions
// of length t at both ends and a constant grade between them.

export interface GradeProfile {
  /** Chain length (horizontal). */
  length: number;
  /** Sample spacing: max(0.5, L / 512), shortened to divide L evenly. */
  step: number;
  /** Heights at 0, step, 2 step, ..., L. */
  z: number[];
  /** Grade of the constant stretch (rise per length). */
  grade: number;
  /** t / |grade|; infinite for a level ramp. */
  verticalRadius: number;
  /** The transition fits: 0 < t ≤ L / 2. */
  fit: boolean;
  /** The transition length used (clamped to 0..L / 2). */
  transition: number;
}

/** The number of steps over the chain and their even spacing (about max(0.5, L / 512)). */
export function rampSteps(length: number): { count: number; step: number } {
  const nominal = Math.max(0.5, length / 512);
  const count = Math.max(1, Math.ceil(length / nominal - 1e-9));
  return { count, step: length > 0 ? length / count : nominal };
}

/** The height at x of the grade profile's curve. */
export function gradeHeight(x: number, length: number, h0: number, h1: number, transition: number, grade: number): number {
  const t = transition;
  if (t <= 0) return h0 + grade * x;
  if (x < t) return h0 + (grade * x * x) / (2 * t);
  if (x > length - t) return h1 - (grade * (length - x) ** 2) / (2 * t);
  return h0 + grade * (x - t / 2);
}

export function gradeProfile(length: number, h0: number, h1: number, transitionLength: number): GradeProfile {
  const fit = transitionLength > 0 && transitionLength <= length / 2;
  const t = Math.min(Math.max(0, transitionLength), length / 2);
  const run = length - t;
  const grade = run > 0 ? (h1 - h0) / run : 0;
  const { count, step } = rampSteps(length);
  const z: number[] = [];
  for (let i = 0; i <= count; i++) z.push(gradeHeight(i * step, length, h0, h1, t, grade));
  return { length, step, z, grade, verticalRadius: grade === 0 ? Infinity : t / Math.abs(grade), fit, transition: t };
}

/** The sample nearest to a distance along the chain. */
export function nearestSample(values: readonly number[], step: number, x: number): number {
  if (values.length === 0) return 0;
  const i = Math.min(values.length - 1, Math.max(0, Math.round(x / step)));
  return values[i]!;
}

/** The derivative at a distance by central differences over one step (one-sided at the ends). */
export function sampleSlope(values: readonly number[], step: number, x: number): number {
  const n = values.length;
  if (n < 2) return 0;
  const i = Math.min(n - 1, Math.max(0, Math.round(x / step)));
  const a = Math.max(0, i - 1);
  const b = Math.min(n - 1, i + 1);
  return (values[b]! - values[a]!) / ((b - a) * step);
}
