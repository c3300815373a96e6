// Helpers on lists of elements: copies with a new parent, a depth-first
// search by id, and collecting the elements of a type.
import type { PlanElement } from "../elements/plan_element";

/** Each element cloned, with the new parent. */
export function copyElements(elements: readonly PlanElement[], parent: PlanElement | undefined): PlanElement[] {
  return elements.map((element) => {
    const copy = element.clone();
    copy.parent = parent;
    return copy;
  });
}

/** The element with the id, depth first through the list and its descendants. */
export function findById(elements: readonly PlanElement[], id: string): PlanElement | undefined {
  for (const element of elements) {
    if (element.id === id) return element;
    const found = findById(element.children ?? [], id);
    if (found !== undefined) return found;
  }
  return undefined;
}

/** Every element of a type: the list's own matches first, then each child list's. */
export function collectOfType(elements: readonly PlanElement[], type: string): PlanElement[] {
  const own = elements.filter((element) => element.type === type);
  return [...own, ...elements.flatMap((element) => collectOfType(element.children ?? [], type))];
}
