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
import { BoxTree } from "../../platform/core/box_tree";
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
  private tree: BoxTree<RaySurface> | undefined;
  private surfaces: RaySurface[] = [];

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
  }

  private built(): BoxTree<RaySurface> {
    if (this.tree === undefined) {
      this.surfaces = [];
      for (const element of surfaceElements(this.elements())) {
        if (!this.included(element)) continue;
        const surface = surfaceOf(element);
        if (surface !== undefined && !surface.bounds.isEmpty()) this.surfaces.push(surface);
      }
      this.tree = new BoxTree((surface: RaySurface) => surface.bounds, this.surfaces);
    }
    return this.tree;
  }

  /** The nearest hit within the distance; none when the ray meets nothing. */
  cast(origin: Vec3, direction: Vec3, maxDistance = Infinity): SceneHit | undefined {
    const length = direction.length();
    if (!(length > 0) || !Number.isFinite(length)) return undefined;
    const ray = new Ray(origin, direction.scale(1 / length));
    let best: { surface: RaySurface; distance: number; normal: Vec3; water: boolean } | undefined;
    for (const visit of this.built().rayWalk(ray, maxDistance)) {
      if (best !== undefined && visit.entry > best.distance) break;
      for (const surface of visit.items) {
        // A surface lies inside its bounds: one the ray misses, or enters past the best hit, is not asked
        // (most would make their world triangles only to find nothing).
        const entry = ray.intersectBox(surface.bounds);
        if (entry === null || entry > (best?.distance ?? maxDistance)) continue;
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
    const box = new Box3();
    this.built();
    for (const surface of this.surfaces) box.addBox(surface.bounds);
    return box;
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
