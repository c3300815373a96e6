// Walks the plan's walkers: each `Walker` element gets a stepping controller
// in its own frame (prototype millimetres) over the scene's surfaces, spawned
// at the element's origin with its facing whenever the element's pose or
// parameters change, and stepped once per animation frame with the inputs
// its viewpoint was given. After each step the controller's pose, gait and
// phase go into the element's run-time state, which its drawing reads.
// Each walker is also a viewpoint of the riding views: the eye at eye level
// above its feet, looking along its heading; looked through, it is hidden.
// Its cockpit is a speed gauge; stored as its start, the element's origin
// moves to its feet and `spawnHeading` takes its heading.
import { normalizeSignedDegrees } from "../../platform/core/angles";
import { Vec3 } from "../../platform/core/vec3";
import type { CameraPose } from "../../render/scene/camera";
import type { ParametricObject } from "../../objects/framework/parametric_object";
import { ofType } from "../../editor/views/camera_viewpoints";
import type { DriveInputs, FollowTarget, FramingBox } from "../../editor/views/follow_camera";
import type { CockpitItem } from "../driving/cockpit_items";
import { frameOf, groundInFrame, KMH_TO_MM_PER_S, spawnKey, type SceneRays } from "./scene_in_frame";
import { SteppingController } from "./stepping_controller";
import { WALKER_RUNTIME, WALKER_TYPE, walkerHeight } from "./walker";

const DEG = Math.PI / 180;
const GAIT_CODE = { stand: 0, walk: 1, gallop: 2 } as const;

export const isWalker = ofType(WALKER_TYPE);

/** One walker's driving: its controller, what it was spawned from and its held inputs. */
export class WalkerViewpoint implements FollowTarget {
  private controller: SteppingController | undefined;
  private spawnedFrom = "";
  /** Spawned since the last step: the drawing follows. */
  private spawned = false;
  private inputs: DriveInputs = { forward: 0, turn: 0, lift: 0 };

  /** @param current the walker the plan holds under the id now (an edit or an undo puts a new object there) */
  constructor(
    private readonly current: () => ParametricObject,
    private readonly scene: () => SceneRays | undefined,
  ) {}

  get element(): ParametricObject {
    return this.current();
  }

  /** The controller, spawned again when the element moved or changed. */
  private driven(): SteppingController {
    const element = this.element;
    const frame = frameOf(element);
    const key = spawnKey(element, frame);
    if (this.controller === undefined || key !== this.spawnedFrom) {
      const view = element.view();
      const controller = new SteppingController({ bodyHeight: walkerHeight(view), speed: view.boundedFloat("walkSpeed") * KMH_TO_MM_PER_S, planScale: element.planScale() });
      controller.spawn(0, 0, 0, view.boundedFloat("spawnHeading"), groundInFrame(this.scene(), frame));
      controller.setInputs({ throttle: this.inputs.forward, steering: this.inputs.turn, boost: this.inputs.boost === true });
      this.controller = controller;
      this.spawnedFrom = key;
      this.publish();
      this.spawned = true;
    }
    return this.controller;
  }

  /** The speed gauge: km/h up to the running speed (2.5 times the walking speed), divided by the plan scale for the model's. */
  cockpitItems(): CockpitItem[] {
    const view = this.element.view();
    return [{ type: "gauge", value: () => this.driven().speed / KMH_TO_MM_PER_S, maximum: 2.5 * view.boundedFloat("walkSpeed"), unit: "km/h", divisor: this.element.planScale() }];
  }

  /** A copy of the element that starts where the walker stands now: its origin at the feet, `spawnHeading` the heading. */
  startCopy(): ParametricObject {
    const controller = this.driven();
    const copy = this.element.clone() as ParametricObject;
    copy.setPoseParts(this.element.poseMovedTo(new Vec3(controller.x, controller.y, controller.z)));
    copy.view().setFloat("spawnHeading", normalizeSignedDegrees(controller.heading));
    return copy;
  }

  /** Back to the start: spawned again at the element's place at the next step. */
  respawn(): void {
    this.spawnedFrom = "";
  }

