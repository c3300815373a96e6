// Hit testing a pointer ray against the plan: the selection marker of the
// single selected element, the proximity pick (the element whose nearest
// point lies nearest on screen, within 50 CSS pixels), the scene ray cast
// (non-element objects and elements with their distance and box-size ties),
// and the rule between the two. Handles are tested before, by the editor.
import { Plane3, type Ray } from "../../platform/core/geometry3";
import type { Vec2 } from "../../platform/core/vec2";
import type { Vec3 } from "../../platform/core/vec3";
import type { PlanElement } from "../../document/elements/plan_element";
import { PositionedElement } from "../../document/elements/positioned_element";
import type { RenderObject } from "../../render/scene/render_object";
import { rayPassesWithin, type ElementKinds } from "./element_kinds";

export const PROXIMITY_CSS_PIXELS = 50;
/** A non-element object this close to the nearest element hit wins. */
export const NON_ELEMENT_MARGIN = 0.5;
/** Element hits this close to the nearest compete by box size. */
export const SAME_DISTANCE = 5;
/** The proximity pick wins when it lies at most this much behind the ray cast. */
export const PROXIMITY_SLACK = 1;

export interface ElementHit {
  element: PlanElement;
  point: Vec3;
  /** Along the ray. */
  distance: number;
}

export interface HitScene {
  kinds: ElementKinds;
  /** The elements that can be picked: the top level or the edit container's children. */
  levelElements(): readonly PlanElement[];
  /** Visible and unlocked on its layers. */
  isPickable(element: PlanElement): boolean;
  /** The level member an element id belongs to (its top-level ancestor or the container's child). */
  memberOf(id: string): PlanElement | undefined;
  /** Objects the scene ray cast looks at. */
  pickObjects(): Iterable<RenderObject>;
  /** The marker drawing of the single selected element, when there is one. */
  selectionMarker(): { element: PlanElement; object: RenderObject } | undefined;
  worldToScreen(p: Vec3): Vec2;
  /** Model units per device pixel at a point. */
  unitsPerPixel(at: Vec3): number;
  deviceScale: number;
}

function boxSize(scene: HitScene, element: PlanElement): number {
  return element instanceof PositionedElement ? scene.kinds.bounds(element).diagonal() : Infinity;
}

/** The ray's point on the element's up plane, else its forward plane, else its side plane. */
function planeHit(ray: Ray, element: PositionedElement): Vec3 | undefined {
  const m = element.worldTransform(true);
  const origin = m.applyToPoint({ x: 0, y: 0, z: 0 });
  for (const axis of [{ x: 0, y: 0, z: 1 }, { x: 1, y: 0, z: 0 }, { x: 0, y: 1, z: 0 }]) {
    const normal = m.applyToDirection(axis);
    if (Math.abs(normal.normalize().dot(ray.direction)) < 1e-9) continue;
    const t = Plane3.fromPointNormal(origin, normal).intersectRay(ray);
    if (t !== null) return ray.at(t);
  }
  return undefined;
}

export function proximityPick(scene: HitScene, ray: Ray, screen: Vec2): ElementHit | undefined {
  const pixels = PROXIMITY_CSS_PIXELS * scene.deviceScale;
  let best: { hit: ElementHit; pixels: number } | undefined;
  for (const element of scene.levelElements()) {
    if (!(element instanceof PositionedElement) || !scene.isPickable(element)) continue;
    const kind = scene.kinds.of(element);
    const box = scene.kinds.bounds(element);
    const tolerance = pixels * scene.unitsPerPixel(box.center());
    if (!rayPassesWithin(ray, box, tolerance)) continue;
    const nearest = kind.nearestToRay(element, ray);
    if (nearest === undefined) continue;
    const onScreen = scene.worldToScreen(nearest).distance(screen);
    if (onScreen > pixels || (best !== undefined && onScreen >= best.pixels)) continue;
    let point = planeHit(ray, element) ?? nearest;
    if (point.distance(nearest) > tolerance) point = nearest;
    best = { hit: { element, point, distance: point.sub(ray.origin).dot(ray.direction) }, pixels: onScreen };
  }
  return best?.hit;
}

/** The scene ray cast: undefined when nothing or a non-element object is hit. */
export function rayCastPick(scene: HitScene, ray: Ray): ElementHit | undefined {
  const elementHits: ElementHit[] = [];
  let nonElement = Infinity;
  for (const object of scene.pickObjects()) {
    const hit = object.pick(ray);
    if (hit === undefined) continue;
    const member = typeof object.data === "string" ? scene.memberOf(object.data) : undefined;
    if (member === undefined) nonElement = Math.min(nonElement, hit.distance);
    else if (scene.isPickable(member)) elementHits.push({ element: member, point: hit.position, distance: hit.distance });
  }
  if (elementHits.length === 0) return undefined;
  const nearest = Math.min(...elementHits.map((h) => h.distance));
  if (nonElement <= nearest + NON_ELEMENT_MARGIN) return undefined;
  let best: ElementHit | undefined;
  for (const hit of elementHits) {
    if (hit.distance > nearest + SAME_DISTANCE) continue;
    if (best === undefined || boxSize(scene, hit.element) < boxSize(scene, best.element)) best = hit;
  }
  return best;
}

/** The element under the pointer by the marker, proximity and ray-cast rules. */
export function hitTest(scene: HitScene, ray: Ray, screen: Vec2): ElementHit | undefined {
  const marker = scene.selectionMarker();
  if (marker !== undefined) {
    const hit = marker.object.pick(ray);
    if (hit !== undefined) return { element: marker.element, point: hit.position, distance: hit.distance };
  }
  const near = proximityPick(scene, ray, screen);
  const cast = rayCastPick(scene, ray);
  if (near === undefined || cast === undefined) return near ?? cast;
  const castElement = cast.element;
  if (castElement instanceof PositionedElement && scene.kinds.of(castElement).alwaysPickedByRay(castElement)) return cast;
  if (Math.abs(near.distance - cast.distance) <= SAME_DISTANCE) return boxSize(scene, near.element) <= boxSize(scene, cast.element) ? near : cast;
  return near.distance <= cast.distance + PROXIMITY_SLACK ? near : cast;
}
