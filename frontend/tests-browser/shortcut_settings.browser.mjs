// The settings dialog's rows in headless chromium with real input: the
// keyboard tab lists the commands the window runs, and none whose feature is
// not built (polylines "k", the layer tool Shift+L, the module editor
// Shift+M, printing Ctrl+P), nor does the File menu offer printing; the keys
// themselves leave the plan as it is. A text setting's field has its clear
// button "×" while it holds text.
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
  {
    name: "a text setting's clear button shows while the field holds text and empties it, and OK stores what was typed",
    async run(page, baseUrl) {
      await page.setViewportSize({ width: 1200, height: 800 });
      await page.goto(`${baseUrl}/index.html`);
      await page.waitForSelector("body.quarn-ready");
      await page.click(".plan-area canvas", { position: { x: 300, y: 300 } });
      await page.keyboard.press("Control+,");
      await page.getByText("Advanced Settings").click();
      await page.fill(".settings-search", "ignored update");
      const row = page.locator('.setting-row[data-setting="updates.ignoredUpdate"]');
      const clear = row.locator(".text-field-clear");
      assert.equal(await clear.isVisible(), false, "no clear button on an empty field");
      await row.locator("input").click();
      await page.keyboard.type("2026-01-01 10:00");
      assert.equal(await clear.isVisible(), true, "typed text brings the clear button");
      await clear.click();
      assert.deepEqual([await row.locator("input").inputValue(), await clear.isVisible()], ["", false]);
      await row.locator("input").click();
      await page.keyboard.type("2026-02-02 12:00");
      await page.click('.vukla-dialog-footer [data-result="OK"]');
      await page.waitForSelector(".settings-dialog", { state: "detached" });
      await page.keyboard.press("Control+,");
      await page.fill(".settings-search", "ignored update");
      assert.equal(await page.locator('.setting-row[data-setting="updates.ignoredUpdate"] input').inputValue(), "2026-02-02 12:00");
    },
  },
];
