// The sun of the 3-D views: its direction from azimuth (turned by the north
// angle) and elevation, and in "simulation" mode its intensity and colour, the
// ambient light following it, daylight, eclipse darkening and moonlight, from
// the astronomy of the plan's place and time. Without astronomy the sun
// follows the stored azimuth and elevation.
import { Vec3 } from "../../platform/core/vec3";
import type { Rgba } from "../../document/syntax/attribute_texts";
import type { AmbientSetting, SunSetting } from "./environment_properties";

/** Positions in degrees; azimuth from north towards east. */
export interface SkyPosition {
  azimuthDeg: number;
  altitudeDeg: number;
}

export interface MoonPosition extends SkyPosition {
  illuminatedFraction: number;
  distanceKm: number;
}

/** What the sun needs of the astronomy of the plan's place. */
export interface SunAstronomy {
  sun(timeMs: number, latitude: number, longitude: number): SkyPosition;
  /** 0 (none) to 1 (total) at the place. */
  solarEclipse(timeMs: number, latitude: number, longitude: number): number;
  moon(timeMs: number, latitude: number, longitude: number): MoonPosition;
}

export interface SunLighting {
  azimuthDeg: number;
  elevationDeg: number;
  intensity: number;
  color: Rgba;
  /** Unit vector the light travels along. */
  direction: Vec3;
  ambient: AmbientSetting;
  /** 0 at night to 1 by day. */
  daylight: number;
  /** 1 without eclipse; falls during a deep solar eclipse. */
  darkening: number;
  /** The sun light is the moon's. */
  moonlight: boolean;
}

const WARM: Rgba = { r: 1, g: 0xb4 / 255, b: 0x69 / 255, a: 1 };
const NIGHT_AMBIENT: Rgba = { r: 0x28 / 255, g: 0x30 / 255, b: 0x4a / 255, a: 1 };
const MOONLIGHT: Rgba = { r: 0xbf / 255, g: 0xd0 / 255, b: 0xe5 / 255, a: 1 };

const clamp01 = (x: number) => Math.min(1, Math.max(0, x));
const radians = (deg: number) => (deg * Math.PI) / 180;

export function mixColor(a: Rgba, b: Rgba, t: number): Rgba {
  return { r: a.r + (b.r - a.r) * t, g: a.g + (b.g - a.g) * t, b: a.b + (b.b - a.b) * t, a: a.a + (b.a - a.a) * t };
}

/** The way light from a body at azimuth (+ north angle) and elevation max(elevation, 0) travels. */
export function lightDirection(azimuthDeg: number, elevationDeg: number, northAngleDeg: number): Vec3 {
  const a = radians(azimuthDeg + northAngleDeg);
  const e = radians(Math.max(elevationDeg, 0));
  return new Vec3(-Math.sin(a) * Math.cos(e), -Math.cos(a) * Math.cos(e), -Math.sin(e));
}

/** clamp((elevation + 6)/16, 0, 1): the daylight before eclipse darkening. */
export function dayFactor(elevationDeg: number): number {
  return clamp01((elevationDeg + 6) / 16);
}

export interface SunInputs {
  sun: SunSetting;
  ambient: AmbientSetting;
  northAngleDeg: number;
  timeMs: number;
  /** Latitude and longitude in degrees, when the plan's place is known. */
  location: { latitude: number; longitude: number } | undefined;
  astronomy: SunAstronomy | undefined;
}

export function sunLighting(inputs: SunInputs): SunLighting {
  const { sun, ambient, northAngleDeg, location, astronomy } = inputs;
  if (sun.posMode !== "simulation" || !location || !astronomy) {
    return {
      azimuthDeg: sun.azimuthDeg,
      elevationDeg: sun.elevationDeg,
      intensity: sun.intensity,
      color: { ...sun.color },
      direction: lightDirection(sun.azimuthDeg, sun.elevationDeg, northAngleDeg),
      ambient: { intensity: ambient.intensity, color: { ...ambient.color } },
      daylight: dayFactor(sun.elevationDeg),
      darkening: 1,
      moonlight: false,
    };
  }
  const { latitude, longitude } = location;
  const position = astronomy.sun(inputs.timeMs, latitude, longitude);
  const elevation = position.altitudeDeg;
  const eclipse = clamp01(astronomy.solarEclipse(inputs.timeMs, latitude, longitude));
  const darkening = 1 - clamp01((eclipse - 0.55) / 0.45) ** 2;
  const daylight = dayFactor(elevation) * darkening;
  const warm = clamp01(1 - elevation / 15) * 0.5;
  const lit: SunLighting = {
    azimuthDeg: position.azimuthDeg,
    elevationDeg: elevation,
    intensity: sun.intensity * dayFactor(elevation) * (1 - eclipse),
    color: mixColor(sun.color, WARM, warm),
    direction: lightDirection(position.azimuthDeg, elevation, northAngleDeg),
    ambient: sun.ambientFollowsSun
      ? { intensity: ambient.intensity * (0.25 + 0.75 * daylight), color: mixColor(NIGHT_AMBIENT, ambient.color, daylight) }
      : { intensity: ambient.intensity, color: { ...ambient.color } },
    daylight,
    darkening,
    moonlight: false,
  };
  if (daylight === 0 && sun.moonEnabled) {
    const moon = astronomy.moon(inputs.timeMs, latitude, longitude);
    if (moon.altitudeDeg > 0) {
      const phase = sun.moonFollowsPhase ? moon.illuminatedFraction : 1;
      lit.intensity = sun.intensity * 0.3 * phase * clamp01(moon.altitudeDeg / 10) * clamp01((-6 - elevation) / 6);
      lit.color = { ...MOONLIGHT };
      lit.direction = lightDirection(moon.azimuthDeg, moon.altitudeDeg, northAngleDeg);
      lit.moonlight = true;
    }
  }
  return lit;
}
