// The Moon's geocentric position by the truncated lunar theory of Meeus
// (Astronomical Algorithms, chapter 47, from ELP-2000/82): longitude,
// latitude and distance in the mean ecliptic of date, with the velocity from
// the derivatives of the same series. Angles of the series in degrees.
import { DEG, type Vector } from "./frames";

/** D, M, M', F multipliers, then Σl (1e-6 degree) and Σr (1e-3 km). */
const LONGITUDE_DISTANCE: readonly (readonly number[])[] = [
  [0, 0, 1, 0, 6288774, -20905355], [2, 0, -1, 0, 1274027, -3699111], [2, 0, 0, 0, 658314, -2955968], [0, 0, 2, 0, 213618, -569925],
  [0, 1, 0, 0, -185116, 48888], [0, 0, 0, 2, -114332, -3149], [2, 0, -2, 0, 58793, 246158], [2, -1, -1, 0, 57066, -152138],
  [2, 0, 1, 0, 53322, -170733], [2, -1, 0, 0, 45758, -204586], [0, 1, -1, 0, -40923, -129620], [1, 0, 0, 0, -34720, 108743],
  [0, 1, 1, 0, -30383, 104755], [2, 0, 0, -2, 15327, 10321], [0, 0, 1, 2, -12528, 0], [0, 0, 1, -2, 10980, 79661],
  [4, 0, -1, 0, 10675, -34782], [0, 0, 3, 0, 10034, -23210], [4, 0, -2, 0, 8548, -21636], [2, 1, -1, 0, -7888, 24208],
  [2, 1, 0, 0, -6766, 30824], [1, 0, -1, 0, -5163, -8379], [1, 1, 0, 0, 4987, -16675], [2, -1, 1, 0, 4036, -12831],
  [2, 0, 2, 0, 3994, -10445], [4, 0, 0, 0, 3861, -11650], [2, 0, -3, 0, 3665, 14403], [0, 1, -2, 0, -2689, -7003],
  [2, 0, -1, 2, -2602, 0], [2, -1, -2, 0, 2390, 10056], [1, 0, 1, 0, -2348, 6322], [2, -2, 0, 0, 2236, -9884],
  [0, 1, 2, 0, -2120, 5751], [0, 2, 0, 0, -2069, 0], [2, -2, -1, 0, 2048, -4950], [2, 0, 1, -2, -1773, 4130],
  [2, 0, 0, 2, -1595, 0], [4, -1, -1, 0, 1215, -3958], [0, 0, 2, 2, -1110, 0], [3, 0, -1, 0, -892, 3258],
  [2, 1, 1, 0, -810, 2616], [4, -1, -2, 0, 759, -1897], [0, 2, -1, 0, -713, -2117], [2, 2, -1, 0, -700, 2354],
  [2, 1, -2, 0, 691, 0], [2, -1, 0, -2, 596, 0], [4, 0, 1, 0, 549, -1423], [0, 0, 4, 0, 537, -1117],
  [4, -1, 0, 0, 520, -1571], [1, 0, -2, 0, -487, -1739], [2, 1, 0, -2, -399, 0], [0, 0, 2, -2, -381, -4421],
  [1, 1, 1, 0, 351, 0], [3, 0, -2, 0, -340, 0], [4, 0, -3, 0, 330, 0], [2, -1, 2, 0, 327, 0],
  [0, 2, 1, 0, -323, 1165], [1, 1, -1, 0, 299, 0], [2, 0, 3, 0, 294, 0], [2, 0, -1, -2, 0, 8752],
];

/** D, M, M', F multipliers, then Σb (1e-6 degree). */
const LATITUDE: readonly (readonly number[])[] = [
  [0, 0, 0, 1, 5128122], [0, 0, 1, 1, 280602], [0, 0, 1, -1, 277693], [2, 0, 0, -1, 173237], [2, 0, -1, 1, 55413],
  [2, 0, -1, -1, 46271], [2, 0, 0, 1, 32573], [0, 0, 2, 1, 17198], [2, 0, 1, -1, 9266], [0, 0, 2, -1, 8822],
  [2, -1, 0, -1, 8216], [2, 0, -2, -1, 4324], [2, 0, 1, 1, 4200], [2, 1, 0, -1, -3359], [2, -1, -1, 1, 2463],
  [2, -1, 0, 1, 2211], [2, -1, -1, -1, 2065], [0, 1, -1, -1, -1870], [4, 0, -1, -1, 1828], [0, 1, 0, 1, -1794],
  [0, 0, 0, 3, -1749], [0, 1, -1, 1, -1565], [1, 0, 0, 1, -1491], [0, 1, 1, 1, -1475], [0, 1, 1, -1, -1410],
  [0, 1, 0, -1, -1344], [1, 0, 0, -1, -1335], [0, 0, 3, 1, 1107], [4, 0, 0, -1, 1021], [4, 0, -1, 1, 833],
  [0, 0, 1, -3, 777], [4, 0, -2, 1, 671], [2, 0, 0, -3, 607], [2, 0, 2, -1, 596], [2, -1, 1, -1, 491],
  [2, 0, -2, 1, -451], [0, 0, 3, -1, 439], [2, 0, 2, 1, 422], [2, 0, -3, -1, 421], [2, 1, -1, 1, -366],
  [2, 1, 0, 1, -351], [4, 0, 0, 1, 331], [2, -1, 1, 1, 315], [2, -2, 0, -1, 302], [0, 0, 1, 3, -283],
  [2, 1, 1, -1, -229], [1, 1, 0, -1, 223], [1, 1, 0, 1, 223], [0, 1, -2, -1, -220], [2, 1, -1, -1, -220],
  [1, 0, 1, 1, -185], [2, -1, -2, -1, 181], [0, 1, 2, 1, -177], [4, 0, -2, -1, 176], [4, -1, -1, -1, 166],
  [1, 0, 1, -1, -164], [4, 0, 1, -1, 132], [1, 0, -1, -1, -119], [4, -1, 0, -1, 115], [2, -2, 0, 1, 107],
];

