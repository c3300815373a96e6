// A clock for tests that moves only when told: timers and frames run in
// `advance` and `runFrames`.
import type { EditorClock, TimerHandle } from "../core/editor_clock";

/** A clock that moves only when told: timers and frames run in `advance` and `runFrames`. */
export class ManualClock implements EditorClock {
  time = 0;
  private nextHandle = 1;
  private readonly timers = new Map<number, { at: number; callback: () => void }>();
  private readonly frames = new Map<number, (time: number) => void>();

  now(): number {
    return this.time;
  }

  setTimeout(callback: () => void, milliseconds: number): number {
    const handle = this.nextHandle++;
    this.timers.set(handle, { at: this.time + Math.max(0, milliseconds), callback });
    return handle;
  }

  clearTimeout(handle: TimerHandle): void {
    this.timers.delete(handle as number);
  }

  requestFrame(callback: (time: number) => void): number {
    const handle = this.nextHandle++;
    this.frames.set(handle, callback);
    return handle;
  }

  cancelFrame(handle: TimerHandle): void {
    this.frames.delete(handle as number);
  }

  /** Moves the time on, running the timers that fall due in order. */
  advance(milliseconds: number): void {
    const end = this.time + milliseconds;
    for (;;) {
      let due: [number, { at: number; callback: () => void }] | undefined;
      for (const entry of this.timers) if (entry[1].at <= end && (due === undefined || entry[1].at < due[1].at)) due = entry;
      if (due === undefined) break;
      this.timers.delete(due[0]);
      this.time = due[1].at;
      due[1].callback();
    }
    this.time = end;
  }

  /** Runs the frames requested so far (and those they request, up to a limit). */
  runFrames(limit = 10): void {
    for (let i = 0; i < limit && this.frames.size > 0; i++) {
      const pending = [...this.frames.values()];
      this.frames.clear();
      for (const callback of pending) callback(this.time);
    }
  }

  get pendingFrames(): number {
    return this.frames.size;
  }

  get pendingTimers(): number {
    return this.timers.size;
  }
}
