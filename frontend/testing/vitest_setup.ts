// Runs before every unit test file. Files share their worker's module graph,
// so what a file stubbed, spied on or switched to fake timers is put back
// when it ends, before the next file of the worker starts; dialogs it left
// open are closed, so the next file starts with an empty dialog stack (a file
// that leaves one its veto keeps open fails).
import { afterAll, vi } from "vitest";
import { closeAllDialogs } from "./close_dialogs";

afterAll(async () => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  // A dialog still open would sit on top of every later file's page: the
  // file that left one its veto keeps open fails, not those after it.
  await closeAllDialogs();
});
