// The time a moving part (door, window, awning, blinds, shed gate) moves by
// in a drawn frame. Frames come only while something moves, so the first
// frame of a motion carries the whole pause before it: that frame counts at
// most `LONGEST_STEP_MS`, and the frames after it, while the part keeps
// moving, count in full. Whether the part moved in the last frame lives in
// the element's run-time state (never stored, taken along by a copy).
import type { ParameterView } from "../framework/parameter_view";

/** The first frame of a motion moves a part as far as this many milliseconds would. */
export const LONGEST_STEP_MS = 100;

const MOVED_LAST_FRAME = "movedLastFrame";

/** The milliseconds a frame of `milliseconds` moves the element's parts by: 0 for a non-finite or negative frame. */
export function frameStepMs(view: ParameterView, milliseconds: number): number {
  const elapsed = Number.isFinite(milliseconds) ? Math.max(0, milliseconds) : 0;
  return view.runtime.get(MOVED_LAST_FRAME) === 1 ? elapsed : Math.min(LONGEST_STEP_MS, elapsed);
}

/** Notes whether the frame just taken moved the element's parts (the next frame then counts in full). */
export function noteFrameMoved(view: ParameterView, moved: boolean): void {
  if (moved) view.runtime.set(MOVED_LAST_FRAME, 1);
  else view.runtime.delete(MOVED_LAST_FRAME);
}
