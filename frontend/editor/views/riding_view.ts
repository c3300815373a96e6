// The riding views of a plan view: what the riding camera rides when "3d_camera"
// or "3d_follow" is entered, the camera pose it gives each animation frame, and
// the inputs that turn its look: a Shift-drag or two-finger drag, and the held
// look keys ("cockpitLookUp", "cockpitLookDown") or a thumb stick. The held
// driving keys drive what either riding view rides.
import type { CameraPose } from "../../render/scene/camera";
import { nextViewpoint } from "./camera_viewpoints";
import type { DriveInputs, FollowSurroundings, FollowTarget } from "./follow_camera";
import { RidingCamera } from "./riding_camera";
import { isRidingView, type ViewKind } from "./view_kinds";

const STILL: DriveInputs = { forward: 0, turn: 0, lift: 0 };

/** The longest frame interval that moves the camera; longer pauses count as this. */
const LONGEST_FRAME = 200;

export interface RidingViewOptions {
  /** The plan's scale 1:N; a new scale gives a new camera. */
  planScale: () => number;
  surroundings?: FollowSurroundings;
  /** What to ride when a riding view is entered; the same object again keeps the look. */
  rideable: () => FollowTarget | undefined;
  /** Every viewpoint of the plan in the order "rideCamera" steps through them; none by default. */
  viewpoints?: () => readonly FollowTarget[];
}

type DriveKey = "forward" | "back" | "left" | "right" | "up" | "down" | "run";

export interface LookPoint {
  x: number;
  y: number;
}

export class RidingView {
  camera: RidingCamera;
  private cameraScale: number;
  private kind: ViewKind = "2d";
  private dragging = false;
  private lookUp = false;
  private lookDown = false;
  /** The look rates of a thumb stick. */
  private stickYaw = 0;
  private stickPitch = 0;
  /** What "3d_camera" looks through now, told when that changes. */
  private lookedThrough: FollowTarget | undefined;
  /** What the held driving keys drive now: the ridden viewpoint in either riding view. */
  private driven: FollowTarget | undefined;
  private readonly driveKeys = new Set<DriveKey>();

  constructor(private readonly options: RidingViewOptions) {
    this.cameraScale = options.planScale();
    this.camera = this.cameraFor(this.cameraScale);
  }

  private cameraFor(planScale: number): RidingCamera {
    return new RidingCamera({ planScale, ...(this.options.surroundings ? { surroundings: this.options.surroundings } : {}) });
  }

  /** Whether the camera rides something in a riding view. */
  get riding(): boolean {
    return isRidingView(this.kind) && this.camera.ridden !== undefined;
  }

  /**
   * The view kind shown. A riding view rides what `rideable` gives (keeping what it
   * rides when that gives nothing) and answers whether something is ridden; the
   * follow view starts its orbit behind the object again. Other kinds end any look.
   */
  enter(kind: ViewKind): boolean {
    const before = this.kind;
    this.kind = kind;
    this.dragging = false;
    this.camera.dragEnd();
    if (!isRidingView(kind)) {
      this.lookUp = this.lookDown = false;
      this.camera.setLookRates(kind, 0, 0);
      this.showLookedThrough();
      return false;
    }
    const kept = this.camera.ridden;
    const scale = this.options.planScale();
    if (scale !== this.cameraScale) {
      this.cameraScale = scale;
      this.camera = this.cameraFor(scale);
    }
    const next = this.options.rideable() ?? kept;
    this.camera.ride(next);
    if (kind === "3d_follow" && before !== "3d_follow") this.camera.resetOrbit();
    this.applyLookKeys();
    this.showLookedThrough();
    return this.camera.ridden !== undefined;
  }

  /** "rideCamera" again: rides the viewpoint after the ridden one (cyclic); false when there is none. */
  rideNext(): boolean {
    const choices = this.options.viewpoints?.() ?? [];
    const next = nextViewpoint(choices, this.camera.ridden);
    if (next === undefined) return false;
    this.camera.ride(next);
    this.showLookedThrough();
    return true;
  }

