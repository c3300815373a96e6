// The native menu bar in the application window, as page code: a piece is laid
// from the quick-pick bar and the plan given a file, then the page announces
// each step on the shell's test log and waits until the outside, having
// pressed the bar's accelerators or activated its actions over the session
// bus, acknowledges it with a file (Ctrl+C copies the piece, the outside
// reads the clipboard, Ctrl+V and the bar's Paste each add one, Ctrl+X takes
// one away onto the clipboard); it answers what the plan and the settings
// did in between. Last, Ctrl+Q closes the window, which ends the program.
import type { WindowApplication } from "../../../window_application";
import { fileApi } from "../../../platform/file_api";
import { handleFromPath } from "../../../platform/session/file_handle";
import { hostInterface } from "../../../platform/host_interface";
import { eventPayload } from "../../../platform/host_events";
import { MENU_CLICK_EVENT } from "../../../platform/menu_clicks";
import { readClipboardText, writeClipboard } from "../../../platform/clipboard";

export const PIECE = "QH 2230 Straight 230 mm";
/** The setting of the check item the outside flips ("Rulers in 2D"). */
const CHECK_SETTING = "showRulersIn2d";
const WAIT_MS = 30_000;

function app(): WindowApplication {
  return (window as unknown as { quarn: WindowApplication }).quarn;
}

const frameDone = () => new Promise<void>((done) => requestAnimationFrame(() => done()));
const sleep = (ms: number) => new Promise<void>((done) => setTimeout(done, ms));

/** Announces a step on the test log and waits until the outside has acknowledged it with a file in `ackFolder`. */
async function step(ackFolder: string, name: string, argument = ""): Promise<boolean> {
  const files = fileApi()!;
  const ack = await files.join(ackFolder, `ack-${name}-${argument}`);
  await hostInterface()!.core.invoke("test_log", { line: `step ${name}${argument === "" ? "" : ` ${argument}`}` });
  return until(() => files.exists(ack));
}

/** Polls until the condition holds; false when it did not within the wait. */
async function until(condition: () => boolean | Promise<boolean>): Promise<boolean> {
  const end = Date.now() + WAIT_MS;
  while (Date.now() < end) {
    if (await condition()) return true;
    await sleep(50);
  }
  return false;
}

function pointer(type: string, target: EventTarget, x: number, y: number, buttons: number): void {
  target.dispatchEvent(
    new PointerEvent(type, { bubbles: true, cancelable: true, composed: true, clientX: x, clientY: y, pointerId: 1, pointerType: "mouse", isPrimary: true, button: 0, buttons }),
  );
}

/** Drags the piece's quick-pick cell onto the middle of the plan. */
async function layPiece(): Promise<void> {
  const cell = document.querySelector(`.quick-pick-cell[data-rail="${CSS.escape(PIECE)}"]`);
  if (cell === null) throw new Error(`no quick-pick cell for ${PIECE}`);
  cell.scrollIntoView({ inline: "center" });
  const from = cell.getBoundingClientRect();
  const plan = app().frame.view.pointer.canvas.getBoundingClientRect();
  const start = { x: from.left + from.width / 2, y: from.top + from.height / 2 };
  const to = { x: plan.left + plan.width / 2, y: plan.top + plan.height / 2 };
  pointer("pointerdown", cell, start.x, start.y, 1);
  pointer("pointermove", cell, start.x, start.y + 30, 1);
  for (let i = 1; i <= 12; i++) {
    const x = start.x + ((to.x - start.x) * i) / 12;
    const y = start.y + 30 + ((to.y - start.y - 30) * i) / 12;
    pointer("pointermove", document.elementFromPoint(x, y) ?? document, x, y, 1);
  }
  pointer("pointerup", document.elementFromPoint(to.x, to.y) ?? document, to.x, to.y, 0);
  await frameDone();
}

/** How far the plan canvas sits inside its view: the rulers' thickness while they show. */
function rulerInset(): number {
  const { view } = app().frame;
  return Math.round(view.pointer.canvas.getBoundingClientRect().left - view.element.getBoundingClientRect().left);
}

/**
 * The screen of an X server's framebuffer file (an XWD image of 24 or 32 bits
 * a pixel) as a PNG data URL.
 */
export function screenPicture(xwd: Uint8Array): string {
  const view = new DataView(xwd.buffer, xwd.byteOffset, xwd.byteLength);
  const field = (index: number) => view.getUint32(index * 4);
  const [headerSize, width, height, byteOrder, bitsPerPixel, bytesPerLine, colours] = [field(0), field(4), field(5), field(7), field(11), field(12), field(19)];
  if (bitsPerPixel !== 32 && bitsPerPixel !== 24) throw new Error(`screen picture: ${bitsPerPixel} bits a pixel are not read`);
  const masks = [field(14), field(15), field(16)];
  const pixels = headerSize + colours * 12;
  const image = new ImageData(width, height);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const at = pixels + y * bytesPerLine + (x * bitsPerPixel) / 8;
      const value = bitsPerPixel === 32 ? view.getUint32(at, byteOrder === 0) : byteOrder === 0 ? xwd[at]! | (xwd[at + 1]! << 8) | (xwd[at + 2]! << 16) : (xwd[at]! << 16) | (xwd[at + 1]! << 8) | xwd[at + 2]!;
      const out = (y * width + x) * 4;
      masks.forEach((mask, channel) => (image.data[out + channel] = ((value & mask) >>> 0) / (mask & -mask)));
      image.data[out + 3] = 255;
    }
  }
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  canvas.getContext("2d")!.putImageData(image, 0, 0);
  return canvas.toDataURL("image/png");
}

