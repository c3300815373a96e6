// Heliocentric positions of the planets and the Earth-Moon barycentre from
// the approximate Keplerian elements of Standish (JPL): the 1800–2050 set,
// else the 3000 BC–3000 AD set with its extra mean-anomaly terms for
// Jupiter to Pluto; and the planets' visual magnitudes.
import { DEG, OBLIQUITY_J2000, apply, rotX, type Vector } from "./frames";

export type PlanetName = "Mercury" | "Venus" | "EM Bary" | "Mars" | "Jupiter" | "Saturn" | "Uranus" | "Neptune" | "Pluto";
export const PLANETS: readonly PlanetName[] = ["Mercury", "Venus", "EM Bary", "Mars", "Jupiter", "Saturn", "Uranus", "Neptune", "Pluto"];

/** a (AU), e, I, L, ϖ, Ω (degrees), then their rates per century. */
type Elements = readonly [number, number, number, number, number, number, number, number, number, number, number, number];

const MODERN: Record<PlanetName, Elements> = {
  Mercury: [0.38709927, 0.20563593, 7.00497902, 252.2503235, 77.45779628, 48.33076593, 0.00000037, 0.00001906, -0.00594749, 149472.67411175, 0.16047689, -0.12534081],
  Venus: [0.72333566, 0.00677672, 3.39467605, 181.9790995, 131.60246718, 76.67984255, 0.0000039, -0.00004107, -0.0007889, 58517.81538729, 0.00268329, -0.27769418],
  "EM Bary": [1.00000261, 0.01671123, -0.00001531, 100.46457166, 102.93768193, 0, 0.00000562, -0.00004392, -0.01294668, 35999.37244981, 0.32327364, 0],
  Mars: [1.52371034, 0.0933941, 1.84969142, -4.55343205, -23.94362959, 49.55953891, 0.00001847, 0.00007882, -0.00813131, 19140.30268499, 0.44441088, -0.29257343],
  Jupiter: [5.202887, 0.04838624, 1.30439695, 34.39644051, 14.72847983, 100.47390909, -0.00011607, -0.00013253, -0.00183714, 3034.74612775, 0.21252668, 0.20469106],
  Saturn: [9.53667594, 0.05386179, 2.48599187, 49.95424423, 92.59887831, 113.66242448, -0.0012506, -0.00050991, 0.00193609, 1222.49362201, -0.41897216, -0.28867794],
  Uranus: [19.18916464, 0.04725744, 0.77263783, 313.23810451, 170.9542763, 74.01692503, -0.00196176, -0.00004397, -0.00242939, 428.48202785, 0.40805281, 0.04240589],
  Neptune: [30.06992276, 0.00859048, 1.77004347, -55.12002969, 44.96476227, 131.78422574, 0.00026291, 0.00005105, 0.00035372, 218.45945325, -0.32241464, -0.00508664],
  Pluto: [39.48211675, 0.2488273, 17.14001206, 238.92903833, 224.06891629, 110.30393684, -0.00031596, 0.0000517, 0.00004818, 145.20780515, -0.04062942, -0.01183482],
};

const LONG_SPAN: Record<PlanetName, Elements> = {
  Mercury: [0.38709843, 0.20563661, 7.00559432, 252.25166724, 77.45771895, 48.33961819, 0, 0.00002123, -0.00590158, 149472.67486623, 0.15940013, -0.12214182],
  Venus: [0.72332102, 0.00676399, 3.39777545, 181.9797085, 131.76755713, 76.67261496, -0.00000026, -0.00005107, 0.00043494, 58517.8156026, 0.05679648, -0.27274174],
  "EM Bary": [1.00000018, 0.01673163, -0.00054346, 100.46691572, 102.93005885, -5.11260389, -0.00000003, -0.00003661, -0.01337178, 35999.37306329, 0.3179526, -0.24123856],
  Mars: [1.52371243, 0.09336511, 1.85181869, -4.56813164, -23.91744784, 49.71320984, 0.00000097, 0.00009149, -0.00724757, 19140.29934243, 0.45223625, -0.26852431],
  Jupiter: [5.20248019, 0.0485359, 1.29861416, 34.33479152, 14.27495244, 100.29282654, -0.00002864, 0.00018026, -0.00322699, 3034.90371757, 0.18199196, 0.13024619],
  Saturn: [9.54149883, 0.05550825, 2.49424102, 50.07571329, 92.86136063, 113.63998702, -0.00003065, -0.00032044, 0.00451969, 1222.11494724, 0.54179478, -0.25015002],
  Uranus: [19.18797948, 0.0468574, 0.77298127, 314.20276625, 172.43404441, 73.96250215, -0.00020455, -0.0000155, -0.00180155, 428.49512595, 0.09266985, 0.05739699],
  Neptune: [30.06952752, 0.00895439, 1.7700552, 304.22289287, 46.68158724, 131.78635853, 0.00006447, 0.00000818, 0.000224, 218.46515314, 0.01009938, -0.00606302],
  Pluto: [39.48686035, 0.24885238, 17.1410426, 238.96535011, 224.09702598, 110.30167986, 0.00449751, 0.00006016, 0.00000501, 145.18042903, -0.00968827, -0.00809981],
};

