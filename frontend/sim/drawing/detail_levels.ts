// Vehicle detail levels: with the setting "automatic", a vehicle is drawn
// simple while its length on screen is below 250 pixels (it turns detailed
// again only at 320, so that it does not flicker at the edge); "detailed" and
// "simple" hold for every vehicle. The plan view draws every vehicle detailed.
import type { Vec3 } from "../../platform/core/vec3";
import type { RunningTrain } from "../trains/running_train";

export type VehicleDetail = "automatic" | "detailed" | "simple";

export const DETAIL_PIXELS = 250;
export const DETAIL_PIXELS_WHILE_SIMPLE = 320;
const HALF_FIELD_OF_VIEW = (22.5 * Math.PI) / 180;

/** A length's size on screen at a distance from the camera, for a canvas width in pixels. */
export function onScreenLength(length: number, canvasWidth: number, distance: number): number {
  return (length * (canvasWidth / 2 / Math.tan(HALF_FIELD_OF_VIEW))) / Math.max(distance, 1e-9);
}

/** Whether a vehicle is drawn simple, from the setting, its state and its size on screen. */
export function drawnSimple(detail: string, wasSimple: boolean, pixels: number): boolean {
  if (detail === "simple") return true;
  if (detail === "detailed") return false;
  return pixels < (wasSimple ? DETAIL_PIXELS_WHILE_SIMPLE : DETAIL_PIXELS);
}

/**
 * Sets every vehicle's detail level for a camera at `eye` (none: the plan
 * view, everything detailed); answers whether any level changed.
 */
export function updateDetailLevels(trains: readonly RunningTrain[], detail: string, eye: Vec3 | undefined, canvasWidth: number): boolean {
  let changed = false;
  for (const train of trains) {
    for (const vehicle of train.vehicles) {
      const simple = eye !== undefined && drawnSimple(detail, vehicle.simple, onScreenLength(vehicle.length, canvasWidth, vehicle.pose.position.distance(eye)));
      if (simple !== vehicle.simple) changed = true;
      vehicle.simple = simple;
    }
  }
  return changed;
}
