// The paste dispatch: each paste item in order goes to the handler of its
// kind (element data, SVG, files, image, HTML, text); the first handler that
// takes an item ends the paste. A drawing that carries the page's element
// data pastes those elements; other drawings, files and pictures go to the
// import as one batch, named as the clipboard's and drop's own files are.
import { sha256, toHex } from "../../platform/sha256";
import { svgPlanData } from "../formats/vector/svg_read";
import type { PastedFile, PasteItem } from "./paste_items";

export interface PasteHandlers {
  /**
   * Inserts the page's element data: "pasted"; "none" when it holds no element
   * to insert; "refused" when it holds element records the paste will not insert
   * (the handler tells the user), which ends the paste: the text is not pasted as a text box either.
   */
  elementData(json: string): "pasted" | "none" | "refused";
  /** Imports the files as one batch; false when there was nothing to import. */
  importFiles(files: readonly PastedFile[]): Promise<boolean>;
  /** Inserts the text (HTML when `html`) as a text box; false when there is nothing to show. */
  textBox(text: string, html: boolean): boolean;
}

const EXTENSION_OF_TYPE: Record<string, string> = {
  "image/png": "png",
  "image/jpeg": "jpg",
  "image/gif": "gif",
  "image/webp": "webp",
  "image/bmp": "bmp",
  "image/svg+xml": "svg",
};

function extensionOf(name: string, mimeType: string): string {
  const dot = name.lastIndexOf(".");
  if (dot > 0 && dot < name.length - 1) return name.slice(dot + 1).toLowerCase();
  return EXTENSION_OF_TYPE[mimeType] ?? "bin";
}

/** A pasted file's name: "clipboard-" and 16 hexadecimal digits of its bytes' SHA-256, so the same picture pasted twice has one name. */
export function clipboardFileName(bytes: Uint8Array, extension: string): string {
  return `clipboard-${toHex(sha256(bytes)).slice(0, 16)}.${extension}`;
}

/** A dropped file keeps its name ("dropped-file" when it has none); a pasted one is named by its digest. */
async function namedFile(file: File | PastedFile, source: "paste" | "drop"): Promise<PastedFile> {
  const bytes = file instanceof Blob ? new Uint8Array(await file.arrayBuffer()) : file.bytes;
  const type = file instanceof Blob ? file.type : "";
  if (source === "drop") return { name: file.name === "" ? "dropped-file" : file.name, bytes };
  return { name: clipboardFileName(bytes, extensionOf(file.name, type)), bytes };
}

async function take(item: PasteItem, handlers: PasteHandlers, withHtml: boolean): Promise<boolean> {
  switch (item.type) {
    case "vector-json":
      return handlers.elementData(item.data) !== "none";
    case "svg": {
      const data = svgPlanData(item.data);
      if (data !== undefined) return handlers.elementData(data) !== "none";
      const bytes = new TextEncoder().encode(item.data);
      return handlers.importFiles([{ name: clipboardFileName(bytes, "svg"), bytes }]);
    }
    case "files":
      return handlers.importFiles(await Promise.all(item.data.map((file) => namedFile(file, item.source))));
    case "image":
      return handlers.importFiles([{ name: clipboardFileName(item.data, extensionOf("", item.mimeType)), bytes: item.data }]);
    case "html":
      return withHtml && handlers.textBox(item.data, true);
    case "text":
      return handlers.textBox(item.data, false);
    case "url":
      return false;
  }
}

/** Offers the items in order; answers the item that was taken, none when no handler took one. */
export async function dispatchPaste(items: readonly PasteItem[], handlers: PasteHandlers, options: { html?: boolean } = {}): Promise<PasteItem | undefined> {
  for (const item of items) if (await take(item, handlers, options.html ?? true)) return item;
  return undefined;
}
