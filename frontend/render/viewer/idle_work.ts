// Work done in short slices while the page is idle: each slice runs while the
// page reports idle time, for at most `SLICE_MILLISECONDS`, and then yields, so
// that input and frames always come first. Where the page has no idle
// callbacks, slices follow each other on timers.

/** The longest a slice runs before it yields. */
export const SLICE_MILLISECONDS = 8;
/** The pause between slices where the page has no idle callbacks. */
const TIMER_PAUSE_MILLISECONDS = 30;

/** How a slice is called: `run` gets the milliseconds left of this idle period. */
export interface IdleScheduler {
  request(run: (remaining: () => number) => void): () => void;
  now(): number;
}

/** The page's idle callbacks, else timers with a full slice each. */
export function pageIdleScheduler(): IdleScheduler {
  const now = () => (typeof performance !== "undefined" ? performance.now() : Date.now());
  if (typeof requestIdleCallback === "function") {
    return {
      now,
      request: (run) => {
        const handle = requestIdleCallback((deadline) => run(() => deadline.timeRemaining()));
        return () => cancelIdleCallback(handle);
      },
    };
  }
  return {
    now,
    request: (run) => {
      const handle = setTimeout(() => run(() => SLICE_MILLISECONDS), TIMER_PAUSE_MILLISECONDS);
      return () => clearTimeout(handle);
    },
  };
}

/**
 * A job run in idle slices until it reports that it is done: `work(hasTime)`
 * does what it can while `hasTime()` holds and answers true when nothing is
 * left. `start` asks for slices (again after the job was done: new work may
 * have come), `stop` cancels the pending one.
 */
export class IdleWork {
  private cancel: (() => void) | undefined;

  constructor(
    private readonly work: (hasTime: () => boolean) => boolean,
    private readonly scheduler: IdleScheduler = pageIdleScheduler(),
  ) {}

  get pending(): boolean {
    return this.cancel !== undefined;
  }

  start(): void {
    if (this.cancel === undefined) this.cancel = this.scheduler.request((remaining) => this.slice(remaining));
  }

  stop(): void {
    this.cancel?.();
    this.cancel = undefined;
  }

  private slice(remaining: () => number): void {
    this.cancel = undefined;
    const end = this.scheduler.now() + SLICE_MILLISECONDS;
    const done = this.work(() => remaining() > 1 && this.scheduler.now() < end);
    if (!done) this.start();
  }
}
