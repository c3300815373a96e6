import { afterEach, describe, expect, it, vi } from "vitest";
import { debounce, delay, yieldToEventLoop } from "./time_slices";

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe("timing helpers", () => {
  it("debounces calls to the last one after 100 ms of quiet, and can drop a pending call", () => {
    vi.useFakeTimers();
    const calls: number[] = [];
    const debounced = debounce((n: number) => calls.push(n));
    debounced(1);
    vi.advanceTimersByTime(60);
    debounced(2);
    vi.advanceTimersByTime(99);
    expect(calls).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(calls).toEqual([2]);
    debounced(3);
    debounced.cancel();
    vi.advanceTimersByTime(500);
    expect(calls).toEqual([2]);
  });

  it("delays by the given time", async () => {
    vi.useFakeTimers();
    let done = false;
    void delay(50).then(() => (done = true));
    await vi.advanceTimersByTimeAsync(49);
    expect(done).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(done).toBe(true);
  });

  it("yields to the event loop through a message channel, or a zero delay without one", async () => {
    const order: string[] = [];
    const yielded = yieldToEventLoop().then(() => order.push("yielded"));
    await Promise.resolve().then(() => order.push("microtask"));
    await yielded;
    expect(order).toEqual(["microtask", "yielded"]);
    vi.stubGlobal("MessageChannel", undefined);
    await expect(yieldToEventLoop()).resolves.toBeUndefined();
  });
});
