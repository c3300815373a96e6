// @vitest-environment happy-dom
// Save or discard: the question's texts and answers, and the veto of an edit
// dialog that asks it only when the dialog closes with changes not taken.
import { afterEach, describe, expect, it } from "vitest";
import { closeTopDialog, openDialog, openDialogCount } from "../../platform/ui/dialog";
import { askSaveOrDiscard, saveOrDiscardVeto, type SaveOrDiscardAnswer } from "./save_or_discard";
import { closeAllDialogs } from "../../testing/close_dialogs";

const flush = async () => {
  for (let i = 0; i < 20; i++) await Promise.resolve();
};

afterEach(async () => {
  await closeAllDialogs();
  document.body.replaceChildren();
});

const click = (result: string) => [...document.querySelectorAll<HTMLButtonElement>(`.vukla-dialog-footer [data-result="${result}"]`)].pop()!.click();

describe("save or discard", () => {
  it.each([
    ["Save", "OK"],
    ["Discard", "NO"],
    ["Cancel", "CLOSE"],
  ])("asks with a question icon, Cancel, Discard and Save under the title Modified Item: %s answers %s", async (text, answer) => {
    const asked = askSaveOrDiscard();
    await flush();
    const dialog = document.querySelector(".vukla-dialog")!;
    expect(dialog.querySelector(".vukla-dialog-title")!.textContent).toBe("Modified Item");
    expect(dialog.querySelector(".save-or-discard-question")!.textContent).toBe("Do you want to save or discard the changes?");
    expect(dialog.querySelector(".save-or-discard-question svg")).not.toBeNull();
    const buttons = [...dialog.querySelectorAll<HTMLButtonElement>(".vukla-dialog-footer button")];
    expect(buttons.map((b) => b.textContent)).toEqual(["Cancel", "Discard", "Save"]);
    buttons.find((b) => b.textContent === text)!.click();
    expect(await asked).toBe(answer);
  });

  it("takes a title and extra content", async () => {
    const extra = document.createElement("p");
    extra.textContent = "Shaft material";
    const asked = askSaveOrDiscard("Edit text…", extra);
    await flush();
    expect([document.querySelector(".vukla-dialog-title")!.textContent, document.querySelector(".save-or-discard p")?.textContent]).toEqual(["Edit text…", "Shaft material"]);
    click("CLOSE");
    expect(await asked).toBe("CLOSE");
  });

  it.each<[string, boolean, string, SaveOrDiscardAnswer | undefined, boolean, boolean, boolean]>([
    // case, modified, closed with, answer, asked, closes, saved
    ["OK with changes closes without asking", true, "OK", undefined, false, true, false],
    ["Close without changes closes without asking", false, "CLOSE", undefined, false, true, false],
    ["Close with changes and Save closes and saves", true, "CLOSE", "OK", true, true, true],
    ["Close with changes and Discard closes", true, "CLOSE", "NO", true, true, false],
    ["Close with changes and Cancel stays open", true, "CLOSE", "CLOSE", true, false, false],
  ])("an edit dialog's veto: %s", async (_, modified, closedWith, answer, asked, closes, saved) => {
    let questions = 0;
    let savedNow = false;
    let answering = answer!;
    const veto = saveOrDiscardVeto(
      () => modified,
      () => (savedNow = true),
      async () => {
        questions++;
        return answering;
      },
    );
    let closed = false;
    void openDialog("Edit", document.createElement("div"), ["CLOSE", "OK"], { veto }).then(() => (closed = true));
    click(closedWith);
    await flush();
    expect([questions > 0, closed, savedNow]).toEqual([asked, closes, saved]);
    answering = "NO";
  });
});
