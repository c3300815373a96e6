// A door and a tilt-and-turn window in the application window, driven by
// real X input (xdotool under Xvfb), as page code: the page only watches. It
// opens the plan it is given (a hollow building with a door and a window
// installed in its front wall), shows the 3-D view looking at that wall and
// waits until the building is cut. At each step it writes what the driver
// needs (the client point of the door or the window) to the step file
// "openings.json" in its data folder and waits until the click did what the
// step asks: the door opens (the time from the click until it stands open
// is noted), then five clicks on the window run its cycle turn, close,
// tilt, close, turn. With a framebuffer file it writes a picture of the
// screen at each resting state to the data folder.
import { fileApi } from "../../../platform/file_api";
import { Vec3 } from "../../../platform/core/vec3";
import { screenPicture } from "../../../editor/menu/testing/native_menu_window";
import { app, windowSteps } from "../../../editor/frame/testing/window_steps";
import type { ParametricObject } from "../../framework/parametric_object";

export const STEP_FILE = "openings.json";

const { announce, until, calibratePointer } = windowSteps("openings", STEP_FILE);

export interface OpeningsRun {
  /** Seconds from the click on the door until it stood fully open. */
  doorSeconds: number;
  doorOpen: number;
  /** The window's resting state after each click: "turn", "tilt" or "closed". */
  windowStates: string[];
  /** The names of the pictures written to the data folder. */
  pictures: string[];
}

const frameDone = () => new Promise<void>((done) => requestAnimationFrame(() => done()));

/** The plan's element of the type (the application's own object: this bundle's classes are copies, so no instanceof). */
function opening(type: string): ParametricObject {
  const found = app()
    .frame.editor.model.allElements()
    .find((e) => e.type === type) as ParametricObject | undefined;
  if (found === undefined) throw new Error(`openings: the plan has no ${type}`);
  return found;
}

/** The client point of the middle of an element's drawn mesh. */
function clientPoint(element: ParametricObject): { x: number; y: number } {
  const { editor, view } = app().frame;
  const canvas = view.pointer.canvas;
  const rect = canvas.getBoundingClientRect();
  const scale = canvas.width / Math.max(rect.width, 1);
  const centre = element.worldTransform(true).applyToPoint(Vec3.from(element.mesh().bounds().center()));
  const screen = editor.worldToScreen(centre);
  return { x: rect.left + screen.x / scale, y: rect.top + (canvas.height - screen.y) / scale };
}

const windowState = (element: ParametricObject): string => {
  const view = element.view();
  return view.float("openAmount") === 1 ? "turn" : view.float("tiltAmount") === 1 ? "tilt" : view.float("openAmount") === 0 && view.float("tiltAmount") === 0 ? "closed" : "moving";
};

/** Waits until the state is a resting one and stays so for half a second; answers it. */
async function restingState(probe: () => string): Promise<string> {
  let last = probe();
  let since = performance.now();
  return until("the opening came to rest", () => {
    const now = probe();
    if (now !== last) {
      last = now;
      since = performance.now();
    }
    return now !== "moving" && performance.now() - since > 500 && now;
  });
}

export async function openingsRun(planBase64: string, framebuffer?: string): Promise<OpeningsRun> {
  const { frame, files } = app();
  const bytes = Uint8Array.from(atob(planBase64), (c) => c.charCodeAt(0));
  if (!(await files.documentLoaderDeps().openPlan(bytes, "openings.qzf", "layout"))) throw new Error("openings: the plan did not open");
  frame.setView("3d_quarn", true);
  const building = opening("PropBuilding");
  const door = opening("ParamDoors");
  const window_ = opening("ParamWindows");
  await until("the building is cut by its openings", () => [building, door, window_].every((e) => e.status === "complete"));
  for (let i = 0; i < 10; i++) await frameDone();

  const pictures: string[] = [];
  const picture = async (name: string): Promise<void> => {
    if (framebuffer === undefined) return;
    // The framebuffer file follows the window's drawing with a delay.
    await new Promise((done) => setTimeout(done, 700));
    const api = fileApi()!;
    const url = screenPicture(await api.readBytes(framebuffer));
    const png = Uint8Array.from(atob(url.slice(url.indexOf(",") + 1)), (c) => c.charCodeAt(0));
    const folder = await api.dataFolder();
    await api.writeBytes(await api.join(folder, `${name}.png`), png);
    pictures.push(`${name}.png`);
  };

  const pointerSeen = await calibratePointer();
  await picture("shut");
  let clickedAt = 0;
  const noteClick = () => (clickedAt = performance.now());
  window.addEventListener("pointerdown", noteClick, { capture: true });
  try {
    await announce("door", { seen: pointerSeen, at: clientPoint(door) });
    await until("the door was clicked", () => clickedAt > 0);
    await until("the door stands open", () => door.view().float("openAmount") === 1);
    const doorSeconds = (performance.now() - clickedAt) / 1000;
    const doorOpen = door.view().float("openAmount");
    await picture("door_open");
    const windowStates: string[] = [];
    for (let click = 1; click <= 5; click++) {
      const before = clickedAt;
      const state = windowState(window_);
      await announce("window", { at: clientPoint(window_), click });
      await until("the window was clicked", () => clickedAt > before);
      await until("the window moves", () => windowState(window_) !== state);
      windowStates.push(await restingState(() => windowState(window_)));
      if (click <= 3) await picture(`window_${click}_${windowStates.at(-1)}`);
    }
    await announce("done");
    return { doorSeconds, doorOpen, windowStates, pictures };
  } finally {
    window.removeEventListener("pointerdown", noteClick, { capture: true });
  }
}
