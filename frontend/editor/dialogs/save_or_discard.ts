// Save or discard: the question a dialog that edits an item asks when it is
// closed (Close, Escape, a click beside it) with changes not taken: "Save"
// takes them as OK would, "Discard" closes without them, "Cancel" goes back
// to the edit.
import { tr } from "../../platform/i18n/page_translator";
import { openDialog, type DialogResult } from "../../platform/ui/dialog";
import { element } from "../../platform/ui/element";
import { iconSvg, ICON_PATHS } from "../../platform/ui/icons";

/** "OK" Save, "NO" Discard, "CLOSE" Cancel. */
export type SaveOrDiscardAnswer = "OK" | "NO" | "CLOSE";

/** Asks whether to save or discard the changes; the title is "Modified Item" unless given, and extra content goes under the question. */
export async function askSaveOrDiscard(title?: string, extra?: HTMLElement): Promise<SaveOrDiscardAnswer> {
  const content = element("div", "save-or-discard");
  const question = element("div", "save-or-discard-question");
  question.append(iconSvg(ICON_PATHS.question, { width: 32, height: 32, strokeWidth: 7 }), element("span", "", tr("save-or-discard/question", "Do you want to save or discard the changes?")));
  content.append(question);
  if (extra !== undefined) content.append(extra);
  const result = await openDialog(title ?? tr("save-or-discard/title", "Modified Item"), content, ["CLOSE", "NO", "OK"], {
    modal: true,
    texts: { OK: tr("save-or-discard/save", "Save"), NO: tr("save-or-discard/discard", "Discard"), CLOSE: tr("save-or-discard/cancel", "Cancel") },
  });
  return result === "YES" ? "OK" : result;
}

export type SaveOrDiscard = (title?: string, extra?: HTMLElement) => Promise<SaveOrDiscardAnswer>;

/**
 * The veto of a dialog that edits an item: closing it with anything but OK
 * while `modified()` asks; Save calls `save` (the dialog then answers as on
 * OK) and closes, Discard closes, Cancel keeps the dialog open.
 */
export function saveOrDiscardVeto(modified: () => boolean, save: () => void, ask: SaveOrDiscard = askSaveOrDiscard): (result: DialogResult) => Promise<boolean> {
  return async (result) => {
    if (result === "OK" || !modified()) return true;
    const answer = await ask();
    if (answer === "OK") save();
    return answer !== "CLOSE";
  };
}
