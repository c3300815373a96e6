// The editor's clipboard operations: the copy payload of the selection (in
// the plan's tree order) with the clipboard settings, writing it through the page's clipboard, and
// handing pasted content to the frame's paste handler.
import { readClipboard, writeClipboard } from "../../platform/clipboard";
import { PositionedElement } from "../../document/elements/positioned_element";
import { copyPayload, copyPayloadNow, type CopyPayload, type SelectionSvgWriter } from "../../io/clipboard/copy_payload";
import { bounds2d, encodeSelectionPng, pictureSize } from "../../io/clipboard/selection_png";
import { inTreeOrder } from "../../document/plan/model_helpers";
import type { ClipboardInput, VectorEditor } from "./vector_editor";

function flag(editor: VectorEditor, key: string, fallback: boolean): boolean {
  return editor.settings.isRegisteredAs(key, "BOOLEAN") ? editor.settings.getBoolean(key) : fallback;
}

function integer(editor: VectorEditor, key: string, fallback: number): number {
  return editor.settings.isRegisteredAs(key, "INTEGER") ? editor.settings.getInteger(key) : fallback;
}

/** The SVG writer when "clipboardCopySvg" is on and the window gave one. */
function svgWriter(editor: VectorEditor): SelectionSvgWriter | undefined {
  return flag(editor, "clipboardCopySvg", false) ? editor.callbacks.selectionSvg : undefined;
}

/** The copy payload of the selection (the mode is left first); with a picture when the settings ask and the clipboard takes one. */
export function selectionPayload(editor: VectorEditor, clipboardTakesImages: boolean): Promise<CopyPayload> {
  if (editor.mode !== undefined) editor.leaveMode();
  const elements = inTreeOrder(editor.model, editor.selection.normalised());
  const library = editor.callbacks.copiedLibrary?.(elements);
  return copyPayload(
    elements,
    editor.kinds,
    {
      ...(library !== undefined ? { library } : {}),
      svg: svgWriter(editor),
      png: flag(editor, "clipboardCopyPng", false) && clipboardTakesImages,
      maxWidth: integer(editor, "clipboardCopyMaxWidth", 1920),
      maxHeight: integer(editor, "clipboardCopyMaxHeight", 1080),
      encodePng: encodeSelectionPng,
      log: (message, error) => editor.log.error(message, error),
    },
    (e) => editor.isVisible(e),
  );
}

/** The payload without picture, for the page's synchronous copy event. */
export function selectionPayloadNow(editor: VectorEditor): CopyPayload {
  if (editor.mode !== undefined) editor.leaveMode();
  const elements = inTreeOrder(editor.model, editor.selection.normalised());
  return copyPayloadNow(elements, editor.kinds, svgWriter(editor), (e) => editor.isVisible(e), editor.callbacks.copiedLibrary?.(elements));
}

/** Writes the payload through the page's clipboard; a cut deletes the selection after. */
export async function copyToClipboard(editor: VectorEditor, cut: boolean, clipboardTakesImages: boolean): Promise<void> {
  try {
    const payload = await selectionPayload(editor, clipboardTakesImages);
    await writeClipboard({ text: payload.text, ...(payload.svg !== undefined ? { svg: payload.svg } : {}), ...(payload.png !== undefined ? { png: payload.png } : {}) });
    if (cut) editor.deleteSelection();
  } catch (error) {
    editor.log.error("Copy failed", error);
  }
}

/**
 * "Copy Image": the selection's picture (at most the clipboard's picture size)
 * as PNG through the host's image write; "Copy image failed" is logged when
 * it cannot be drawn or written.
 */
export async function copySelectionImage(editor: VectorEditor, writeImage: (png: Uint8Array) => Promise<void>): Promise<void> {
  try {
    const positioned = editor.selection.normalised().filter((e): e is PositionedElement => e instanceof PositionedElement);
    const box = bounds2d(positioned, editor.kinds);
    const size = pictureSize(box, integer(editor, "clipboardCopyMaxWidth", 1920), integer(editor, "clipboardCopyMaxHeight", 1080));
    if (size === undefined) throw new Error("copy image: the selection has no extent to draw");
    await writeImage(await encodeSelectionPng(positioned, editor.kinds, box, size));
  } catch (error) {
    editor.log.error("Copy image failed", error);
  }
}

/** Hands the clipboard to the paste handler (the mode is left first); false without handler. */
export async function pasteInto(editor: VectorEditor, clipboard: ClipboardInput): Promise<boolean> {
  const handler = editor.callbacks.pasteHandler;
  if (handler === undefined) return false;
  if (editor.mode !== undefined) editor.leaveMode();
  return handler(clipboard);
}

/** Reads the page's clipboard and pastes what it holds. */
export async function pasteFromClipboard(editor: VectorEditor): Promise<boolean> {
  const content = await readClipboard();
  return pasteInto(editor, { ...content, from: "desktop" });
}
