// The example plan "signals_oval" in the real application window (the shell's
// test build under Xvfb with Mesa's software GL), run by the window itself in
// the 3-D view: Local waits at the signal while Goods occupies b1, with the
// signal at stop and the barrier down, goes on when b1 is free, and the two
// couple into one Train of six vehicles without derailing.
// Usage: QUARN_TEST_BINARY=<build>/src/Quarn5_test node sim/testing/trains_window_check.mjs
// Ends "N passed, N failed".
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { checkReport } from "../../editor/frame/testing/window_report.mjs";
import { frontend, runInWindow } from "../../render/webgl/testing/app_window.mjs";

const plan = readFileSync(join(frontend, "assets", "examples", "signals_oval.qzf")).toString("base64");
const entry = `export * from "./sim/testing/trains_window";`;
const call = `(async () => {
  try {
    return { run: await Checks.signalsOvalRun(${JSON.stringify(plan)}) };
  } catch (error) {
    return { error: String(error?.message ?? error) + " " + String(error?.stack ?? "") };
  }
})()`;
const { check, abort, finish } = checkReport();
const { run } = await runInWindow(entry, call, { size: "1280x800x24" }).catch((error) => abort("the example plan of signals in the application window", error));
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);
check("the plan opens with its two trains", same(run.trainsAtStart, ["Goods 0.08", "Local 0.17"]), JSON.stringify(run.trainsAtStart));
check("Local stands at the signal while Goods is in b1", run.heldFrames > 5, `${run.heldFrames} frames`);
check("the signal is at stop and the barrier down meanwhile", same(run.signalWhileHeld, ["stop"]) && same(run.barrierWhileHeld, ["down"]), `${run.signalWhileHeld} / ${run.barrierWhileHeld}`);
check("the signal clears once b1 is free", run.clearedAfterHold);
check(
  "the two trains couple into one Train without derailing",
  same(run.stored, [["Goods", ["w1", "w2", "w3", "w4", "w5", "w6"]]]) && !run.derailed,
  `${JSON.stringify(run.stored)} after ${run.seconds.toFixed(1)} s`,
);
finish();
