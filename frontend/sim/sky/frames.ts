// Reference frames of the sky: 3 × 3 rotations, the IAU 2006 precession
// (Fukushima-Williams angles, frame bias included), the IAU 2000B nutation,
// the Earth's rotation (rotation angle and equation of the origins), the
// observer on the WGS 84 ellipsoid and the local horizon. Vectors are
// [x, y, z] in the celestial frame of J2000 (GCRS) unless named otherwise.
import { NUTATION_TERMS } from "./nutation_terms";
import { centuries, type SkyTime } from "./time";

export type Vector = [number, number, number];
/** Row-major 3 × 3 matrix. */
export type Matrix = [number, number, number, number, number, number, number, number, number];

export const DEG = Math.PI / 180;
const ARCSEC = DEG / 3600;
/** Metres in one astronomical unit. */
export const AU_M = 149_597_870_700;
/** The obliquity of the ecliptic at J2000 (84381.406″), radians. */
export const OBLIQUITY_J2000 = 84381.406 * ARCSEC;

export function apply(m: Matrix, v: Vector): Vector {
  return [m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[3] * v[0] + m[4] * v[1] + m[5] * v[2], m[6] * v[0] + m[7] * v[1] + m[8] * v[2]];
}

export function applyTransposed(m: Matrix, v: Vector): Vector {
  return [m[0] * v[0] + m[3] * v[1] + m[6] * v[2], m[1] * v[0] + m[4] * v[1] + m[7] * v[2], m[2] * v[0] + m[5] * v[1] + m[8] * v[2]];
}

export function multiply(a: Matrix, b: Matrix): Matrix {
  const out = new Array<number>(9) as Matrix;
  for (let r = 0; r < 3; r++) for (let c = 0; c < 3; c++) out[r * 3 + c] = a[r * 3]! * b[c]! + a[r * 3 + 1]! * b[3 + c]! + a[r * 3 + 2]! * b[6 + c]!;
  return out;
}

/** The frame turned by an angle about its x axis (a vector's coordinates in the turned frame). */
export function rotX(angle: number): Matrix {
  const c = Math.cos(angle);
  const s = Math.sin(angle);
  return [1, 0, 0, 0, c, s, 0, -s, c];
}

/** The frame turned by an angle about its z axis. */
export function rotZ(angle: number): Matrix {
  const c = Math.cos(angle);
  const s = Math.sin(angle);
  return [c, s, 0, -s, c, 0, 0, 0, 1];
}

export const add = (a: Vector, b: Vector): Vector => [a[0] + b[0], a[1] + b[1], a[2] + b[2]];
export const sub = (a: Vector, b: Vector): Vector => [a[0] - b[0], a[1] - b[1], a[2] - b[2]];
export const scale = (a: Vector, s: number): Vector => [a[0] * s, a[1] * s, a[2] * s];
export const length = (a: Vector): number => Math.hypot(a[0], a[1], a[2]);
export const dot = (a: Vector, b: Vector): number => a[0] * b[0] + a[1] * b[1] + a[2] * b[2];

/** The angle between two vectors, radians. */
export function angleBetween(a: Vector, b: Vector): number {
  const c = dot(a, b) / (length(a) * length(b));
  return Math.acos(Math.min(1, Math.max(-1, c)));
}

/** The Fukushima-Williams angles γ̄, φ̄, ψ̄ and the mean obliquity ε_A (IAU 2006), radians. */
export function precessionAngles(t: number): { gamma: number; phi: number; psi: number; epsilon: number } {
  const p = (c: readonly number[]) => c.reduceRight((sum, k) => sum * t + k, 0) * ARCSEC;
  return {
    gamma: p([-0.052928, 10.556378, 0.4932044, -0.00031238, -0.000002788, 0.000000026]),
    phi: p([84381.412819, -46.811016, 0.0511268, 0.00053289, -0.00000044, -0.0000000176]),
    psi: p([-0.041775, 5038.481484, 1.5584175, -0.00018522, -0.000026452, -0.0000000148]),
    epsilon: p([84381.406, -46.836769, -0.0001831, 0.0020034, -0.000000576, -0.0000000434]),
  };
}

/** Nutation in longitude and obliquity (IAU 2000B with its fixed offsets −0.135 and +0.388 mas), radians. */
export function nutation(t: number): { dpsi: number; deps: number } {
  const turn = (arcsec: number) => (arcsec % 1296000) * ARCSEC;
  const l = turn(485868.249036 + 1717915923.2178 * t);
  const lp = turn(1287104.79305 + 129596581.0481 * t);
  const f = turn(335779.526232 + 1739527262.8478 * t);
  const d = turn(1072260.70369 + 1602961601.209 * t);
  const om = turn(450160.398036 - 6962890.5431 * t);
  let dp = 0;
  let de = 0;
  for (let i = NUTATION_TERMS.length - 1; i >= 0; i--) {
    const k = NUTATION_TERMS[i]!;
    const arg = k[0]! * l + k[1]! * lp + k[2]! * f + k[3]! * d + k[4]! * om;
    const s = Math.sin(arg);
    const c = Math.cos(arg);
    dp += (k[5]! + k[6]! * t) * s + k[7]! * c;
    de += (k[8]! + k[9]! * t) * c + k[10]! * s;
  }
  const unit = 1e-7 * ARCSEC;
  return { dpsi: dp * unit - 0.000135 * ARCSEC, deps: de * unit + 0.000388 * ARCSEC };
}

