// The rich text dialog in chromium with real input only: a text box of a
// plan, selected and right-clicked in the 3-D view, opens in it through "Edit
// text…"; a typed change closed with Escape (the first leaves the text for
// OK) or Close asks "Modified Item":
// Cancel goes back to the dialog, Discard leaves the plan's text as it was,
// Save writes the typed text as OK would; closed unchanged it asks nothing.
import assert from "node:assert/strict";
import { answerSaveOrDiscard, openThroughChooser, startPage } from "./page_helpers.mjs";

/** A plan holding one text box, large enough to fill the middle of the view. */
const TEXT_PLAN =
  '<?xml version="1.0" encoding="UTF-8"?>\n<Plan version="5">\n\t<TextRect id="1" pos="0,0,0" kind="text_rect" width="400" height="200" fillcolor="ffffcc"><parameters><text id="text"><ds str="Depot"/></text></parameters></TextRect>\n</Plan>';

const TEXT_DIALOG = ".vukla-dialog:has(.rich-text-dialog)";
const QUESTION_DIALOG = ".vukla-dialog:has(.save-or-discard)";

/** The plan's text, as stored. */
const planText = (page) => page.evaluate(() => window.quarn.frame.editor.model.elements.find((e) => e.type === "TextRect").richText().plainString().replace(/\n$/, ""));

/**
 * Selects the text box with Ctrl+A (the plan's one element), then opens "Edit text…" from its context menu at
 * the point. A click would open the in-place editor when the box is still selected from the last round.
 */
async function openTextDialog(page, at) {
  await page.keyboard.press("Control+a");
  await page.waitForFunction(() => window.__quarn_state().selectionCount === 1);
  await page.mouse.click(at.x, at.y, { button: "right" });
  await page.click('.popup-menu [data-id="edit-text"]');
  const dialog = page.locator(TEXT_DIALOG);
  await dialog.waitFor();
  return dialog;
}

export const tests = [
  {
    name: "the rich text dialog of Edit text… in the 3-D view asks save or discard when closed with changes (Cancel, Discard, Save)",
    async run(page, baseUrl) {
      const errors = await startPage(page, baseUrl);
      await openThroughChooser(page, "depot.qzf", Buffer.from(TEXT_PLAN));
      await page.waitForFunction(() => document.title === "Quarn - depot.qzf");
      const canvas = await page.locator(".plan-view canvas").first().boundingBox();
      const middle = { x: canvas.x + canvas.width / 2, y: canvas.y + canvas.height / 2 };
      // The 3-D view is up when the view's picture changes.
      const flat = await page.screenshot({ clip: canvas });
      await page.getByText("3D", { exact: true }).click();
      for (let i = 0; i < 100 && flat.equals(await page.screenshot({ clip: canvas })); i++) await page.waitForTimeout(50);

      // Typed words replace the whole text (selected on opening); Escape leaves the text for OK, a second Escape asks,
      // Cancel goes back to the dialog.
      const dialog = await openTextDialog(page, middle);
      await page.keyboard.type("Halt");
      await page.keyboard.press("Escape");
      await page.waitForFunction(() => document.activeElement?.dataset.result === "OK");
      await page.keyboard.press("Escape");
      assert.deepEqual(await answerSaveOrDiscard(page, "Cancel"), ["Modified Item", ["Cancel", "Discard", "Save"]]);
      assert.equal(await dialog.count(), 1, "Cancel goes back to the text dialog");
      assert.equal(await planText(page), "Depot");
      // Close asks again; Discard leaves the plan's text as it was.
      await dialog.locator('.vukla-dialog-footer button[data-result="CLOSE"]').click();
      await answerSaveOrDiscard(page, "Discard");
      await dialog.waitFor({ state: "detached" });
      assert.equal(await planText(page), "Depot");

      // Save writes the typed text as OK would.
      await openTextDialog(page, middle);
      await page.keyboard.type("Yard");
      await dialog.locator('.vukla-dialog-footer button[data-result="CLOSE"]').click();
      await answerSaveOrDiscard(page, "Save");
      await dialog.waitFor({ state: "detached" });
      await page.waitForFunction(() => window.quarn.frame.editor.model.elements.find((e) => e.type === "TextRect").richText().plainString().startsWith("Yard"));
      assert.equal(await planText(page), "Yard");

      // Unchanged, Close asks nothing.
      await openTextDialog(page, middle);
      await dialog.locator('.vukla-dialog-footer button[data-result="CLOSE"]').click();
      await dialog.waitFor({ state: "detached" });
      assert.equal(await page.locator(QUESTION_DIALOG).count(), 0);
      assert.equal(await planText(page), "Yard");
      assert.deepEqual(errors, []);
    },
  },
];
