// @vitest-environment happy-dom
// The indefinite processing dialog: nested calls share one dialog that closes
// after the last end, the user cannot close it, a dialog that fails to open
// undoes the count, and a plan is read inside it (or without it when it
// cannot open), with a failed read logged and reported.
import { afterEach, describe, expect, it } from "vitest";
import { closeTopDialog, openDialogCount } from "../../platform/ui/dialog";
import { IndefiniteProcessing, loadPlanInProcessing, loadingAnimation, PLAN_LOAD_FAILED, type ProcessingDialogOpener } from "./indefinite_processing";
import { closeAllDialogs } from "../../testing/close_dialogs";

function recorder() {
  const events: string[] = [];
  const open: ProcessingDialogOpener = (animation, title, text) => {
    events.push(`open ${animation} ${title} ${text}`);
    return { close: async () => void events.push("close") };
  };
  return { events, open };
}

afterEach(closeAllDialogs);

describe("indefinite processing", () => {
  it("opens one dialog for nested calls and closes it after the second end", async () => {
    const { events, open } = recorder();
    const processing = new IndefiniteProcessing(open);
    await processing.begin();
    await processing.begin("wave", "Other", "text");
    await processing.end();
    expect(processing.isShown).toBe(true);
    await processing.end();
    await processing.end();
    expect(events).toEqual(["open dots Processing Please wait…", "close"]);
    expect(processing.depth).toBe(0);
  });

  it("undoes the count when the dialog cannot open", async () => {
    const logged: string[] = [];
    const processing = new IndefiniteProcessing(() => {
      throw new Error("no body");
    }, (message) => logged.push(message));
    await expect(processing.begin()).rejects.toThrow("no body");
    expect([processing.depth, logged]).toEqual([0, ["[processing] Failed to open processing dialog"]]);
  });

  it("shows a dialog without buttons that Escape does not close", async () => {
    const processing = new IndefiniteProcessing();
    await processing.begin();
    expect(openDialogCount()).toBe(1);
    expect(document.querySelectorAll(".vukla-dialog button.vukla-close-button")).toHaveLength(0);
    expect(document.querySelectorAll(".loading-dots .loading-figure span")).toHaveLength(3);
    document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
    await new Promise((done) => setTimeout(done, 0));
    expect(openDialogCount()).toBe(1);
    await processing.end();
    expect(openDialogCount()).toBe(0);
  });

  it.each([
    ["spinner", 0],
    ["wave", 5],
  ] as const)("draws the %s animation with %i bars", (kind, bars) => {
    expect(loadingAnimation(kind).querySelectorAll("span")).toHaveLength(bars);
  });
});

describe("loading a plan inside the dialog", () => {
  it("reads the plan between opening and closing the dialog", async () => {
    const { events, open } = recorder();
    await loadPlanInProcessing(new IndefiniteProcessing(open), async () => void events.push("read"));
    expect(events).toEqual(["open dots Processing Please wait…", "read", "close"]);
  });

  it("logs and reports a failed read, closes the dialog and passes the failure on", async () => {
    const { events, open } = recorder();
    const logged: string[] = [];
    const reported: string[] = [];
    const load = loadPlanInProcessing(new IndefiniteProcessing(open), () => Promise.reject(new Error("broken")), {
      log: (message) => logged.push(message),
      report: (text) => reported.push(text),
    });
    await expect(load).rejects.toThrow("broken");
    expect([events.at(-1), logged, reported]).toEqual(["close", ["Error loading plan:"], [PLAN_LOAD_FAILED]]);
  });

  it("reads the plan without a dialog when the dialog cannot open", async () => {
    const logged: string[] = [];
    let read = false;
    const processing = new IndefiniteProcessing(() => {
      throw new Error("no body");
    }, () => undefined);
    await loadPlanInProcessing(processing, async () => void (read = true), { log: (message) => logged.push(message) });
    expect([read, logged]).toEqual([true, ["[quarn] startIndefiniteProcessing failed, continuing without dialog"]]);
  });
});
