// Angles: degrees and radians, normal ranges, 15-degree snapping and arc fractions.

const TWO_PI = 2 * Math.PI;
const SNAP_STEP = Math.PI / 12;

export function toRadians(degrees: number): number {
  return (degrees * Math.PI) / 180;
}

export function toDegrees(radians: number): number {
  return (radians * 180) / Math.PI;
}

/** `radians` in degrees, 0 when within 1e-9 of it. */
export function roundedDegrees(radians: number): number {
  const degrees = toDegrees(radians);
  return Math.abs(degrees) <= 1e-9 ? 0 : degrees;
}

/** Brought into [0, 2π). */
export function normalizeAngle(angle: number): number {
  const value = angle % TWO_PI;
  const positive = value < 0 ? value + TWO_PI : value;
  return positive >= TWO_PI ? 0 : positive;
}

/** Brought into (−π, π]. */
export function normalizeSignedAngle(angle: number): number {
  const value = normalizeAngle(angle);
  return value > Math.PI ? value - TWO_PI : value;
}

/** Degrees brought into (−180, 180]; 0 for a value that is not finite. */
export function normalizeSignedDegrees(degrees: number): number {
  if (!Number.isFinite(degrees)) return 0;
  const turned = degrees - 360 * Math.round(degrees / 360);
  return turned === -180 ? 180 : turned;
}

/**
 * The nearest multiple of 15 degrees; with a reference angle, also the nearest
 * reference + multiple of 15 degrees, whichever of the two is nearer.
 */
export function snapAngle(angle: number, reference?: number): number {
  const absolute = Math.round(angle / SNAP_STEP) * SNAP_STEP;
  if (reference === undefined) return absolute;
  const relative = reference + Math.round((angle - reference) / SNAP_STEP) * SNAP_STEP;
  return Math.abs(relative - angle) < Math.abs(absolute - angle) ? relative : absolute;
}

/** Where `angle` lies on the arc from `start` sweeping `sweep` (either sense): 0 to 1, NaN outside. */
export function arcFraction(angle: number, start: number, sweep: number): number {
  const offset = normalizeAngle((angle - start) * Math.sign(sweep || 1));
  const span = Math.abs(sweep);
  if (span >= TWO_PI) return offset / span;
  const tolerance = 1e-12 * Math.max(1, span);
  if (offset <= span + tolerance) return span === 0 ? 0 : Math.min(1, offset / span);
  if (TWO_PI - offset <= tolerance) return 0;
  return Number.NaN;
}
