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
import { Vec3 } from "../../platform/core/vec3";
import type { CameraPose } from "../../render/scene/camera";
import type { ParameterView } from "../../objects/framework/parameter_view";
import { ofType } from "../../editor/views/camera_viewpoints";
import type { FramingBox } from "../../editor/views/follow_camera";
import { frameOf, groundInFrame, KMH_TO_MM_PER_S } from "./scene_in_frame";
import { SteppedViewpoint, type BodyPlace } from "./stepped_viewpoint";
import type { SteppingController, SteppingOptions } from "./stepping_controller";
import { WALKER_RUNTIME, WALKER_TYPE, walkerHeight } from "./walker";

const DEG = Math.PI / 180;
const GAIT_CODE = { stand: 0, walk: 1, gallop: 2 } as const;

export const isWalker = ofType(WALKER_TYPE);

/** One walker's driving: its controller, what it was spawned from and its held inputs. */
export class WalkerViewpoint extends SteppedViewpoint {
  protected options(view: ParameterView): Omit<SteppingOptions, "planScale"> {
    return { bodyHeight: walkerHeight(view), speed: view.boundedFloat("walkSpeed") * KMH_TO_MM_PER_S };
  }

  /** Running: 2.5 times the walking speed. */
  protected topSpeed(view: ParameterView): number {
    return 2.5 * view.boundedFloat("walkSpeed");
  }

  /** Writes the pose, gait and phase into the run-time state; true when the gait or phase changed. */
  protected publish(controller: SteppingController, place: BodyPlace): boolean {
    const runtime = this.element.runtime;
    const h = place.heading * DEG;
    const side = controller.swayOffset;
    const offset = [place.x - side * Math.sin(h), place.y + side * Math.cos(h), place.z + controller.bobOffset];
    WALKER_RUNTIME.offset.forEach((key, i) => runtime.set(key, offset[i]!));
    runtime.set(WALKER_RUNTIME.heading, place.heading);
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
    const height = controller.z + controller.bobOffset + this.element.view().boundedFloat("eyeLevel") * controller.bodyHeight;
    const ground = groundInFrame(this.scene(), frameOf(this.element));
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
    return this.lookingAhead(x, y, height, controller.heading);
  }

  /** The body's box: a body radius round the feet's axis, a body height tall. */
  framingBox(): FramingBox {
    const controller = this.driven();
    const half = controller.bodyHeight / 2;
    return this.boxAt(new Vec3(controller.x, controller.y, controller.z + half), controller.heading, controller.bodyRadius, controller.bodyRadius, half);
  }
}
