// The follow camera of "3d_follow": keeps a driven object in view from behind
// ("chase"), from an orbit the user turns ("orbit") or from spots beside the way
// ahead ("trackside"). Each frame it frames the object, leads its motion, eases
// position and look target towards where they should be, and closes in when
// something stands between the camera and the object.
import { Vec3 } from "../../platform/core/vec3";
import type { CameraPose } from "../../render/scene/camera";
import type { FollowStyle } from "./view_kinds";
import type { DrivenKind } from "./driving_input";
import { TunnelSequence, type TunnelInfo, type TunnelSight } from "./follow_tunnel";
import { LookAngles, ORBIT_LOOK_LIMITS, poseAxes } from "./ride_camera";

/** A box around the driven object: world centre, its frame's forward and up axes, half its length, width and height. */
export interface FramingBox {
  center: Vec3;
  forward: Vec3;
  up: Vec3;
  halfLength: number;
  halfWidth: number;
  halfHeight: number;
}

/** What the follow camera needs of a driven object. */
export interface FollowTarget {
  /** Where a rider's eye is; its `direction` points back from where the rider looks. */
  viewpoint(): CameraPose;
  framingBox?(): FramingBox | undefined;
  /** Trains: the tunnel they are in, none outside tunnels. */
  tunnel?(): TunnelInfo | undefined;
  /** Told when "3d_camera" starts or stops looking through it (a camera hides itself meanwhile). */
  lookThrough?(on: boolean): void;
  /** The held driving inputs while it is looked through, each in [−1, 1]. */
  drive?(inputs: DriveInputs): void;
  /** How the keys and sticks drive it: on the ground and steered by the user unless it says otherwise. */
  readonly driveKind?: DrivenKind;
  /** The plan element it is or belongs to: the camera's lines of sight pass over that element's own drawing. */
  readonly elementId?: string | undefined;
}

/** Signed driving inputs: forward or back, turning left (positive) or right, up or down; and running (boost). */
export interface DriveInputs {
  forward: number;
  turn: number;
  lift: number;
  boost?: boolean;
}

/** The scene around the camera, when it can be asked; without it every line of sight is clear. */
export interface FollowSurroundings {
  /** Distance from `from` along the unit `direction` to the first obstacle nearer than `reach`; none when clear. */
  castRay(from: Vec3, direction: Vec3, reach: number): number | undefined;
  /** Height of the ground under (x, y), none where there is none. */
  groundHeight?(x: number, y: number): number | undefined;
}

export interface FollowCameraOptions {
  planScale: number;
  surroundings?: FollowSurroundings;
}

const TAN_HALF_FOV = Math.tan(Math.PI / 8);
const WORLD_UP = new Vec3(0, 0, 1);

/** The fraction to move by towards a value with time constant `tau` over `dt` ms. */
export function smoothing(dt: number, tau: number): number {
  return 1 - Math.exp(-dt / tau);
}

const clamp01 = (value: number) => Math.min(1, Math.max(0, value));

/** The distance at which an extent `size` fills 80 % of the narrower side of a 45° view of the aspect. */
export function fitDistance(size: number, aspect: number): number {
  const t = TAN_HALF_FOV;
  return size / (2 * Math.min(t, t / (aspect > 0 ? aspect : 1)) * 0.8);
}

/** The target frame of one frame: the framing box with its span (the box diagonal). */
type TargetFrame = FramingBox & { span: number };

function targetFrame(target: FollowTarget, planScale: number): TargetFrame {
  const box = target.framingBox?.();
  if (box !== undefined) {
    const { halfLength, halfWidth, halfHeight } = box;
    const span = 2 * Math.hypot(halfLength, halfWidth, halfHeight);
    return { center: box.center, forward: box.forward.normalize(), up: box.up.normalize(), halfLength, halfWidth, halfHeight, span };
  }
  const view = target.viewpoint();
  const { forward, up } = poseAxes(view);
  return {
    center: Vec3.from(view.position),
    forward,
    up,
    halfLength: 0,
    halfWidth: 0,
    halfHeight: 0,
    span: 2000 / (planScale > 0 ? planScale : 1),
  };
}

export class FollowCamera {
  style: FollowStyle = "chase";
  /** The orbit's azimuth (yaw) and elevation (pitch, 0.3 at first); turned by look drags. */
  readonly orbit = new LookAngles(ORBIT_LOOK_LIMITS, 0, 0.3);
  readonly tunnel = new TunnelSequence();
  private position: Vec3 | undefined;
  private look: Vec3 | undefined;
  private previousCenter: Vec3 | undefined;
  private velocity = new Vec3();
  private chaseHeight: number | undefined;
  private orbitPlaced = false;
  private spot: Vec3 | undefined;
  private spotHidden = 0;
  private occludedFor = 0;
  private fraction = 1;
  private pushView = 0;
  private pushUp = 0;

