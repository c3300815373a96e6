// Work done in short slices while the page is idle: each slice runs while the
// page reports idle time, for at most `SLICE_MILLISECONDS`, and then yields, so
// that input and frames always come first; the next slice goes on in the same
// idle period while it lasts, else waits for the next one. Where the page has
// no idle callbacks, slices follow each other on timers.

/** The longest a slice runs before it yields. */
export const SLICE_MILLISECONDS = 8;
/** The pause between slices where the page has no idle callbacks. */
const TIMER_PAUSE_MILLISECONDS = 30;

/** How slices are called; each answer cancels what it scheduled. */
export interface IdleScheduler {
  /** Runs `run` in the page's next idle period with the milliseconds left of it. */
  request(run: (remaining: () => number) => void): () => void;
  /** Runs `run` once the page has handled what waits (input first). */
  afterYield(run: () => void): () => void;
  now(): number;
}

/** The page's idle callbacks, else timers with a full slice each. */
export function pageIdleScheduler(): IdleScheduler {
  const now = () => (typeof performance !== "undefined" ? performance.now() : Date.now());
  const afterYield = (run: () => void) => {
    const handle = setTimeout(run, 0);
    return () => clearTimeout(handle);
  };
  if (typeof requestIdleCallback === "function") {
    return {
      now,
      afterYield,
      request: (run) => {
        const handle = requestIdleCallback((deadline) => run(() => deadline.timeRemaining()));
        return () => cancelIdleCallback(handle);
      },
    };
  }
  return {
    now,
    afterYield,
    request: (run) => {
      // A slice's worth and no more, so that the next slice waits for the next timer.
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
    if (done) return;
    if (remaining() > SLICE_MILLISECONDS) this.cancel = this.scheduler.afterYield(() => this.slice(remaining));
    else this.start();
  }
}
