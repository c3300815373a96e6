// The sky's positions against astronomy-engine (unrefracted, sea level) over
// 1700-2150 at several latitudes, and its own worked values.
import * as Engine from "astronomy-engine";
import { describe, expect, test } from "vitest";
import { editorDefaults } from "../../editor/views/environment_properties";
import { bodyMeshes } from "../../editor/views/sky_dome";
import { moonDirection, moonPhase, solarEclipseFraction, sunDirection } from "./astronomy";
import { nutation, siderealTime } from "./frames";
import { planetPosition, solveKepler, type PlanetName } from "./planets";
import { SkyAstronomy } from "./sky_astronomy";
import { horizontalVector, momentOfClock } from "./sky_moment";
import { StarCatalogue } from "./star_catalogue";
import { deltaT, julianDay, julianDayOfMs } from "./time";

const PLACES: ReadonlyArray<[number, number]> = [
  [47.37, 8.63],
  [-33.87, 151.21],
  [64.15, -21.94],
  [0.5, -78.5],
];
/** Clock times from 1700 to 2150, each with whether it lies in the 1800-2050 span of the tight tolerances. */
const TIMES: ReadonlyArray<[number, boolean]> = [
  [Date.UTC(1705, 2, 3, 4), false],
  [Date.UTC(1760, 8, 20, 21, 30), false],
  [Date.UTC(1805, 6, 14, 2), true],
  [Date.UTC(1899, 11, 31, 23), true],
  [Date.UTC(1969, 6, 20, 20, 17), true],
  [Date.UTC(2000, 0, 1, 12), true],
  [Date.UTC(2024, 3, 8, 18, 20), true],
  [Date.UTC(2049, 9, 10, 6), true],
  [Date.UTC(2100, 4, 5, 15), false],
  [Date.UTC(2149, 10, 1, 9), false],
];
const PLANETS: readonly Exclude<PlanetName, "EM Bary">[] = ["Mercury", "Venus", "Mars", "Jupiter", "Saturn", "Uranus", "Neptune", "Pluto"];

/** The angle (degrees) between two horizontal directions. */
function separation(a: { azimuthDeg: number; altitudeDeg: number }, b: { azimuth: number; altitude: number }): number {
  const u = horizontalVector(a);
  const v = horizontalVector({ azimuthDeg: b.azimuth, altitudeDeg: b.altitude });
  return (Math.acos(Math.min(1, u[0] * v[0] + u[1] * v[1] + u[2] * v[2])) * 180) / Math.PI;
}

function engineHorizon(body: Engine.Body, timeMs: number, latitude: number, longitude: number) {
  const observer = new Engine.Observer(latitude, longitude, 0);
  const date = new Date(timeMs);
  const equator = Engine.Equator(body, date, observer, true, true);
  return Engine.Horizon(date, observer, equator.ra, equator.dec);
}

describe("positions against astronomy-engine", () => {
  test.each(TIMES)("the sun, moon and planets at %s (tight %s)", (timeMs, tight) => {
    for (const [latitude, longitude] of PLACES) {
      const moment = momentOfClock(timeMs, latitude, longitude);
      expect(separation(moment.sun(), engineHorizon(Engine.Body.Sun, timeMs, latitude, longitude))).toBeLessThan(tight ? 0.02 : 0.05);
      expect(separation(moment.moon(), engineHorizon(Engine.Body.Moon, timeMs, latitude, longitude))).toBeLessThan(tight ? 0.05 : 0.1);
      for (const name of PLANETS) {
        const planet = moment.planet(name);
        if (typeof planet === "string") throw new Error(planet);
        expect(separation(planet, engineHorizon(Engine.Body[name], timeMs, latitude, longitude)), name).toBeLessThan(tight ? 0.2 : 0.6);
      }
    }
    expect(Math.abs(moonPhase(timeMs).illuminatedFraction - Engine.Illumination(Engine.Body.Moon, new Date(timeMs)).phase_fraction)).toBeLessThan(0.01);
  });

  test("the public directions are the moment's", () => {
    const t = Date.UTC(2024, 3, 8, 18, 20);
    expect(sunDirection(t, 47.37, 8.63)).toEqual({ azimuthDeg: momentOfClock(t, 47.37, 8.63).sun().azimuthDeg, altitudeDeg: momentOfClock(t, 47.37, 8.63).sun().altitudeDeg });
    expect(separation(moonDirection(t, 47.37, 8.63), engineHorizon(Engine.Body.Moon, t, 47.37, 8.63))).toBeLessThan(0.05);
  });

  test("apparent sidereal time within 0.1 s over the span", () => {
    for (const [timeMs] of TIMES) {
      const jd = julianDayOfMs(timeMs);
      const t = (jd - 2451545) / 36525;
      const { dpsi } = nutation(t);
      const equinoxes = (dpsi * Math.cos((23.4393 * Math.PI) / 180) * 12) / Math.PI;
      const mine = siderealTime(jd, 0) + equinoxes;
      const engine = Engine.SiderealTime(new Date(timeMs));
      const seconds = ((((mine - engine) % 24) + 36) % 24 - 12) * 3600;
      expect(Math.abs(seconds)).toBeLessThan(0.1);
    }
  });

  test("a total solar eclipse: covered at its maximum, clear a day later", () => {
    const place = new Engine.Observer(32.78, -96.8, 0);
    const eclipse = Engine.SearchLocalSolarEclipse(new Date(Date.UTC(2024, 3, 1)), place);
    expect(eclipse.kind).toBe("total");
    const peak = eclipse.peak.time.date.getTime();
    expect(solarEclipseFraction(peak, 32.78, -96.8)).toBeGreaterThanOrEqual(0.99);
    expect(solarEclipseFraction(peak + 86_400_000, 32.78, -96.8)).toBe(0);
  });
});

