// Copy, cut and paste of rich text: the selection as "text/html" and
// "text/plain", and what a paste inserts — the HTML turned into rich text
// in the typing style, or the plain text when the HTML adds nothing to it.
import type { RichText } from "../rich_text";
import { toHtml, toPlainText } from "../text_export";
import { characterStylesEqual, type CharacterStyle } from "../text_styles";
import { PARAGRAPH_END } from "../text_units";
import { richTextFromHtml } from "./html_to_rich_text";
import type { RichTextController } from "./rich_text_controller";

export interface RichClipboard {
  text: string;
  html?: string;
}

/** The selection's clipboard content; undefined without a selection. */
export function selectionClipboard(controller: RichTextController): RichClipboard | undefined {
  if (!controller.hasSelection()) return undefined;
  const selected = controller.text.copy(controller.selectionStart, controller.selectionEnd - controller.selectionStart);
  return { text: toPlainText(selected), html: toHtml(selected) };
}

/** Line breaks of any form as paragraph ends. */
export function plainParagraphs(text: string): string {
  return text.replace(/\r\n|\r|\n/g, PARAGRAPH_END);
}

function inOneStyle(text: RichText): boolean {
  const first = text.runs[0];
  return text.runs.every((run) => characterStylesEqual(run.character, first!.character));
}

/**
 * What a paste inserts: with HTML, its rich text in the typing style, or the
 * plain text (as a string, typed in the typing style) when the rich text is
 * exactly that text in one style; without HTML the plain text. An HTML that
 * cannot be read falls back to the plain text and logs why.
 */
export function pastedContent(clipboard: RichClipboard, typing: CharacterStyle, log: (message: string, error: unknown) => void = console.warn): string | RichText {
  const plain = plainParagraphs(clipboard.text);
  if (clipboard.html === undefined || clipboard.html === "") return plain;
  try {
    const rich = richTextFromHtml(clipboard.html, typing);
    if (rich.length === 0) return plain;
    const sameText = clipboard.text === "" || rich.plainString() === plain;
    const plainStyle = inOneStyle(rich) && characterStylesEqual(rich.runs[0]!.character, typing) && rich.runs.every((run) => run.paragraph.listType === "none");
    if (sameText && plainStyle) return plain === "" ? rich.plainString() : plain;
    return rich;
  } catch (error) {
    log("Failed to parse HTML clipboard data", error);
    return plain;
  }
}
