// Tolerances relative to the magnitude of what is compared, with an absolute floor.

const FLOOR = 1e-15;

/** For coordinates of magnitude `v`. */
export function coordinateTolerance(v: number): number {
  return Math.max(FLOOR, 1e-7 * Math.abs(v));
}

/** For squared values of magnitude `v`. */
export function squaredTolerance(v: number): number {
  return Math.max(FLOOR, 1e-13 * Math.abs(v));
}

/** For merging points of magnitude `v`. */
export function mergeTolerance(v: number): number {
  return Math.max(FLOOR, 1e-6 * Math.abs(v));
}

/** For plane offsets of magnitude `v`. */
export function planeTolerance(v: number): number {
  return Math.max(FLOOR, 2e-5 * Math.abs(v));
}
