// Timing helpers (a delay, a yield to the event loop and a debounce) and time
// slices of long main-thread work: the work asks `due()` between small steps
// and, when the slice's budget is spent, awaits `pause()`, which yields to the
// event loop so that input and rendering run before the next slice. Work that
// `watch`es a revision counter of its source rejects with `SlicesAbandoned`
// when a pause resumes to a changed counter; the caller starts over.

export const SLICE_BUDGET_MS = 8;
export const DEBOUNCE_MS = 100;

/** Resolves after the given milliseconds. */
export function delay(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

export interface Debounced<A extends unknown[]> {
  (...args: A): void;
  /** Drops a pending call. */
  cancel(): void;
}

/** Calls `fn` once the calls have paused for `wait` milliseconds (100 by default), with the last call's arguments. */
export function debounce<A extends unknown[]>(fn: (...args: A) => void, wait = DEBOUNCE_MS): Debounced<A> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const debounced = (...args: A) => {
    if (timer !== undefined) clearTimeout(timer);
    timer = setTimeout(() => {
      timer = undefined;
      fn(...args);
    }, wait);
  };
  return Object.assign(debounced, {
    cancel() {
      if (timer !== undefined) clearTimeout(timer);
      timer = undefined;
    },
  });
}

/** Resolves on the next turn of the event loop: through a message channel, else a zero delay. */
export function yieldToEventLoop(): Promise<void> {
  if (typeof MessageChannel === "undefined") return new Promise((resolve) => setTimeout(resolve, 0));
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(undefined);
  });
}

export class SlicesAbandoned extends Error {
  constructor() {
    super("the work was abandoned: its source changed between two slices");
    this.name = "SlicesAbandoned";
  }
}

export interface TimeSlicesOptions {
  /** Resolves on a later turn of the event loop. */
  yieldNow: () => Promise<void>;
  budgetMs?: number;
  now?: () => number;
}

export class TimeSlices {
  private readonly yieldNow: () => Promise<void>;
  private readonly budgetMs: number;
  private readonly now: () => number;
  private abandoned: () => boolean = () => false;
  private sliceStart: number;
  /** The longest slice so far and the sum of all slices (ms), for benchmarks. */
  longestMs = 0;
  busyMs = 0;
  pauses = 0;

  constructor(options: TimeSlicesOptions) {
    this.yieldNow = options.yieldNow;
    this.budgetMs = options.budgetMs ?? SLICE_BUDGET_MS;
    this.now = options.now ?? (() => performance.now());
    this.sliceStart = this.now();
  }

  /** From now on a pause that resumes to another value of `revision` abandons the work. */
  watch(revision: () => number): void {
    const start = revision();
    this.abandoned = () => revision() !== start;
  }

  /** Whether the current slice spent its budget. */
  due(): boolean {
    return this.now() - this.sliceStart >= this.budgetMs;
  }

  /** Ends the current slice, lets the event loop run and starts the next one. */
  async pause(): Promise<void> {
    this.endSlice();
    this.pauses++;
    await this.yieldNow();
    this.sliceStart = this.now();
    if (this.abandoned()) throw new SlicesAbandoned();
  }

  /** Ends the last slice (for the figures). */
  finish(): void {
    this.endSlice();
    this.sliceStart = this.now();
  }

  private endSlice(): void {
    const length = this.now() - this.sliceStart;
    this.busyMs += length;
    this.longestMs = Math.max(this.longestMs, length);
  }
}
