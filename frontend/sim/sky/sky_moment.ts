// The sky of one instant at one place: the Earth, Moon and observer, and the
// apparent directions of the Sun, Moon and planets (light time, annual and
// diurnal aberration) in the local horizon; the Moon's phase and brightness
// and the covered fraction of the Sun's disc.
import {
  AU_M,
  DEG,
  add,
  angleBetween,
  apparentSiderealAngle,
  apply,
  applyTransposed,
  azimuthAltitude,
  dateFrames,
  length,
  multiply,
  observer,
  scale,
  sub,
  type Matrix,
  type Vector,
} from "./frames";
import { moonEcliptic } from "./moon";
import { planetPosition, type PlanetName } from "./planets";
import { centuries, julianDayOfMs, skyTime, type SkyTime } from "./time";

/** Light travels 173.14463267424034 AU per day. */
const LIGHT_AU_PER_DAY = 173.14463267424034;
/** The light time of one astronomical unit in days: velocity (AU per day) × this is velocity ÷ c. */
const AU_LIGHT_DAYS = 0.005775518331436995;
const EARTH_MOON_MASS_RATIO = 82.30056;
const AU_KM = AU_M / 1000;

export interface HorizontalDirection {
  /** Degrees from north through east. */
  azimuthDeg: number;
  altitudeDeg: number;
}

/** The horizontal direction as a vector (x east, y north, z up); an altitude of 90° or more is straight up. */
export function horizontalVector(direction: HorizontalDirection): Vector {
  if (direction.altitudeDeg >= 90) return [0, 0, 1];
  const a = direction.azimuthDeg * DEG;
  const e = direction.altitudeDeg * DEG;
  return [Math.cos(e) * Math.sin(a), Math.cos(e) * Math.cos(a), Math.sin(e)];
}

export interface MoonPhase {
  /** (1 + cos i) ÷ 2. */
  illuminatedFraction: number;
  phaseAngleDeg: number;
  distanceM: number;
  /** 10^(−0.4 (0.026 i + 4e-9 i⁴)) × (384400 km ÷ distance)². */
  brightness: number;
}

export interface ApparentBody extends HorizontalDirection {
  /** From the observer, AU. */
  distanceAu: number;
  /** Apparent direction in the celestial frame (unit). */
  celestial: Vector;
}

/** The sky's instant at a place: everything the directions of that instant share. */
export class SkyMoment {
  readonly time: SkyTime;
  /** GCRS → local east, north, up. */
  readonly toHorizon: Matrix;
  /** Heliocentric Earth (AU) and its velocity (AU per day), GCRS. */
  readonly earth: Vector;
  /** Geocentric Moon (AU) in the GCRS at the instant. */
  readonly moonGeocentric: Vector;
  /** The observer relative to the Earth's centre and its velocity relative to the Sun, GCRS. */
  readonly observerGeocentric: Vector;
  readonly observerVelocity: Vector;
  private readonly ecliptic: Matrix;

  constructor(
    readonly clockMs: number,
    readonly latitude: number,
    readonly longitude: number,
  ) {
    this.time = skyTime(julianDayOfMs(clockMs));
    const frames = dateFrames(this.time);
    this.ecliptic = frames.ecliptic;
    const site = observer(latitude, longitude, apparentSiderealAngle(this.time, frames));
    this.toHorizon = multiply(site.horizon, multiply(site.spin, frames.trueOfDate));
    const moon = this.moonAt(this.time.tt);
    this.moonGeocentric = moon.position;
    const emb = embAt(this.time.tt);
    const embVelocity = scale(sub(embAt(this.time.tt + 0.05), embAt(this.time.tt - 0.05)), 10);
    this.earth = sub(emb, scale(moon.position, 1 / EARTH_MOON_MASS_RATIO));
    const earthVelocity = sub(embVelocity, scale(moon.velocity, 1 / EARTH_MOON_MASS_RATIO));
    this.observerGeocentric = applyTransposed(frames.trueOfDate, site.position);
    this.observerVelocity = add(earthVelocity, applyTransposed(frames.trueOfDate, site.velocity));
  }

  /** The geocentric Moon in the GCRS (AU, AU per day) at a Julian day of terrestrial time. */
  private moonAt(tt: number): { position: Vector; velocity: Vector } {
    const moon = moonEcliptic(centuries({ ut: tt, tt }));
    return { position: scale(applyTransposed(this.ecliptic, moon.position), 1 / AU_KM), velocity: scale(applyTransposed(this.ecliptic, moon.velocity), 1 / AU_KM) };
  }

  /** A direction in the celestial frame seen from the moving observer (aberration), in the local horizon. */
  private apparent(relative: Vector): ApparentBody {
    const distanceAu = length(relative);
    const shifted = add(scale(relative, 1 / distanceAu), scale(this.observerVelocity, AU_LIGHT_DAYS));
    const celestial = scale(shifted, 1 / length(shifted));
    return { ...azimuthAltitude(apply(this.toHorizon, celestial)), distanceAu, celestial };
  }

  /** A star's apparent direction from its unit vector in the celestial frame. */
  starDirection(unit: Vector): HorizontalDirection {
    return azimuthAltitude(apply(this.toHorizon, add(unit, scale(this.observerVelocity, AU_LIGHT_DAYS))));
  }

  private observerHeliocentric(): Vector {
    return add(this.earth, this.observerGeocentric);
  }

