// Time scales of the sky: the Julian day (UT) of a calendar date or of a
// clock time in milliseconds, ΔT (terrestrial minus universal time) from the
// polynomial expressions of Espenak and Meeus, and the instant both carry.
import { Polynomial } from "../../platform/core/polynomial";

/** Milliseconds of the clock at the Julian day 2440587.5 (1970-01-01 0h UT). */
const UNIX_EPOCH_JD = 2440587.5;
const MS_PER_DAY = 86_400_000;
export const J2000 = 2451545.0;

/**
 * The Julian day (UT) of a calendar date; `day` may carry the time of day as
 * a fraction. Dates from 1582-10-15 on are Gregorian, earlier ones Julian;
 * January and February count as months 13 and 14 of the year before.
 */
export function julianDay(year: number, month: number, day: number): number {
  let y = year;
  let m = month;
  if (m <= 2) {
    y -= 1;
    m += 12;
  }
  const gregorian = year > 1582 || (year === 1582 && (month > 10 || (month === 10 && day >= 15)));
  const a = Math.floor(y / 100);
  const b = gregorian ? 2 - a + Math.floor(a / 4) : 0;
  return Math.floor(365.25 * (y + 4716)) + Math.floor(30.6001 * (m + 1)) + day + b - 1524.5;
}

/** The Julian day (UT) of a clock time in milliseconds since 1970 (UTC). */
export function julianDayOfMs(timeMs: number): number {
  return timeMs / MS_PER_DAY + UNIX_EPOCH_JD;
}

/** ΔT's pieces (Espenak and Meeus): each holds below `until`, a polynomial in (year - origin) / scale. */
const DELTA_T_PIECES: readonly { until: number; origin: number; scale: number; polynomial: Polynomial }[] = [
  { until: 500, origin: 0, scale: 100, polynomial: new Polynomial([10583.6, -1014.41, 33.78311, -5.952053, -0.1798452, 0.022174192, 0.0090316521]) },
  { until: 1600, origin: 1000, scale: 100, polynomial: new Polynomial([1574.2, -556.01, 71.23472, 0.319781, -0.8503463, -0.005050998, 0.0083572073]) },
  { until: 1700, origin: 1600, scale: 1, polynomial: new Polynomial([120, -0.9808, -0.01532, 1 / 7129]) },
  { until: 1800, origin: 1700, scale: 1, polynomial: new Polynomial([8.83, 0.1603, -0.0059285, 0.00013336, -1 / 1174000]) },
  { until: 1860, origin: 1800, scale: 1, polynomial: new Polynomial([13.72, -0.332447, 0.0068612, 0.0041116, -0.00037436, 0.0000121272, -0.0000001699, 0.000000000875]) },
  { until: 1900, origin: 1860, scale: 1, polynomial: new Polynomial([7.62, 0.5737, -0.251754, 0.01680668, -0.0004473624, 1 / 233174]) },
  { until: 1920, origin: 1900, scale: 1, polynomial: new Polynomial([-2.79, 1.494119, -0.0598939, 0.0061966, -0.000197]) },
  { until: 1941, origin: 1920, scale: 1, polynomial: new Polynomial([21.2, 0.84493, -0.0761, 0.0020936]) },
  { until: 1961, origin: 1950, scale: 1, polynomial: new Polynomial([29.07, 0.407, -1 / 233, 1 / 2547]) },
  { until: 1986, origin: 1975, scale: 1, polynomial: new Polynomial([45.45, 1.067, -1 / 260, -1 / 718]) },
  { until: 2005, origin: 2000, scale: 1, polynomial: new Polynomial([63.86, 0.3345, -0.060374, 0.0017275, 0.000651814, 0.00002373599]) },
  { until: 2050, origin: 2000, scale: 1, polynomial: new Polynomial([62.92, 0.32217, 0.005589]) },
];

/** ΔT in seconds for a decimal year (Espenak and Meeus, piecewise; a parabola outside -500..2150). */
export function deltaT(year: number): number {
  const parabola = -20 + 32 * ((year - 1820) / 100) ** 2;
  if (year < -500 || year >= 2150) return parabola;
  const piece = DELTA_T_PIECES.find((candidate) => year < candidate.until);
  if (piece === undefined) return parabola - 0.5628 * (2150 - year);
  return piece.polynomial.evaluate(piece.scale === 1 ? year - piece.origin : (year - piece.origin) / piece.scale);
}

/** An instant on both scales: Julian days of universal and of terrestrial time. */
export interface SkyTime {
  ut: number;
  tt: number;
}

/** The decimal year of a Julian day (for ΔT: good to a few hours). */
function decimalYear(jd: number): number {
  return 2000 + (jd - J2000) / 365.25;
}

/** The instant of a Julian day (UT): terrestrial time = UT + ΔT ÷ 86400. */
export function skyTime(ut: number): SkyTime {
  return { ut, tt: ut + deltaT(decimalYear(ut)) / 86400 };
}

/** Julian centuries of terrestrial time since J2000. */
export function centuries(time: SkyTime): number {
  return (time.tt - J2000) / 36525;
}
