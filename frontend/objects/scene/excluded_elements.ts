// The excluded elements: predicates marking elements that whole-plan
// operations leave out (a terrain split does not count them among its
// installed elements); an element is excluded when any registered predicate
// holds. The page registers them at start-up.
import type { PlanElement } from "../../document/elements/plan_element";

export type ExclusionPredicate = (element: PlanElement) => boolean;

const predicates = new Set<ExclusionPredicate>();

/** Registers a predicate; answers its remover. */
export function registerExclusion(predicate: ExclusionPredicate): () => void {
  predicates.add(predicate);
  return () => predicates.delete(predicate);
}

/** Whether any registered predicate holds for the element. */
export function isExcluded(element: PlanElement): boolean {
  for (const predicate of predicates) if (predicate(element)) return true;
  return false;
}
