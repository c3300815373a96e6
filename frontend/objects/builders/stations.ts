// Cross-section stations of lofted bodies: where a unit profile point lands
// at a station, linear interpolation between stations, and refinement so that
// no angle changes by more than 10 degrees per step.
import { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import type { Point2Like } from "../../platform/core/vec2";

export interface Station {
  /** Position along the body. */
  x: number;
  halfWidth: number;
  floor: number;
  roof: number;
  /** Degrees about the y axis. */
  tilt: number;
  /** Degrees about the z axis. */
  yaw: number;
  /** Degrees about the x axis. */
  twist: number;
}

const FIELDS = ["x", "halfWidth", "floor", "roof", "tilt", "yaw", "twist"] as const;
const LARGEST_ANGLE_STEP = 10;
const RADIANS = Math.PI / 180;

/** Where unit profile points land at a station, with the station's turn worked out once for all its points. */
export function stationPlacer(station: Station): (p: Point2Like) => Vec3 {
  const flat = (p: Point2Like) => new Vec3(station.x, p.x * station.halfWidth, station.floor + p.y * (station.roof - station.floor));
  if (station.twist === 0 && station.tilt === 0 && station.yaw === 0) return flat;
  const centre = new Vec3(station.x, 0, (station.floor + station.roof) / 2);
  const turn = Mat4.rotationZ(station.yaw * RADIANS).multiply(Mat4.rotationY(station.tilt * RADIANS)).multiply(Mat4.rotationX(station.twist * RADIANS));
  return (p) => centre.add(turn.applyToDirection(flat(p).sub(centre)));
}

/** (x, u x half-width, floor + v x (roof - floor)), turned about the station's centre by twist, then tilt, then yaw. */
export function stationPoint(station: Station, p: Point2Like): Vec3 {
  return stationPlacer(station)(p);
}

export function interpolateStations(a: Station, b: Station, t: number): Station {
  const out = { ...a };
  for (const f of FIELDS) out[f] = a[f] + (b[f] - a[f]) * t;
  return out;
}

/** Sorted by x, with stations inserted so that no angle changes by more than 10 degrees between neighbours. */
export function refineStations(stations: readonly Station[]): Station[] {
  const sorted = [...stations].sort((a, b) => a.x - b.x);
  const out: Station[] = [];
  sorted.forEach((b, i) => {
    if (i > 0) {
      const a = sorted[i - 1]!;
      const change = Math.max(Math.abs(b.tilt - a.tilt), Math.abs(b.yaw - a.yaw), Math.abs(b.twist - a.twist));
      const steps = Math.min(360, Math.ceil(change / LARGEST_ANGLE_STEP - 1e-9));
      for (let k = 1; k < steps; k++) out.push(interpolateStations(a, b, k / steps));
    }
    out.push(b);
  });
  return out;
}
