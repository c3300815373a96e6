// Processing with delay: a task done within 250 ms never shows the dialog; a
// longer one shows it until it ends; "Abort" marks the task cancelled.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { processingWithDelay, type DelayedProcessingOpener } from "./processing_with_delay";

function recordingOpener(events: string[], abort?: Promise<void>): DelayedProcessingOpener {
  return (title, waitingText, abortText) => {
    events.push(`open ${title} / ${waitingText} / ${abortText}`);
    return { aborted: abort ?? new Promise(() => undefined), close: async () => void events.push("close") };
  };
}

const after = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

describe("processing with delay", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it.each([
    ["a task done in 249 ms shows no dialog", 249, []],
    ["a task of 400 ms shows the dialog from 250 ms until it ends", 400, ["open Processing / Please wait… / Abort", "close"]],
  ])("%s", async (_name, duration, expected) => {
    const events: string[] = [];
    const run = processingWithDelay(async () => {
      await after(duration);
      return 7;
    }, {}, recordingOpener(events));
    await vi.advanceTimersByTimeAsync(duration);
    expect(await run).toEqual({ result: 7, cancelled: false });
    expect(events).toEqual(expected);
  });

  it("Abort marks the task cancelled, which the task polls, and takes the caller's texts", async () => {
    const events: string[] = [];
    let abort: () => void = () => undefined;
    const aborted = new Promise<void>((resolve) => (abort = resolve));
    const run = processingWithDelay(async (cancelled) => {
      let steps = 0;
      while (!cancelled()) {
        await after(100);
        steps++;
      }
      return steps;
    }, { title: "Export 3MF", waitingText: "Optimizing geometry…", abortText: "Cancel" }, recordingOpener(events, aborted));
    await vi.advanceTimersByTimeAsync(300);
    abort();
    await vi.advanceTimersByTimeAsync(100);
    expect(await run).toEqual({ result: 4, cancelled: true });
    expect(events).toEqual(["open Export 3MF / Optimizing geometry… / Cancel", "close"]);
  });

  it("a failing task closes the dialog and passes the failure on", async () => {
    const events: string[] = [];
    const run = processingWithDelay(async () => {
      await after(300);
      throw new Error("mesh repair: out of memory");
    }, {}, recordingOpener(events));
    const settled = run.catch((error: Error) => error.message);
    await vi.advanceTimersByTimeAsync(300);
    expect(await settled).toBe("mesh repair: out of memory");
    expect(events).toEqual(["open Processing / Please wait… / Abort", "close"]);
  });
});
