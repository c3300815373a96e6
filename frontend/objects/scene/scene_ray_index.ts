// `SceneRayIndex`: a bounding-volume hierarchy over the world bounds of every
// element, at any depth, that is solid or a filled path. A ray walks the
// hierarchy nearest first and asks each element for its nearest hit within
// the best distance so far. The index is built on the first query and
// dropped on every change; `without` gives the filtered index (the model
// less some elements, as the dragged ones) that ground snapping uses. It
// answers as the plan probe: ray casts, bounds and the ground below a point.
import { Box3 } from "../../platform/core/box";
import { Ray } from "../../platform/core/geometry3";
import { Vec3 } from "../../platform/core/vec3";
import type { PlanElement } from "../../document/elements/plan_element";
import type { PlanProbe } from "../../editor/core/page_providers";
import { BoxTree, rayBoxEntry } from "../../platform/core/box_tree";
import { surfaceElements, surfaceOf, type RaySurface } from "./ray_surfaces";

export interface SceneHit {
  distance: number;
  point: Vec3;
  normal: Vec3;
  element: PlanElement;
  water: boolean;
}

export interface GroundBelow {
  height: number;
  water: boolean;
}

const DOWN = new Vec3(0, 0, -1);

export class SceneRayIndex implements PlanProbe {
  private tree: BoxTree<number> | undefined;
  private surfaces: RaySurface[] = [];
  /** The surfaces' world bounds, six numbers each (lower x y z, upper x y z). */
  private boxes = new Float64Array(0);

  /**
   * @param elements the model's top-level elements, read when the index is built
   * @param included whether an element takes part (visible layers, not excluded)
   */
  constructor(
    private readonly elements: () => readonly PlanElement[],
    private readonly included: (element: PlanElement) => boolean = () => true,
  ) {}

  /** Drops the hierarchy; the next query builds it again. */
  invalidate(): void {
    this.tree = undefined;
    this.surfaces = [];
    this.boxes = new Float64Array(0);
  }

  private built(): BoxTree<number> {
    if (this.tree === undefined) {
      const elements = surfaceElements(this.elements());
      const boxes = new Float64Array(6 * elements.length);
      const surfaces: RaySurface[] = [];
      const scratch = new Float64Array(16);
      for (const element of elements) {
        if (!this.included(element)) continue;
        const at = 6 * surfaces.length;
        const surface = surfaceOf(element, boxes, at, scratch);
        // An empty box (or one with a NaN) takes no place.
        if (surface !== undefined && boxes[at]! <= boxes[at + 3]! && boxes[at + 1]! <= boxes[at + 4]! && boxes[at + 2]! <= boxes[at + 5]!) surfaces.push(surface);
      }
      this.surfaces = surfaces;
      this.boxes = boxes.subarray(0, 6 * surfaces.length);
      this.tree = BoxTree.overBoxes(this.boxes);
    }
    return this.tree;
  }

  /** The nearest hit within the distance; none when the ray meets nothing. */
  cast(origin: Vec3, direction: Vec3, maxDistance = Infinity): SceneHit | undefined {
    const length = direction.length();
    if (!(length > 0) || !Number.isFinite(length)) return undefined;
    const ray = new Ray(origin, direction.scale(1 / length));
    const tree = this.built();
    const b = this.boxes;
    let best: { surface: RaySurface; distance: number; normal: Vec3; water: boolean } | undefined;
    for (const visit of tree.rayWalk(ray, maxDistance)) {
      if (best !== undefined && visit.entry > best.distance) break;
      for (const i of visit.items) {
        // A surface lies inside its bounds: one the ray misses, or enters past the best hit, is not asked
        // (most would make their world triangles only to find nothing).
        const o = 6 * i;
        const entry = rayBoxEntry(ray.origin, ray.direction, b[o]!, b[o + 1]!, b[o + 2]!, b[o + 3]!, b[o + 4]!, b[o + 5]!);
        if (entry === Infinity || entry > (best?.distance ?? maxDistance)) continue;
        const surface = this.surfaces[i]!;
        const hit = surface.nearest(ray, best?.distance ?? maxDistance);
        if (hit !== undefined) best = { surface, ...hit };
      }
    }
    if (best === undefined) return undefined;
    return { distance: best.distance, point: ray.at(best.distance), normal: best.normal, element: best.surface.element, water: best.water };
  }

  /** The ground below a point: a ray straight down; the point's height less the hit distance, or 0 when nothing is hit. */
  groundBelow(point: Vec3): GroundBelow {
    const hit = this.cast(point, DOWN);
    return hit === undefined ? { height: 0, water: false } : { height: point.z - hit.distance, water: hit.water };
  }

  /** The same model less the given elements (and their descendants). */
  without(excluded: ReadonlySet<PlanElement>): SceneRayIndex {
    const inside = (element: PlanElement): boolean => {
      for (let e: PlanElement | undefined = element; e !== undefined; e = e.parent) if (excluded.has(e)) return false;
      return true;
    };
    return new SceneRayIndex(this.elements, (element) => this.included(element) && inside(element));
  }

  // ---- as the plan probe ----

  rayCast(ray: Ray, maxDistance: number): { point: Vec3; distance: number; elementId: string | undefined } | undefined {
    const hit = this.cast(ray.origin, ray.direction, maxDistance);
    return hit === undefined ? undefined : { point: hit.point, distance: hit.distance, elementId: hit.element.id };
  }

  bounds(): Box3 {
    return this.built().bounds();
  }

  /** The ground height below (x, y), from above everything the index holds. */
  groundHeight(x: number, y: number): number {
    return this.heightAt(x, y) ?? 0;
  }

  /** The highest surface straight below (x, y); none when nothing is there. */
  heightAt(x: number, y: number): number | undefined {
    const box = this.bounds();
    if (box.isEmpty()) return undefined;
    const top = box.upper.z + 1;
    const hit = this.cast(new Vec3(x, y, top), DOWN);
    return hit === undefined ? undefined : top - hit.distance;
  }
}
