// Drives the plan's cars: each `Car` element gets a stepping controller with
// its variant's turning radius (no bob, turning about the rear axle as it
// moves), spawned at the element's origin with its facing, stepped once per
// animation frame with the inputs its viewpoint was given, over the scene's
// surfaces: it climbs a kerb and stops before a wall. After each step the
// body's place, the front wheels' turn (steering × atan(wheelbase ÷ turning
// radius)) and the lit beacon group go into the element's run-time state.
// The body rests on its wheels: the ground under the left and the right
// wheels gives each side's line, their mean lifts and pitches the body, their
// difference rolls it (within 35°, followed with a time constant of 120 ms).
// Beacons flash while the car moves and for 500 ms after it stops, the two
// groups taking turns every 250 ms. The viewpoint is the driver's eye.
import { Vec3 } from "../../platform/core/vec3";
import type { CameraPose } from "../../render/scene/camera";
import type { ParameterView } from "../../objects/framework/parameter_view";
import { ofType } from "../../editor/views/camera_viewpoints";
import type { FramingBox } from "../../editor/views/follow_camera";
import { CAR_RUNTIME, CAR_TYPE, carScale, carVariant, rearAxle, wheelbase } from "./car";
import { frameOf, groundInFrame, KMH_TO_MM_PER_S } from "./scene_in_frame";
import { SteppedViewpoint, type BodyPlace } from "./stepped_viewpoint";
import type { SteppingController, SteppingOptions } from "./stepping_controller";

const DEG = Math.PI / 180;
/** How long the beacons flash on after the car stops, and how long each group stays lit, ms. */
const BEACONS_AFTER_STOP = 500;
const BEACON_TURN = 250;
/** The steepest pitch and roll of the body, radians, and how fast they follow the ground, ms. */
const STEEPEST_TILT = 35 * DEG;
const TILT_TAU = 120;

export const isCar = ofType(CAR_TYPE);

/** The lit beacon group at a time: none once the car has stood for longer than 500 ms, else 1 and 2 by turns of 250 ms. */
export function beaconGroup(now: number, lastMoved: number): 0 | 1 | 2 {
  if (!(now - lastMoved <= BEACONS_AFTER_STOP)) return 0;
  return Math.floor(now / BEACON_TURN) % 2 === 0 ? 1 : 2;
}

export class CarViewpoint extends SteppedViewpoint {
  /** Time since the viewpoint began, when the car last moved, and the last frame's length, ms. */
  private now = 0;
  private lastMoved = Number.NEGATIVE_INFINITY;
  private frameMs = 0;

  protected options(view: ParameterView): Omit<SteppingOptions, "planScale"> {
    const variant = carVariant(view);
    const s = carScale(view);
    return {
      bodyHeight: variant.height * s,
      speed: view.boundedFloat("driveSpeed") * KMH_TO_MM_PER_S,
      // From the rear axle to the front of the body.
      halfLength: (variant.length / 2) * s - rearAxle(view),
      turningRadius: variant.turningRadius * s,
    };
  }

  protected topSpeed(view: ParameterView): number {
    return view.boundedFloat("driveSpeed");
  }

  /** The controller tracks the rear axle, behind the body's centre. */
  protected override pivot(view: ParameterView): number {
    return -rearAxle(view);
  }

  override step(dt: number): boolean {
    this.frameMs = Number.isFinite(dt) ? Math.max(0, dt) : 0;
    this.now += this.frameMs;
    return super.step(dt);
  }

  /**
   * How the body rests on the ground under its wheels: the line through the
   * heights under the front and rear wheels on each side, at the body's
   * centre; lift = their mean above the place (not below it), pitch = the
   * mean slope's angle, roll = atan2(left - right, track).
   */
  private tilt(place: BodyPlace): { lift: number; pitch: number; roll: number } {
    const view = this.element.view();
    const variant = carVariant(view);
    const s = carScale(view);
    const ground = groundInFrame(this.scene(), frameOf(this.element));
    const h = place.heading * DEG;
    const top = place.z + variant.height * s;
    const ats = variant.wheels.map((wheel) => wheel.at * s);
    const front = Math.max(...ats);
    const rear = Math.min(...ats);
    const side = (across: number) => {
      const under = (along: number) => ground.heightBelow(place.x + along * Math.cos(h) - across * Math.sin(h), place.y + along * Math.sin(h) + across * Math.cos(h), top) ?? place.z;
      const [high, low] = [under(front), under(rear)];
      const slope = front > rear ? (high - low) / (front - rear) : 0;
      return { height: low - rear * slope, slope };
    };
    const left = side((variant.track * s) / 2);
    const right = side((-variant.track * s) / 2);
    const limit = (angle: number) => Math.max(-STEEPEST_TILT, Math.min(STEEPEST_TILT, angle));
    return {
      lift: Math.max(0, (left.height + right.height) / 2 - place.z),
      pitch: limit(Math.atan((left.slope + right.slope) / 2)),
      roll: limit(Math.atan2(left.height - right.height, variant.track * s)),
    };
  }

  protected publish(controller: SteppingController, place: BodyPlace): boolean {
    const view = this.element.view();
    const variant = carVariant(view);
    const runtime = this.element.runtime;
    [place.x, place.y, place.z].forEach((value, i) => runtime.set(CAR_RUNTIME.offset[i]!, value));
    runtime.set(CAR_RUNTIME.heading, place.heading);
    // The tilt follows the ground with its time constant; spawned, it takes it at once.
    const tilt = this.tilt(place);
    const follow = this.frameMs > 0 && runtime.has(CAR_RUNTIME.lift) ? 1 - Math.exp(-this.frameMs / TILT_TAU) : 1;
    for (const key of ["lift", "pitch", "roll"] as const) {
      const now = runtime.get(CAR_RUNTIME[key]) ?? tilt[key];
      runtime.set(CAR_RUNTIME[key], now + (tilt[key] - now) * follow);
    }
    if (controller.speed !== 0) this.lastMoved = this.now;
    const steer = controller.steering * Math.atan(wheelbase(view) / (variant.turningRadius * carScale(view)));
    const beacons = variant.beacons === "none" ? 0 : beaconGroup(this.now, this.lastMoved);
    const changed = runtime.get(CAR_RUNTIME.steer) !== steer || runtime.get(CAR_RUNTIME.beacons) !== beacons;
    runtime.set(CAR_RUNTIME.steer, steer);
    runtime.set(CAR_RUNTIME.beacons, beacons);
    return changed;
  }

  /** The driver's eye at the variant's seat, looking along the heading. */
  viewpoint(): CameraPose {
    const view = this.element.view();
    const variant = carVariant(view);
    const s = carScale(view);
    const place = this.place();
    const h = place.heading * DEG;
    const [along, across] = variant.eye;
    const x = place.x + s * (along * Math.cos(h) - across * Math.sin(h));
    const y = place.y + s * (along * Math.sin(h) + across * Math.cos(h));
    return this.lookingAhead(x, y, place.z + s * variant.eyeHeight, place.heading);
  }

  /** The body's box. */
  framingBox(): FramingBox {
    const view = this.element.view();
    const variant = carVariant(view);
    const s = carScale(view);
    const place = this.place();
    const half = (variant.height * s) / 2;
    return this.boxAt(new Vec3(place.x, place.y, place.z + half), place.heading, (variant.length * s) / 2, (variant.width * s) / 2, half);
  }
}