/** Rotations of one instant: the celestial frame to the ecliptic of date and to the true equator and equinox of date. */
export interface DateFrames {
  /** GCRS → mean ecliptic of date. */
  ecliptic: Matrix;
  /** GCRS → true equator and equinox of date (bias, precession and nutation). */
  trueOfDate: Matrix;
  /** Nutation in longitude and the true obliquity, radians (for the equation of the equinoxes). */
  dpsi: number;
  trueObliquity: number;
}

export function dateFrames(time: SkyTime): DateFrames {
  const t = centuries(time);
  const { gamma, phi, psi, epsilon } = precessionAngles(t);
  const { dpsi, deps } = nutation(t);
  const ecliptic = multiply(rotZ(-psi), multiply(rotX(phi), rotZ(gamma)));
  const trueOfDate = multiply(rotX(-(epsilon + deps)), multiply(rotZ(-(psi + dpsi)), multiply(rotX(phi), rotZ(gamma))));
  return { ecliptic, trueOfDate, dpsi, trueObliquity: epsilon + deps };
}

/** The Earth rotation angle, radians: 2π × (0.7790572732640 + 1.00273781191135448 × (JD − 2451545)). */
export function earthRotationAngle(ut: number): number {
  const days = ut - 2451545;
  const turns = 0.779057273264 + 0.00273781191135448 * days + (days % 1);
  return 2 * Math.PI * (turns - Math.floor(turns));
}

/**
 * Greenwich apparent sidereal time, radians: the rotation angle plus the
 * IAU 2006 polynomial of the mean sidereal time and the equation of the
 * equinoxes (the nutation's share).
 */
export function apparentSiderealAngle(time: SkyTime, frames: DateFrames): number {
  const t = centuries(time);
  const polynomial = [0.014506, 4612.156534, 1.3915817, -0.00000044, -0.000029956, -0.0000000368].reduceRight((sum, k) => sum * t + k, 0) * ARCSEC;
  return earthRotationAngle(time.ut) + polynomial + frames.dpsi * Math.cos(frames.trueObliquity);
}

/**
 * Local mean sidereal time in hours: GMST from 24110.54841 + 8640184.812866 T
 * + 0.093104 T² − 6.2e-6 T³ seconds (T of 0h UT) plus 1.00273790935 × the UT
 * hours of the day, plus longitude ÷ 15, modulo 24.
 */
export function siderealTime(julianDay: number, longitude: number): number {
  const midnight = Math.floor(julianDay - 0.5) + 0.5;
  const t = (midnight - 2451545) / 36525;
  const seconds = 24110.54841 + 8640184.812866 * t + 0.093104 * t * t - 6.2e-6 * t * t * t;
  const hours = seconds / 3600 + 1.00273790935 * (julianDay - midnight) * 24 + longitude / 15;
  return ((hours % 24) + 24) % 24;
}

const WGS84_A = 6378137;
const WGS84_F = 1 / 298.257223563;
/** The Earth's rotation, radians per day of UT. */
const EARTH_SPIN = 2 * Math.PI * 1.00273781191135448;

/** Where an observer at sea level stands and moves, in the frame of the true equator of date (AU and AU per day). */
export interface Observer {
  position: Vector;
  velocity: Vector;
  /** Earth-fixed → local east, north, up. */
  horizon: Matrix;
  /** True of date → Earth-fixed (by the apparent sidereal angle). */
  spin: Matrix;
}

export function observer(latitude: number, longitude: number, siderealAngle: number): Observer {
  const phi = latitude * DEG;
  const lambda = longitude * DEG;
  const e2 = WGS84_F * (2 - WGS84_F);
  const sinPhi = Math.sin(phi);
  const cosPhi = Math.cos(phi);
  const n = WGS84_A / Math.sqrt(1 - e2 * sinPhi * sinPhi);
  const fixed: Vector = [(n * cosPhi * Math.cos(lambda)) / AU_M, (n * cosPhi * Math.sin(lambda)) / AU_M, (n * (1 - e2) * sinPhi) / AU_M];
  const spin = rotZ(siderealAngle);
  const position = applyTransposed(spin, fixed);
  const velocity: Vector = [-EARTH_SPIN * position[1], EARTH_SPIN * position[0], 0];
  const sl = Math.sin(lambda);
  const cl = Math.cos(lambda);
  const horizon: Matrix = [-sl, cl, 0, -sinPhi * cl, -sinPhi * sl, cosPhi, cosPhi * cl, cosPhi * sl, sinPhi];
  return { position, velocity, horizon, spin };
}

/** Azimuth (from north through east) and altitude, degrees, of a vector in east, north, up coordinates. */
export function azimuthAltitude(local: Vector): { azimuthDeg: number; altitudeDeg: number } {
  const horizontal = Math.hypot(local[0], local[1]);
  const altitudeDeg = Math.atan2(local[2], horizontal) / DEG;
  let azimuthDeg = Math.atan2(local[0], local[1]) / DEG;
  if (azimuthDeg < 0) azimuthDeg += 360;
  return { azimuthDeg, altitudeDeg };
}
