// Clicks on interactive parametric objects in a 3-D view: the element whose
// drawn box the click ray enters first (and that nothing else in the view
// hides) takes the click in its own frame, as a door or an awning does to
// start its motion; the click then selects nothing.
import type { Ray } from "../../platform/core/geometry3";
import type { PlanElement } from "../../document/elements/plan_element";
import type { VectorEditor } from "../../editor/core/vector_editor";
import { rayBoxEntry } from "../../platform/core/box_tree";
import { ParametricObject } from "./parametric_object";

/** A hit in front of the box entry by more than this share of the box's size hides the element. */
const HIDDEN_SHARE = 0.25;

export interface InteractiveHit {
  element: ParametricObject;
  /** World distance along the ray to the box entry. */
  distance: number;
  /** The box's diagonal in the world. */
  size: number;
}

/** The interactive parametric elements whose drawn mesh box the ray enters, nearest first. */
export function interactiveHits(elements: readonly PlanElement[], ray: Ray): InteractiveHit[] {
  const hits: InteractiveHit[] = [];
  for (const element of elements) {
    if (!(element instanceof ParametricObject) || element.descriptor.interactive !== true) continue;
    const world = element.worldTransform(true);
    const inverse = world.inverse();
    const box = element.mesh().bounds();
    if (inverse === null || box.isEmpty()) continue;
    const origin = inverse.applyToPoint(ray.origin);
    const direction = inverse.applyToDirection(ray.direction);
    const t = rayBoxEntry(origin, direction, box.lower.x, box.lower.y, box.lower.z, box.upper.x, box.upper.y, box.upper.z);
    if (t === Infinity) continue;
    const entry = world.applyToPoint(origin.addScaled(direction, t));
    hits.push({ element, distance: entry.distance(ray.origin), size: world.applyToDirection(box.upper.sub(box.lower)).length() });
  }
  return hits.sort((a, b) => a.distance - b.distance);
}

/** Hands 3-D clicks to the interactive element under them; the frames then run its motion. */
export function installParametricClicks(editor: VectorEditor): () => void {
  const before = editor.callbacks.click3d;
  editor.callbacks.click3d = (ray) => {
    if (before?.(ray) === true) return true;
    for (const hit of interactiveHits(editor.model.allElements(), ray)) {
      const member = editor.memberOf(hit.element.id);
      if (member === undefined || !editor.selection.isSelectable(member)) continue;
      const nearest = editor.elementAt(ray, editor.worldToScreen(ray.at(hit.distance + hit.size / 2)));
      if (nearest !== undefined && nearest.distance < hit.distance - HIDDEN_SHARE * hit.size) continue;
      if (!hit.element.click(ray)) continue;
      editor.requestRedraw();
      return true;
    }
    return false;
  };
  return () => {
    editor.callbacks.click3d = before;
  };
}
