// Ground following: five vertical rays (the corners of the dragged group's
// footprint and its centre) cast from above onto the ground surfaces of the
// plan without the dragged elements; the highest hit becomes the group's new
// base, where it rests by its resting height (or its lowest point). The
// ground is built once per drag.
import type { Box3 } from "../../platform/core/box";
import { Vec3 } from "../../platform/core/vec3";
import { BoxTree } from "../../platform/core/box_tree";
import type { RenderObject } from "../../render/scene/render_object";

const IGNORED_CHANGE = 1e-6;
const ABOVE = 1000;

/** The ground under a point: the highest surface straight below (x, y); none when nothing is there. */
export interface GroundHeights {
  heightAt(x: number, y: number): number | undefined;
}

/** The highest of several grounds. */
export function highestGround(grounds: readonly GroundHeights[]): GroundHeights {
  return {
    heightAt(x, y) {
      let best: number | undefined;
      for (const ground of grounds) {
        const h = ground.heightAt(x, y);
        if (h !== undefined && (best === undefined || h > best)) best = h;
      }
      return best;
    },
  };
}

/** The ground of the kinds' ground objects. */
export class GroundIndex implements GroundHeights {
  private readonly tree: BoxTree<RenderObject>;
  private readonly top: number;

  constructor(readonly objects: readonly RenderObject[]) {
    this.tree = new BoxTree((o) => o.bounds(), objects);
    this.top = objects.reduce((high, o) => Math.max(high, o.bounds().isEmpty() ? -Infinity : o.bounds().upper.z), -Infinity);
  }

  /** The highest ground point straight below (x, y); none when nothing is there. */
  heightAt(x: number, y: number): number | undefined {
    if (this.objects.length === 0) return undefined;
    const ray = { origin: new Vec3(x, y, this.top + ABOVE), direction: new Vec3(0, 0, -1) };
    let best: number | undefined;
    for (const visit of this.tree.rayWalk(ray)) {
      for (const object of visit.items) {
        const hit = object.pick(ray);
        if (hit !== undefined && (best === undefined || hit.position.z > best)) best = hit.position.z;
      }
    }
    return best;
  }
}

/** The vertical move that puts the group's base on the highest ground under its footprint; 0 when there is none or it is tiny. */
export function groundLift(ground: GroundHeights, footprint: Box3, base: number): number {
  if (footprint.isEmpty() || !Number.isFinite(base)) return 0;
  const c = footprint.center();
  const points: [number, number][] = [
    [footprint.lower.x, footprint.lower.y],
    [footprint.upper.x, footprint.lower.y],
    [footprint.upper.x, footprint.upper.y],
    [footprint.lower.x, footprint.upper.y],
    [c.x, c.y],
  ];
  let highest: number | undefined;
  for (const [x, y] of points) {
    const h = ground.heightAt(x, y);
    if (h !== undefined && (highest === undefined || h > highest)) highest = h;
  }
  if (highest === undefined) return 0;
  const change = highest - base;
  return Math.abs(change) < IGNORED_CHANGE ? 0 : change;
}
