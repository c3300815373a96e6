// Time for the editor: the current time, timers and animation frames, so that
// tests can run the editor on a clock of their own.

export type TimerHandle = number | ReturnType<typeof setTimeout>;

export interface EditorClock {
  /** Milliseconds. */
  now(): number;
  setTimeout(callback: () => void, milliseconds: number): TimerHandle;
  clearTimeout(handle: TimerHandle): void;
  requestFrame(callback: (time: number) => void): TimerHandle;
  cancelFrame(handle: TimerHandle): void;
}

/** The page's clock: performance time, window timers and animation frames (a timer where there are none). */
export function pageClock(): EditorClock {
  const frames = typeof requestAnimationFrame === "function";
  return {
    now: () => (typeof performance !== "undefined" ? performance.now() : Date.now()),
    setTimeout: (callback, milliseconds) => setTimeout(callback, milliseconds),
    clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
    requestFrame: (callback) => (frames ? requestAnimationFrame(callback) : setTimeout(() => callback(Date.now()), 16)),
    cancelFrame: (handle) => (frames ? cancelAnimationFrame(handle as number) : clearTimeout(handle as ReturnType<typeof setTimeout>)),
  };
}
