// Runs before every unit test file. Files share their worker's module graph,
// so what a file stubbed, spied on or switched to fake timers is put back
// when it ends, before the next file of the worker starts.
import { afterAll, vi } from "vitest";

afterAll(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});