/** A polynomial in T and its derivative per century. */
function series(t: number, c: readonly number[]): [number, number] {
  let value = 0;
  let rate = 0;
  for (let i = c.length - 1; i >= 0; i--) {
    rate = rate * t + value;
    value = value * t + c[i]!;
  }
  return [value, rate];
}

/** The Moon's place in the mean ecliptic of date and its motion. */
export interface MoonEcliptic {
  /** Longitude and latitude, degrees; distance, km. */
  longitude: number;
  latitude: number;
  distanceKm: number;
  /** Cartesian position (km) and velocity (km per day) in the mean ecliptic of date. */
  position: Vector;
  velocity: Vector;
}

/** The Moon at T Julian centuries of terrestrial time since J2000. */
export function moonEcliptic(t: number): MoonEcliptic {
  const [lp, dlp] = series(t, [218.3164477, 481267.88123421, -0.0015786, 1 / 538841, -1 / 65194000]);
  const [d, dd] = series(t, [297.8501921, 445267.1114034, -0.0018819, 1 / 545868, -1 / 113065000]);
  const [m, dm] = series(t, [357.5291092, 35999.0502909, -0.0001536, 1 / 24490000]);
  const [mp, dmp] = series(t, [134.9633964, 477198.8675055, 0.0087414, 1 / 69699, -1 / 14712000]);
  const [f, df] = series(t, [93.272095, 483202.0175233, -0.0036539, -1 / 3526000, 1 / 863310000]);
  const [e, de] = series(t, [1, -0.002516, -0.0000074]);
  const a1 = 119.75 + 131.849 * t;
  const a2 = 53.09 + 479264.29 * t;
  const a3 = 313.45 + 481266.484 * t;
  // Sums and their rates per century (degrees of the argument turned to radians for the chain rule).
  let sl = 0;
  let dsl = 0;
  let sr = 0;
  let dsr = 0;
  for (const [kd, km, kmp, kf, cl, cr] of LONGITUDE_DISTANCE as number[][]) {
    const arg = (kd! * d + km! * m + kmp! * mp + kf! * f) * DEG;
    const rate = (kd! * dd + km! * dm + kmp! * dmp + kf! * df) * DEG;
    const power = Math.abs(km!);
    const ef = e ** power;
    const def = power === 0 ? 0 : power * e ** (power - 1) * de;
    const s = Math.sin(arg);
    const c = Math.cos(arg);
    sl += cl! * ef * s;
    dsl += cl! * (def * s + ef * c * rate);
    sr += cr! * ef * c;
    dsr += cr! * (def * c - ef * s * rate);
  }
  let sb = 0;
  let dsb = 0;
  for (const [kd, km, kmp, kf, cb] of LATITUDE as number[][]) {
    const arg = (kd! * d + km! * m + kmp! * mp + kf! * f) * DEG;
    const rate = (kd! * dd + km! * dm + kmp! * dmp + kf! * df) * DEG;
    const power = Math.abs(km!);
    const ef = e ** power;
    const def = power === 0 ? 0 : power * e ** (power - 1) * de;
    sb += cb! * ef * Math.sin(arg);
    dsb += cb! * (def * Math.sin(arg) + ef * Math.cos(arg) * rate);
  }
  const term = (amplitude: number, degrees: number, rate: number): [number, number] => [amplitude * Math.sin(degrees * DEG), amplitude * Math.cos(degrees * DEG) * rate * DEG];
  const extras: Array<[number, number]> = [term(3958, a1, 131.849), term(1962, lp - f, dlp - df), term(318, a2, 479264.29)];
  for (const [v, r] of extras) {
    sl += v;
    dsl += r;
  }
  const latitudeExtras: Array<[number, number]> = [
    term(-2235, lp, dlp),
    term(382, a3, 481266.484),
    term(175, a1 - f, 131.849 - df),
    term(175, a1 + f, 131.849 + df),
    term(127, lp - mp, dlp - dmp),
    term(-115, lp + mp, dlp + dmp),
  ];
  for (const [v, r] of latitudeExtras) {
    sb += v;
    dsb += r;
  }
  const longitude = lp + sl / 1e6;
  const latitude = sb / 1e6;
  const distanceKm = 385000.56 + sr / 1000;
  // Rates per day.
  const perDay = 1 / 36525;
  const dLon = (dlp + dsl / 1e6) * DEG * perDay;
  const dLat = (dsb / 1e6) * DEG * perDay;
  const dDist = (dsr / 1000) * perDay;
  const cl = Math.cos(longitude * DEG);
  const sL = Math.sin(longitude * DEG);
  const cb = Math.cos(latitude * DEG);
  const sB = Math.sin(latitude * DEG);
  const position: Vector = [distanceKm * cb * cl, distanceKm * cb * sL, distanceKm * sB];
  const velocity: Vector = [
    dDist * cb * cl - distanceKm * sB * dLat * cl - distanceKm * cb * sL * dLon,
    dDist * cb * sL - distanceKm * sB * dLat * sL + distanceKm * cb * cl * dLon,
    dDist * sB + distanceKm * cb * dLat,
  ];
  return { longitude, latitude, distanceKm, position, velocity };
}
