// The text box in the application window driven by real X input (xdotool
// under Xvfb), as page code: the page only watches. At each step it writes
// what the driver needs to the step file "text-box-window.json" in its data
// folder and waits until the input did what the step asks: "Add Text" on the
// drawing toolbar asks for the text, the text box hangs at the pointer and a
// click drops it; a double click on it opens the in-place editor, Ctrl+A and
// the typed words replace its text and Escape writes them back in one undo step.
import { fileApi } from "../../../platform/file_api";
import type { WindowApplication } from "../../../window_application";
import type { TextRect } from "../../drawing/text_rect";

export const STEP_FILE = "text-box-window.json";
const STEP_TIMEOUT_MS = 60_000;

function app(): WindowApplication {
  return (window as unknown as { quarn: WindowApplication }).quarn;
}

interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

const rectOf = (element: Element | null): Rect | undefined => {
  if (element === null) return undefined;
  const r = element.getBoundingClientRect();
  return { x: r.left, y: r.top, width: r.width, height: r.height };
};

let sequence = 0;

async function announce(step: string, data: Record<string, unknown> = {}): Promise<void> {
  const files = fileApi();
  if (files === null) throw new Error("text box window: no file access in the window");
  const folder = await files.dataFolder();
  if (!(await files.exists(folder))) await files.mkdirRecursive(folder);
  await files.writeBytes(await files.join(folder, STEP_FILE), new TextEncoder().encode(JSON.stringify({ step, sequence: ++sequence, ...data })));
}

async function until<T>(what: string, probe: () => T | undefined | null | false): Promise<T> {
  const start = performance.now();
  for (;;) {
    const value = probe();
    if (value !== undefined && value !== null && value !== false) return value;
    if (performance.now() - start > STEP_TIMEOUT_MS) throw new Error(`text box window: timed out waiting until ${what}`);
    await new Promise((done) => setTimeout(done, 50));
  }
}

const boxes = () => app().frame.editor.model.elements.filter((e): e is TextRect => e.type === "TextRect");
const plainText = (box: TextRect | undefined) => (box?.richText()?.plainString() ?? "").replace(/\n$/, "");

/** The client point of the middle of a text box. */
function middleOf(box: TextRect): { x: number; y: number } {
  const { editor, view } = app().frame;
  const canvas = view.pointer.canvas;
  const rect = canvas.getBoundingClientRect();
  const scale = canvas.width / Math.max(rect.width, 1);
  const screen = editor.worldToScreen(box.worldTransform(true).applyToPoint({ x: box.width / 2, y: box.height / 2, z: 0 }));
  return { x: rect.left + screen.x / scale, y: rect.top + (canvas.height - screen.y) / scale };
}

export interface TextBoxWindowResult {
  added: string[];
  editorOpened: boolean;
  edited: string;
  undone: string;
}

export async function textBoxInWindow(): Promise<TextBoxWindowResult> {
  const { frame } = app();
  const button = () => document.querySelector(".vertical-left-toolbar .add-text");
  await until("the drawing toolbar shows Add Text", () => button() !== null);
  let seen: { x: number; y: number } | undefined;
  const note = (event: PointerEvent) => (seen = { x: event.clientX, y: event.clientY });
  window.addEventListener("pointermove", note, { capture: true });
  await announce("calibrate");
  await until("the pointer moved over the page", () => seen);
  await new Promise((done) => setTimeout(done, 500));
  const pointerSeen = seen;
  window.removeEventListener("pointermove", note, { capture: true });
  await announce("add-text", { seen: pointerSeen, button: rectOf(button()) });
  const prompt = await until("the text is asked for", () => document.querySelector<HTMLInputElement>(".prompt-input"));
  await announce("type-text", { input: rectOf(prompt) });
  let released = false;
  await until("a text box hangs at the pointer", () => boxes().length > 0);
  document.addEventListener("pointerup", () => (released = true), { capture: true, once: true });
  await announce("drop", { canvas: rectOf(frame.view.pointer.canvas) });
  await until("the text box was dropped", () => released);
  await new Promise((done) => setTimeout(done, 600));
  const added = boxes().map(plainText);
  await announce("open-box", { middle: middleOf(boxes()[0]!) });
  const editorOpened = (await until("the in-place editor opened", () => document.querySelector(".text-rect-editor"))) !== null;
  await new Promise((done) => setTimeout(done, 300));
  await announce("type-in-box");
  await until("the in-place editor closed", () => document.querySelector(".text-rect-editor") === null);
  await new Promise((done) => setTimeout(done, 200));
  const edited = plainText(boxes()[0]);
  await announce("undo");
  await until("the edit was undone", () => plainText(boxes()[0]) !== edited);
  return { added, editorOpened, edited, undone: plainText(boxes()[0]) };
}
