import { describe, expect, it } from "vitest";
import { IdleWork, SLICE_MILLISECONDS, type IdleScheduler } from "./idle_work";

/** A scheduler whose idle periods the test runs by hand; each unit of work takes a millisecond. */
function manualScheduler(periodMilliseconds: number) {
  let time = 0;
  const waiting: ((remaining: () => number) => void)[] = [];
  const yielded: (() => void)[] = [];
  const scheduler: IdleScheduler = {
    now: () => time,
    request: (run) => {
      waiting.push(run);
      return () => waiting.splice(waiting.indexOf(run), 1);
    },
    afterYield: (run) => {
      yielded.push(run);
      return () => yielded.splice(yielded.indexOf(run), 1);
    },
  };
  /** One idle period: its first slice and the slices that go on in it after yielding. */
  const idle = () => {
    const run = waiting.shift();
    const end = time + periodMilliseconds;
    run?.(() => end - time);
    while (yielded.length > 0) yielded.shift()!();
    return run !== undefined;
  };
  return { scheduler, idle, tick: () => (time += 1), waiting, yielded };
}

describe("IdleWork", () => {
  it("does a job in slices of idle time, never longer than a slice, going on in the same idle period after yielding, until it is done; start asks again", () => {
    const { scheduler, idle, tick } = manualScheduler(2 * SLICE_MILLISECONDS + 4);
    let left = 20;
    const slices: number[] = [];
    const work = new IdleWork((hasTime) => {
      let done = 0;
      while (left > 0 && hasTime()) {
        left -= 1;
        done += 1;
        tick();
      }
      slices.push(done);
      return left === 0;
    }, scheduler);
    work.start();
    work.start();
    expect(idle()).toBe(true);
    // Two full slices in the first period (what is left of it is less than a slice), the rest in the next one.
    expect(slices).toEqual([SLICE_MILLISECONDS, SLICE_MILLISECONDS]);
    while (idle());
    expect(slices).toEqual([SLICE_MILLISECONDS, SLICE_MILLISECONDS, 20 - 2 * SLICE_MILLISECONDS]);
    expect(work.pending).toBe(false);
    work.start();
    expect(idle()).toBe(true);
    expect(slices.at(-1)).toBe(0);
  });

  it("yields when the idle period ends and runs nothing after stop", () => {
    const { scheduler, idle, tick, waiting, yielded } = manualScheduler(3);
    let units = 0;
    const work = new IdleWork((hasTime) => {
      while (hasTime()) {
        units += 1;
        tick();
      }
      return false;
    }, scheduler);
    work.start();
    idle();
    // A millisecond is kept back for the page.
    expect(units).toBe(2);
    work.stop();
    expect(waiting).toHaveLength(0);
    expect(yielded).toHaveLength(0);
    expect(idle()).toBe(false);
  });
});
