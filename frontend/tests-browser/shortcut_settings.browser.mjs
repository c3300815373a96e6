// The shortcut settings in headless chromium with real input: the keyboard
// tab of the settings dialog lists the commands the window runs, and none
// whose feature is not built (polylines "k", the layer tool Shift+L, the
// module editor Shift+M, printing Ctrl+P), nor does the File menu offer
// printing; the keys themselves leave the plan as it is.
import assert from "node:assert/strict";
import { probe } from "./page_helpers.mjs";

const UNBUILT = ["navigation.startPolyline", "*.layers-tool", "navigation.openModuleEditor", "*.print"];

export const tests = [
  {
    name: "the keyboard tab lists the commands the window runs and leaves out k, Shift+L, Shift+M and Ctrl+P, whose features are not built",
    async run(page, baseUrl) {
      await page.setViewportSize({ width: 1200, height: 800 });
      await page.goto(`${baseUrl}/index.html`);
      await page.waitForSelector("body.quarn-ready");
      await page.click(".plan-area canvas", { position: { x: 300, y: 300 } });
      const before = await probe(page);
      for (const key of ["k", "Shift+L", "Shift+M", "Control+p"]) await page.keyboard.press(key);
      const after = await probe(page);
      assert.deepEqual([after.mode, after.dialogs, after.stateHash], [before.mode, before.dialogs, before.stateHash], "the keys change nothing");
      await page.click('.menu-bar-item[data-menu-id="file"]');
      await page.waitForSelector('.popup-menu [data-id="saveCurrent"]');
      assert.equal(await page.locator('.popup-menu [data-id="print"]').count(), 0, "File offers no printing");
      await page.keyboard.press("Escape");
      await page.keyboard.press("Control+,");
      await page.click('.settings-dialog .tab-view-tab[data-tab="keyboard"]');
      await page.waitForSelector('.setting-row[data-setting="*.saveCurrent"]');
      const listed = await page.$$eval(".settings-dialog .setting-row", (rows) => rows.map((row) => row.dataset.setting));
      for (const id of ["*.saveCurrent", "navigation.addNewRail", "inserting_rails.switchTargetConnector", "rotation.rotateZPos"]) assert.ok(listed.includes(id), `${id} is listed`);
      assert.deepEqual(UNBUILT.filter((id) => listed.includes(id)), [], "no command without handler is listed");
    },
  },
];
