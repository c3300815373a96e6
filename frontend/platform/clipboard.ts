// The clipboard of the desktop host: several formats written at once through
// `clipboard_write`, text and images read back. In a plain browser the
// asynchronous clipboard serves.
import { ByteWriter } from "./core/bytes";
import { hostInterface, type WindowSize } from "./host_interface";
import { invokeCommand } from "./invoke";

export interface ClipboardParts {
  text?: string;
  html?: string;
  svg?: string;
  png?: Uint8Array;
}

export interface ClipboardContent {
  text: string;
  html?: string;
  svg?: string;
  png?: Uint8Array;
}

export type HostSystem = "windows" | "linux" | "macos";

const RECORD_KINDS = { text: 0, html: 1, svg: 2, png: 3 } as const;

/**
 * The record list of `clipboard_write`: per part a u8 kind, a u32
 * little-endian length and the bytes; the text always and first, then HTML
 * (the SVG when there is no HTML), SVG and PNG.
 */
export function encodeClipboardRecords(parts: ClipboardParts): Uint8Array {
  const writer = new ByteWriter();
  const encoder = new TextEncoder();
  const add = (kind: number, bytes: Uint8Array) => writer.u8(kind).u32(bytes.length).bytes(bytes);
  add(RECORD_KINDS.text, encoder.encode(parts.text ?? ""));
  const html = parts.html ?? parts.svg;
  if (html !== undefined) add(RECORD_KINDS.html, encoder.encode(html));
  if (parts.svg !== undefined) add(RECORD_KINDS.svg, encoder.encode(parts.svg));
  if (parts.png !== undefined) add(RECORD_KINDS.png, parts.png);
  return writer.toBytes();
}

async function writeBrowserClipboard(parts: ClipboardParts): Promise<void> {
  const clipboard = navigator.clipboard;
  if (typeof ClipboardItem === "function" && typeof clipboard?.write === "function") {
    const items: Record<string, Blob> = { "text/plain": new Blob([parts.text ?? ""], { type: "text/plain" }) };
    const html = parts.html ?? parts.svg;
    if (html !== undefined) items["text/html"] = new Blob([html], { type: "text/html" });
    if (parts.png !== undefined) items["image/png"] = new Blob([parts.png as BlobPart], { type: "image/png" });
    await clipboard.write([new ClipboardItem(items)]);
    return;
  }
  await clipboard.writeText(parts.text ?? "");
}

/** Whether the desktop shell carries the clipboard (`clipboard_write` writes it, the shell's clipboard reads it). */
export function shellClipboard(): boolean {
  return typeof hostInterface()?.core?.invoke === "function";
}

/** Writes all parts at once: on the desktop through `clipboard_write`, in a browser through its clipboard. */
export async function writeClipboard(parts: ClipboardParts): Promise<void> {
  if (shellClipboard()) {
    await invokeCommand("clipboard_write", encodeClipboardRecords(parts));
    return;
  }
  await writeBrowserClipboard(parts);
}

/** PNG bytes of an RGBA image, drawn through a canvas. */
export async function rgbaToPng(rgba: Uint8Array, size: WindowSize): Promise<Uint8Array> {
  const canvas = document.createElement("canvas");
  canvas.width = size.width;
  canvas.height = size.height;
  const context = canvas.getContext("2d");
  if (!context) throw new Error("no 2-D canvas for the clipboard image");
  context.putImageData(new ImageData(new Uint8ClampedArray(rgba), size.width, size.height), 0, 0);
  const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, "image/png"));
  if (!blob) throw new Error("the clipboard image could not be encoded");
  return new Uint8Array(await blob.arrayBuffer());
}

/** The clipboard's text; fails when it cannot be read (no clipboard here, or the read was refused). */
export async function readClipboardText(): Promise<string> {
  const clipboard = hostInterface()?.clipboardManager;
  if (clipboard) return clipboard.readText();
  if (typeof navigator.clipboard?.readText !== "function") throw new Error("reading the clipboard: no clipboard is available here");
  return navigator.clipboard.readText();
}

/** The browser clipboard's first HTML and first PNG; none of either when it holds none or cannot be read. */
async function browserClipboardEntries(): Promise<{ html?: string; png?: Uint8Array }> {
  if (typeof navigator.clipboard?.read !== "function") return {};
  try {
    const found: { html?: string; png?: Uint8Array } = {};
    for (const item of await navigator.clipboard.read()) {
      if (found.html === undefined && item.types.includes("text/html")) found.html = await (await item.getType("text/html")).text();
      if (found.png === undefined && item.types.includes("image/png")) found.png = new Uint8Array(await (await item.getType("image/png")).arrayBuffer());
    }
    return found;
  } catch {
    return {};
  }
}

/**
 * The clipboard's text ("" when it cannot be read), its HTML, its SVG (in the
 * desktop window) and its image as PNG (each none when the clipboard holds
 * none or it cannot be read).
 */
export async function readClipboard(): Promise<ClipboardContent> {
  const text = await readClipboardText().catch(() => "");
  const clipboard = hostInterface()?.clipboardManager;
  if (!clipboard) return { text, ...(await browserClipboardEntries()) };
  const content: ClipboardContent = { text };
  const [html, svg] = await Promise.all([clipboard.readHtml().catch(() => null), clipboard.readSvg().catch(() => null)]);
  if (html !== null) content.html = html;
  if (svg !== null) content.svg = svg;
  try {
    const image = await clipboard.readImage();
    content.png = await rgbaToPng(await image.rgba(), await image.size());
  } catch {
    // No image, or one that cannot be read: the rest still pastes.
  }
  return content;
}
