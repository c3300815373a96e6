// The material dialog in chromium with real input only: a chimney's shaft
// material row opens it; its preview shows the chimney ("Element preview"),
// redrawn with a preset chosen, and the cube of "Standard preview"; it turns
// with a drag and zooms with the wheel; "Wood" as the special material shows its "Special
// Parameters", where a typed ring scale is taken; closing with that change
// (Escape, Close) asks "Modified Item": Cancel goes back to the dialog,
// Discard drops the change, Save keeps it as OK would, and reopening shows
// the saved value; "Water" saved on the shaft keeps the 3-D view moving.
// Both dialogs match their golden pictures
// (QUARN_UPDATE_GOLDEN=1 rewrites io/widgets/testdata/material_dialog_wood.png
// and editor/dialogs/testdata/save_or_discard.png; look at them before
// checking them in).
import assert from "node:assert/strict";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { addChimneyAtCentre, answerSaveOrDiscard, goldenPictureDifference, startPage } from "./page_helpers.mjs";

const root = join(dirname(fileURLToPath(import.meta.url)), "..");
const MATERIAL_GOLDEN = join(root, "io", "widgets", "testdata", "material_dialog_wood.png");
const QUESTION_GOLDEN = join(root, "editor", "dialogs", "testdata", "save_or_discard.png");
/** Share of pixels a dialog's picture may differ by from its golden picture. */
const GOLDEN_TOLERANCE = 0.01;

const MATERIAL_DIALOG = ".vukla-dialog:has(.material-dialog)";
const QUESTION_DIALOG = ".vukla-dialog:has(.save-or-discard)";

/** The shaft material's program as stored in the chimney: [name, ring scale] or null. */
const storedProgram = (page) =>
  page.evaluate(() => {
    const chimney = window.quarn.frame.editor.model.elements.find((e) => e.type === "ParamChimney");
    const program = chimney.view().parameters.get("shaftMaterial", "material")?.program;
    return program === undefined ? null : [program.name, program.parameters.get("ringScale")?.value ?? null];
  });

/** Opens the shaft material, chooses Wood and types the ring scale into Special Parameters. */
async function editRingScale(page, shaft, text) {
  await shaft.click();
  const dialog = page.locator(MATERIAL_DIALOG);
  await dialog.waitFor();
  await dialog.locator(".collapsible-section-header", { hasText: "Advanced" }).click();
  await dialog.locator(".material-dialog-special").selectOption("wood");
  const special = dialog.locator(".material-dialog-special-section");
  await special.locator(".collapsible-section-header", { hasText: "Special Parameters" }).click();
  const ring = special.locator('[data-parameter="ringScale"] input');
  await ring.click({ clickCount: 3 });
  await page.keyboard.type(text);
  await page.keyboard.press("Tab");
  return { dialog, ring };
}

/** The save-or-discard question: its title and button texts (and its golden picture when asked), then the chosen button. */
const answerQuestion = (page, button, golden = false) =>
  answerSaveOrDiscard(page, button, async (question) => {
    if (!golden) return;
    const difference = await goldenPictureDifference(page, question, QUESTION_GOLDEN);
    assert.ok(difference <= GOLDEN_TOLERANCE, `the question differs from its golden picture: ${difference}`);
  });

/** Closes the material dialog with Close, answers Save and waits until the chimney's shaft holds the named program. */
async function closeSaving(page, dialog, program) {
  await dialog.locator('.vukla-dialog-footer button[data-result="CLOSE"]').click();
  await answerQuestion(page, "Save");
  await dialog.waitFor({ state: "detached" });
  await page.waitForFunction((name) => {
    const chimney = window.quarn.frame.editor.model.elements.find((e) => e.type === "ParamChimney");
    return chimney.view().parameters.get("shaftMaterial", "material")?.program?.name === name;
  }, program);
}

