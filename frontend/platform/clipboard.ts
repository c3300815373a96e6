// The clipboard of the desktop host: several formats written at once, text and
// images read back. In a plain browser the asynchronous clipboard serves.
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
  png?: Uint8Array;
}

export type HostSystem = "windows" | "linux" | "macos";

const RECORD_KINDS = { text: 0, html: 1, svg: 2, png: 3 } as const;

/** The record list of `clipboard_write`: per part a u8 kind, a u32 little-endian length and the bytes. */
export function encodeClipboardRecords(parts: ClipboardParts): Uint8Array {
  const writer = new ByteWriter();
  const encoder = new TextEncoder();
  const add = (kind: number, bytes: Uint8Array) => writer.u8(kind).u32(bytes.length).bytes(bytes);
  add(RECORD_KINDS.text, encoder.encode(parts.text ?? ""));
  if (parts.html !== undefined) add(RECORD_KINDS.html, encoder.encode(parts.html));
  if (parts.svg !== undefined) add(RECORD_KINDS.svg, encoder.encode(parts.svg));
  if (parts.png !== undefined) add(RECORD_KINDS.png, parts.png);
  return writer.toBytes();
}

function svgAsHtml(svg: string): string {
  return `<!DOCTYPE html><html><body>${svg}</body></html>`;
}

async function writeBrowserClipboard(parts: ClipboardParts): Promise<void> {
  const clipboard = navigator.clipboard;
  if (typeof ClipboardItem === "function" && typeof clipboard?.write === "function") {
    const items: Record<string, Blob> = { "text/plain": new Blob([parts.text ?? ""], { type: "text/plain" }) };
    if (parts.html !== undefined) items["text/html"] = new Blob([parts.html], { type: "text/html" });
    if (parts.png !== undefined) items["image/png"] = new Blob([parts.png as BlobPart], { type: "image/png" });
    await clipboard.write([new ClipboardItem(items)]);
    return;
  }
  await clipboard.writeText(parts.text ?? "");
}

/** Writes all parts at once: on Windows and macOS through `clipboard_write`, on Linux as HTML with its text. */
export async function writeClipboard(parts: ClipboardParts, system: HostSystem): Promise<void> {
  const host = hostInterface();
  if (system !== "linux" && typeof host?.core?.invoke === "function") {
    await invokeCommand("clipboard_write", encodeClipboardRecords(parts));
    return;
  }
  const clipboard = host?.clipboardManager;
  if (!clipboard) {
    await writeBrowserClipboard(parts);
    return;
  }
  const html = parts.html ?? (parts.svg !== undefined ? svgAsHtml(parts.svg) : undefined);
  if (html !== undefined) await clipboard.writeHtml(html, parts.text ?? "");
  else await clipboard.writeText(parts.text ?? "");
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

/** The clipboard's text ("" when it cannot be read) and image as PNG (none when it cannot be read). */
export async function readClipboard(): Promise<ClipboardContent> {
  const text = await readClipboardText().catch(() => "");
  const clipboard = hostInterface()?.clipboardManager;
  if (!clipboard) return { text };
  try {
    const image = await clipboard.readImage();
    return { text, png: await rgbaToPng(await image.rgba(), await image.size()) };
  } catch {
    return { text };
  }
}
