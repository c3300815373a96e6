// The menu of an own vehicle in the train tab, used as a user does: a right
// click on the vehicle's entry, Edit inserting a copy, Earlier versions…
// putting the version before an update back, and Remove from my vehicles…
// answered in its question.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { screenPointOf } from "./page_helpers.mjs";
import { MEETING, openPlan } from "./trains.browser.mjs";

const VEHICLE =
  '<Group id="9001" label="Flat wagon" pos="345,120,0"><SolidPrimitive id="9002" kind="box"><parameters><f id="sizeX" value="12000"/><f id="sizeY" value="2800"/><f id="sizeZ" value="1500"/></parameters></SolidPrimitive>' +
  '<TriangleMesh id="9004" triangles="0,1,2,0,2,3" positions="-60,-16,25,60,-16,25,60,16,25,-60,16,25"/>' +
  '<Chassis id="9003" kind="chassis"><parameters><f id="length" value="13242"/></parameters></Chassis></Group>';

/** The ids of the entries the context menu of the plan element 9001 offers, the menu closed again. */
async function groupMenu(page, at) {
  await page.mouse.click(at.x, at.y, { button: "right" });
  const ids = await page.locator(".popup-menu .popup-menu-entry").evaluateAll((rows) => rows.map((row) => row.dataset.id));
  await page.keyboard.press("Escape");
  await page.locator(".popup-menu").waitFor({ state: "detached" });
  return ids;
}

async function entryMenu(page, id) {
  await page.locator(".vehicle-list-entry", { hasText: "Flat wagon" }).click({ button: "right" });
  await page.click(`.popup-menu [data-id="${id}"]`);
}

export const tests = [
  {
    name: "an own vehicle's menu in the train tab: Edit inserts a labelled copy, Earlier versions… puts the version before an update back, Remove from my vehicles… asks and takes it out",
    async run(page, baseUrl) {
      const errors = await openPlan(page, baseUrl, "trains_meeting", readFileSync(MEETING, "utf8").replace("</Plan>", `${VEHICLE}</Plan>`));
      const at = await screenPointOf(page, "9001");
      await page.mouse.click(at.x, at.y);
      await page.mouse.click(at.x, at.y, { button: "right" });
      await page.click('.popup-menu [data-id="save-vehicle"]');
      await page.locator('.vukla-dialog button[data-result="OK"]').click();
      await page.locator(".vehicle-list-entry", { hasText: "Flat wagon" }).waitFor();
      // Renamed in the plan, the vehicle differs from what was saved; the update keeps the first version in the trash.
      await page.mouse.click(at.x, at.y, { button: "right" });
      await page.click('.popup-menu [data-id="rename-context-menu"]');
      await page.locator(".vukla-dialog .prompt-input").fill("Flat wagon red");
      await page.keyboard.press("Enter");
      await page.mouse.click(at.x, at.y, { button: "right" });
      await page.click('.popup-menu [data-id="update-vehicle"]');
      await page.locator(".toast", { hasText: 'Vehicle "Flat wagon" saved' }).first().waitFor();
      assert.ok((await groupMenu(page, at)).includes("put-vehicle-on-track"), "saved as it stands");

      // Edit: a copy labelled with the vehicle's name, selected.
      await entryMenu(page, "edit-vehicle");
      const copies = await page.evaluate(() =>
        window.quarn.frame.editor.model
          .allElements()
          .filter((e) => e.type === "Group" && e.label === "Flat wagon")
          .map((e) => [e.id !== "9001", window.quarn.frame.editor.selection.normalised().includes(e)]),
      );
      assert.deepEqual(copies, [[true, true]]);

      // Earlier versions…: one kept, put back; the plan's group (renamed) now differs from the saved vehicle again.
      await entryMenu(page, "vehicle-earlier-versions");
      const dialog = page.locator(".vukla-dialog", { hasText: 'Earlier versions of "Flat wagon"' });
      await dialog.waitFor();
      assert.equal(await dialog.locator(".earlier-versions-list option").count(), 1);
      // The save notice shown for the version put back (the one of the first save may have gone by then on a slow machine).
      await page.evaluate(() => {
        window.__savedNotices = 0;
        new MutationObserver((changes) => {
          for (const change of changes) for (const node of change.addedNodes) if (node.textContent?.includes('Vehicle "Flat wagon" saved')) window.__savedNotices++;
        }).observe(document.body, { childList: true, subtree: true });
      });
      await dialog.locator('button[data-result="OK"]', { hasText: "Put this version back" }).click();
      await dialog.waitFor({ state: "detached" });
      await page.waitForFunction(() => window.__savedNotices > 0);
      await page.mouse.click(at.x + 400, at.y + 200);
      await page.mouse.click(at.x, at.y);
      assert.ok((await groupMenu(page, at)).includes("update-vehicle"), "the version put back is the one before the rename");

      // Remove from my vehicles…: the question, answered, takes it out of the list.
      await entryMenu(page, "remove-vehicle");
      const question = page.locator(".vukla-dialog", { hasText: 'Remove "Flat wagon" from your vehicles? Plans that use it keep their own copy.' });
      await question.waitFor();
      await question.locator('button[data-result="OK"]').click();
      await page.locator(".vehicle-list-entry").waitFor({ state: "detached" });
      assert.equal(await page.locator(".train-tab").isHidden(), true);
      assert.deepEqual(errors, []);
    },
  },
];
