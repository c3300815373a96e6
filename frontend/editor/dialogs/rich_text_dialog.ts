// The rich text dialog: a text edited in a box of its own with the toolbar
// above it, for texts that are not edited in place (a text box seen in a
// 3-D view). OK answers the edited text; closing it otherwise with the text
// changed asks to save or discard the changes (Save answers as OK does).
import { tr } from "../../platform/i18n/page_translator";
import { openDialog } from "../../platform/ui/dialog";
import type { RichText } from "../../document/richtext/rich_text";
import type { VerticalAnchor } from "../../document/richtext/text_drawing";
import { RichTextBox } from "../../document/richtext/editing/rich_text_box";
import { RichTextToolbar } from "../../document/richtext/editing/rich_text_toolbar";
import { element } from "../../platform/ui/element";
import { toHtml } from "../../document/richtext/text_export";
import { saveOrDiscardVeto } from "./save_or_discard";

/** The box's width on the screen, in CSS pixels. */
const DIALOG_BOX_PIXELS = 480;

export interface RichTextDialogResult {
  text: RichText;
  anchor: VerticalAnchor;
}

/** Edits a copy of the text in a box of the given size (millimetres); answers the result on OK. Without `aligns` the text is a single line in one style: the toolbar offers no alignments or paragraph controls, and Enter moves on to OK. */
export async function editRichTextDialog(text: RichText, width: number, height: number, anchor: VerticalAnchor, aligns = true): Promise<RichTextDialogResult | undefined> {
  const content = element("div", "rich-text-dialog");
  const scale = DIALOG_BOX_PIXELS / Math.max(1, width);
  let chosen = anchor;
  let ok: HTMLButtonElement | null = null;
  const box = new RichTextBox(text.copy(0, text.length), { width, height, scale, anchor, background: "#ffffff", leave: () => ok?.focus(), singleLine: !aligns });
  const toolbar = new RichTextToolbar(box, aligns ? { verticalAlignment: (next) => (chosen = next) } : { singleLine: true });
  content.append(toolbar.element, box.element);
  const opened = toHtml(text);
  let saved = false;
  const result = await openDialog(tr("vector-editor/edit-text", "Edit text…"), content, ["CLOSE", "OK"], {
    veto: saveOrDiscardVeto(
      () => chosen !== anchor || toHtml(box.controller.text) !== opened,
      () => (saved = true),
    ),
    onOpen: (button) => {
      ok = button;
      box.controller.selectAll();
      box.focus("keyboard");
    },
  });
  const edited = box.controller.text;
  box.destroy();
  return result === "OK" || saved ? { text: edited, anchor: chosen } : undefined;
}
