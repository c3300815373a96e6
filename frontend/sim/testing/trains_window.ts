// The example plan "signals_oval" run in the application window: opened
// through the window's document loader, shown in the 3-D view, its trains
// watched frame by frame as the window runs them: Local stands before the
// signal while Goods occupies b1 (the signal at stop, the barrier down), goes
// on when b1 is free, and catches Goods up into one train. Answers plain values.
import type { WindowApplication } from "../../window_application";

export interface SignalsOvalRun {
  trainsAtStart: string[];
  /** Frames in which Local stood with its speed set. */
  heldFrames: number;
  signalWhileHeld: string[];
  barrierWhileHeld: string[];
  clearedAfterHold: boolean;
  /** The `Train` elements at the end: name and wagon keys. */
  stored: [string, string[]][];
  derailed: boolean;
  seconds: number;
}

const app = () => (window as unknown as { quarn: WindowApplication }).quarn;
const frameDone = () => new Promise<void>((done) => requestAnimationFrame(() => done()));

export async function signalsOvalRun(planBase64: string): Promise<SignalsOvalRun> {
  const { frame, files, trains } = app();
  const bytes = Uint8Array.from(atob(planBase64), (c) => c.charCodeAt(0));
  if (!(await files.documentLoaderDeps().openPlan(bytes, "signals_oval.qzf", "layout"))) throw new Error("the example plan did not open");
  frame.setView("3d_quarn", true);
  const model = frame.editor.model;
  const state = (id: string) => (model.find(id) as unknown as { stateText(): string } | undefined)?.stateText() ?? "missing";
  const trainsAtStart = trains.trains.map((t) => `${t.name} ${t.speed}`);
  const started = performance.now();
  const run: SignalsOvalRun = { trainsAtStart, heldFrames: 0, signalWhileHeld: [], barrierWhileHeld: [], clearedAfterHold: false, stored: [], derailed: false, seconds: 0 };
  while (trains.trains.length > 1 && performance.now() - started < 60_000) {
    await frameDone();
    const local = trains.trains.find((t) => t.name === "Local");
    if (local !== undefined && local.speed > 0 && local.appliedSpeed === 0) {
      run.heldFrames++;
      for (const [list, id] of [[run.signalWhileHeld, "910"], [run.barrierWhileHeld, "911"]] as const) if (!list.includes(state(id))) list.push(state(id));
    } else if (run.heldFrames > 0 && state("910") === "clear") {
      run.clearedAfterHold = true;
    }
  }
  run.seconds = (performance.now() - started) / 1000;
  run.derailed = trains.trains.some((t) => t.isDerailed());
  const container = model.elements.find((e) => e.type === "Trains");
  run.stored = (container?.children ?? []).map((t) => [t.getAttribute("trainName") ?? "", (t.children ?? []).map((w) => w.getAttribute("key") ?? "")]);
  return run;
}
