// The array input of the parameter panel in chromium, with real input only: a
// building from Insert > Buildings > Add Building… lists its storey heights;
// Add appends one, a typed height and Remove entry are each one step, and
// Ctrl+Z takes each back inside the editor; a chassis from Insert > Railway >
// Add Chassis… lists its lamps with labelled columns, and an added lamp and a
// chosen end are each one step.
import assert from "node:assert/strict";
import { canvasBox } from "./mesh_solids.browser.mjs";
import { probe, startPage } from "./page_helpers.mjs";
import { insertOfKind } from "./scenery_objects.browser.mjs";

const FLOORS = '.parameter-editor-array[data-parameter="floors"]';

/** The storey heights the panel shows, as texts. */
const shownFloors = (page) => page.locator(`${FLOORS} .array-input-row input[data-column="0"]`).evaluateAll((fields) => fields.map((field) => field.value));

/** Waits until the panel shows these heights (the panel follows each step and undo). */
async function expectFloors(page, expected) {
  await page.waitForFunction(
    ([selector, expected]) => JSON.stringify([...document.querySelectorAll(`${selector} .array-input-row input[data-column="0"]`)].map((f) => f.value)) === JSON.stringify(expected),
    [FLOORS, expected],
    { timeout: 3000 },
  ).catch(() => {});
  assert.deepEqual(await shownFloors(page), expected);
}

export const tests = [
  {
    name: "a building's storey heights in its parameter panel: Add, a typed height and Remove entry are each one step that Ctrl+Z takes back",
    async run(page, baseUrl) {
      const errors = await startPage(page, baseUrl);
      const view = await canvasBox(page);
      const at = { x: view.x, y: view.y };
      assert.equal(await insertOfKind(page, "buildings", "add-building"), "New building");
      await page.mouse.move(at.x + 10, at.y + 10, { steps: 3 });
      await page.mouse.move(at.x, at.y, { steps: 3 });
      await page.mouse.click(at.x, at.y);
      await page.waitForFunction(() => !document.querySelector(".vukla-dialog"));
      await page.waitForTimeout(300);
      assert.equal((await probe(page)).selectionCount, 1);
      // A second click on the selected building (it lies up and right of the drop point) opens its editor with the parameter panel.
      await page.mouse.click(at.x + 40, at.y - 40);
      await page.waitForTimeout(500);
      await page.mouse.click(at.x + 40, at.y - 40);
      await page.locator(FLOORS).waitFor();
      assert.equal((await probe(page)).mode, "parametric-editor");
      await expectFloors(page, []);

      await page.locator(`${FLOORS} .array-input-add`).click();
      await expectFloors(page, ["3000.0"]);
      await page.locator(`${FLOORS} .array-input-add`).click();
      await expectFloors(page, ["3000.0", "3000.0"]);
      // A storey count is listed only while no heights are.
      assert.equal(await page.locator('.parameter-editor input[data-parameter="floorCount"]').count(), 0);

      const second = page.locator(`${FLOORS} .array-input-row`).nth(1).locator('input[data-column="0"]');
      await second.click();
      await page.keyboard.press("Control+a");
      await page.keyboard.type("2500");
      await page.keyboard.press("Enter");
      await expectFloors(page, ["3000.0", "2500.0"]);
      // Enter handed the focus to the entry's row: Ctrl+Z goes to the editor, which stays open.
      assert.equal(await page.evaluate(() => document.activeElement?.matches(".array-input-row")), true);
      await page.keyboard.press("Control+z");
      await expectFloors(page, ["3000.0", "3000.0"]);
      assert.equal((await probe(page)).mode, "parametric-editor");

      await page.locator(`${FLOORS} .array-input-row`).nth(0).locator(".array-input-remove").click();
      await expectFloors(page, ["3000.0"]);
      await page.keyboard.press("Control+z");
      await expectFloors(page, ["3000.0", "3000.0"]);
      await page.keyboard.press("Control+z");
      await expectFloors(page, ["3000.0"]);
      assert.equal((await probe(page)).mode, "parametric-editor");
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "a chassis's lamps in its parameter panel: the columns are labelled, Add and a chosen end are each one step that Ctrl+Z takes back",
    async run(page, baseUrl) {
      const errors = await startPage(page, baseUrl);
      const view = await canvasBox(page);
      const at = { x: view.x, y: view.y };
      await page.click('.menu-bar-item[data-menu-id="insert"]');
      await page.click('.popup-menu [data-id="railway"]');
      await page.click('.popup-menu [data-id="add-chassis"]');
      await page.mouse.move(at.x + 10, at.y + 10, { steps: 3 });
      await page.mouse.move(at.x, at.y, { steps: 3 });
      await page.mouse.click(at.x, at.y);
      await page.waitForTimeout(300);
      assert.equal((await probe(page)).selectionCount, 1);
      await page.mouse.click(at.x + 20, at.y);
      await page.waitForTimeout(500);
      await page.mouse.click(at.x + 20, at.y);
      const lamps = page.locator('.parameter-editor-array[data-parameter="lights"]');
      await lamps.waitFor();
      assert.deepEqual((await lamps.locator(".array-input-caption").allTextContents()).slice(0, 3), ["End", "Light", "Offset across (mm)"]);
      assert.equal(await lamps.locator(".array-input-row").count(), 0);
      await lamps.locator(".array-input-add").click();
      await lamps.locator(".array-input-row").waitFor();
      const end = lamps.locator('.array-input-row select[data-column="0"]');
      assert.equal(await end.inputValue(), "front");
      await end.selectOption({ label: "Rear" });
      await page.waitForFunction(() => document.querySelector('.parameter-editor-array[data-parameter="lights"] select[data-column="0"]')?.value === "rear");
      // One Ctrl+Z takes the chosen end back, a second the added lamp.
      await page.keyboard.press("Control+z");
      await page.waitForFunction(() => document.querySelector('.parameter-editor-array[data-parameter="lights"] select[data-column="0"]')?.value === "front");
      await page.keyboard.press("Control+z");
      await page.waitForFunction(() => document.querySelectorAll('.parameter-editor-array[data-parameter="lights"] .array-input-row').length === 0);
      assert.equal((await probe(page)).mode, "parametric-editor");
      assert.deepEqual(errors, []);
    },
  },
];
