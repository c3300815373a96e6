// The main road of the application window driven by real X input (xdotool
// under Xvfb), as page code: the page only watches. At each step it writes
// what the driver needs (client rectangles, the window's inner size) to the
// step file "input-road.json" in its data folder and waits until the user's
// input did what the step asks: two pieces dragged from the quick-pick bar
// join, a wheel notch zooms the plan view, a drag in the 3-D view turns it
// and a wheel notch there moves it, Ctrl+S saves the plan to the file the test dialog answers with, and a
// second launch naming the plan by a relative path opens it in a window of
// its own that stays open (a window whose plan fails to open closes again).
// It also notes, for each kind of view input, the time from the first event
// to the end of the next animation frame with the drawing read back.
import { invokeCommand } from "../../../platform/invoke";
import { hostInterface } from "../../../platform/host_interface";
import type { RefExt } from "../../../track/placed/ref_ext";
import { app, rectOf, windowSteps } from "./window_steps";

export const CURVE = "QH 2301 Curve R1 30°";
export const STEP_FILE = "input-road.json";
const STEP_TIMEOUT_MS = 60_000;

const { announce, until, calibratePointer } = windowSteps("input road", STEP_FILE);

/** The window's state probe (the application's own, not a copy in this bundle). */
function stateHash(): string {
  const probe = (window as unknown as { __quarn_state?: () => { stateHash: string } }).__quarn_state;
  if (probe === undefined) throw new Error("input road: the state probe is missing");
  return probe().stateHash;
}

function pieces(): RefExt[] {
  return app().frame.editor.model.elements.filter((e): e is RefExt => e.type === "RefExt");
}

/** The client point of a piece's free connector. */
function freeEnd(piece: RefExt): { x: number; y: number } | undefined {
  const { editor, view } = app().frame;
  const canvas = view.pointer.canvas;
  const rect = canvas.getBoundingClientRect();
  const scale = canvas.width / Math.max(rect.width, 1);
  for (const [name, pose] of piece.connectorPoses()) {
    if (piece.connections.get(name) !== undefined) continue;
    const screen = editor.worldToScreen(pose.position);
    return { x: rect.left + screen.x / scale, y: rect.top + (canvas.height - screen.y) / scale };
  }
  return undefined;
}

/** Notes the time from the first input event of a kind to the end of the next frame, the drawing read back. */
function latencyProbe(canvas: HTMLCanvasElement): { start(kind: string): void; times: Record<string, number>; stop(): void } {
  const gl = (canvas.getContext("webgl2") ?? canvas.getContext("webgl")) as WebGLRenderingContext | null;
  const pixel = new Uint8Array(4);
  const times: Record<string, number> = {};
  let kind: string | undefined;
  const listener = (event: Event) => {
    // The wheel kinds take wheel events, the orbit takes moves with a button held.
    const wanted = kind?.startsWith("wheel") ? event.type === "wheel" : event.type === "pointermove" && (event as PointerEvent).buttons !== 0;
    if (kind === undefined || kind in times || !wanted) return;
    const noted = kind;
    const start = performance.now();
    times[noted] = Number.NaN;
    requestAnimationFrame(() =>
      setTimeout(() => {
        gl?.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
        times[noted] = performance.now() - start;
      }, 0),
    );
  };
  for (const type of ["wheel", "pointermove"]) window.addEventListener(type, listener, { capture: true });
  return {
    start: (next) => (kind = next),
    times,
    stop: () => {
      for (const type of ["wheel", "pointermove"]) window.removeEventListener(type, listener, { capture: true });
    },
  };
}

export interface InputRoadResult {
  joined: boolean;
  /** Each piece's connectors and what they are joined to. */
  joins: string[];
  zoomBefore: number;
  zoomAfter: number;
  turned: boolean;
  /** A wheel notch in the 3-D view moved it. */
  wheeled3d: boolean;
  /** Milliseconds from the first event of each kind ("wheel 2-D", "orbit", "wheel 3-D") to its drawn frame. */
  latencies: Record<string, number>;
  savedHash: string;
  /** The title of the window that the second launch opened. */
  reopenedTitle: string;
  stillOpen: boolean;
}

