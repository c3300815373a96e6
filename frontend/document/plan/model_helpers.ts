// Helpers over the plan model that the editor, the exporters and the objects
// share: elements in the order of the tree, new elements added inside a
// container in its frame, replacing elements in one change, and the
// elements of a layer.
import { Mat4 } from "../../platform/core/mat4";
import type { PlanElement } from "../elements/plan_element";
import { poseFromMatrix, poseMatrix } from "../elements/pose_matrix";
import { PositionedElement } from "../elements/positioned_element";
import type { PlanModel } from "./plan_model";

/** The elements in the order they occur in the model's tree (depth first), then those not found there, in their given order. */
export function inTreeOrder(model: PlanModel, elements: readonly PlanElement[]): PlanElement[] {
  const wanted = new Set(elements);
  const ordered = model.allElements().filter((element) => wanted.has(element));
  const found = new Set(ordered);
  return [...ordered, ...elements.filter((element) => !found.has(element))];
}

/**
 * Adds new elements, placed in the world, to the container (the top level
 * when none): their poses are re-expressed in the container's frame first.
 */
export function addInContainer(model: PlanModel, container: PlanElement | undefined, elements: readonly PlanElement[]): void {
  if (container === undefined) {
    model.add(elements);
    return;
  }
  const frame = container instanceof PositionedElement ? container.worldTransform(true) : Mat4.identity();
  const inverse = frame.inverse() ?? Mat4.identity();
  for (const element of elements) {
    if (element instanceof PositionedElement) element.setPoseParts(poseFromMatrix(inverse.multiply(poseMatrix(element.pose))));
  }
  model.addChildren(container.id, elements);
}

/**
 * Deletes the old elements and inserts the new ones in one change: in the
 * place of the first old one when all of them share a parent (the top level
 * included), else at the end of the top level. The new elements' poses are
 * read in the frame of the parent they go into.
 */
export function replaceElements(model: PlanModel, old: readonly PlanElement[], made: readonly PlanElement[]): void {
  const parent = old[0]?.parent;
  const shared = old.every((element) => element.parent === parent);
  const list = shared ? (parent?.children ?? model.elements) : model.elements;
  const doomed = new Set(old);
  const first = shared ? list.findIndex((element) => doomed.has(element)) : -1;
  model.inChangeGroup(() => {
    model.delete(old);
    const index = first < 0 ? undefined : first;
    if (shared && parent !== undefined) model.addChildren(parent.id, made, index);
    else model.add(made, index);
  });
}

/** Every element, at any depth, whose `layer` is the name. */
export function elementsOfLayer(model: PlanModel, name: string): PositionedElement[] {
  return model.allElements().filter((element): element is PositionedElement => element instanceof PositionedElement && element.layer === name);
}
