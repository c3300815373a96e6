// The Arrange panel in chromium, with real input only: its four buttons are
// disabled while nothing is selected; with the first of two shapes selected,
// "Raise to top" reorders the plan (one undo step), and pressed again on the
// shape now at the top changes nothing.
import assert from "node:assert/strict";
import { canvasBox, drag, insertSphere } from "./mesh_solids.browser.mjs";
import { probe, startPage } from "./page_helpers.mjs";

export const tests = [
  {
    name: "the Arrange panel: disabled without a selection, \"Raise to top\" reorders the plan in one undo step and does nothing at the top",
    async run(page, baseUrl) {
      const errors = await startPage(page, baseUrl);
      const view = await canvasBox(page);
      const centre = { x: view.x, y: view.y };
      const buttons = page.locator(".arrange-panel button");
      assert.deepEqual(await buttons.allTextContents(), ["Raise to top", "Raise", "Lower", "Lower to bottom"]);
      await insertSphere(page, 5000, centre);
      await drag(page, centre, { x: centre.x - 120, y: centre.y });
      await insertSphere(page, 5000, centre);
      await page.mouse.click(centre.x + 250, centre.y + 200);
      await page.waitForFunction(() => window.__quarn_state().selectionCount === 0);
      assert.deepEqual(await buttons.evaluateAll((all) => all.map((b) => b.disabled)), [true, true, true, true]);
      // The first shape, now left of the second.
      await page.mouse.click(centre.x - 120, centre.y);
      await page.waitForFunction(() => window.__quarn_state().selectionCount === 1);
      assert.deepEqual(await buttons.evaluateAll((all) => all.map((b) => b.disabled)), [false, false, false, false]);
      const before = (await probe(page)).stateHash;
      await page.getByRole("button", { name: "Raise to top" }).click();
      const raised = (await probe(page)).stateHash;
      assert.notEqual(raised, before);
      await page.getByRole("button", { name: "Raise to top" }).click();
      assert.equal((await probe(page)).stateHash, raised);
      await page.keyboard.press("Control+z");
      await page.waitForFunction((hash) => window.__quarn_state().stateHash === hash, before);
      assert.deepEqual(errors, []);
    },
  },
];