describe("worked values", () => {
  test("sidereal time at JD 2451545.0, longitude 0, is 18.6974 h; longitude shifts by 1/15 h a degree", () => {
    expect(siderealTime(2451545.0, 0)).toBeCloseTo(18.6974, 4);
    expect(siderealTime(2451545.0, 15)).toBeCloseTo(19.6974, 4);
  });

  test.each([
    [2000, 1, 1.5, 2451545.0],
    [1582, 10, 15, 2299160.5],
    [1582, 10, 4, 2299159.5],
    [1957, 10, 4.81, 2436116.31],
    [333, 1, 27.5, 1842713.0],
  ])("julianDay(%s, %s, %s) = %s (Gregorian from 1582-10-15, January as month 13)", (y, m, d, jd) => {
    expect(julianDay(y, m, d)).toBeCloseTo(jd, 6);
  });

  test.each([
    [-1000, -20 + 32 * 28.2 ** 2],
    [1800, 13.72],
    [1950, 29.07],
    [2000, 63.86],
    [2100, -20 + 32 * 2.8 ** 2 - 0.5628 * 50],
    [2200, -20 + 32 * 3.8 ** 2],
  ])("ΔT in %s is %s s", (year, seconds) => {
    expect(deltaT(year)).toBeCloseTo(seconds, 6);
  });

  test("a date before 1800 takes the long-span elements with their extra terms", () => {
    const t1799 = julianDay(1799, 12, 31);
    const saturn = planetPosition(t1799, "Saturn");
    const engine = Engine.HelioVector(Engine.Body.Saturn, new Date(Date.UTC(1799, 11, 31)));
    if (typeof saturn === "string") throw new Error(saturn);
    const [x, y, z] = saturn;
    const angle = Math.acos((x * engine.x + y * engine.y + z * engine.z) / (Math.hypot(x, y, z) * engine.Length())) * (180 / Math.PI);
    expect(angle).toBeLessThan(0.1);
  });

  test("Kepler's equation that does not settle fails with its text", () => {
    expect(solveKepler(10, 0.1)).toBeCloseTo(11.09, 1);
    expect(solveKepler(10, Number.NaN)).toBe("Kepler solution not converging");
  });

  test("straight up for an altitude of 90° or more", () => {
    expect(horizontalVector({ azimuthDeg: 123, altitudeDeg: 95 })).toEqual([0, 0, 1]);
    expect(horizontalVector({ azimuthDeg: 90, altitudeDeg: 0 })[0]).toBeCloseTo(1, 12);
  });

  test("the full moon's phase and brightness", () => {
    const full = Engine.SearchMoonPhase(180, new Date(Date.UTC(2024, 0, 1)), 40)!.date.getTime();
    const phase = moonPhase(full);
    expect(phase.illuminatedFraction).toBeGreaterThan(0.99);
    expect(phase.brightness).toBeCloseTo(10 ** (-0.4 * (0.026 * phase.phaseAngleDeg + 4e-9 * phase.phaseAngleDeg ** 4)) * (384_400_000 / phase.distanceM) ** 2, 10);
    expect(phase.distanceM).toBeGreaterThan(356_000_000);
  });
});

