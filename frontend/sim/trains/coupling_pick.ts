// Which coupling of a standing train a pointer ray picks: the ray hits a
// vehicle's body box (its length, body width and roof height about its pose),
// the half it hits names that vehicle's end, and the coupling at that end is
// the one towards the neighbour there (a vehicle's front faces the vehicle
// before it). None at the train's ends, at a shared bogie, or on a train that
// moves or has derailed.
import { Box3 } from "../../platform/core/box";
import { Ray } from "../../platform/core/geometry3";
import { Vec3 } from "../../platform/core/vec3";
import type { RunningTrain } from "./running_train";
import type { RunningVehicle } from "./running_vehicle";

export interface PickedCoupling {
  train: RunningTrain;
  /** The train splits behind this vehicle index. */
  index: number;
}

/** Where the ray enters the vehicle's body box, and whether in its front half; none when it misses. */
function bodyHit(vehicle: RunningVehicle, ray: Ray): { distance: number; front: boolean } | undefined {
  const { position, direction, up } = vehicle.pose;
  const side = up.cross(direction).normalize();
  const local = (v: Vec3) => new Vec3(v.dot(direction), v.dot(side), v.dot(up));
  const localRay = new Ray(local(ray.origin.sub(position)), local(ray.direction));
  const box = new Box3();
  box.lower = new Vec3(-vehicle.length / 2, -vehicle.body.width / 2, 0);
  box.upper = new Vec3(vehicle.length / 2, vehicle.body.width / 2, vehicle.body.height);
  const distance = localRay.intersectBox(box);
  return distance === null ? undefined : { distance, front: localRay.at(distance).x > 0 };
}

/** The coupling index at a vehicle end: between it and its neighbour on that side; none at the train's ends or a shared bogie. */
export function couplingIndexAt(train: RunningTrain, vehicleIndex: number, end: "front" | "rear"): number | undefined {
  const index = end === "front" ? vehicleIndex - 1 : vehicleIndex;
  const ahead = train.vehicles[index];
  const behind = train.vehicles[index + 1];
  if (ahead === undefined || behind === undefined || behind.sharedFrontWith === ahead) return undefined;
  return index;
}

/** The coupling the ray picks on the nearest vehicle it hits of a standing train; none when it hits none or no coupling is there. */
export function pickCoupling(trains: readonly RunningTrain[], ray: Ray): PickedCoupling | undefined {
  let best: { train: RunningTrain; vehicle: number; front: boolean; distance: number } | undefined;
  for (const train of trains) {
    if (train.speed !== 0 || train.isDerailed() || !train.placed) continue;
    train.vehicles.forEach((vehicle, i) => {
      const hit = bodyHit(vehicle, ray);
      if (hit !== undefined && (best === undefined || hit.distance < best.distance)) best = { train, vehicle: i, ...hit };
    });
  }
  if (best === undefined) return undefined;
  const index = couplingIndexAt(best.train, best.vehicle, best.front ? "front" : "rear");
  return index === undefined ? undefined : { train: best.train, index };
}
