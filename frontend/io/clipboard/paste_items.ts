// The paste items of a paste: what the page's paste event or the clipboard
// read by the paste command holds, each as a typed item in the order the
// paste dispatch tries them. Text that looks like an SVG drawing or like the
// page's element data (a JSON array) is offered as that too.
import type { ClipboardInput } from "../../editor/core/vector_editor";

export type PasteItemType = "svg" | "vector-json" | "files" | "html" | "image" | "text" | "url";

export interface PastedFile {
  name: string;
  bytes: Uint8Array;
}

export type PasteItem =
  | { type: "svg" | "vector-json" | "html" | "text" | "url"; source: "paste" | "drop"; mimeType: string; data: string }
  | { type: "files"; source: "paste" | "drop"; mimeType: string; data: readonly (File | PastedFile)[] }
  | { type: "image"; source: "paste" | "drop"; mimeType: string; data: Uint8Array };

export const looksLikeSvg = (text: string) => text.includes("</svg>");

export function looksLikeElementData(text: string): boolean {
  const trimmed = text.trim();
  return trimmed.startsWith("[") && trimmed.endsWith("]");
}

const textItem = (type: "svg" | "vector-json" | "html" | "text", mimeType: string, data: string): PasteItem => ({ type, source: "paste", mimeType, data });

/** The items of the page's paste event: every reading of the text is offered, the plain text last. */
function eventItems(input: ClipboardInput): PasteItem[] {
  const items: PasteItem[] = [];
  if (input.svg !== undefined) items.push(textItem("svg", "image/svg+xml", input.svg));
  else if (looksLikeSvg(input.text)) items.push(textItem("svg", "text/plain", input.text));
  if (input.json !== undefined) items.push(textItem("vector-json", "text/json", input.json));
  else if (looksLikeElementData(input.text)) items.push(textItem("vector-json", "text/plain", input.text));
  if (input.files !== undefined && input.files.length > 0) items.push({ type: "files", source: "paste", mimeType: "Files", data: input.files });
  if (input.html !== undefined) items.push(textItem("html", "text/html", input.html));
  if (input.text !== "") items.push(textItem("text", "text/plain", input.text));
  return items;
}

/** The items of the clipboard as read by the paste command: text that is an SVG or element data is offered only as that. */
function desktopItems(input: ClipboardInput): PasteItem[] {
  const items: PasteItem[] = [];
  const svgText = looksLikeSvg(input.text);
  const dataText = !svgText && looksLikeElementData(input.text);
  if (input.svg !== undefined) items.push(textItem("svg", "image/svg+xml", input.svg));
  else if (svgText) items.push(textItem("svg", "text/plain", input.text));
  else if (input.json !== undefined) items.push(textItem("vector-json", "text/json", input.json));
  else if (dataText) items.push(textItem("vector-json", "text/plain", input.text));
  if (input.png !== undefined) items.push({ type: "image", source: "paste", mimeType: "image/png", data: input.png });
  if (input.html !== undefined) items.push(textItem("html", "text/html", input.html));
  if (input.text !== "" && !svgText && !dataText) items.push(textItem("text", "text/plain", input.text));
  return items;
}

/** The paste items of what a paste hands over. */
export function pasteItems(input: ClipboardInput): PasteItem[] {
  return input.from === "desktop" ? desktopItems(input) : eventItems(input);
}