export const tests = [
  {
    name: "the material dialog's Special Parameters take a wood ring scale; closing with changes asks save or discard (Cancel, Discard, Save)",
    async run(page, baseUrl) {
      const errors = await startPage(page, baseUrl);
      const at = await addChimneyAtCentre(page);
      await page.waitForFunction(() => window.__quarn_state().types.ParamChimney === 1);
      // A second click, apart from the first so that it is no double click, opens the chimney's parameters.
      await page.waitForTimeout(500);
      await page.mouse.click(at.x + 2, at.y + 2);
      const shaft = page.locator('.parameter-editor button[data-parameter="shaftMaterial"]');
      await shaft.waitFor();
      assert.equal(await storedProgram(page), null);

      // The preview turns with a drag and zooms with the wheel.
      await shaft.click();
      const preview = page.locator(".material-dialog-preview-canvas");
      await preview.waitFor();
      assert.equal(await preview.getAttribute("title"), "Drag to rotate, scroll to zoom.");
      const box = await preview.boundingBox();
      const before = await preview.screenshot();
      await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
      await page.mouse.down();
      await page.mouse.move(box.x + box.width / 2 + 60, box.y + box.height / 2, { steps: 4 });
      await page.mouse.up();
      const turned = await preview.screenshot();
      assert.ok(!turned.equals(before), "a drag turns the preview");
      await page.mouse.wheel(0, 300);
      const zoomed = await preview.screenshot();
      assert.ok(!zoomed.equals(turned), "the wheel zooms the preview");
      // The element preview draws the chimney in the edited material; the standard preview a cube.
      const mode = page.locator(".material-dialog-preview-mode");
      assert.equal(await mode.inputValue(), "element");
      assert.deepEqual(await mode.locator("option").allTextContents(), ["Element preview", "Standard preview"]);
      await page.locator(".material-dialog-preset").selectOption("gold");
      const gold = await preview.screenshot();
      assert.ok(!gold.equals(zoomed), "a preset redraws the element preview");
      await mode.selectOption("standard");
      assert.ok(!(await preview.screenshot()).equals(gold), "the standard preview draws another shape");
      await page.keyboard.press("Escape");
      await answerQuestion(page, "Discard");
      await page.locator(MATERIAL_DIALOG).waitFor({ state: "detached" });
      assert.equal(await storedProgram(page), null);

      const { dialog, ring } = await editRingScale(page, shaft, "1.5");
      const difference = await goldenPictureDifference(page, dialog, MATERIAL_GOLDEN);
      assert.ok(difference <= GOLDEN_TOLERANCE, `the material dialog differs from its golden picture: ${difference}`);
      await page.keyboard.press("Escape");
      assert.deepEqual(await answerQuestion(page, "Cancel", true), ["Modified Item", ["Cancel", "Discard", "Save"]]);
      assert.equal(await dialog.count(), 1, "Cancel goes back to the material dialog");
      assert.equal(await ring.inputValue(), "1.5000");
      await dialog.locator('.vukla-dialog-footer button[data-result="CLOSE"]').click();
      await answerQuestion(page, "Discard");
      await dialog.waitFor({ state: "detached" });
      assert.equal(await storedProgram(page), null, "Discard drops the change");

      await editRingScale(page, shaft, "2.25");
      await closeSaving(page, dialog, "wood");
      assert.deepEqual(await storedProgram(page), ["wood", 2.25]);

      // Reopened, the dialog shows the saved value; closing it unchanged asks nothing.
      await shaft.click();
      await dialog.waitFor();
      await dialog.locator(".material-dialog-special-section .collapsible-section-header").click();
      assert.equal(await ring.inputValue(), "2.2500");
      await page.keyboard.press("Escape");
      await dialog.waitFor({ state: "detached" });
      assert.equal(await page.locator(QUESTION_DIALOG).count(), 0);

      // Water moves by itself: with it on the shaft, the 3-D view changes without input (the frame loop
      // keeps drawing while an animated material is shown; fire and smoke are marked animated alike).
      const view = page.locator(".plan-view canvas").first();
      await shaft.click();
      await dialog.waitFor();
      if (!(await dialog.locator(".material-dialog-special").isVisible())) await dialog.locator(".collapsible-section-header", { hasText: "Advanced" }).click();
      await dialog.locator(".material-dialog-special").selectOption("water");
      await closeSaving(page, dialog, "water");
      await page.click('[class~="3d-button"]');
      await page.waitForTimeout(500);
      const first = await view.screenshot();
      await page.waitForTimeout(400);
      assert.ok(!(await view.screenshot()).equals(first), "water on the shaft animates the 3-D view");
      assert.deepEqual(errors, []);
    },
  },
];
