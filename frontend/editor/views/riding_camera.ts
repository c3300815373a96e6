// The camera of the two riding views: "3d_camera" looks through the ridden object
// turned by the look angles, "3d_follow" uses the follow camera of its style.
// Look drags and held look inputs turn the ride look, or the orbit in the "orbit"
// style; switching the ridden object resets both.
import type { CameraPose } from "../../render/scene/camera";
import { FollowCamera, type FollowCameraOptions, type FollowTarget } from "./follow_camera";
import { LookAngles, LookDrag, RIDE_LOOK_LIMITS, ridePose } from "./ride_camera";
import type { FollowStyle, ViewKind } from "./view_kinds";

export class RidingCamera {
  readonly look = new LookAngles(RIDE_LOOK_LIMITS);
  readonly follow: FollowCamera;
  private readonly drag = new LookDrag();
  private target: FollowTarget | undefined;

  constructor(options: FollowCameraOptions) {
    this.follow = new FollowCamera(options);
  }

  get ridden(): FollowTarget | undefined {
    return this.target;
  }

  /** Rides (or follows) another object, or none: the look angles and the follow camera start afresh. */
  ride(target: FollowTarget | undefined): void {
    if (target === this.target) return;
    this.target = target;
    this.look.reset();
    this.follow.reset();
  }

  setFollowStyle(style: FollowStyle): void {
    this.follow.setStyle(style);
  }

  /** Entering "3d_follow" when asked: the orbit starts again behind the object. */
  resetOrbit(): void {
    this.follow.resetOrbit();
  }

  /** The angles that looking turns in a view kind: the ride look, the orbit, or none. */
  private turned(kind: ViewKind): LookAngles | undefined {
    if (kind === "3d_camera") return this.look;
    if (kind === "3d_follow" && this.follow.style === "orbit") return this.follow.orbit;
    return undefined;
  }

  dragStart(x: number, y: number): void {
    this.drag.start(x, y);
  }

  dragMove(kind: ViewKind, x: number, y: number, width: number): void {
    const turn = this.drag.move(x, y, width);
    this.turned(kind)?.turn(turn.yaw, turn.pitch);
  }

  dragEnd(): void {
    this.drag.end();
  }

  /** The held look inputs (each in [−1, 1]) of the view kind. */
  setLookRates(kind: ViewKind, yaw: number, pitch: number): void {
    this.look.setRates(0, 0);
    this.follow.orbit.setRates(0, 0);
    this.turned(kind)?.setRates(yaw, pitch);
  }

  /** One animation frame of `dt` ms: the camera pose of a riding view, none in other views or with nothing ridden. */
  frame(kind: ViewKind, dt: number, aspect: number): CameraPose | undefined {
    const target = this.target;
    if (target === undefined || (kind !== "3d_camera" && kind !== "3d_follow")) return undefined;
    this.turned(kind)?.step(dt);
    if (kind === "3d_camera") return ridePose(target.viewpoint(), this.look);
    return this.follow.update(target, dt, aspect);
  }
}