/** b, c, s, f of the mean-anomaly terms b T² + c cos(f T) + s sin(f T) (3000 BC–3000 AD set). */
const EXTRA_TERMS: Partial<Record<PlanetName, readonly [number, number, number, number]>> = {
  Jupiter: [-0.00012452, 0.0606406, -0.35635438, 38.35125],
  Saturn: [0.00025899, -0.13434469, 0.87320147, 38.35125],
  Uranus: [0.00058331, -0.97731848, 0.17689245, 7.67025],
  Neptune: [-0.00041348, 0.68346318, -0.10162547, 7.67025],
  Pluto: [-0.01262724, 0, 0, 0],
};

/** Julian days (TT) of the 1800–2050 element set. */
const MODERN_FROM = 2378496.5;
const MODERN_TO = 2469806.5;
const ECLIPTIC_TO_EQUATOR = rotX(-OBLIQUITY_J2000);

/** E − e sin E = M (degrees) by Newton iteration to 1e-6°; more than 64 steps fail. */
export function solveKepler(meanAnomalyDeg: number, eccentricity: number): number | string {
  const eStar = eccentricity / DEG;
  let e = meanAnomalyDeg + eStar * Math.sin(meanAnomalyDeg * DEG);
  for (let i = 0; i < 64; i++) {
    const dm = meanAnomalyDeg - (e - eStar * Math.sin(e * DEG));
    const de = dm / (1 - eccentricity * Math.cos(e * DEG));
    e += de;
    if (Math.abs(de) < 1e-6) return e;
  }
  return "Kepler solution not converging";
}

/**
 * The heliocentric position (AU) of a planet or the Earth-Moon barycentre in
 * the celestial frame of J2000 at a Julian day of terrestrial time; a text
 * when Kepler's equation does not converge.
 */
export function planetPosition(tt: number, planet: PlanetName): Vector | string {
  const modern = tt >= MODERN_FROM && tt <= MODERN_TO;
  const el = (modern ? MODERN : LONG_SPAN)[planet];
  const t = (tt - 2451545) / 36525;
  const at = (i: number) => el[i]! + el[i + 6]! * t;
  const a = at(0);
  const e = at(1);
  const inclination = at(2) * DEG;
  const meanLongitude = at(3);
  const perihelion = at(4);
  const node = at(5);
  let meanAnomaly = meanLongitude - perihelion;
  const extra = modern ? undefined : EXTRA_TERMS[planet];
  if (extra) {
    const [b, c, s, f] = extra;
    meanAnomaly += b * t * t + c * Math.cos(f * t * DEG) + s * Math.sin(f * t * DEG);
  }
  meanAnomaly = ((((meanAnomaly + 180) % 360) + 360) % 360) - 180;
  const eccentricAnomaly = solveKepler(meanAnomaly, e);
  if (typeof eccentricAnomaly === "string") return `${planet}: ${eccentricAnomaly}`;
  const xp = a * (Math.cos(eccentricAnomaly * DEG) - e);
  const yp = a * Math.sqrt(1 - e * e) * Math.sin(eccentricAnomaly * DEG);
  const w = (perihelion - node) * DEG;
  const o = node * DEG;
  const cw = Math.cos(w);
  const sw = Math.sin(w);
  const co = Math.cos(o);
  const so = Math.sin(o);
  const ci = Math.cos(inclination);
  const si = Math.sin(inclination);
  const ecliptic: Vector = [
    (cw * co - sw * so * ci) * xp + (-sw * co - cw * so * ci) * yp,
    (cw * so + sw * co * ci) * xp + (-sw * so + cw * co * ci) * yp,
    sw * si * xp + cw * si * yp,
  ];
  return apply(ECLIPTIC_TO_EQUATOR, ecliptic);
}

/** (base, a, b, c) of V = base + 5 log10(r Δ) + a i + b i² + c i³ (i the phase angle in degrees). */
const MAGNITUDE_TERMS: Partial<Record<PlanetName, readonly [number, number, number, number]>> = {
  Mercury: [-0.42, 0.038, -0.000273, 0.000002],
  Venus: [-4.4, 0.0009, 0.000239, -0.00000065],
  Mars: [-1.52, 0.016, 0, 0],
  Jupiter: [-9.4, 0.005, 0, 0],
  Saturn: [-8.88, 0.044, 0, 0],
};

/** Saturn's ring pole (J2000): right ascension 40.66°, declination 83.52°. */
const RING_POLE: Vector = [Math.cos(83.52 * DEG) * Math.cos(40.66 * DEG), Math.cos(83.52 * DEG) * Math.sin(40.66 * DEG), Math.sin(83.52 * DEG)];

/**
 * A planet's visual magnitude from its distances to the Sun and the Earth
 * (AU), its phase angle and, for Saturn, the ring tilt seen from the Earth
 * (−2.6 |sin B| + 1.25 sin² B); a text for a planet without terms.
 */
export function planetMagnitude(planet: PlanetName, sunDistance: number, earthDistance: number, phaseAngleDeg: number, fromEarth: Vector): number | string {
  const terms = MAGNITUDE_TERMS[planet];
  if (!terms) return `no magnitude terms for ${planet}`;
  const [base, a, b, c] = terms;
  const i = phaseAngleDeg;
  let magnitude = base + 5 * Math.log10(sunDistance * earthDistance) + a * i + b * i * i + c * i * i * i;
  if (planet === "Saturn") {
    const n = Math.hypot(...fromEarth);
    const sinB = (RING_POLE[0] * fromEarth[0] + RING_POLE[1] * fromEarth[1] + RING_POLE[2] * fromEarth[2]) / n;
    magnitude += -2.6 * Math.abs(sinB) + 1.25 * sinB * sinB;
  }
  return magnitude;
}
