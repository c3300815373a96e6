// Printed parts in chromium, with real input only: with the developer
// features turned on (ten presses on the logo in Quarn > About…), Insert >
// Scenery > Add Telescopic Stick… hangs a stick at the pointer, a click
// drops it in the 3-D view, a second click opens its handles and dragging
// the length handle at its top upward makes it longer.
import assert from "node:assert/strict";
import { canvasBox } from "./mesh_solids.browser.mjs";
import { startPage } from "./page_helpers.mjs";
import { dropAndRaise } from "./stations.browser.mjs";

export const tests = [
  {
    name: "with the developer features on, a telescopic stick from Insert > Scenery > Add Telescopic Stick… is dropped with a click in 3-D, and its length handle dragged upward makes it longer",
    async run(page, baseUrl) {
      const errors = await startPage(page, baseUrl);
      const view = await canvasBox(page);
      await page.click('.menu-bar-item[data-menu-id="quarn"]');
      await page.click('.popup-menu [data-id="about"]');
      await page.waitForSelector(".about-dialog");
      for (let i = 0; i < 10; i++) await page.click(".about-logo-button");
      await page.waitForSelector(".about-developer-off", { state: "visible" });
      await page.click('.vukla-dialog-footer [data-result="CLOSE"]');
      await page.getByText("3D", { exact: true }).click();
      await page.waitForTimeout(1000);
      await page.click('.menu-bar-item[data-menu-id="insert"]');
      await page.click('.popup-menu [data-id="scenery"]');
      await page.click('.popup-menu [data-id="add-telescopic-stick"]');
      const [before, after] = await dropAndRaise(page, view, { x: view.x, y: view.y + 40 }, "ParamTelescope");
      assert.ok(after > before + 1, `the stick grew: ${before} -> ${after}`);
      assert.deepEqual(errors, []);
    },
  },
];
