// Trees, masts and buildings from the Insert menu in chromium, with real input only: the
// new-element dialog offers the kinds, the chosen one hangs at the pointer
// and a click drops it where the plan view then draws it.
import assert from "node:assert/strict";
import { canvasBox } from "./mesh_solids.browser.mjs";
import { startPage } from "./page_helpers.mjs";

/** Insert > group > entry, then the kind (when the type has several) in the new-element dialog and OK; answers the dialog's title. */
export async function insertOfKind(page, group, entry, kind) {
  await page.click('.menu-bar-item[data-menu-id="insert"]');
  await page.click(`.popup-menu [data-id="${group}"]`);
  await page.click(`.popup-menu [data-id="${entry}"]`);
  const title = await page.locator(".vukla-dialog .vukla-dialog-title").textContent();
  if (kind !== undefined) {
    await page.locator(".vukla-dialog .new-element-kind").click();
    await page.locator(".popup-list [role=option]", { hasText: kind }).click();
  }
  await page.locator('.vukla-dialog button[data-result="OK"]').click();
  return title;
}

/** The drawn pixels in a square around the point, as a buffer. */
const around = (page, at) => page.screenshot({ clip: { x: at.x - 30, y: at.y - 30, width: 60, height: 60 } });

const kindsOf = (page, type) => page.evaluate((type) => window.quarn.frame.editor.model.elements.filter((e) => e.type === type).map((e) => e.kind), type);

export const tests = [
  {
    name: "Insert > Scenery > Add Tree…, Railway > Add Pole… and Buildings > Add Building… open the new-element dialog (trees and masts with their kinds); the chosen tree, mast and building are dropped with a click and drawn",
    async run(page, baseUrl) {
      const errors = await startPage(page, baseUrl);
      const view = await canvasBox(page);
      const spots = [
        { x: view.x - 120, y: view.y },
        { x: view.x + 120, y: view.y },
        { x: view.x, y: view.y + 120 },
      ];
      for (const [at, group, entry, kind, title] of [
        [spots[0], "scenery", "add-tree", "Rotation tree", "New tree"],
        [spots[1], "railway", "add-pole", "Lattice mast", "Add Pole…"],
        [spots[2], "buildings", "add-building", undefined, "New building"],
      ]) {
        const before = await around(page, at);
        assert.equal(await insertOfKind(page, group, entry, kind), title);
        await page.mouse.move(at.x + 10, at.y + 10, { steps: 3 });
        await page.mouse.move(at.x, at.y, { steps: 3 });
        await page.mouse.click(at.x, at.y);
        await page.waitForFunction((at) => !document.querySelector(".vukla-dialog"), at);
        let drawn = false;
        for (let i = 0; i < 40 && !drawn; i++) {
          drawn = !before.equals(await around(page, at));
          if (!drawn) await page.waitForTimeout(50);
        }
        assert.ok(drawn, `${entry} is drawn where it was dropped`);
      }
      assert.deepEqual(await kindsOf(page, "PropTree"), ["rotation_tree"]);
      assert.deepEqual(await kindsOf(page, "PropPole"), ["lattice_pole"]);
      assert.deepEqual(await kindsOf(page, "PropBuilding"), ["simple_building"]);
      assert.deepEqual(errors, []);
    },
  },
];
