// `SkyAstronomy`: the astronomy the 3-D views ask of the plan's place and
// time (the sun, the solar eclipse and the moon for the light; the stars,
// planets and the moon's view for the sky backdrop). The instant of the last
// question is kept, since a frame asks all of them for the same time and
// place; a non-finite clock time leaves the sky as it was.
import { Vec3 } from "../../platform/core/vec3";
import type { MoonPosition, SkyPosition, SunAstronomy } from "../../editor/views/simulated_sun";
import type { MoonView, PlanetPosition, StarPosition } from "../../editor/views/sky_dome";
import type { SkyBodies } from "../../editor/views/view_environment";
import { DEG, type Vector } from "./frames";
import { planetMagnitude } from "./planets";
import { momentOfClock, type SkyMoment } from "./sky_moment";
import { StarCatalogue, type StarRecord } from "./star_catalogue";

const SKY_PLANETS: readonly PlanetPosition["name"][] = ["Mercury", "Venus", "Mars", "Jupiter", "Saturn"];

export class SkyAstronomy implements SunAstronomy, SkyBodies {
  private moment: SkyMoment | undefined;
  private starVectors: { records: readonly StarRecord[]; units: Vector[] } | undefined;
  private readonly failedPlanets = new Set<string>();
  /** The lists of the last instant: a frame with an unchanged clock asks again. */
  private planetsShown: { moment: SkyMoment; list: PlanetPosition[] } | undefined;
  private starsShown: { moment: SkyMoment; records: readonly StarRecord[]; list: StarPosition[] } | undefined;

  constructor(
    private readonly catalogue: StarCatalogue = new StarCatalogue(),
    private readonly log: (message: string) => void = (m) => console.warn(m),
  ) {}

  /** Catalogue stars available (0 before the catalogue is loaded); asking starts the load. */
  get catalogueStars(): number {
    return this.catalogue.stars().length;
  }

  private at(timeMs: number, latitude: number, longitude: number): SkyMoment {
    const last = this.moment;
    if (!Number.isFinite(timeMs) || !Number.isFinite(latitude) || !Number.isFinite(longitude)) return last ?? momentOfClock(Date.UTC(2000, 0, 1, 12), 0, 0);
    if (last && last.clockMs === timeMs && last.latitude === latitude && last.longitude === longitude) return last;
    const moment = momentOfClock(timeMs, latitude, longitude);
    this.moment = moment;
    return moment;
  }

  sun(timeMs: number, latitude: number, longitude: number): SkyPosition {
    const { azimuthDeg, altitudeDeg } = this.at(timeMs, latitude, longitude).sun();
    return { azimuthDeg, altitudeDeg };
  }

  solarEclipse(timeMs: number, latitude: number, longitude: number): number {
    return this.at(timeMs, latitude, longitude).solarEclipseFraction();
  }

  moon(timeMs: number, latitude: number, longitude: number): MoonPosition {
    const moment = this.at(timeMs, latitude, longitude);
    const { azimuthDeg, altitudeDeg } = moment.moon();
    const phase = moment.moonPhase();
    return { azimuthDeg, altitudeDeg, illuminatedFraction: phase.illuminatedFraction, distanceKm: phase.distanceM / 1000 };
  }

  moonView(timeMs: number, latitude: number, longitude: number): MoonView {
    const moment = this.at(timeMs, latitude, longitude);
    const [x, y, z] = moment.moonTowardsSun();
    const shadow = moment.earthShadow();
    const [cx, cy, cz] = shadow.centre;
    return { ...this.moon(timeMs, latitude, longitude), towardsSun: new Vec3(x, y, z), shadow: { centre: new Vec3(cx, cy, cz), umbraDeg: shadow.umbraDeg, penumbraDeg: shadow.penumbraDeg } };
  }

  planets(timeMs: number, latitude: number, longitude: number): PlanetPosition[] {
    const moment = this.at(timeMs, latitude, longitude);
    if (this.planetsShown?.moment === moment) return this.planetsShown.list;
    const out: PlanetPosition[] = [];
    for (const name of SKY_PLANETS) {
      const planet = moment.planet(name);
      const magnitude = typeof planet === "string" ? planet : planetMagnitude(name, planet.sunDistance, planet.distanceAu, planet.phaseAngleDeg, planet.fromEarth);
      if (typeof planet === "string" || typeof magnitude === "string") {
        if (!this.failedPlanets.has(name)) this.log(`Planet ${name} left out of the sky: ${String(magnitude)}`);
        this.failedPlanets.add(name);
        continue;
      }
      out.push({ name, azimuthDeg: planet.azimuthDeg, altitudeDeg: planet.altitudeDeg, magnitude });
    }
    this.planetsShown = { moment, list: out };
    return out;
  }

  stars(timeMs: number, latitude: number, longitude: number): StarPosition[] {
    const records = this.catalogue.stars();
    if (this.starVectors?.records !== records) this.starVectors = { records, units: records.map(starUnit) };
    const moment = this.at(timeMs, latitude, longitude);
    if (this.starsShown?.moment === moment && this.starsShown.records === records) return this.starsShown.list;
    const units = this.starVectors.units;
    const list = records.map((star, i) => {
      const { azimuthDeg, altitudeDeg } = moment.starDirection(units[i]!);
      return { azimuthDeg, altitudeDeg, magnitude: star.magnitude, colorIndex: star.colorIndex };
    });
    this.starsShown = { moment, records, list };
    return list;
  }
}

function starUnit(star: StarRecord): Vector {
  const ra = star.rightAscension * DEG;
  const dec = star.declination * DEG;
  return [Math.cos(dec) * Math.cos(ra), Math.cos(dec) * Math.sin(ra), Math.sin(dec)];
}
