// What walkers and road vehicles share as viewpoints of the riding views: a
// stepping controller in the element's own frame (prototype millimetres) over
// the scene's surfaces, spawned at the element's start whenever its pose or
// parameters change and stepped once per animation frame with the inputs the
// viewpoint was given; looked through, the element is hidden. Its cockpit is
// a speed gauge; stored as its start, the element moves to where its body
// stands and `spawnHeading` takes its heading.
import { normalizeSignedDegrees } from "../../platform/core/angles";
import { Vec3 } from "../../platform/core/vec3";
import type { CameraPose } from "../../render/scene/camera";
import type { ParameterView } from "../../objects/framework/parameter_view";
import type { ParametricObject } from "../../objects/framework/parametric_object";
import type { DriveInputs, FollowTarget, FramingBox } from "../../editor/views/follow_camera";
import type { CockpitItem } from "../driving/cockpit_items";
import { frameOf, groundInFrame, KMH_TO_MM_PER_S, SceneViewpoint, spawnKey } from "./scene_in_frame";
import { SteppingController, type SteppingOptions } from "./stepping_controller";

const DEG = Math.PI / 180;

/** Where a body stands in its element's frame: a point on the ground and a heading in degrees. */
export interface BodyPlace {
  x: number;
  y: number;
  z: number;
  heading: number;
}

export abstract class SteppedViewpoint extends SceneViewpoint implements FollowTarget {
  private controller: SteppingController | undefined;
  private spawnedFrom = "";
  /** Spawned since the last step: the drawing follows. */
  private spawned = false;

  /** The controller's measures for the element's parameters. */
  protected abstract options(view: ParameterView): Omit<SteppingOptions, "planScale">;
  /** The top speed the gauge shows, km/h. */
  protected abstract topSpeed(view: ParameterView): number;
  /** How far ahead of the point the controller tracks the body's place is, prototype millimetres (a car's rear axle lies behind it). */
  protected pivot(_view: ParameterView): number {
    return 0;
  }
  /** Writes the body's place and state into the run-time state; true when something besides the place changed. */
  protected abstract publish(controller: SteppingController, place: BodyPlace): boolean;
  abstract viewpoint(): CameraPose;
  abstract framingBox(): FramingBox;

  /** The controller, spawned again at the element's start when the element moved or changed. */
  protected driven(): SteppingController {
    const element = this.element;
    const frame = frameOf(element);
    const key = spawnKey(element, frame);
    if (this.controller === undefined || key !== this.spawnedFrom) {
      const view = element.view();
      const controller = new SteppingController({ ...this.options(view), planScale: element.planScale() });
      const heading = view.boundedFloat("spawnHeading");
      const back = this.pivot(view);
      controller.spawn(-back * Math.cos(heading * DEG), -back * Math.sin(heading * DEG), 0, heading, groundInFrame(this.scene(), frame));
      controller.setInputs({ throttle: this.inputs.forward, steering: this.inputs.turn, boost: this.inputs.boost === true });
      this.controller = controller;
      this.spawnedFrom = key;
      this.publish(controller, this.place());
      this.spawned = true;
    }
    return this.controller;
  }

  /** Where the body stands now: the tracked point moved on by the pivot along the heading. */
  protected place(): BodyPlace {
    const controller = this.driven();
    const ahead = this.pivot(this.element.view());
    const h = controller.heading * DEG;
    return { x: controller.x + ahead * Math.cos(h), y: controller.y + ahead * Math.sin(h), z: controller.z, heading: controller.heading };
  }

  /** Back to the start: spawned again at the element's place at the next step. */
  respawn(): void {
    this.spawnedFrom = "";
  }

  /** One frame of `dt` ms; true when the body moved, turned or changed its look. */
  step(dt: number): boolean {
    const controller = this.driven();
    const moved = controller.advance(dt, groundInFrame(this.scene(), frameOf(this.element)));
    const spawned = this.spawned;
    this.spawned = false;
    return this.publish(controller, this.place()) || moved || spawned;
  }

  /** The speed gauge: km/h up to the top speed, divided by the plan scale for the model's. */
  cockpitItems(): CockpitItem[] {
    const view = this.element.view();
    return [{ type: "gauge", value: () => this.driven().speed / KMH_TO_MM_PER_S, maximum: this.topSpeed(view), unit: "km/h", divisor: this.element.planScale() }];
  }

  /** A copy of the element that starts where the body stands now: its origin there, `spawnHeading` the heading. */
  startCopy(): ParametricObject {
    const place = this.place();
    const copy = this.element.clone() as ParametricObject;
    copy.setPoseParts(this.element.poseMovedTo(new Vec3(place.x, place.y, place.z)));
    copy.view().setFloat("spawnHeading", normalizeSignedDegrees(place.heading));
    return copy;
  }

  /** Held forward or back moves it, left or right turns it, run (walkers) goes faster in longer steps. */
  drive(inputs: DriveInputs): void {
    this.inputs = inputs;
    this.controller?.setInputs({ throttle: inputs.forward, steering: inputs.turn, boost: inputs.boost === true });
  }

  /** A pose looking along the heading from a point of the element's frame. */
  protected lookingAhead(x: number, y: number, z: number, heading: number): CameraPose {
    const frame = frameOf(this.element);
    const h = heading * DEG;
    const ahead = frame.applyToDirection(new Vec3(Math.cos(h), Math.sin(h), 0)).normalize();
    const up = frame.applyToDirection(new Vec3(0, 0, 1)).normalize();
    return { position: frame.applyToPoint(new Vec3(x, y, z)), direction: ahead.negate(), up };
  }

  /** A box about a point of the element's frame along the heading, half sizes in prototype millimetres. */
  protected boxAt(center: Vec3, heading: number, halfLength: number, halfWidth: number, halfHeight: number): FramingBox {
    const frame = frameOf(this.element);
    const h = heading * DEG;
    const toWorld = frame.applyToDirection(new Vec3(0, 0, 1)).length();
    return {
      center: frame.applyToPoint(center),
      forward: frame.applyToDirection(new Vec3(Math.cos(h), Math.sin(h), 0)).normalize(),
      up: frame.applyToDirection(new Vec3(0, 0, 1)).normalize(),
      halfLength: halfLength * toWorld,
      halfWidth: halfWidth * toWorld,
      halfHeight: halfHeight * toWorld,
    };
  }
}
