// The scene seen from a driven element's own frame (prototype millimetres of
// the element, z up): rays are cast in the world through the scene ray index
// and brought back; the world's ground plane (z = 0) stands below everything.
// `SceneViewpoint` is what the walkers, cars and drones share as viewpoints:
// the element under its id, the scene it goes by, the inputs last given, and
// hidden while it is looked through.
import { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import type { ParametricObject } from "../../objects/framework/parametric_object";
import { ElementViewpoint } from "../../editor/views/camera_viewpoints";
import type { DriveInputs } from "../../editor/views/follow_camera";
import type { FlightSpace } from "../flyers/drone_flight";
import type { StepGround } from "./stepping_controller";

/** The scene's ray caster: the nearest hit along a unit direction within a distance. */
export interface SceneRays {
  cast(origin: Vec3, direction: Vec3, maxDistance?: number): { distance: number } | undefined;
}

/** Prototype millimetres a second in one km/h. */
/** The run-time key of a driven element that is looked through (not drawn meanwhile). */
export const HIDDEN = "hidden";

export const KMH_TO_MM_PER_S = 1e6 / 3600;

/** What a driven element was placed from: its frame in the world and its parameters; it is placed again when that changes. */
export function spawnKey(element: ParametricObject, frame: Mat4): string {
  return `${Array.from(frame.m).join(",")}|${element.parameterRevision}`;
}

/** The element's frame in the world: prototype millimetres of the element to world coordinates. */
export const frameOf = (element: ParametricObject): Mat4 => element.worldTransform(true).multiply(element.toPlan());

/**
 * The scene seen from a walker's frame: heights straight down and obstacles
 * ahead are cast in the world and brought back; with nothing below, the
 * world's ground plane (z = 0) is the ground.
 */
export function groundInFrame(scene: SceneRays | undefined, frame: Mat4): StepGround {
  const inverse = frame.inverse() ?? Mat4.identity();
  return {
    heightBelow(x, y, top) {
      const from = frame.applyToPoint(new Vec3(x, y, top));
      const down = frame.applyToDirection(new Vec3(0, 0, -1));
      const stretch = down.length();
      const hit = stretch > 0 ? scene?.cast(from, down.scale(1 / stretch)) : undefined;
      if (hit !== undefined) return top - hit.distance / stretch;
      return from.z >= 0 ? inverse.applyToPoint(new Vec3(from.x, from.y, 0)).z : undefined;
    },
    obstacle(x, y, z, dx, dy, reach) {
      const ahead = frame.applyToDirection(new Vec3(dx, dy, 0));
      const stretch = ahead.length();
      if (!(stretch > 0)) return undefined;
      const hit = scene?.cast(frame.applyToPoint(new Vec3(x, y, z)), ahead.scale(1 / stretch), reach * stretch);
      return hit === undefined ? undefined : hit.distance / stretch;
    },
  };
}

/** The scene as a flyer's space: any ray, the ground plane included. */
export function spaceInFrame(scene: SceneRays | undefined, frame: Mat4): FlightSpace {
  return {
    cast(x, y, z, dx, dy, dz, reach) {
      const from = frame.applyToPoint(new Vec3(x, y, z));
      const along = frame.applyToDirection(new Vec3(dx, dy, dz));
      const stretch = along.length();
      if (!(stretch > 0)) return undefined;
      const direction = along.scale(1 / stretch);
      let nearest = scene?.cast(from, direction, reach * stretch)?.distance;
      // The ground plane below everything.
      if (direction.z < 0 && from.z >= 0) {
        const plane = from.z / -direction.z;
        if (plane <= reach * stretch && (nearest === undefined || plane < nearest)) nearest = plane;
      }
      return nearest === undefined ? undefined : nearest / stretch;
    },
  };
}

/** A viewpoint of an element that moves through the scene by itself: the scene's rays it goes by and the driving inputs it was last given. */
export abstract class SceneViewpoint extends ElementViewpoint {
  protected inputs: DriveInputs = { forward: 0, turn: 0, lift: 0 };

  constructor(
    current: () => ParametricObject,
    protected readonly scene: () => SceneRays | undefined,
  ) {
    super(current);
  }

  abstract drive(inputs: DriveInputs): void;

  /** Looked through, the element is hidden; no longer looked through, it is let go. */
  lookThrough(on: boolean): void {
    this.element.runtime.set(HIDDEN, on ? 1 : 0);
    this.element.dropCachedDrawings();
    if (!on) this.drive({ forward: 0, turn: 0, lift: 0 });
  }
}
