// The sky's functions of a clock time (milliseconds since 1970, UTC) and a
// place (degrees, north and east positive): directions of the Sun and Moon,
// the Moon's phase and the covered fraction of the Sun.
import { momentOfClock, type HorizontalDirection, type MoonPhase } from "./sky_moment";

/** The Sun's topocentric direction (unrefracted) for an observer at sea level. */
export function sunDirection(timeMs: number, latitude: number, longitude: number): HorizontalDirection {
  const { azimuthDeg, altitudeDeg } = momentOfClock(timeMs, latitude, longitude).sun();
  return { azimuthDeg, altitudeDeg };
}

/** The Moon's topocentric direction (unrefracted) for an observer at sea level. */
export function moonDirection(timeMs: number, latitude: number, longitude: number): HorizontalDirection {
  const { azimuthDeg, altitudeDeg } = momentOfClock(timeMs, latitude, longitude).moon();
  return { azimuthDeg, altitudeDeg };
}

/** The Moon's illuminated fraction, phase angle, distance and brightness factor. */
export function moonPhase(timeMs: number): MoonPhase {
  return momentOfClock(timeMs, 0, 0).moonPhase();
}

/** The covered fraction of the Sun's disc at the place (0 to 1). */
export function solarEclipseFraction(timeMs: number, latitude: number, longitude: number): number {
  return momentOfClock(timeMs, latitude, longitude).solarEclipseFraction();
}