  sun(): ApparentBody {
    const relative = scale(this.observerHeliocentric(), -1);
    return this.apparent(relative);
  }

  moon(): ApparentBody {
    let relative = sub(this.moonGeocentric, this.observerGeocentric);
    for (let i = 0; i < 2; i++) {
      const light = length(relative) / LIGHT_AU_PER_DAY;
      relative = sub(this.moonAt(this.time.tt - light).position, this.observerGeocentric);
    }
    return this.apparent(relative);
  }

  /** A planet's apparent direction, distances and phase angle; a text when its orbit cannot be solved. */
  planet(name: PlanetName): (ApparentBody & { sunDistance: number; phaseAngleDeg: number; fromEarth: Vector }) | string {
    const from = this.observerHeliocentric();
    let position = planetPosition(this.time.tt, name);
    if (typeof position === "string") return position;
    let relative = sub(position, from);
    for (let i = 0; i < 2; i++) {
      position = planetPosition(this.time.tt - length(relative) / LIGHT_AU_PER_DAY, name);
      if (typeof position === "string") return position;
      relative = sub(position, from);
    }
    const body = this.apparent(relative);
    return { ...body, sunDistance: length(position), phaseAngleDeg: angleBetween(scale(position, -1), scale(relative, -1)) / DEG, fromEarth: relative };
  }

  /** The Moon's phase seen from the Earth's centre. */
  moonPhase(): MoonPhase {
    const toSun = sub(scale(this.earth, -1), this.moonGeocentric);
    const i = angleBetween(toSun, scale(this.moonGeocentric, -1)) / DEG;
    const distanceM = length(this.moonGeocentric) * AU_M;
    return {
      illuminatedFraction: (1 + Math.cos(i * DEG)) / 2,
      phaseAngleDeg: i,
      distanceM,
      brightness: 10 ** (-0.4 * (0.026 * i + 4e-9 * i ** 4)) * (384_400_000 / distanceM) ** 2,
    };
  }

  /** The unit vector from the Moon towards the Sun in the local horizon (x east, y north, z up). */
  moonTowardsSun(): Vector {
    const toSun = sub(scale(this.earth, -1), this.moonGeocentric);
    return apply(this.toHorizon, scale(toSun, 1 / length(toSun)));
  }

  /**
   * The Earth's shadow at the Moon's distance seen from the place: the
   * direction of its centre in the local horizon (x east, y north, z up) and
   * the umbra's and penumbra's radii in degrees (the Earth enlarged by 2 %
   * for its atmosphere).
   */
  earthShadow(): { centre: Vector; umbraDeg: number; penumbraDeg: number } {
    const sunKm = length(this.earth) * AU_KM;
    const moonKm = length(this.moonGeocentric) * AU_KM;
    const centre = sub(scale(this.earth, (moonKm / AU_KM) / length(this.earth)), this.observerGeocentric);
    const seenKm = length(centre) * AU_KM;
    const umbraKm = EARTH_SHADOW_RADIUS_KM - (moonKm * (SUN_RADIUS_KM - EARTH_SHADOW_RADIUS_KM)) / sunKm;
    const penumbraKm = EARTH_SHADOW_RADIUS_KM + (moonKm * (SUN_RADIUS_KM + EARTH_SHADOW_RADIUS_KM)) / sunKm;
    return {
      centre: apply(this.toHorizon, scale(centre, 1 / length(centre))),
      umbraDeg: Math.atan(Math.max(0, umbraKm) / seenKm) / DEG,
      penumbraDeg: Math.atan(penumbraKm / seenKm) / DEG,
    };
  }

  /** The covered fraction of the Sun's disc at the place. */
  solarEclipseFraction(): number {
    const sun = this.sun();
    const moon = this.moon();
    const separation = angleBetween(sun.celestial, moon.celestial) / DEG;
    if (separation > 1.5) return 0;
    return discOverlap(separation, SUN_RADIUS_DEG, 99_828_680 / (moon.distanceAu * AU_M)) / (Math.PI * SUN_RADIUS_DEG ** 2);
  }
}

const SUN_RADIUS_DEG = 0.2666;
const SUN_RADIUS_KM = 696_000;
const EARTH_SHADOW_RADIUS_KM = 6378.137 * 1.02;

/** The area two discs of radii r and R share when their centres are d apart. */
export function discOverlap(d: number, r: number, R: number): number {
  if (d >= r + R) return 0;
  if (d <= Math.abs(R - r)) return Math.PI * Math.min(r, R) ** 2;
  const a = r * r * Math.acos((d * d + r * r - R * R) / (2 * d * r));
  const b = R * R * Math.acos((d * d + R * R - r * r) / (2 * d * R));
  const c = 0.5 * Math.sqrt((-d + r + R) * (d + r - R) * (d - r + R) * (d + r + R));
  return a + b - c;
}

function embAt(tt: number): Vector {
  const position = planetPosition(tt, "EM Bary");
  // The barycentre's orbit is nearly circular: Kepler's equation always converges for it.
  return typeof position === "string" ? [0, 0, 0] : position;
}

/** The instant of a clock time (milliseconds since 1970, UTC) at a place. */
export function momentOfClock(timeMs: number, latitude: number, longitude: number): SkyMoment {
  return new SkyMoment(timeMs, latitude, longitude);
}
