// Printed parts in chromium, with real input only, with the developer
// features turned on (ten presses on the logo in Quarn > About…): Insert >
// Scenery > Add Telescopic Stick… hangs a stick at the pointer, a click
// drops it in the 3-D view, a second click opens its handles and dragging
// the length handle at its top upward makes it longer; a connector from
// Add Connector… dropped on a box and installed into it from the context
// menu cuts its socket into the box through the mesh worker.
import assert from "node:assert/strict";
import { canvasBox, insertBox, installIntoBox } from "./mesh_solids.browser.mjs";
import { probe, startPage, startPageWithConsole } from "./page_helpers.mjs";
import { dropAndRaise } from "./stations.browser.mjs";

/** Turns the developer features on: ten presses on the logo in Quarn > About…. */
export async function developerFeaturesOn(page) {
  await page.click('.menu-bar-item[data-menu-id="quarn"]');
  await page.click('.popup-menu [data-id="about"]');
  await page.waitForSelector(".about-dialog");
  for (let i = 0; i < 10; i++) await page.click(".about-logo-button");
  await page.waitForSelector(".about-developer-off", { state: "visible" });
  await page.click('.vukla-dialog-footer [data-result="CLOSE"]');
}

async function insertScenery(page, entry) {
  await page.click('.menu-bar-item[data-menu-id="insert"]');
  await page.click('.popup-menu [data-id="scenery"]');
  await page.click(`.popup-menu [data-id="${entry}"]`);
}

export const tests = [
  {
    name: "with the developer features on, a telescopic stick from Insert > Scenery > Add Telescopic Stick… is dropped with a click in 3-D, and its length handle dragged upward makes it longer",
    async run(page, baseUrl) {
      const errors = await startPage(page, baseUrl);
      const view = await canvasBox(page);
      await developerFeaturesOn(page);
      await page.getByText("3D", { exact: true }).click();
      await page.waitForTimeout(1000);
      await insertScenery(page, "add-telescopic-stick");
      const [before, after] = await dropAndRaise(page, view, { x: view.x, y: view.y + 40 }, "ParamTelescope");
      assert.ok(after > before + 1, `the stick grew: ${before} -> ${after}`);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "with the developer features on, a connector from Insert > Scenery > Add Connector… dropped on a box and installed into it cuts its socket into the box",
    async run(page, baseUrl) {
      const { lines, errors } = await startPageWithConsole(page, baseUrl);
      await developerFeaturesOn(page);
      const view = await canvasBox(page);
      const centre = { x: view.x, y: view.y };
      await insertBox(page, { sizeX: 20000, sizeY: 20000, sizeZ: 4000 }, centre);
      await page.getByText("3D", { exact: true }).click();
      await page.waitForTimeout(1000);
      const at = { x: centre.x, y: centre.y - 30 };
      await insertScenery(page, "add-connector");
      await page.mouse.move(at.x + 5, at.y + 5, { steps: 3 });
      await page.mouse.move(at.x, at.y, { steps: 3 });
      await page.mouse.click(at.x, at.y);
      await page.waitForTimeout(800);
      const state = await probe(page);
      assert.deepEqual([state.types.SolidPrimitive, state.types.ParamConnector, state.selectionCount], [1, 1, 1]);
      await installIntoBox(page, lines, centre, "ParamConnector");
      assert.deepEqual(errors, []);
    },
  },
];
