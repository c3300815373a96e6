// The look of the riding views: the ridden object's viewpoint turned by a look yaw
// and pitch ("3d_camera"), the orbit angles of the follow camera's "orbit" style,
// the Shift-drag (or two-finger drag) that turns them after a dead zone, and the
// held look inputs whose turning rates ease towards their targets.
import { Vec3 } from "../../platform/core/vec3";
import type { CameraPose } from "../../render/scene/camera";

export interface LookLimits {
  /** None: unbounded. */
  yaw: readonly [number, number] | undefined;
  pitch: readonly [number, number];
}

/** Looking through a ridden object: yaw in [−π, π], pitch in [−1.15, 1.15]. */
export const RIDE_LOOK_LIMITS: LookLimits = { yaw: [-Math.PI, Math.PI], pitch: [-1.15, 1.15] };
/** The follow camera's orbit: yaw unbounded, pitch in [−0.1, 1.25]. */
export const ORBIT_LOOK_LIMITS: LookLimits = { yaw: undefined, pitch: [-0.1, 1.25] };

/** Radians per millisecond of a held look input of 1. */
export const LOOK_RATE_MAX = Math.PI / 1800;
/** How far a look rate may move towards its target in one millisecond. */
export const LOOK_RATE_STEP = 0.001 / 180;
/** Pixels a look drag must travel from its press before it turns anything. */
export const LOOK_DEAD_ZONE = 5;

const clamp = (value: number, [low, high]: readonly [number, number]) => Math.min(high, Math.max(low, value));

function approach(rate: number, target: number, dt: number): number {
  const most = LOOK_RATE_STEP * dt;
  return rate + Math.max(-most, Math.min(most, target - rate));
}

/** A yaw and pitch pair kept within limits, turned by drags and by held look rates. */
export class LookAngles {
  yaw: number;
  pitch: number;
  private yawRate = 0;
  private pitchRate = 0;
  private yawInput = 0;
  private pitchInput = 0;

  constructor(
    readonly limits: LookLimits,
    private readonly initialYaw = 0,
    private readonly initialPitch = 0,
  ) {
    this.yaw = initialYaw;
    this.pitch = initialPitch;
  }

  turn(dYaw: number, dPitch: number): void {
    const yaw = this.yaw + dYaw;
    this.yaw = this.limits.yaw === undefined ? yaw : clamp(yaw, this.limits.yaw);
    this.pitch = clamp(this.pitch + dPitch, this.limits.pitch);
  }

  /** The held look inputs, each clamped to [−1, 1]. */
  setRates(yaw: number, pitch: number): void {
    this.yawInput = clamp(yaw, [-1, 1]);
    this.pitchInput = clamp(pitch, [-1, 1]);
  }

  /** One frame of `dt` ms: the rates move towards input × the top rate, then turn the angles. */
  step(dt: number): void {
    if (!(dt > 0)) return;
    this.yawRate = approach(this.yawRate, this.yawInput * LOOK_RATE_MAX, dt);
    this.pitchRate = approach(this.pitchRate, this.pitchInput * LOOK_RATE_MAX, dt);
    if (this.yawRate !== 0 || this.pitchRate !== 0) this.turn(this.yawRate * dt, this.pitchRate * dt);
  }

  /** Back to the first angles, at rest (a new ridden object). */
  reset(): void {
    this.yaw = this.initialYaw;
    this.pitch = this.initialPitch;
    this.yawRate = 0;
    this.pitchRate = 0;
    this.yawInput = 0;
    this.pitchInput = 0;
  }
}

export interface LookTurn {
  yaw: number;
  pitch: number;
}

/** A look drag: nothing until the pointer is 5 pixels from the press, then (dx/width × π, −dy/width × π/2) per move. */
export class LookDrag {
  private press: { x: number; y: number } | undefined;
  private last: { x: number; y: number } | undefined;

  start(x: number, y: number): void {
    this.press = { x, y };
    this.last = undefined;
  }

  /** The turn of a move to (x, y) in a view `width` pixels wide. */
  move(x: number, y: number, width: number): LookTurn {
    if (this.press === undefined) return { yaw: 0, pitch: 0 };
    if (this.last === undefined) {
      if (Math.hypot(x - this.press.x, y - this.press.y) < LOOK_DEAD_ZONE) return { yaw: 0, pitch: 0 };
      this.last = { x, y };
      return { yaw: 0, pitch: 0 };
    }
    const w = Math.max(width, 1);
    const turn = { yaw: ((x - this.last.x) / w) * Math.PI, pitch: (-(y - this.last.y) / w) * (Math.PI / 2) };
    this.last = { x, y };
    return turn;
  }

  end(): void {
    this.press = undefined;
    this.last = undefined;
  }
}

/** The forward, up and right axes of a camera pose (its `direction` points back from the looked-at point). */
export function poseAxes(pose: CameraPose): { forward: Vec3; up: Vec3; right: Vec3 } {
  const forward = Vec3.from(pose.direction).negate().normalize();
  let right = forward.cross(Vec3.from(pose.up)).normalize();
  if (right.lengthSquared() === 0) right = forward.cross(new Vec3(0, 1, 0)).normalize();
  if (right.lengthSquared() === 0) right = new Vec3(1, 0, 0);
  return { forward, up: right.cross(forward), right };
}

/** "3d_camera": the viewpoint turned left by the yaw about its up axis, then tilted up by the pitch. */
export function ridePose(viewpoint: CameraPose, look: LookTurn): CameraPose {
  const { forward, up } = poseAxes(viewpoint);
  const left = up.cross(forward);
  const turned = forward.scale(Math.cos(look.yaw)).addScaled(left, Math.sin(look.yaw));
  const ahead = turned.scale(Math.cos(look.pitch)).addScaled(up, Math.sin(look.pitch));
  const tiltedUp = up.scale(Math.cos(look.pitch)).addScaled(turned, -Math.sin(look.pitch));
  return { position: Vec3.from(viewpoint.position), direction: ahead.negate(), up: tiltedUp };
}