  /** A held driving key changed: the ridden viewpoint gets the signed inputs. */
  holdDrive(key: DriveKey, held: boolean): void {
    if (held) this.driveKeys.add(key);
    else this.driveKeys.delete(key);
    this.driven?.drive?.(this.driveInputs());
  }

  private driveInputs(): DriveInputs {
    const axis = (plus: DriveKey, minus: DriveKey) => (this.driveKeys.has(plus) ? 1 : 0) - (this.driveKeys.has(minus) ? 1 : 0);
    return { forward: axis("forward", "back"), turn: axis("left", "right"), lift: axis("up", "down"), boost: this.driveKeys.has("run") };
  }

  /**
   * Tells the viewpoints when "3d_camera" starts or stops looking through
   * them, and when either riding view starts or stops driving them (one let
   * go is driven with nothing held; one taken gets the held inputs).
   */
  private showLookedThrough(): void {
    const looked = this.kind === "3d_camera" ? this.camera.ridden : undefined;
    const driven = isRidingView(this.kind) ? this.camera.ridden : undefined;
    const drivenChanged = driven !== this.driven;
    if (drivenChanged) this.driven?.drive?.(STILL);
    const lookChanged = looked !== this.lookedThrough;
    if (lookChanged) {
      this.lookedThrough?.lookThrough?.(false);
      this.lookedThrough = looked;
      looked?.lookThrough?.(true);
    }
    this.driven = driven;
    if (drivenChanged || (lookChanged && looked !== undefined)) driven?.drive?.(this.driveInputs());
  }

  /** One animation frame of `dt` ms (at most 200 count): the camera pose, none outside the riding views. */
  frame(dt: number, aspect: number): CameraPose | undefined {
    return this.camera.frame(this.kind, Math.min(Math.max(dt, 0), LONGEST_FRAME), aspect);
  }

  /** A press: with Shift or two fingers in a riding view it starts a look drag and is taken. */
  press(points: readonly LookPoint[], shift: boolean): boolean {
    if (!this.riding || !(shift || points.length >= 2)) return false;
    const at = centre(points);
    this.dragging = true;
    this.camera.dragStart(at.x, at.y);
    return true;
  }

  /** A move of a look drag turns the look; other moves are not taken. */
  move(points: readonly LookPoint[], width: number): boolean {
    if (!this.dragging) return false;
    const at = centre(points);
    this.camera.dragMove(this.kind, at.x, at.y, width);
    return true;
  }

  /** The end of a look drag. */
  release(): boolean {
    if (!this.dragging) return false;
    this.dragging = false;
    this.camera.dragEnd();
    return true;
  }

  /** A held look key changed. */
  holdLook(direction: "up" | "down", held: boolean): void {
    if (direction === "up") this.lookUp = held;
    else this.lookDown = held;
    this.applyLookKeys();
  }

  /** The look rates a thumb stick gives (each within [-1, 1]); held look keys win for the pitch. */
  stickLook(yaw: number, pitch: number): void {
    this.stickYaw = Number.isFinite(yaw) ? Math.min(Math.max(yaw, -1), 1) : 0;
    this.stickPitch = Number.isFinite(pitch) ? Math.min(Math.max(pitch, -1), 1) : 0;
    this.applyLookKeys();
  }

  private applyLookKeys(): void {
    const keys = (this.lookUp ? 1 : 0) - (this.lookDown ? 1 : 0);
    this.camera.setLookRates(this.kind, this.stickYaw, keys !== 0 ? keys : this.stickPitch);
  }
}

function centre(points: readonly LookPoint[]): LookPoint {
  if (points.length === 0) return { x: 0, y: 0 };
  let x = 0;
  let y = 0;
  for (const point of points) {
    x += point.x;
    y += point.y;
  }
  return { x: x / points.length, y: y / points.length };
}
