// The opening fraction of a movable bridge. Without a condition it is the
// stored openPercent and nothing animates; with one the fraction lives in
// the element's run-time state (shut when a plan opens, taken along by a
// copy) and each step moves it towards the condition's target (0 while the
// condition holds, 1 otherwise) by dt / (1000 x openSeconds), never past it.
import type { AnimationInputs } from "../framework/parametric_type";
import type { ParameterView } from "../framework/parameter_view";
import { MOVABLE_KINDS } from "./bridge_declarations";

const FRACTION = "fraction";
const DEFAULT_SECONDS = 30;

export function hasCondition(view: ParameterView): boolean {
  return view.string("closedWhen").trim() !== "";
}

/** The opening fraction now, 0..1 (0 for the fixed kinds). */
export function openingFraction(view: ParameterView, kind: string): number {
  if (!MOVABLE_KINDS.has(kind)) return 0;
  if (hasCondition(view)) return view.runtime.get(FRACTION) ?? 0;
  return Math.min(1, Math.max(0, view.boundedFloat("openPercent")));
}

/** Moves the fraction towards the condition's target; true when it moved. */
export function advanceOpening(view: ParameterView, kind: string, milliseconds: number, inputs: AnimationInputs): boolean {
  if (!MOVABLE_KINDS.has(kind) || !hasCondition(view) || !(milliseconds > 0)) return false;
  const target = inputs.condition(view.string("closedWhen")) ? 0 : 1;
  const now = openingFraction(view, kind);
  if (now === target) return false;
  const seconds = view.float("openSeconds");
  const step = milliseconds / (1000 * (seconds > 0 ? seconds : DEFAULT_SECONDS));
  const next = target > now ? Math.min(target, now + step) : Math.max(target, now - step);
  view.runtime.set(FRACTION, next);
  return true;
}
