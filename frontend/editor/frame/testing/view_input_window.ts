// The view input bench in the application window, as page code: the driver
// (bench/view_input_window_bench.mjs) gives real X input with xdotool, the page
// only watches and measures. Ctrl+O opens the bench plan (the test dialog
// answers with it); wheel notches over the plan view, then a click on the 3-D
// button, a drag in the 3-D view and wheel notches there. For each input event
// the page notes the time from the event to the end of the next animation
// frame, the drawing read back (so the GPU work is included).
import { invokeCommand } from "../../../platform/invoke";
import { app, rectOf, windowSteps } from "./window_steps";

export const STEP_FILE = "view-input.json";

const { announce, until, calibratePointer } = windowSteps("view input bench", STEP_FILE);

export interface ViewInputResult {
  pieces: number;
  /** Milliseconds from Ctrl+O to the plan's pieces being in the model. */
  openMs: number;
  /** Per kind ("2-D wheel zoom", "3-D orbit drag", "3-D wheel"), the time from each event to its drawn frame. */
  latencies: Record<string, number[]>;
  canvas: { width: number; height: number };
  /** Five frames of the 3-D view drawn at once after the input: the time to issue each and to have it read back. */
  frames: { issued: number[]; drawn: number[] };
}

/** Each event of the current kind starts a timer that ends after the next frame's drawing is read back. */
function latencyProbe(canvas: HTMLCanvasElement) {
  const gl = (canvas.getContext("webgl2") ?? canvas.getContext("webgl")) as WebGLRenderingContext | null;
  const pixel = new Uint8Array(4);
  const latencies: Record<string, number[]> = {};
  let kind: string | undefined;
  let held = false;
  const seen: Record<string, number> = {};
  const listener = (event: Event) => {
    seen[event.type] = (seen[event.type] ?? 0) + 1;
    if (event.type === "pointerdown" || event.type === "pointerup") held = event.type === "pointerdown";
    if (kind === undefined) return;
    const wanted = kind.includes("wheel") ? event.type === "wheel" : event.type === "pointermove" && (held || (event as PointerEvent).buttons !== 0);
    if (!wanted) return;
    const list = (latencies[kind] ??= []);
    const start = performance.now();
    requestAnimationFrame(() =>
      setTimeout(() => {
        gl?.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
        list.push(performance.now() - start);
      }, 0),
    );
  };
  const types = ["wheel", "pointermove", "pointerdown", "pointerup"];
  for (const type of types) window.addEventListener(type, listener, { capture: true });
  return {
    latencies,
    /** How many events of each type came, for the error text of a step that timed out. */
    seen,
    start: (next: string) => (kind = next),
    pause: () => (kind = undefined),
    count: () => (kind === undefined ? 0 : (latencies[kind]?.length ?? 0)),
    stop: () => {
      kind = undefined;
      for (const type of types) window.removeEventListener(type, listener, { capture: true });
    },
  };
}

/** Runs the bench on the plan at `planPath` of `pieces` pieces with `events` events of each kind. */
export async function viewInput(planPath: string, pieces: number, events: number): Promise<ViewInputResult> {
  const { frame } = app();
  const canvas = frame.view.pointer.canvas;
  // The driver moves the pointer to a screen point; where the page sees it gives the client area's place on the screen.
  const seen = await calibratePointer();

  await invokeCommand("test_dialog_answer", { kind: "open", path: planPath });
  const opening = performance.now();
  await announce("open", { seen, canvas: rectOf(canvas) });
  await until("the plan is open", () => frame.editor.model.elements.length >= pieces);
  const openMs = performance.now() - opening;
  await new Promise((done) => setTimeout(done, 1000));

  const probe = latencyProbe(canvas);
  const measure = async (kind: string, step: string, data: Record<string, unknown>) => {
    probe.start(kind);
    await announce(step, { events, ...data });
    await until(`${events} events of "${kind}" were drawn`, () => probe.count() >= events).catch((error: Error) => {
      throw new Error(`${error.message} (events seen: ${JSON.stringify(probe.seen)})`);
    });
  };
  await measure("2-D wheel zoom", "wheel", { canvas: rectOf(canvas) });
  probe.pause();
  await announce("3d", { button: rectOf(document.querySelector('[class~="3d-button"]')) });
  await until("the 3-D view is shown", () => frame.editor.kind !== "2d");
  await new Promise((done) => setTimeout(done, 1500));
  await measure("3-D orbit drag", "orbit", { canvas: rectOf(canvas) });
  await new Promise((done) => setTimeout(done, 1000));
  await measure("3-D wheel", "wheel", { canvas: rectOf(canvas) });
  probe.stop();
  // Where a frame's time goes: the editor's frame issued, then with the drawing read back.
  const gl = (canvas.getContext("webgl2") ?? canvas.getContext("webgl")) as WebGLRenderingContext | null;
  const pixel = new Uint8Array(4);
  const issued: number[] = [];
  const drawn: number[] = [];
  for (let i = 0; i < 5; i++) {
    const start = performance.now();
    frame.editor.drawFrame();
    issued.push(performance.now() - start);
    gl?.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
    drawn.push(performance.now() - start);
  }
  await announce("done");
  return { pieces: frame.editor.model.elements.length, openMs, latencies: probe.latencies, canvas: { width: canvas.width, height: canvas.height }, frames: { issued, drawn } };
}
