// The joints between neighbouring vehicles of a train (where couplings and
// gangways meet), the lamp switches of its vehicles, the colour each lamp
// shows and the light sources of lamps that cast light (at most two a train).
import { Pose } from "../../platform/core/pose";
import type { Vec3 } from "../../platform/core/vec3";
import { lampPlaces, type LampPlace, type VehicleEnd } from "../vehicles/chassis";
import type { RunningVehicle } from "./running_vehicle";

export type LampColour = "white" | "red" | "dark";

/** At most this many lamps of one train throw light. */
export const LIGHT_SOURCES_PER_TRAIN = 2;

export interface LightSource {
  /** At the lamp, pointing outwards along the track. */
  pose: Pose;
  reach: number;
}

/** Joint poses between neighbours (none while a vehicle is derailed) and every vehicle's lamp switches. */
export function updateJointsAndLamps(vehicles: readonly RunningVehicle[], movingForward: boolean, headlight: boolean): void {
  let derailed = false;
  for (let index = 0; index < vehicles.length; index++) {
    const vehicle = vehicles[index]!;
    derailed ||= vehicle.derailed;
    vehicle.frontJoint = undefined;
    vehicle.rearJoint = undefined;
    const first = index === 0;
    const last = index === vehicles.length - 1;
    vehicle.lampsLit = movingForward !== vehicle.reversed;
    vehicle.frontLampsLit = headlight && (vehicle.reversed ? last : first);
    vehicle.rearLampsLit = headlight && (vehicle.reversed ? first : last);
  }
  if (derailed) return;
  for (let i = 1; i < vehicles.length; i++) {
    const previous = vehicles[i - 1]!;
    const next = vehicles[i]!;
    const joint = new JointBetween(previous.pose, previous.length, next.pose, next.length);
    previous.rearJoint = joint;
    next.frontJoint = joint;
  }
}

/**
 * The joint between two neighbours in the poses they stood in (poses are
 * never changed in place), worked out when first asked: a vehicle drawn
 * simple, or not drawn, never asks. As the next vehicle's front joint it
 * faces along the pair's mean direction, as the previous one's rear joint
 * the other way.
 */
export class JointBetween {
  private front: Pose | undefined;
  private rear: Pose | undefined;

  constructor(
    private readonly previous: Pose,
    private readonly previousLength: number,
    private readonly next: Pose,
    private readonly nextLength: number,
  ) {}

  /** The next vehicle's front joint. */
  frontJoint(): Pose {
    if (this.front === undefined) {
      // The end points as `RunningVehicle.endPoint` gives them.
      const previousRear = this.previous.position.addScaled(this.previous.direction, -this.previousLength / 2);
      const nextFront = this.next.position.addScaled(this.next.direction, this.nextLength / 2);
      const middle = previousRear.lerp(nextFront, 0.5);
      this.front = new Pose(middle, this.previous.direction.add(this.next.direction), this.previous.up.add(this.next.up));
    }
    return this.front;
  }

  /** The previous vehicle's rear joint. */
  rearJoint(): Pose {
    if (this.rear === undefined) {
      const joint = this.frontJoint();
      this.rear = new Pose(joint.position, joint.direction.negate(), joint.up);
    }
    return this.rear;
  }
}

/** The definition end of a lamp in the train's running direction: a turned vehicle has its front at the train's rear. */
function trainEnd(vehicle: RunningVehicle, end: VehicleEnd): VehicleEnd {
  return vehicle.reversed === (end === "front") ? "rear" : "front";
}

/**
 * What a lamp shows: dark unless the lamps of its end are on (an end at one
 * of the train's ends, with the headlight); "white" and "red"
 * lamps their colour, "travel" lamps white at the leading end, red at the
 * trailing one.
 */
export function lampColour(vehicle: RunningVehicle, place: LampPlace): LampColour {
  const end = place.lamp.end;
  if (!(end === "front" ? vehicle.frontLampsLit : vehicle.rearLampsLit)) return "dark";
  if (place.lamp.lightKind !== "travel") return place.lamp.lightKind;
  const leading = vehicle.lampsLit ? "front" : "rear";
  return end === leading ? "white" : "red";
}

/** A lamp place in the world, in the vehicle's current pose (a turned vehicle shows its definition front at its rear). */
export function lampPoint(vehicle: RunningVehicle, place: LampPlace): Vec3 {
  return vehicle.chassisPoint(place.x, place.y, place.z);
}

/** Lit white lamps marked as casting light, at most two per train, each pointing outwards along the track. */
export function lightSources(vehicles: readonly RunningVehicle[]): LightSource[] {
  const sources: LightSource[] = [];
  for (const vehicle of vehicles) {
    for (const place of lampPlaces(vehicle.definition.chassis)) {
      if (sources.length >= LIGHT_SOURCES_PER_TRAIN) return sources;
      if (!place.lamp.casts || lampColour(vehicle, place) !== "white") continue;
      const outwards = trainEnd(vehicle, place.lamp.end) === "front" ? vehicle.pose.direction : vehicle.pose.direction.negate();
      sources.push({ pose: new Pose(lampPoint(vehicle, place), outwards, vehicle.pose.up), reach: vehicle.length / 2 + 1.3 * vehicle.front.first.gauge });
    }
  }
  return sources;
}
