// The text box in the application window driven by real X input (xdotool
// under Xvfb), as page code: the page only watches. At each step it writes
// what the driver needs to the step file "text-box-window.json" in its data
// folder and waits until the input did what the step asks: "Add Text" on the
// drawing toolbar asks for the text, the text box hangs at the pointer and a
// click drops it; a double click on it opens the in-place editor, Ctrl+A and
// the typed words replace its text and Escape writes them back in one undo step;
// Ctrl+P and the Print dialog's "Print" send the plan's PDF to the shell;
// the bar's "Inventory…", the inventory's "Print inventory" and the table
// Print dialog's "Print" hand the printout to the print-preview window.
import { app, rectOf, windowSteps } from "../../../editor/frame/testing/window_steps";
import { fileApi } from "../../../platform/file_api";
import type { TextRect } from "../../drawing/text_rect";

export const STEP_FILE = "text-box-window.json";

const { announce, until, calibratePointer } = windowSteps("text box window", STEP_FILE);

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
  /** The size of the PDF the shell printed to `printFile`, 0 when none came. */
  printedBytes: number;
  /** The size of the PDF the preview window's print made in `pagePrintFile`, 0 when none came. */
  previewBytes: number;
  /** The prints that went to the system browser because the preview window asked too late. */
  fallbacks: number;
}

const FALLBACK_WARNING = "Printing through the system browser instead:";
const PREVIEW_ATTEMPTS = 3;

/** Counts the prints that go to the system browser, as the page warns of each. */
function countFallbacks(): { count: number } {
  const counter = { count: 0 };
  const warn = console.warn.bind(console);
  console.warn = (...args: unknown[]) => {
    if (String(args[0]).startsWith(FALLBACK_WARNING)) counter.count++;
    warn(...args);
  };
  return counter;
}

/** The size of the file once it exists and has stopped growing; 0 when it did not come within a minute or `given up` says so first. */
async function settledSize(path: string, givenUp: () => boolean = () => false): Promise<number> {
  const files = fileApi()!;
  let last = -1;
  for (const end = performance.now() + 60_000; performance.now() < end && !givenUp(); await new Promise((done) => setTimeout(done, 250))) {
    const size = (await files.exists(path)) ? (await files.readBytes(path)).length : 0;
    if (size > 0 && size === last) return size;
    last = size;
  }
  return 0;
}

/** The "Print" button of the open dialog. */
const printButton = () => [...document.querySelectorAll('.vukla-dialog button[data-result]')].find((button) => button.textContent === "Print");

/** The whole road; the shell's test build prints the plan to `printFile` and a page's own print to `pagePrintFile`. */
export async function textBoxInWindow(printFile: string, pagePrintFile: string): Promise<TextBoxWindowResult> {
  const { frame } = app();
  const button = () => document.querySelector(".vertical-left-toolbar .add-text");
  await until("the drawing toolbar shows Add Text", () => button() !== null);
  const pointerSeen = await calibratePointer();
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
  const undone = plainText(boxes()[0]);
  // Ctrl+P opens the plan's Print dialog; its "Print" hands the page's PDF to the shell, which prints it.
  await announce("print");
  const print = await until("the Print dialog shows", printButton);
  await new Promise((done) => setTimeout(done, 300));
  await announce("print-button", { button: rectOf(print) });
  const printedBytes = await settledSize(printFile);
  await until("the Print dialog closed", () => printButton() === undefined);
  // The bar's Inventory… opens the inventory; its printout passes the table Print dialog to the preview window.
  await announce("inventory");
  const printInventory = await until("the inventory shows", () => document.querySelector(".inventory-print"));
  await new Promise((done) => setTimeout(done, 300));
  // The preview window has 1.5 s from its creation to ask for the document, else the print goes to the
  // system browser. A loaded machine can start the window's web process later than that: the inventory
  // is then printed again, the window's process having been started once.
  const fellBack = countFallbacks();
  let previewBytes = 0;
  for (let attempt = 0; attempt < PREVIEW_ATTEMPTS && previewBytes === 0; attempt++) {
    const before = fellBack.count;
    await announce("print-inventory", { button: rectOf(printInventory) });
    const printTable = await until("the table Print dialog shows", () => document.querySelector(".table-print-dialog") && printButton());
    await new Promise((done) => setTimeout(done, 300));
    await announce("print-table", { button: rectOf(printTable) });
    previewBytes = await settledSize(pagePrintFile, () => fellBack.count > before);
    await until("the table Print dialog closed", () => document.querySelector(".table-print-dialog") === null);
    await new Promise((done) => setTimeout(done, 300));
  }
  return { added, editorOpened, edited, undone, printedBytes, previewBytes, fallbacks: fellBack.count };
}
