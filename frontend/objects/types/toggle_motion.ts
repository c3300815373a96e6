// The click toggle of doors, windows, awnings and blinds: a click sends a
// stored 0..1 value towards 0 (when it is above 0.5) or 1, and each drawn
// frame moves it on at most 1.5 per second, speeding up and slowing down at
// 4 per second squared so that it stops on its target; a frame's time is
// counted by the rule every moving part shares (`frame_step.ts`). The motion (target,
// speed) lives in the element's run-time state, so a copy made while it runs
// continues it from the copy's own value; the value itself is a static
// parameter, so the steps never rebuild the parts.
import type { ParameterView } from "../framework/parameter_view";
import type { ParametricType } from "../framework/parametric_type";
import { frameStepMs, noteFrameMoved } from "./frame_step";

export const TOGGLE_MAX_SPEED = 1.5;
export const TOGGLE_ACCELERATION = 4;

const TARGET = "toggleTarget";
const SPEED = "toggleSpeed";
/** Which parameter runs: its index in the type's list of toggled parameters. */
const RUNNING = "toggleParameter";

/** Whether a toggle motion is running. */
export function isToggling(view: ParameterView): boolean {
  return view.runtime.has(TARGET);
}

/** Starts the motion of the parameter (the `index` of the type's toggled parameters) towards 0 or 1. */
export function startToggle(view: ParameterView, name: string, index = 0): void {
  startToggleTo(view, view.boundedFloat(name) > 0.5 ? 0 : 1, index);
}

/** Starts the motion of the parameter towards the given target. */
export function startToggleTo(view: ParameterView, target: number, index: number): void {
  view.runtime.set(TARGET, target);
  view.runtime.set(SPEED, 0);
  view.runtime.set(RUNNING, index);
}

/** The next value and speed of a motion from `value` to `target` after `seconds`, never past the target. */
export function toggleStep(value: number, target: number, speed: number, seconds: number): { value: number; speed: number } {
  const left = Math.abs(target - value);
  // Fast enough to stop on the target at the given deceleration, no faster.
  const next = Math.min(TOGGLE_MAX_SPEED, speed + TOGGLE_ACCELERATION * seconds, Math.sqrt(2 * TOGGLE_ACCELERATION * left));
  const travel = next * seconds;
  if (travel >= left) return { value: target, speed: 0 };
  return { value: value + Math.sign(target - value) * travel, speed: next };
}

/**
 * Moves the running motion on by the elapsed time, writing the parameter of
 * `names` it runs; true when the value changed. The motion ends on its target.
 */
export function advanceToggle(view: ParameterView, names: readonly string[], milliseconds: number): boolean {
  const target = view.runtime.get(TARGET);
  const name = names[view.runtime.get(RUNNING) ?? 0];
  if (target === undefined || name === undefined) return false;
  const seconds = frameStepMs(view, milliseconds) / 1000;
  const now = view.boundedFloat(name);
  const step = toggleStep(now, target, view.runtime.get(SPEED) ?? 0, seconds);
  if (step.value === target) {
    view.runtime.delete(TARGET);
    view.runtime.delete(SPEED);
    view.runtime.delete(RUNNING);
  } else {
    view.runtime.set(SPEED, step.speed);
  }
  noteFrameMoved(view, step.value !== target);
  if (step.value === now) return false;
  view.setFloat(name, step.value);
  return true;
}

/**
 * The hooks of a type whose moving parts follow one toggled 0..1 parameter
 * (an awning's `extended`, the blinds' `raised`): static, animated while its
 * motion runs, and the opening fraction its parts are placed by.
 */
export function toggledParameterHooks(name: string): Pick<ParametricType, "interactive" | "animated" | "staticParameters" | "openingFraction" | "advance" | "stateKey"> {
  const names = [name];
  const fraction = (view: ParameterView): number => Math.min(1, Math.max(0, view.boundedFloat(name)));
  return {
    interactive: true,
    animated: isToggling,
    staticParameters: names,
    openingFraction: fraction,
    advance: (view, milliseconds) => advanceToggle(view, names, milliseconds),
    stateKey: (view) => fraction(view).toFixed(4),
  };
}
