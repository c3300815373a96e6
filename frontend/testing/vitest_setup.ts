// Runs before every unit test file. Files share their worker's module graph,
// so what a file stubbed, spied on or switched to fake timers is put back
// when it ends, before the next file of the worker starts; dialogs it left
// open are closed, so the next file starts with an empty dialog stack (a file
// that leaves one its veto keeps open fails).
import { afterAll, vi } from "vitest";
import { closeTopDialog, openDialogCount } from "../platform/ui/dialog";

afterAll(async () => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  // Each left dialog is closed through its veto; a veto that asks a question
  // (which then is the top dialog, closed in its turn) is not waited for. When
  // a veto keeps its dialog open, closing gives up after a few tries and the
  // file fails.
  for (let tries = 0; tries < 20 && openDialogCount() > 0; tries++) {
    await Promise.race([closeTopDialog(), new Promise((settle) => setTimeout(settle, 100))]);
  }
  // A dialog still open would sit on top of every later file's page: the file that left it fails, not those.
  if (openDialogCount() > 0) throw new Error(`${openDialogCount()} dialogs left open that their veto keeps open: the test must answer them`);
});
