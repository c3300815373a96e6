// The settings dialog's rows in headless chromium with real input: the
// keyboard tab lists the commands the window runs (the module editor Shift+M
// among them), and none whose feature is not built (polylines "k"), while
// printing (Ctrl+P, File > Print…) is offered; the key "k" itself leaves the
// plan as it is. A text setting's field has its clear
// button "×" while it holds text. Edit > Copy Image, offered while something
// is selected, puts the selection's picture on the host's clipboard.
import assert from "node:assert/strict";
import { canvasBox, insertBox } from "./mesh_solids.browser.mjs";
import { probe, startPage, startWithHost } from "./page_helpers.mjs";

const UNBUILT = ["navigation.startPolyline"];

export const tests = [
  {
    name: "the keyboard tab lists the commands the window runs, printing, the layer tool and the module editor among them, and leaves out k, whose feature is not built",
    async run(page, baseUrl) {
      await page.setViewportSize({ width: 1200, height: 800 });
      await page.goto(`${baseUrl}/index.html`);
      await page.waitForSelector("body.quarn-ready");
      await page.click(".plan-area canvas", { position: { x: 300, y: 300 } });
      const before = await probe(page);
      await page.keyboard.press("k");
      const after = await probe(page);
      assert.deepEqual([after.mode, after.dialogs, after.stateHash], [before.mode, before.dialogs, before.stateHash], "the key changes nothing");
      await page.click('.menu-bar-item[data-menu-id="file"]');
      await page.waitForSelector('.popup-menu [data-id="saveCurrent"]');
      assert.equal(await page.locator('.popup-menu [data-id="print"]').count(), 1, "File offers printing");
      await page.keyboard.press("Escape");
      await page.keyboard.press("Control+,");
      await page.click('.settings-dialog .tab-view-tab[data-tab="keyboard"]');
      await page.waitForSelector('.setting-row[data-setting="*.saveCurrent"]');
      const listed = await page.$$eval(".settings-dialog .setting-row", (rows) => rows.map((row) => row.dataset.setting));
      for (const id of ["*.saveCurrent", "*.print", "*.layers-tool", "navigation.openModuleEditor", "navigation.addNewRail", "inserting_rails.switchTargetConnector", "rotation.rotateZPos"]) assert.ok(listed.includes(id), `${id} is listed`);
      assert.deepEqual(UNBUILT.filter((id) => listed.includes(id)), [], "no command without handler is listed");
    },
  },
  {
    name: "the keyboard tab's tree scrolls its last group into the list, and a shortcut added to a row there is kept by OK",
    async run(page, baseUrl) {
      await page.setViewportSize({ width: 1200, height: 800 });
      const errors = await startPage(page, baseUrl);
      await page.click(".plan-area canvas", { position: { x: 300, y: 300 } });
      const openTab = async () => {
        await page.keyboard.press("Control+,");
        await page.click('.settings-dialog .tab-view-tab[data-tab="keyboard"]');
        await page.waitForSelector('.setting-row[data-setting="*.saveCurrent"]');
      };
      await openTab();
      await page.locator(".settings-tree .tree-row").last().click();
      // The last group's rows are far below the first screen: the list scrolls until they show.
      const lastRow = page.locator(".settings-list > .collapsible-section").last().locator(".setting-row").first();
      await page.waitForFunction(() => {
        const list = document.querySelector(".settings-list").getBoundingClientRect();
        const rows = document.querySelectorAll(".settings-list > .collapsible-section:last-child .setting-row");
        const row = rows[0]?.getBoundingClientRect();
        return row !== undefined && row.height > 0 && row.top >= list.top && row.bottom <= list.bottom;
      });
      const setting = await lastRow.getAttribute("data-setting");
      await lastRow.locator(".add-shortcut").click();
      await page.keyboard.press("Alt+Shift+F9");
      const fields = () => page.locator(`.setting-row[data-setting="${setting}"] .shortcut-field input`).evaluateAll((inputs) => inputs.map((input) => input.value));
      const typed = await fields();
      assert.equal(typed.at(-1), "alt+shift+f9");
      await page.click('.vukla-dialog-footer [data-result="OK"]');
      await page.waitForSelector(".settings-dialog", { state: "detached" });
      await openTab();
      assert.deepEqual(await fields(), typed);
      assert.deepEqual(errors, []);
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
  {
    name: "Edit > Copy Image is offered with a selection and puts the selection's PNG on the host's clipboard",
    async run(page, baseUrl) {
      const errors = await startWithHost(page, baseUrl, {}, ["menu"]);
      const view = await canvasBox(page);
      const copyImage = '.popup-menu [data-id="copyImage"]';
      const editMenu = async () => {
        await page.click('.menu-bar-item[data-menu-id="edit"]');
        await page.waitForSelector(copyImage);
        return page.locator(copyImage);
      };
      assert.equal(await (await editMenu()).evaluate((row) => row.classList.contains("disabled")), true, "nothing selected: not enabled");
      await page.keyboard.press("Escape");
      await insertBox(page, { sizeX: 2000, sizeY: 1000, sizeZ: 500 }, { x: view.x, y: view.y });
      await page.keyboard.press("Escape");
      await page.mouse.click(view.x, view.y);
      await page.waitForFunction(() => window.__quarn_state().selectionCount === 1);
      const entry = await editMenu();
      const order = await page.$$eval(".popup-menu [data-id]", (items) => items.map((item) => item.dataset.id));
      assert.equal(order[order.indexOf("copy") + 1], "copyImage", "right after Copy");
      await entry.click();
      await page.waitForFunction(() => window.__fakeShell.clipboard.png !== undefined);
      const signature = await page.evaluate(() => Array.from(window.__fakeShell.clipboard.png.subarray(0, 4)));
      assert.deepEqual(signature, [0x89, 0x50, 0x4e, 0x47]);
      assert.deepEqual(errors, []);
    },
  },
];