  constructor(private readonly options: FollowCameraOptions) {}

  setStyle(style: FollowStyle): void {
    if (style !== this.style) this.reset();
    this.style = style;
  }

  /** The orbit starts again behind the object at the first elevation. */
  resetOrbit(): void {
    this.orbit.reset();
    this.orbitPlaced = false;
  }

  /** A new driven object or view: the next frame places the camera afresh. */
  reset(): void {
    this.position = undefined;
    this.look = undefined;
    this.previousCenter = undefined;
    this.velocity = new Vec3();
    this.chaseHeight = undefined;
    this.resetOrbit();
    this.spot = undefined;
    this.spotHidden = 0;
    this.occludedFor = 0;
    this.fraction = 1;
    this.pushView = 0;
    this.pushUp = 0;
    this.tunnel.reset();
  }

  /** One frame of `dt` ms for a view of the aspect (width / height): the camera pose. */
  update(target: FollowTarget, dt: number, aspect: number): CameraPose {
    const frame = targetFrame(target, this.options.planScale);
    const h = Math.max(frame.halfLength + 0.6 * frame.span, fitDistance(2 * Math.max(frame.halfHeight, frame.halfWidth), aspect));
    const k = 0.08 * frame.span;
    this.trackVelocity(frame.center, dt);
    const fixed = this.tunnelView(target, frame, h, dt, aspect);
    if (fixed !== undefined) return fixed;
    if (this.style === "trackside") return this.trackside(frame, h, dt);
    let wanted = this.style === "orbit" ? this.orbitPoint(frame, h) : this.chasePoint(frame, h, k, dt);
    const lead = this.velocity.scale(130);
    const leadLength = lead.length();
    wanted = wanted.add(leadLength > 0.8 * h ? lead.scale((0.8 * h) / leadLength) : lead);
    const first = this.position === undefined || this.look === undefined;
    this.look = first ? frame.center : this.look!.lerp(frame.center, smoothing(dt, 60));
    this.position = first ? wanted : this.position!.lerp(wanted, smoothing(dt, 260));
    return lookingAt(this.unoccluded(frame, k, dt), this.look);
  }

  /** While the tunnel sequence places the camera: that pose, the camera's state following it. */
  private tunnelView(target: FollowTarget, frame: TargetFrame, h: number, dt: number, aspect: number): CameraPose | undefined {
    if (target.tunnel === undefined) return undefined;
    const sight: TunnelSight = {
      clear: (from, to) => this.clearSight(from, to),
      ground: (x, y) => this.options.surroundings?.groundHeight?.(x, y),
    };
    const view = this.tunnel.step(
      target.tunnel(),
      { ...frame, distance: h, camera: this.position, chase: this.style === "chase", dt, fit: (size) => fitDistance(size, aspect) },
      sight,
    );
    if (view === undefined) return undefined;
    this.position = view.position;
    this.look = view.look;
    return lookingAt(view.position, view.look);
  }

  private trackVelocity(center: Vec3, dt: number): void {
    if (this.previousCenter !== undefined && dt > 0) {
      const velocity = center.sub(this.previousCenter).scale(1 / dt);
      this.velocity = this.velocity.lerp(velocity, smoothing(dt, 220));
    }
    this.previousCenter = center;
  }

  private orbitPoint(frame: TargetFrame, h: number): Vec3 {
    if (!this.orbitPlaced) {
      this.orbit.yaw = Math.atan2(-frame.forward.y, -frame.forward.x);
      this.orbitPlaced = true;
    }
    const { yaw, pitch } = this.orbit;
    return frame.center.add(new Vec3(Math.cos(yaw) * Math.cos(pitch), Math.sin(yaw) * Math.cos(pitch), Math.sin(pitch)).scale(h));
  }

  private chasePoint(frame: TargetFrame, h: number, k: number, dt: number): Vec3 {
    const sideways = frame.halfWidth > 0 ? clamp01(1 - frame.halfHeight / frame.halfWidth) : 0;
    let height = Math.max(0.3 * frame.span, 1.2 * frame.halfHeight, 0.4 * sideways * h);
    const ceiling = this.options.surroundings?.castRay(frame.center, frame.up, height + k);
    if (ceiling !== undefined) height = Math.max(0, ceiling - k);
    const used = this.chaseHeight;
    this.chaseHeight = used === undefined ? height : used + (height - used) * smoothing(dt, height < used ? 200 : 500);
    return frame.center.addScaled(frame.forward, -h).addScaled(frame.up, this.chaseHeight);
  }