/** Runs the road; `savePath` is the save dialog's answer. */
export async function inputRoad(savePath: string): Promise<InputRoadResult> {
  const { frame, session } = app();
  const cell = () => document.querySelector(`.quick-pick-cell[data-rail="${CSS.escape(CURVE)}"]`);
  await until("the quick-pick bar shows the curve", () => cell() !== null);
  cell()!.scrollIntoView({ inline: "center" });
  const canvas = frame.view.pointer.canvas;
  // The driver moves the pointer to a screen point; where the page sees it gives the client area's place on the screen.
  const pointerSeen = await calibratePointer();
  // A piece is in the plan as soon as the pointer enters it; the drop comes with the release.
  let released = false;
  document.addEventListener("pointerup", () => (released = true), { capture: true, once: true });
  await announce("first-piece", { seen: pointerSeen, cell: rectOf(cell()), canvas: rectOf(canvas) });
  const first = await until("a piece was dragged in", () => pieces()[0]);
  await until("the first piece was dropped", () => released);
  // The view settles after the first piece (its libraries, the selection) before the free end is read.
  await new Promise((done) => setTimeout(done, 1000));
  const to = freeEnd(first);
  released = false;
  document.addEventListener("pointerup", () => (released = true), { capture: true, once: true });
  await announce("second-piece", { cell: rectOf(cell()), to });
  await until("a second piece was dragged in", () => pieces().length >= 2);
  await until("the second piece was dropped", () => released);
  await new Promise((done) => setTimeout(done, 300));
  const joins = pieces().map(
    (piece) =>
      `${piece.id}: ${[...piece.connectorPoses()].map(([name, pose]) => `${name} (${pose.position.x.toFixed(0)}, ${pose.position.y.toFixed(0)}) -> ${piece.connections.get(name) ?? "-"}`).join(" ")}`,
  );
  const joined = pieces().every((piece) => [...piece.connections.values()].some((to) => to !== undefined));

  const latency = latencyProbe(canvas);
  latency.start("wheel 2-D");
  const zoomBefore = frame.editor.camera.zoom;
  await announce("wheel", { canvas: rectOf(canvas) });
  await until("the wheel zoomed the plan view", () => Math.abs(frame.editor.camera.zoom - zoomBefore) > 1e-9);
  const zoomAfter = frame.editor.camera.zoom;

  await announce("orbit", { button: rectOf(document.querySelector('[class~="3d-button"]')), canvas: rectOf(canvas) });
  await until("the 3-D view is shown", () => frame.editor.kind !== "2d");
  const poseOf = () => JSON.stringify(frame.editor.camera.cameraPose());
  const framed = poseOf();
  latency.start("orbit");
  await announce("orbit-drag", { canvas: rectOf(canvas) });
  await until("the drag turned the 3-D view", () => poseOf() !== framed);
  const turned = poseOf() !== framed;
  // The view settles after the drag (the release, a glide) before the wheel's change is looked for:
  // the pose stays the same over three looks, each after a drawn frame, so that a slow machine's
  // late frames of the glide are not taken for stillness.
  let orbited = poseOf();
  for (let still = 0; still < 3; ) {
    await new Promise((done) => requestAnimationFrame(() => setTimeout(done, 200)));
    const now = poseOf();
    still = now === orbited ? still + 1 : 0;
    orbited = now;
  }
  latency.start("wheel 3-D");
  await announce("orbit-wheel", { canvas: rectOf(canvas) });
  await until("the wheel moved the 3-D view", () => poseOf() !== orbited);
  const wheeled3d = poseOf() !== orbited;
  await until("the frames after the input were drawn", () => Object.values(latency.times).every((ms) => !Number.isNaN(ms)));
  latency.stop();

  await invokeCommand("test_dialog_answer", { kind: "save", path: savePath });
  await announce("save");
  await until("the plan was saved", () => !session.isModified && session.handle !== null);
  const savedHash = stateHash();

  // The second launch opens the plan in a window of its own; a window whose plan fails to open closes again.
  await announce("reopen");
  const windows = hostInterface()?.windows;
  if (windows === undefined) throw new Error("input road: no window interface");
  let reopenedTitle = "";
  const start = performance.now();
  while (!reopenedTitle.includes("road.qzf")) {
    if (performance.now() - start > STEP_TIMEOUT_MS) throw new Error(`input road: timed out waiting for the plan's own window (${reopenedTitle})`);
    await new Promise((done) => setTimeout(done, 200));
    for (const window of await windows.getAll()) if (window.label.startsWith("tab-")) reopenedTitle = await window.title();
  }
  await new Promise((done) => setTimeout(done, 1000));
  const stillOpen = (await windows.getAll()).some((window) => window.label.startsWith("tab-"));
  return { joined, joins, zoomBefore, zoomAfter, turned, wheeled3d, latencies: latency.times, savedHash, reopenedTitle, stillOpen };
}
