// The menus and the shared dialogs in headless chromium with real input: a
// new user's first plan opens "Select Modules" with its tutorial, two
// libraries are activated, the quick-pick bar offers both and its tutorial runs; the in-page menu bar opens its menus,
// moves between them with the arrow keys and runs its entries; "m" opens the
// module selection again; About shows the build and its logo switches the
// developer features; File > New Plan opens a new window; with developer
// features View > Renderer stats… shows the statistics and Add Text adds a
// text whose context menu edits it.
import assert from "node:assert/strict";

const modulesOfBar = (page) => page.$$eval(".quick-pick-cell", (cells) => [...new Set(cells.map((c) => c.dataset.module))].sort());
const dialogTitle = (page) => page.locator(".vukla-dialog-title").last().textContent();

async function start(page, baseUrl) {
  await page.setViewportSize({ width: 1200, height: 800 });
  await page.goto(`${baseUrl}/index.html`);
  await page.waitForSelector("body.quarn-ready");
}

export const tests = [
  {
    name: "a new plan opens Select Modules; two libraries are activated and the quick-pick bar offers the track of both",
    newUser: true,
    async run(page, baseUrl) {
      await start(page, baseUrl);
      await page.waitForSelector(".select-modules-dialog");
      assert.equal(await dialogTitle(page), "Select Modules");
      // The dialog's tutorial walks through its five targets.
      const bubble = () => page.$eval(".teaching-bubble", (b) => [b.dataset.item, b.querySelector(".teaching-counter").textContent]);
      assert.deepEqual(await bubble(), ["intro", "1 / 5"]);
      for (const item of ["selection-checkbox", "favourite-button", "archive-box", "filter"]) {
        await page.click(".teaching-next");
        assert.equal((await bubble())[0], item);
      }
      assert.equal(await page.textContent(".teaching-next"), "Done");
      await page.click(".teaching-next");
      assert.equal(await page.$(".teaching-bubble"), null);
      const names = await page.$$eval(".select-modules-dialog tbody tr", (rows) => rows.map((r) => r.dataset.rowId));
      assert.deepEqual([...names].sort(), ["Quillmore H0", "Quillmore N"]);
      // The filter narrows the list; the first catalogue library stays since it is selected.
      await page.fill(".select-modules-filter", "quillmore n");
      assert.deepEqual(await page.$$eval(".select-modules-dialog tbody tr", (rows) => rows.map((r) => r.dataset.rowId)), ["Quillmore H0", "Quillmore N"]);
      await page.fill(".select-modules-filter", "");
      await page.click('.select-modules-dialog tr[data-row-id="Quillmore N"] input[type="checkbox"]');
      await page.click('.select-modules-dialog tr[data-row-id="Quillmore N"] .favourite-star');
      await page.click('.vukla-dialog-footer [data-result="OK"]');
      await page.waitForFunction(() => new Set([...document.querySelectorAll(".quick-pick-cell")].map((c) => c.dataset.module)).size === 2);
      assert.deepEqual(await modulesOfBar(page), ["Quillmore H0", "Quillmore N"]);
      // The quick-pick tutorial follows; ArrowRight steps, Escape ends it.
      await page.waitForSelector('.teaching-bubble[data-item="quick-pick-box"]');
      await page.keyboard.press("ArrowRight");
      assert.equal(await page.$eval(".teaching-bubble", (b) => b.dataset.item), "quick-pick-archive");
      await page.keyboard.press("Escape");
      assert.equal(await page.$(".teaching-bubble"), null);
      // The star is stored; the dialog opens again with "m", the favourite at the top.
      await page.click(".plan-area canvas", { position: { x: 300, y: 300 } });
      await page.keyboard.press("m");
      await page.waitForSelector(".select-modules-dialog");
      const first = await page.$eval(".select-modules-dialog tbody tr", (row) => row.dataset.rowId);
      assert.equal(first, "Quillmore N");
      // Cancel changes nothing; unticking H0 and activating leaves only N.
      await page.click('.select-modules-dialog tr[data-row-id="Quillmore H0"] input[type="checkbox"]');
      await page.keyboard.press("Escape");
      assert.deepEqual(await modulesOfBar(page), ["Quillmore H0", "Quillmore N"]);
      await page.keyboard.press("m");
      await page.click('.select-modules-dialog tr[data-row-id="Quillmore H0"] input[type="checkbox"]');
      await page.click('.vukla-dialog-footer [data-result="OK"]');
      await page.waitForFunction(() => [...document.querySelectorAll(".quick-pick-cell")].every((c) => c.dataset.module === "Quillmore N"));
    },
  },
  {
    name: "the menu bar opens its menus, moves between them with the arrow keys, and View > Module selection… opens the dialog",
    async run(page, baseUrl) {
      await start(page, baseUrl);
      assert.equal(await page.$(".select-modules-dialog"), null, "a returning user who turned it off gets no dialog at start");
      const bar = await page.$$eval(".menu-bar-item", (items) => items.map((i) => i.textContent));
      assert.deepEqual(bar, ["Quarn", "File", "Edit", "Insert", "View", "Help"]);
      await page.click('.menu-bar-item[data-menu-id="file"]');
      const file = await page.$$eval(".popup-menu .popup-menu-entry", (rows) => rows.map((r) => [r.dataset.id, r.querySelector(".key-hint")?.textContent ?? ""]));
      assert.deepEqual(file, [["newPlan", ""], ["loadPlanLocally", "Ctrl+O"], ["saveCurrent", "Ctrl+S"], ["savePlanLocally", "Ctrl+Shift+S"], ["file-export", ""]]);
      await page.keyboard.press("ArrowDown");
      await page.keyboard.press("ArrowRight");
      await page.keyboard.press("ArrowRight");
      assert.equal(await page.$eval(".menu-bar-item.open", (item) => item.dataset.menuId), "edit");
      await page.keyboard.press("ArrowDown");
      await page.keyboard.press("ArrowRight");
      await page.keyboard.press("ArrowRight");
      assert.equal(await page.$eval(".menu-bar-item.open", (item) => item.dataset.menuId), "insert");
      const insert = await page.$$eval(".popup-menu .popup-menu-entry", (rows) => rows.map((r) => [r.dataset.id, r.textContent]));
      assert.deepEqual(insert.map(([id]) => id), ["insertSignal", "insertBarrier", "insertPole", "insertCompass"]);
      await page.keyboard.press("ArrowDown");
      await page.keyboard.press("ArrowRight");
      assert.equal(await page.$eval(".menu-bar-item.open", (item) => item.dataset.menuId), "view");
      await page.click('.popup-menu [data-id="selectModules"]');
      await page.waitForSelector(".select-modules-dialog");
      await page.click('.vukla-dialog-footer [data-result="CLOSE"]');
      // A toggle of the View menu flips its check mark.
      await page.click('.menu-bar-item[data-menu-id="view"]');
      assert.equal(await page.getAttribute('.popup-menu [data-id="toggleRulers2d"]', "aria-checked"), "true");
      await page.click('.popup-menu [data-id="toggleRulers2d"]');
      await page.click('.menu-bar-item[data-menu-id="view"]');
      assert.equal(await page.getAttribute('.popup-menu [data-id="toggleRulers2d"]', "aria-checked"), "false");
      await page.keyboard.press("Escape");
      // Quarn > About… shows the build; ten presses on the logo turn the developer features on, its button off.
      await page.click('.menu-bar-item[data-menu-id="quarn"]');
      await page.click('.popup-menu [data-id="about"]');
      await page.waitForSelector(".about-dialog");
      assert.equal(await dialogTitle(page), "About");
      assert.match(await page.textContent(".about-build"), /^Build: \S+$/);
      assert.equal(await page.isVisible(".about-developer-off"), false);
      for (let i = 0; i < 10; i++) await page.click(".about-logo-button");
      await page.waitForSelector(".about-developer-off", { state: "visible" });
      assert.equal(await page.evaluate(() => JSON.parse(localStorage.getItem("quarn5/settings.json")).devel), true);
      await page.click(".about-developer-off");
      await page.waitForSelector(".about-developer-off", { state: "hidden" });
      await page.click('.vukla-dialog-footer [data-result="CLOSE"]');
      assert.equal(await page.$(".about-dialog"), null);
      // File > New Plan opens a new window of the page with a new plan.
      await page.click('.menu-bar-item[data-menu-id="file"]');
      const [popup] = await Promise.all([page.waitForEvent("popup"), page.click('.popup-menu [data-id="newPlan"]')]);
      assert.match(popup.url(), /index\.html#new$/);
      await popup.close();
    },
  },
  {
    name: "with developer features View > Renderer stats… shows the renderer's statistics and Add Text adds a text that is drawn and edited from its context menu",
    async run(page, baseUrl) {
      await page.addInitScript(() => localStorage.setItem("quarn5/settings.json", '{"openModuleDialogAtStart": false, "disableAllTrainings": true, "devel": true}'));
      await start(page, baseUrl);
      await page.click('.menu-bar-item[data-menu-id="view"]');
      await page.click('.popup-menu [data-id="showRenderstats"]');
      await page.waitForSelector(".renderer-stats");
      assert.equal(await dialogTitle(page), "Renderer Stats");
      const lines = await page.$$eval(".renderer-stats summary, .renderer-stats li:not(:has(details))", (items) => items.map((i) => i.textContent));
      assert.match(lines[0], /^Renderer: \S+ \| Objects: \d+ \| Textures: \d+ \| Used textures: \d+$/);
      assert.ok(lines.some((l) => /^Texture drawing: (worker|main)$/.test(l)) && lines.some((l) => /^Layers \(\d+\)$/.test(l)), lines.join("\n"));
      await page.click('.vukla-dialog-footer [data-result="CLOSE"]');
      // Add Text asks for the text; it hangs at the pointer and is dropped with a click, drawn in the plan.
      const canvas = await page.locator(".plan-view canvas").first().boundingBox();
      const empty = await page.locator(".plan-view canvas").first().screenshot();
      await page.click(".vertical-left-toolbar .add-text");
      await page.fill(".prompt-input", "Station");
      await page.keyboard.press("Enter");
      await page.mouse.move(canvas.x + canvas.width / 2, canvas.y + canvas.height / 2, { steps: 5 });
      await page.mouse.click(canvas.x + canvas.width / 2, canvas.y + canvas.height / 2);
      const texts = await page.evaluate(() => window.quarn.frame.editor.model.elements.filter((e) => e.type === "Text").map((e) => e.text));
      assert.deepEqual(texts, ["Station"]);
      await page.mouse.move(canvas.x + 20, canvas.y + 20);
      await page.waitForTimeout(100);
      assert.ok(!empty.equals(await page.locator(".plan-view canvas").first().screenshot()), "the text is drawn");
      // Its context menu edits its words.
      await page.mouse.click(canvas.x + canvas.width / 2, canvas.y + canvas.height / 2);
      await page.mouse.click(canvas.x + canvas.width / 2, canvas.y + canvas.height / 2, { button: "right" });
      await page.click('.popup-menu [data-id="edit-text"]');
      await page.fill(".prompt-input", "Halt");
      await page.keyboard.press("Enter");
      await page.waitForFunction(() => window.quarn.frame.editor.model.elements.some((e) => e.type === "Text" && e.text === "Halt"));
    },
  },
  {
    name: "a setting changed in the settings dialog is exported, reset and imported back",
    async run(page, baseUrl) {
      await start(page, baseUrl);
      const rulersInMenu = async () => {
        await page.click('.menu-bar-item[data-menu-id="view"]');
        const checked = await page.getAttribute('.popup-menu [data-id="toggleRulers2d"]', "aria-checked");
        await page.keyboard.press("Escape");
        return checked;
      };
      const openSettings = async () => {
        await page.click(".plan-area canvas", { position: { x: 300, y: 300 } });
        await page.keyboard.press("Control+,");
        await page.waitForSelector(".settings-dialog");
      };
      // Change: the search narrows the list to the rulers, "no" and OK.
      await openSettings();
      await page.fill(".settings-search", "rulers in 2d");
      assert.deepEqual(await page.$$eval(".setting-row", (rows) => rows.map((r) => r.dataset.setting)), ["showRulersIn2d"]);
      await page.selectOption('.setting-row[data-setting="showRulersIn2d"] select', "false");
      assert.equal(await page.isVisible('.setting-row[data-setting="showRulersIn2d"] .reset-default'), true);
      await page.click('.vukla-dialog-footer [data-result="OK"]');
      assert.equal(await rulersInMenu(), "false");
      // Export.
      await openSettings();
      const [download] = await Promise.all([page.waitForEvent("download"), page.click(".settings-export")]);
      assert.equal(download.suggestedFilename(), "settings.json");
      const exported = JSON.parse(await (await download.createReadStream()).toArray().then((chunks) => Buffer.concat(chunks).toString("utf8")));
      assert.equal(exported.showRulersIn2d, false);
      // Reset all, confirmed.
      await page.click(".settings-reset-all");
      await page.click('.vukla-dialog:has-text("Reset all settings?") [data-result="OK"]');
      await page.waitForSelector(".settings-dialog", { state: "detached" });
      assert.equal(await rulersInMenu(), "true");
      // Import the exported file back, with a value of the wrong type that is left out.
      await openSettings();
      const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.click(".settings-import")]);
      await chooser.setFiles({ name: "settings.json", mimeType: "application/json", buffer: Buffer.from(JSON.stringify({ ...exported, toastDuration: "long" })) });
      await page.waitForSelector(".settings-dialog", { state: "detached" });
      const kept = Object.keys(exported).length;
      assert.ok((await page.textContent(".toast-stack")).includes(`Settings imported. ${kept} of ${kept + 1} kept.`));
      assert.equal(await rulersInMenu(), "false");
      // A file that is no settings object changes nothing.
      await openSettings();
      const [second] = await Promise.all([page.waitForEvent("filechooser"), page.click(".settings-import")]);
      await second.setFiles({ name: "bad.json", mimeType: "application/json", buffer: Buffer.from("[1, 2, 3]") });
      await page.waitForFunction(() => document.querySelector(".toast-stack")?.textContent.includes("Could not import settings."));
      await page.click('.vukla-dialog-footer [data-result="CLOSE"]');
      assert.equal(await rulersInMenu(), "false");
    },
  },
];
