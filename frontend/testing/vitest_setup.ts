// Runs before every unit test file. Files share their worker's module graph,
// so what a file stubbed, spied on or switched to fake timers is put back
// when it ends, before the next file of the worker starts; dialogs it left
// open are closed, so the next file starts with an empty dialog stack.
import { afterAll, vi } from "vitest";
import { closeTopDialog, openDialogCount } from "../platform/ui/dialog";

afterAll(async () => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  // A dialog whose veto keeps it open stays; each left dialog gets one close.
  for (let left = openDialogCount(); left > 0; left--) await closeTopDialog();
});