  /** One frame of `dt` ms; true when the figure moved, turned or changed its gait. */
  step(dt: number): boolean {
    const controller = this.driven();
    const moved = controller.advance(dt, groundInFrame(this.scene(), frameOf(this.element)));
    const spawned = this.spawned;
    this.spawned = false;
    return this.publish() || moved || spawned;
  }

  /** Writes the pose, gait and phase into the run-time state; true when the gait or phase changed. */
  private publish(): boolean {
    const controller = this.controller!;
    const runtime = this.element.runtime;
    const h = controller.heading * DEG;
    const side = controller.swayOffset;
    const offset = [controller.x - side * Math.sin(h), controller.y + side * Math.cos(h), controller.z + controller.bobOffset];
    WALKER_RUNTIME.offset.forEach((key, i) => runtime.set(key, offset[i]!));
    runtime.set(WALKER_RUNTIME.heading, controller.heading);
    const moving = controller.state === "stepping" || controller.turning;
    const gait = !moving ? GAIT_CODE.stand : controller.boosted ? GAIT_CODE.gallop : GAIT_CODE.walk;
    // Each step is half a gait cycle: one foot forward.
    const phase = (controller.distance + controller.shuffle + controller.stepProgress) / (2 * controller.stepLength());
    const changed = runtime.get(WALKER_RUNTIME.gait) !== gait || runtime.get(WALKER_RUNTIME.phase) !== phase;
    runtime.set(WALKER_RUNTIME.gait, gait);
    runtime.set(WALKER_RUNTIME.phase, phase);
    return changed;
  }

  /** The eye at eye level above the feet, looking along the heading, pushed away from walls nearer than the body radius. */
  viewpoint(): CameraPose {
    const controller = this.driven();
    const frame = frameOf(this.element);
    const height = controller.z + controller.bobOffset + this.element.view().boundedFloat("eyeLevel") * controller.bodyHeight;
    const ground = groundInFrame(this.scene(), frame);
    const radius = controller.bodyRadius;
    let x = controller.x;
    let y = controller.y;
    for (let quarter = 0; quarter < 4; quarter++) {
      const a = (controller.heading + 90 * quarter) * DEG;
      const hit = ground.obstacle(controller.x, controller.y, height, Math.cos(a), Math.sin(a), radius);
      if (hit === undefined) continue;
      x -= Math.cos(a) * (radius - hit);
      y -= Math.sin(a) * (radius - hit);
    }
    const h = controller.heading * DEG;
    const ahead = frame.applyToDirection(new Vec3(Math.cos(h), Math.sin(h), 0)).normalize();
    const up = frame.applyToDirection(new Vec3(0, 0, 1)).normalize();
    return { position: frame.applyToPoint(new Vec3(x, y, height)), direction: ahead.negate(), up };
  }

  /** The body's box: a body radius round the feet's axis, a body height tall. */
  framingBox(): FramingBox {
    const controller = this.driven();
    const frame = frameOf(this.element);
    const h = controller.heading * DEG;
    const toWorld = frame.applyToDirection(new Vec3(0, 0, 1)).length();
    const half = controller.bodyHeight / 2;
    return {
      center: frame.applyToPoint(new Vec3(controller.x, controller.y, controller.z + half)),
      forward: frame.applyToDirection(new Vec3(Math.cos(h), Math.sin(h), 0)).normalize(),
      up: frame.applyToDirection(new Vec3(0, 0, 1)).normalize(),
      halfLength: controller.bodyRadius * toWorld,
      halfWidth: controller.bodyRadius * toWorld,
      halfHeight: half * toWorld,
    };
  }

  lookThrough(on: boolean): void {
    this.element.runtime.set(WALKER_RUNTIME.hidden, on ? 1 : 0);
    this.element.dropCachedDrawings();
    if (!on) this.drive({ forward: 0, turn: 0, lift: 0 });
  }

  /** Held forward or back walks, left or right turns, run walks faster in longer steps (galloping). */
  drive(inputs: DriveInputs): void {
    this.inputs = inputs;
    this.controller?.setInputs({ throttle: inputs.forward, steering: inputs.turn, boost: inputs.boost === true });
  }
}