describe("the lunar eclipse", () => {
  test("at a total eclipse's peak the moon stands in the umbra; its disc is 7 × 24 cells with umbra-red ones", () => {
    const eclipse = Engine.SearchLunarEclipse(new Date(Date.UTC(2025, 8, 1)));
    expect(eclipse.kind).toBe("total");
    const peak = eclipse.peak.date.getTime();
    // Where the moon is high then: over the Indian Ocean on 2025-09-07.
    const [latitude, longitude] = [-10, 80];
    const sky = new SkyAstronomy(new StarCatalogue(async () => "", () => undefined));
    const view = sky.moonView(peak, latitude, longitude);
    const shadow = view.shadow!;
    expect(shadow.umbraDeg).toBeGreaterThan(0.6);
    expect(shadow.umbraDeg).toBeLessThan(0.8);
    expect(shadow.penumbraDeg).toBeGreaterThan(1.1);
    const moon = horizontalVector(view);
    const apart = (Math.acos(moon[0] * shadow.centre.x + moon[1] * shadow.centre.y + moon[2] * shadow.centre.z) * 180) / Math.PI;
    expect(apart).toBeLessThan(shadow.umbraDeg - 0.25);
    const sun = sky.sun(peak, latitude, longitude);
    const sky0 = { ...editorDefaults().sky, backdrop: "gradient" as const, moon: true, stars: false, planets: false };
    const meshes = bodyMeshes({ sky: sky0, sunMode: "simulation", sun, northAngleDeg: 30, moon: view });
    const disc = meshes[meshes.length - 1]!;
    expect(disc.vertexCount).toBe(1 + 7 * 24);
    const colours = Array.from({ length: disc.vertexCount }, (_, i) => [disc.colors[i * 4]!, disc.colors[i * 4 + 1]!, disc.colors[i * 4 + 2]!]);
    expect(colours.some(([r, g, b]) => r > g * 1.5 && r > b * 2)).toBe(true);
    const dayAfter = sky.moonView(peak + 86_400_000, latitude, longitude);
    expect(bodyMeshes({ sky: sky0, sunMode: "simulation", sun: sky.sun(peak + 86_400_000, latitude, longitude), northAngleDeg: 30, moon: dayAfter }).at(-1)!.vertexCount).toBe(1 + 4 * 24);
  });
});

test("the way from the moon to the sun is, within a few arcminutes, the sun's direction", () => {
  const sky = new SkyAstronomy(new StarCatalogue(async () => "", () => undefined));
  const t = Date.UTC(2024, 0, 18, 19, 30);
  const { towardsSun } = sky.moonView(t, 47.37, 8.63);
  const [x, y, z] = horizontalVector(sky.sun(t, 47.37, 8.63));
  expect(towardsSun.x * x + towardsSun.y * y + towardsSun.z * z).toBeGreaterThan(Math.cos((0.2 * Math.PI) / 180));
});

/**
 * Topocentric altitude and azimuth over 47.37 N, 8.63 E (sea level, no
 * refraction) as Debian's astronomical-almanac 5.6 (`aa`, input in UT) gave
 * them for the Sun, Moon, Mars, Jupiter and Saturn.
 */
const ALMANAC: ReadonlyArray<[number, ReadonlyArray<[string, number, number]>]> = [
  [Date.UTC(1900, 5, 1, 3, 0), [["Sun", -5.25, 49.096], ["Moon", -25.126, 8.621], ["Mars", 6.732, 75.749], ["Jupiter", 4.021, 233.732], ["Saturn", 15.46, 207.869]]],
  [Date.UTC(1969, 6, 20, 20, 17), [["Sun", -9.201, 314.574], ["Moon", 12.571, 247.886], ["Mars", 17.854, 190.854], ["Jupiter", 13.915, 255.673], ["Saturn", -23.105, 37.362]]],
  [Date.UTC(2024, 0, 18, 19, 30), [["Sun", -34.128, 276.368], ["Moon", 50.882, 221.422], ["Mars", -48.687, 289.627], ["Jupiter", 49.542, 218.781], ["Saturn", -2.498, 256.149]]],
  [Date.UTC(2049, 2, 1, 5, 0), [["Sun", -11.836, 88.126], ["Moon", 5.485, 121.973], ["Mars", -22.97, 40.636], ["Jupiter", -17.939, 343.064], ["Saturn", 6.669, 131.529]]],
];

test.each(ALMANAC)("against astronomical-almanac at %s", (timeMs, bodies) => {
  const moment = momentOfClock(timeMs, 47.37, 8.63);
  for (const [name, altitude, azimuth] of bodies) {
    const mine = name === "Sun" ? moment.sun() : name === "Moon" ? moment.moon() : moment.planet(name as PlanetName);
    if (typeof mine === "string") throw new Error(mine);
    const tolerance = name === "Sun" ? 0.02 : name === "Moon" ? 0.05 : 0.2;
    expect(separation(mine, { azimuth, altitude }), name).toBeLessThan(tolerance);
  }
});
