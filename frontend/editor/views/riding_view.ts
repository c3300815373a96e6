// The riding views of a plan view: what the riding camera rides when "3d_camera"
// or "3d_follow" is entered, the camera pose it gives each animation frame, and
// the inputs that turn its look: a Shift-drag or two-finger drag. The held
// driving and look keys and the two thumb sticks give the driving input of
// what either riding view rides (after the kind of object it is) and the look
// rates of the camera; what is ridden is driven by it, and the listeners are
// told.
import { Vec2 } from "../../platform/core/vec2";
import type { CameraPose } from "../../render/scene/camera";
import { nextViewpoint } from "./camera_viewpoints";
import { drivingInput, NOTHING_HELD, type DrivenKind, type DrivingInput, type HeldDriving } from "./driving_input";
import type { FollowSurroundings, FollowTarget } from "./follow_camera";
import { RidingCamera } from "./riding_camera";
import { isRidingView, type ViewKind } from "./view_kinds";

/** What a target that tells nothing of its kind is driven as: on the ground, steered by the user. */
const ON_THE_GROUND: DrivenKind = { lift: false, steersItself: false };
const AT_REST = new Vec2(0, 0);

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
  /** How flyers are steered (the setting "flyingStyle"); "plane" by default. */
  flyingStyle?: () => "plane" | "drone";
}

export interface LookPoint {
  x: number;
  y: number;
}

export class RidingView {
  camera: RidingCamera;
  private cameraScale: number;
  private kind: ViewKind = "2d";
  private dragging = false;
  /** The held driving and look keys, and the two thumb sticks (each in the unit square, y up). */
  private readonly held: HeldDriving = { ...NOTHING_HELD };
  private leftStick = AT_REST;
  private rightStick = AT_REST;
  /** What "3d_camera" looks through now, told when that changes. */
  private lookedThrough: FollowTarget | undefined;
  /** What the driving input drives now: the ridden viewpoint in either riding view. */
  private driven: FollowTarget | undefined;
  /** Told of the driving input of what is driven whenever it changes, and of no input when it is let go. */
  readonly inputListeners: ((target: FollowTarget, input: DrivingInput) => void)[] = [];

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
      this.held.lookUp = this.held.lookDown = false;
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

  /** A held driving or look key changed. */
  hold(input: keyof HeldDriving, held: boolean): void {
    this.held[input] = held;
    this.inputChanged();
  }

  /** The thumb sticks moved (or were let go: both at rest). */
  setSticks(left: Vec2, right: Vec2): void {
    this.leftStick = left;
    this.rightStick = right;
    this.inputChanged();
  }

  /** The driving input for a target of its kind from the held keys and the sticks. */
  private inputFor(target: FollowTarget | undefined): DrivingInput {
    return drivingInput(this.held, this.leftStick, this.rightStick, target?.driveKind ?? ON_THE_GROUND, this.options.flyingStyle?.() ?? "plane");
  }

  /** Drives the target with the input and tells the listeners. */
  private send(target: FollowTarget, input: DrivingInput): void {
    target.drive?.({ forward: input.throttle, turn: input.steering, lift: input.lift, boost: input.boost });
    for (const listener of [...this.inputListeners]) listener(target, input);
  }

  private inputChanged(): void {
    if (this.driven !== undefined) this.send(this.driven, this.inputFor(this.driven));
    this.applyLook();
  }

  /** The look rates of the input; none outside the riding views. */
  private applyLook(): void {
    const input = this.inputFor(this.driven);
    this.camera.setLookRates(this.kind, isRidingView(this.kind) ? input.lookYaw : 0, isRidingView(this.kind) ? input.lookPitch : 0);
  }

  /**
   * Tells the viewpoints when "3d_camera" starts or stops looking through
   * them, and when either riding view starts or stops driving them (one let
   * go is driven with nothing held; one taken gets the held inputs); the
   * look rates follow.
   */
  private showLookedThrough(): void {
    const looked = this.kind === "3d_camera" ? this.camera.ridden : undefined;
    const driven = isRidingView(this.kind) ? this.camera.ridden : undefined;
    const drivenChanged = driven !== this.driven;
    if (drivenChanged && this.driven !== undefined) this.send(this.driven, drivingInput(NOTHING_HELD, AT_REST, AT_REST, this.driven.driveKind ?? ON_THE_GROUND, "plane"));
    const lookChanged = looked !== this.lookedThrough;
    if (lookChanged) {
      this.lookedThrough?.lookThrough?.(false);
      this.lookedThrough = looked;
      looked?.lookThrough?.(true);
    }
    this.driven = driven;
    if (driven !== undefined && (drivenChanged || (lookChanged && looked !== undefined))) this.send(driven, this.inputFor(driven));
    this.applyLook();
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
