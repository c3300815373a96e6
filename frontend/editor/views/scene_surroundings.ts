// The follow camera's surroundings from the scene it views: rays cast against
// the scene's objects (the followed object's own objects passed over) and the
// ground height as the first surface below a point.
import { Vec3 } from "../../platform/core/vec3";
import type { RenderObject } from "../../render/scene/render_object";
import type { Scene } from "../../render/scene/scene";
import type { FollowSurroundings } from "./follow_camera";

/** Ignored objects in a row that a ray steps past before it gives up. */
const MOST_IGNORED = 16;
/** How far past an ignored hit the next ray starts. */
const STEP_PAST = 1e-6;

export function sceneSurroundings(scene: Scene, ignored: (object: RenderObject) => boolean = () => false): FollowSurroundings {
  const castRay = (from: Vec3, direction: Vec3, reach: number): number | undefined => {
    let travelled = 0;
    for (let i = 0; i < MOST_IGNORED; i++) {
      const hit = scene.pick({ origin: from.addScaled(direction, travelled), direction });
      if (hit === undefined || travelled + hit.distance >= reach) return undefined;
      if (!ignored(hit.object)) return travelled + hit.distance;
      travelled += hit.distance + STEP_PAST;
    }
    return undefined;
  };
  return {
    castRay,
    groundHeight(x, y) {
      const top = scene.extent(true);
      if (top.isEmpty()) return undefined;
      const from = new Vec3(x, y, top.upper.z + 1);
      const down = new Vec3(0, 0, -1);
      const distance = castRay(from, down, Infinity);
      return distance === undefined ? undefined : from.z - distance;
    },
  };
}