export interface CheckStep {
  setting: boolean;
  followed: boolean;
  inset: number;
}

export interface NativeMenuRoad {
  pieces: number;
  modifiedBeforeSave: boolean;
  saved: boolean;
  savedBytes: number;
  modifiedAfterSave: boolean;
  check: CheckStep[];
  /** Whether the clipboard's text came to carry the piece after Ctrl+C (the drawing with the element data). */
  copied: boolean;
  /** The pieces after Ctrl+V, then after the bar's Paste. */
  pasted: number[];
  /** Whether Ctrl+X left two pieces and put the piece on the clipboard. */
  cut: boolean;
  /** The ids of the native menu clicks the window received, in order. */
  clicks: string[];
  /** Whether the window shows the bar above the page (the page is shorter than the window). */
  barShown: boolean;
  /** The screen with the window and its bar, when a framebuffer file was given. */
  screen?: string;
}

/** The whole road; each "TEST-LOG" line tells the outside what to do next. */
export async function nativeMenuRoad(ackFolder: string, framebuffer?: string): Promise<NativeMenuRoad> {
  const { frame, session, settings } = app();
  const files = fileApi();
  if (files === null) throw new Error("the host's file system is missing");
  const clicks: string[] = [];
  await hostInterface()!.event.listen(MENU_CLICK_EVENT, (event) => {
    const id = (eventPayload(event) as { id?: unknown } | undefined)?.id;
    clicks.push(typeof id === "string" ? id : "?");
  });
  await layPiece();
  const pieces = frame.editor.model.elements.filter((e) => e.type === "RefExt").length;
  const path = await files.join(await files.tempFolder(), `quarn-native-menu-${Date.now()}.qzf`);
  session.setHandle(handleFromPath(path));
  const modifiedBeforeSave = frame.editor.model.isModified();

  await step(ackFolder, "menus");
  // Ctrl+C writes the drawing (whose data carries the element data) through the shell; the outside reads it back.
  // Before the save, so that the pasted pieces leave nothing unsaved for Ctrl+Q.
  const countPieces = () => frame.editor.model.elements.filter((e) => e.type === "RefExt").length;
  await step(ackFolder, "copy");
  const copied = await until(async () => (await readClipboardText().catch(() => "")).includes(encodeURIComponent(PIECE)));
  await step(ackFolder, "clipboard");
  const pasted: number[] = [];
  for (const [name, count] of [["paste", 2], ["menuPaste", 3]] as const) {
    await step(ackFolder, name);
    await until(() => countPieces() >= count);
    await sleep(300);
    pasted.push(countPieces());
  }
  // Ctrl+X takes the pasted piece (selected) away and puts it on the clipboard again, which held other text before.
  await writeClipboard({ text: "before the cut" });
  await step(ackFolder, "cut");
  const cut = await until(async () => countPieces() === 2 && (await readClipboardText().catch(() => "")).includes(encodeURIComponent(PIECE)));

  await step(ackFolder, "save");
  const saved = await until(async () => !frame.editor.model.isModified() && (await files.exists(path)));
  const savedBytes = saved ? (await files.readBytes(path)).length : 0;
  if (saved) await files.remove(path);
  const modifiedAfterSave = frame.editor.model.isModified();

  const check: CheckStep[] = [];
  for (let flip = 0; flip < 2; flip++) {
    const before = settings.getBoolean(CHECK_SETTING);
    await step(ackFolder, "check", String(before));
    const followed = await until(() => settings.getBoolean(CHECK_SETTING) !== before);
    await frameDone();
    const setting = settings.getBoolean(CHECK_SETTING);
    check.push({ setting, followed, inset: rulerInset() });
    await step(ackFolder, "settled", String(setting));
  }
  // Read last: the framebuffer file follows the window's drawing with a delay.
  const screen = framebuffer === undefined ? undefined : screenPicture(await files.readBytes(framebuffer));
  const barShown = window.innerHeight < window.outerHeight;
  const road: NativeMenuRoad = { pieces, modifiedBeforeSave, saved, savedBytes, modifiedAfterSave, copied, pasted, cut, check, clicks, barShown, ...(screen === undefined ? {} : { screen }) };
  // Ctrl+Q closes this window (the plan is saved, so nothing asks) and with it
  // the program: the road goes out on the log first, as the script's own
  // answer never comes. Should the window stay, the script answers after the wait.
  await hostInterface()!.core.invoke("test_log", { line: `road ${JSON.stringify(road)}` });
  await step(ackFolder, "quit");
  await sleep(WAIT_MS);
  return road;
}
