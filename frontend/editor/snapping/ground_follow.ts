// Ground following: five vertical rays (the corners of the dragged group's
// footprint and its centre) cast from above onto the ground surfaces of the
// plan without the dragged elements; the highest hit becomes the group's new
// base. The ground index is built once per drag.
import type { Box3 } from "../../platform/core/box";
import { Vec3 } from "../../platform/core/vec3";
import { BoxTree } from "../../render/scene/box_tree";
import type { RenderObject } from "../../render/scene/render_object";

const IGNORED_CHANGE = 1e-6;
const ABOVE = 1000;

export class GroundIndex {
  private readonly tree: BoxTree<RenderObject>;
  private readonly top: number;

  constructor(readonly objects: readonly RenderObject[]) {
    this.tree = new BoxTree(objects, (o) => o.bounds());
    this.top = objects.reduce((high, o) => Math.max(high, o.bounds().isEmpty() ? -Infinity : o.bounds().upper.z), -Infinity);
  }

  get isEmpty(): boolean {
    return this.objects.length === 0;
  }

  /** The highest ground point straight below (x, y); none when nothing is there. */
  heightAt(x: number, y: number): number | undefined {
    if (this.objects.length === 0) return undefined;
    const ray = { origin: new Vec3(x, y, this.top + ABOVE), direction: new Vec3(0, 0, -1) };
    let best: number | undefined;
    this.tree.walkRay(ray, (object) => {
      const hit = object.pick(ray);
      if (hit !== undefined && (best === undefined || hit.position.z > best)) best = hit.position.z;
    });
    return best;
  }
}

/** The vertical move that puts the group's base on the highest ground under its footprint; 0 when there is none or it is tiny. */
export function groundLift(index: GroundIndex, footprint: Box3, base: number): number {
  if (index.isEmpty || footprint.isEmpty()) return 0;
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
    const h = index.heightAt(x, y);
    if (h !== undefined && (highest === undefined || h > highest)) highest = h;
  }
  if (highest === undefined) return 0;
  const change = highest - base;
  return Math.abs(change) < IGNORED_CHANGE ? 0 : change;
}