  private clearSight(from: Vec3, to: Vec3): boolean {
    const surroundings = this.options.surroundings;
    if (surroundings === undefined) return true;
    const distance = from.distance(to);
    return distance === 0 || surroundings.castRay(from, to.sub(from).scale(1 / distance), distance) === undefined;
  }

  private trackside(frame: TargetFrame, h: number, dt: number): CameraPose {
    if (this.spot !== undefined) {
      this.spotHidden = this.clearSight(this.spot, frame.center) ? 0 : this.spotHidden + dt;
      const distance = this.spot.distance(frame.center);
      if (this.spotHidden > 600 || distance > 3.5 * h || distance < 0.5 * h) this.spot = undefined;
    }
    if (this.spot === undefined) {
      this.spot = this.newSpot(frame, h);
      this.spotHidden = 0;
    }
    this.position = this.spot;
    this.look = this.look === undefined ? frame.center : this.look.lerp(frame.center, smoothing(dt, 60));
    return lookingAt(this.spot, this.look);
  }

  /** 1.3 h ahead, 0.6 h to the right (else the left, whichever sees the target first) and 0.25 h up. */
  private newSpot(frame: TargetFrame, h: number): Vec3 {
    const right = frame.forward.cross(frame.up).normalize();
    const ahead = frame.center.addScaled(frame.forward, 1.3 * h).addScaled(frame.up, 0.25 * h);
    const sides = [ahead.addScaled(right, 0.6 * h), ahead.addScaled(right, -0.6 * h)];
    const clear = sides.find((spot) => this.clearSight(spot, frame.center));
    if (clear !== undefined) return clear;
    const spot = sides[0]!;
    const ground = this.options.surroundings?.groundHeight?.(spot.x, spot.y);
    return ground !== undefined && spot.z < ground + 0.25 * h ? new Vec3(spot.x, spot.y, ground + 0.25 * h) : spot;
  }

  /**
   * After 220 ms of continuous occlusion between the look target and the camera,
   * the camera closes in to just before the obstacle (never into the object's
   * box); then it is pushed back from an obstacle nearer than k ahead of it along
 * the view, and up from one nearer than k below it.
   */
  private unoccluded(frame: TargetFrame, k: number, dt: number): Vec3 {
    const look = this.look!;
    const position = this.position!;
    const surroundings = this.options.surroundings;
    const offset = position.sub(look);
    const distance = offset.length();
    if (surroundings === undefined || distance === 0) return position;
    const out = offset.scale(1 / distance);
    const hit = surroundings.castRay(look, out, distance);
    this.occludedFor = hit === undefined ? 0 : this.occludedFor + dt;
    const across = frame.forward.cross(frame.up);
    const extent =
      Math.abs(out.dot(frame.forward)) * frame.halfLength + Math.abs(out.dot(across)) * frame.halfWidth + Math.abs(out.dot(frame.up)) * frame.halfHeight;
    const nearest = Math.min(1, (extent + k) / distance);
    const wanted = this.occludedFor >= 220 && hit !== undefined ? Math.max(nearest, (hit - k) / distance) : 1;
    this.fraction += (wanted - this.fraction) * smoothing(dt, wanted < this.fraction ? 110 : 500);
    const point = look.addScaled(out, distance * Math.max(this.fraction, nearest));
    const ahead = surroundings.castRay(point, out.negate(), k);
    const below = surroundings.castRay(point, WORLD_UP.negate(), k);
    this.pushView = easedPush(this.pushView, ahead === undefined ? 0 : k - ahead, dt);
    this.pushUp = easedPush(this.pushUp, below === undefined ? 0 : k - below, dt);
    return point.addScaled(out, this.pushView).addScaled(WORLD_UP, this.pushUp);
  }
}

function easedPush(current: number, wanted: number, dt: number): number {
  return current + (wanted - current) * smoothing(dt, wanted > current ? 110 : 500);
}

function lookingAt(eye: Vec3, target: Vec3): CameraPose {
  const back = eye.sub(target);
  const direction = back.lengthSquared() > 0 ? back.normalize() : new Vec3(1, 0, 0);
  return { position: eye, direction, up: WORLD_UP };
}
