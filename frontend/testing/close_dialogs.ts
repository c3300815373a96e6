// Closes the dialogs a test left open, through their vetoes, in bounded time.
// A close attempt made while a veto is still running is ignored and answers at
// once, so an unbounded "while a dialog is open, close it" loop would spin in
// microtasks, starve the veto's own timers and grow until the worker runs out
// of memory. Each try here waits for the close or 100 ms, and lets timers run.
import { closeTopDialog, openDialogCount } from "../platform/ui/dialog";

// Taken when the module loads, before a test may switch to fake timers.
const realSetTimeout = globalThis.setTimeout;
const sleep = (ms: number) => new Promise<void>((settle) => realSetTimeout(settle, ms));

/** Closes every open dialog; throws when a veto keeps one open for 40 tries. */
export async function closeAllDialogs(): Promise<void> {
  for (let tries = 0; tries < 40 && openDialogCount() > 0; tries++) {
    const before = openDialogCount();
    await Promise.race([closeTopDialog(), sleep(100)]);
    if (openDialogCount() >= before) await sleep(10);
  }
  if (openDialogCount() > 0) throw new Error(`${openDialogCount()} dialogs left open that their veto keeps open: the test must answer them`);
}
