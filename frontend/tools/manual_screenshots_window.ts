// Page side of the manual's screenshot run: captures the application window
// through the shell, then opens manual pages in the help window and takes
// each from the X server's screen (the shell captures only the focused web
// view, which stays the application window).
import { screenPicture } from "../editor/menu/testing/native_menu_window";
import { fileApi } from "../platform/file_api";
import { MANUAL_WINDOW, manualPageAddress } from "../platform/i18n/help";
import { invokeCommand } from "../platform/invoke";
import { openHelpWindow } from "../platform/shell_commands";
import { payloadBytes } from "../platform/tab_payload";

const pause = (ms: number) => new Promise((done) => setTimeout(done, ms));

/** The help window's size; without a window manager it opens at the screen's top left corner. */
const HELP_SIZE = { width: 1000, height: 800 };

/** The top left part of a PNG data URL as a PNG data URL. */
async function topLeft(png: string, size: { width: number; height: number }): Promise<string> {
  const image = new Image();
  image.src = png;
  await image.decode();
  const canvas = document.createElement("canvas");
  canvas.width = Math.min(size.width, image.width);
  canvas.height = Math.min(size.height, image.height);
  canvas.getContext("2d")!.drawImage(image, 0, 0);
  return canvas.toDataURL("image/png");
}

/** The application window as the shell captures it, a PNG data URL. */
export async function applicationWindow(): Promise<string> {
  await pause(2000);
  const bytes = payloadBytes(await invokeCommand("capture_screenshot"));
  if (bytes === null || bytes.length === 0) throw new Error("manual screenshots: the shell answered no picture");
  let text = "";
  for (const byte of bytes) text += String.fromCharCode(byte);
  return `data:image/png;base64,${btoa(text)}`;
}

/** Each (language, page) in the help window as the screen shows it, PNG data URLs by "language/page". */
export async function helpPages(pages: readonly { language: string; page: string }[], screenFile: string): Promise<Record<string, string>> {
  const files = fileApi();
  if (files === null) throw new Error("manual screenshots: the host's file system is missing");
  const shots: Record<string, string> = {};
  for (const { language, page } of pages) {
    // A window of its own per page: the shell brings an open help window to the front without loading the new page.
    await openHelpWindow(manualPageAddress(page, language), MANUAL_WINDOW.title, `${MANUAL_WINDOW.label}-${language}-${page}`);
    await pause(2500);
    shots[`${language}/${page}`] = await topLeft(screenPicture(await files.readBytes(screenFile)), HELP_SIZE);
  }
  return shots;
}
