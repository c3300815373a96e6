// Printed parts in chromium, with real input only, with the developer
// features turned on (ten presses on the logo in Quarn > About…): Insert >
// Scenery > Add Telescopic Stick… hangs a stick at the pointer, a click
// drops it in the 3-D view, a second click opens its handles and dragging
// the length handle at its top upward makes it longer; a connector from
// Add Connector… dropped on a box and installed into it from the context
// menu cuts its socket into the box through the mesh worker; one installed
// into a tower shows its socket only while the tower is entered with i.
import assert from "node:assert/strict";
import { canvasBox, insertBox, installIntoBox } from "./mesh_solids.browser.mjs";
import { pictureOf, probe, startPage, startPageWithConsole } from "./page_helpers.mjs";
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

/** The pixels around the point tinted by the socket's translucent light blue over the pin and the wall (blue above red, both light). */
async function socketPixels(page, at) {
  const picture = await pictureOf(page, { x: at.x - 20, y: at.y - 20, width: 40, height: 40 });
  let count = 0;
  for (let i = 0; i < picture.length; i += 4) if (picture[i + 2] > picture[i] + 30 && picture[i] > 120 && picture[i + 1] > 150) count++;
  return count;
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
  {
    name: "with the developer features on, a connector installed into a tower shows no socket until the tower is entered with i, then its socket shows translucent light blue until Escape leaves it",
    async run(page, baseUrl) {
      const { lines, errors } = await startPageWithConsole(page, baseUrl);
      await developerFeaturesOn(page);
      const view = await canvasBox(page);
      await page.getByText("3D", { exact: true }).click();
      await page.waitForTimeout(1000);
      const centre = { x: view.x, y: view.y + 60 };
      await page.click('.menu-bar-item[data-menu-id="insert"]');
      await page.click('.popup-menu [data-id="buildings"]');
      await page.click('.popup-menu [data-id="add-tower"]');
      await page.mouse.move(centre.x + 5, centre.y + 5, { steps: 3 });
      await page.mouse.move(centre.x, centre.y, { steps: 3 });
      await page.mouse.click(centre.x, centre.y);
      await page.waitForTimeout(800);
      // Close to the tower's front wall, a connector is dropped on it.
      const wall = { x: centre.x + 5, y: centre.y - 80 };
      await page.keyboard.press("Escape");
      await page.mouse.move(wall.x, wall.y);
      for (let i = 0; i < 12; i++) {
        await page.mouse.wheel(0, -400);
        await page.waitForTimeout(100);
      }
      await page.waitForTimeout(500);
      await insertScenery(page, "add-connector");
      await page.mouse.move(wall.x + 5, wall.y + 5, { steps: 3 });
      await page.mouse.move(wall.x, wall.y, { steps: 3 });
      await page.mouse.click(wall.x, wall.y);
      await page.waitForTimeout(800);
      assert.deepEqual([(await probe(page)).types.ParamConnector, await socketPixels(page, wall) > 0], [1, true], "a connector on its own shows its socket");
      // Both selected, the connector is installed into the tower from the context menu; the tower is carved.
      await page.keyboard.down("Control");
      await page.mouse.click(centre.x + 20, centre.y - 20);
      await page.keyboard.up("Control");
      await page.waitForTimeout(300);
      assert.equal((await probe(page)).selectionCount, 2);
      await page.mouse.click(centre.x + 20, centre.y - 20, { button: "right" });
      await page.locator(".popup-menu-entry", { hasText: "Install selected elements into host" }).click();
      await page.waitForTimeout(1500);
      await page.mouse.click(centre.x + 20, centre.y - 20);
      await page.waitForTimeout(300);
      const before = await socketPixels(page, wall);
      await page.keyboard.press("i");
      await page.waitForTimeout(500);
      const entered = await socketPixels(page, wall);
      await page.keyboard.press("Escape");
      await page.waitForTimeout(500);
      const left = await socketPixels(page, wall);
      assert.equal((await probe(page)).types.ParamConnector ?? 0, 0, "the connector is inside the tower");
      assert.ok(before === 0 && entered > 0 && left === 0, `socket pixels before entering, entered, left: ${before}, ${entered}, ${left}`);
      assert.ok(lines.some((line) => line.startsWith("Mesh op kinds:") && line.includes("subtract")), "the tower is carved");
      assert.deepEqual(errors, []);
    },
  },
];
