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
  // Each left dialog is closed through its veto; a veto that asks a question
  // (which then is the top dialog, closed in its turn) is not waited for, and a
  // veto that keeps its dialog open gives up after a few tries.
  for (let tries = 0; tries < 20 && openDialogCount() > 0; tries++) {
    await Promise.race([closeTopDialog(), new Promise((settle) => setTimeout(settle, 100))]);
  }
});
