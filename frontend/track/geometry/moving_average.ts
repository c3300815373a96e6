// Moving averages over evenly sampled lists, used to smooth curvature and
// height profiles.

/** One moving average with window w over samples `step` apart; ends mirrored, or wrapped for closed lists. */
export function movingAverage(values: readonly number[], step: number, window: number, closed = false): number[] {
  const half = Math.floor(window / step / 2);
  const n = values.length;
  if (half < 1 || n === 0) return [...values];
  const at = (i: number): number => {
    if (closed) return values[((i % n) + n) % n]!;
    if (n === 1) return values[0]!;
    const period = 2 * (n - 1);
    let j = ((i % period) + period) % period;
    if (j >= n) j = period - j;
    return values[j]!;
  };
  const out: number[] = [];
  for (let i = 0; i < n; i++) {
    let sum = 0;
    for (let k = -half; k <= half; k++) sum += at(i + k);
    out.push(sum / (2 * half + 1));
  }
  return out;
}

/** The moving average applied twice. */
export function doubleMovingAverage(values: readonly number[], step: number, window: number, closed = false): number[] {
  return movingAverage(movingAverage(values, step, window, closed), step, window, closed);
}
