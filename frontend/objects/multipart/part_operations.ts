// The plan changes of the multipart editor, each made through the plan model
// (the caller groups them into undo steps): moving a part up or down among
// its parent's parts, shifting it by a world-space offset, duplicating it, renaming it, taking it out of its
// parent and simplifying a chain of boolean nodes that an edit left with one
// part or none.
import { Pose } from "../../platform/core/pose";
import type { Vec3 } from "../../platform/core/vec3";
import type { PlanElement } from "../../document/elements/plan_element";
import type { PositionedElement } from "../../document/elements/positioned_element";
import type { PlanModel } from "../../document/plan/plan_model";
import { indexAfter, takeOutElements } from "../../editor/core/container_commands";
import { isBooleanNode, parts } from "./parts_tree";

/** What simplifying a boolean node did to it. */
export type Simplification = "kept" | "replaced" | "dropped";

/** The index in the children list of the neighbour part one step up (-1) or down (+1); undefined at the ends. */
function neighbourIndex(part: PositionedElement, step: -1 | 1): number | undefined {
  const parent = part.parent;
  if (parent === undefined) return undefined;
  const siblings = parts(parent);
  const neighbour = siblings[siblings.indexOf(part) + step];
  return neighbour === undefined ? undefined : parent.children!.indexOf(neighbour);
}

export function canMovePart(part: PositionedElement, step: -1 | 1): boolean {
  return neighbourIndex(part, step) !== undefined;
}

/** Swaps the part with its neighbour part; false when it is at that end. */
export function movePart(model: PlanModel, part: PositionedElement, step: -1 | 1): boolean {
  const parent = part.parent;
  const neighbour = neighbourIndex(part, step);
  if (parent === undefined || neighbour === undefined) return false;
  // The index counts the children once the part has left: up it takes the
  // neighbour's place, down the neighbour has moved one back, so the same index lands after it.
  model.move([part], parent, neighbour, part.frame);
  return true;
}

/** Shifts the part by a world-space offset, applied in its parent's frame; false when nothing moved or the parent's frame is degenerate. */
export function shiftPart(model: PlanModel, part: PositionedElement, worldShift: Vec3): boolean {
  const inParent = worldShift.lengthSquared() === 0 ? undefined : part.worldTransform(false).inverse()?.applyToDirection(worldShift);
  if (inParent === undefined) return false;
  const copy = part.clone() as PositionedElement;
  copy.setPoseParts(new Pose(part.position.add(inParent), part.direction, part.up));
  model.setPoses([copy]);
  return true;
}

/** The label of a duplicate: " copy" after a non-empty label. */
export function copyLabel(label: string): string {
  return label === "" ? "" : `${label} copy`;
}

/** Inserts a copy of the part (fresh ids) right after it; answers the copy in the plan. */
export function duplicatePart(model: PlanModel, part: PositionedElement): PositionedElement | undefined {
  const parent = part.parent;
  if (parent === undefined) return undefined;
  const copy = part.clone() as PositionedElement;
  copy.label = copyLabel(part.label);
  model.renumber([copy]);
  model.addChildren(parent.id, [copy], parent.children!.indexOf(part) + 1);
  return model.find(copy.id) as PositionedElement | undefined;
}

export function renamePart(model: PlanModel, part: PositionedElement, text: string): boolean {
  const label = text.trim();
  if (label === part.label) return false;
  model.setAttribute([part], "label", label);
  return true;
}

/** Takes the part out of its parent as the editor's take-out does (after the parent, under its frame, polarity "both"). */
export function takeOutPart(model: PlanModel, part: PositionedElement): boolean {
  if (part.parent === undefined) return false;
  takeOutElements(model, [part]);
  return true;
}

/**
 * A boolean node left with a single part is replaced by it (the part keeps
 * its own label or takes the node's); an empty one is removed.
 */
export function simplifyNode(model: PlanModel, node: PlanElement): Simplification {
  if (!isBooleanNode(node)) return "kept";
  const children = parts(node);
  if (children.length > 1) return "kept";
  const only = children[0];
  if (only !== undefined) {
    model.move([only], node.parent, indexAfter(model, node), node.frame);
    if (only.label === "" && node.label !== "") model.setAttribute([only], "label", node.label);
  }
  model.delete([node]);
  return only === undefined ? "dropped" : "replaced";
}

/**
 * Simplifies the node and then each boolean ancestor in turn up to (and
 * including) `outermost`; answers what became of `outermost`: itself, what
 * replaced it, or nothing.
 */
export function simplifyChain(model: PlanModel, node: PlanElement, outermost: PlanElement): PlanElement | undefined {
  let at: PlanElement | undefined = node;
  let result: PlanElement | undefined = outermost;
  while (at !== undefined) {
    const parent: PlanElement | undefined = at.parent;
    const only = parts(at)[0];
    const outcome = simplifyNode(model, at);
    if (at === outermost) {
      if (outcome === "replaced") result = only;
      if (outcome === "dropped") result = undefined;
      break;
    }
    at = parent;
  }
  return result === undefined ? undefined : model.find(result.id);
}
