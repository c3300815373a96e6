// The speed controls of the train panel: the slider from -100 to 100 that
// shows sign(v) x sqrt(|v| / l) x 100 for a speed v (model mm per ms) and a
// train's highest model speed l, and sets v back from a slider position (0
// within 3 of the middle); the speed in km/h as the model runs it or as the
// prototype would (x 1435 / gauge).
import { prototypeFactor } from "../trains/speed_rules";

/** The highest speed the panel offers and the dial shows, prototype km/h. */
export const TOP_PROTOTYPE_KMH = 400;
/** Model mm per ms to km/h. */
const KMH = 3.6;

export type SpeedDisplay = "model" | "real";

/** The train's highest model speed (mm per ms) on the gauge. */
export function topModelSpeed(gauge: number): number {
  return TOP_PROTOTYPE_KMH / KMH / prototypeFactor(gauge);
}

export function sliderPosition(speed: number, top: number): number {
  if (!Number.isFinite(speed) || !(top > 0)) return 0;
  return Math.sign(speed) * Math.min(1, Math.sqrt(Math.abs(speed) / top)) * 100;
}

export function speedOfSlider(position: number, top: number): number {
  if (!Number.isFinite(position) || Math.abs(position) < 3 || !(top > 0)) return 0;
  const s = Math.min(Math.max(position, -100), 100) / 100;
  return Math.sign(s) * s * s * top;
}

/** The speed in km/h as shown: the model's own, or the prototype's. */
export function shownKmh(speed: number, gauge: number, display: SpeedDisplay): number {
  const kmh = speed * KMH;
  return display === "model" ? kmh : kmh * prototypeFactor(gauge);
}

/** The model speed (mm per ms) of a km/h figure as shown. */
export function speedOfKmh(kmh: number, gauge: number, display: SpeedDisplay): number {
  if (!Number.isFinite(kmh)) return 0;
  return (display === "model" ? kmh : kmh / prototypeFactor(gauge)) / KMH;
}
