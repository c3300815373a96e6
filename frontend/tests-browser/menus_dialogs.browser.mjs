// The menus and the shared dialogs in headless chromium with real input: a
// new user's first plan opens "Select Modules" with its tutorial, two
// libraries are activated, the quick-pick bar offers both and its tutorial runs; the in-page menu bar opens its menus,
// moves between them with the arrow keys and runs its entries (Insert > Object
// repository… brings a shipped object in at the plan's scale); "m" opens the
// module selection again; About shows the build and its logo switches the
// developer features (View offers Renderer stats… at once); File > New Plan opens a new window; with developer
// features View > Renderer stats… shows the statistics and Add Text adds a
// text whose context menu edits it; File > Plan Properties… edits the plan in
// one undo step; on the desktop without a native bar, File > Exit closes the
// window and About lists the backups folder. "Select Modules" and the
// settings dialog match their golden pictures (QUARN_UPDATE_GOLDEN=1 rewrites
// editor/dialogs/testdata/select_modules.png and
// editor/settings_dialog/testdata/settings_dialog.png; look at them first).
import assert from "node:assert/strict";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { goldenPictureDifference, startWithHost } from "./page_helpers.mjs";

const root = join(dirname(fileURLToPath(import.meta.url)), "..");
/** Share of pixels a dialog's picture may differ by from its golden picture. */
const GOLDEN_TOLERANCE = 0.01;

async function expectGolden(page, selector, ...path) {
  const difference = await goldenPictureDifference(page, page.locator(selector), join(root, ...path));
  assert.ok(difference <= GOLDEN_TOLERANCE, `${selector} differs from its golden picture: ${difference}`);
}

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
      await expectGolden(page, ".vukla-dialog:has(.select-modules-dialog)", "editor", "dialogs", "testdata", "select_modules.png");
      const names = await page.$$eval(".select-modules-dialog tbody tr", (rows) => rows.map((r) => r.dataset.rowId));
      assert.deepEqual([...names].sort(), ["Quillmore H0", "Quillmore N"]);
      // The filter narrows the list; the first catalogue library stays since it is selected.
      await page.fill(".select-modules-filter", "quillmore n");
      assert.deepEqual(await page.$$eval(".select-modules-dialog tbody tr", (rows) => rows.map((r) => r.dataset.rowId)), ["Quillmore H0", "Quillmore N"]);
      await page.fill(".select-modules-filter", "");
      await page.click('.select-modules-dialog tr[data-row-id="Quillmore N"] input[type="checkbox"]');
      await page.click('.select-modules-dialog tr[data-row-id="Quillmore N"] .favourite-star');
      await page.click('.vukla-dialog-footer [data-result="OK"]');
      // The 1:160 track on the 1:87 plan asks about the plan's scale first; Keep leaves it.
      await page.locator(".vukla-modal", { hasText: "Track scale differs from the plan" }).locator("button", { hasText: "Keep" }).click();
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
      assert.deepEqual(bar, ["Quarn", "File", "Edit", "Insert", "View", "Tools", "Help"]);
      await page.click('.menu-bar-item[data-menu-id="file"]');
      const file = await page.$$eval(".popup-menu .popup-menu-entry", (rows) => rows.map((r) => [r.dataset.id, r.querySelector(".key-hint")?.textContent ?? ""]));
      assert.deepEqual(file, [["newPlan", ""], ["openExamplePlans", ""], ["openPlanGallery", ""], ["loadPlanLocally", "Ctrl+O"], ["saveCurrent", "Ctrl+S"], ["savePlanLocally", "Ctrl+Shift+S"], ["planProperties", ""], ["import", ""], ["file-export", ""], ["print", "Ctrl+P"]]);
      await page.keyboard.press("ArrowDown");
      await page.keyboard.press("ArrowRight");
      await page.keyboard.press("ArrowRight");
      assert.equal(await page.$eval(".menu-bar-item.open", (item) => item.dataset.menuId), "edit");
      await page.keyboard.press("ArrowDown");
      await page.keyboard.press("ArrowRight");
      await page.keyboard.press("ArrowRight");
      assert.equal(await page.$eval(".menu-bar-item.open", (item) => item.dataset.menuId), "insert");
      const insert = await page.$$eval(".popup-menu .popup-menu-entry", (rows) => rows.map((r) => [r.dataset.id, r.textContent]));
      assert.deepEqual(insert, [["insertFromObjectRepository", "Object repository…"], ["railway", "Railway"], ["buildings", "Buildings"], ["parts", "Parts"], ["scenery", "Scenery"]]);
      await page.keyboard.press("ArrowDown");
      // The groups open beside their entry with the add tools that have a handler.
      const openGroup = async () => {
        await page.keyboard.press("ArrowRight");
        const rows = await page.$$eval(".popup-menu", (boxes) => [...boxes.at(-1).querySelectorAll(".popup-menu-entry")].map((r) => [r.dataset.id, r.querySelector(".popup-menu-icon svg path") !== null]));
        assert.ok(rows.every(([, icon]) => icon), "each tool shows its icon");
        return rows.map(([id]) => id);
      };
      // Reached by the arrow keys, the menu opens with its first entry focused.
      assert.deepEqual(await openGroup(), ["add-signal", "add-pole", "add-barrier", "add-chassis", "add-bridge", "add-platform", "add-canopy", "add-station", "add-train-hall", "add-engine-shed", "add-water-tower"]);
      await page.keyboard.press("ArrowLeft");
      await page.keyboard.press("ArrowDown");
      await page.keyboard.press("ArrowDown");
      await page.keyboard.press("ArrowDown");
      assert.deepEqual(await openGroup(), ["add-terrain", "add-tree", "add-lamp", "add-3d-shape", "add-compass", "add-walker", "add-walking-figure", "add-camera", "add-drone", "Car/add", "add-loft"]);
      // Insert > Scenery > Add compass…: the compass hangs at the pointer and a click drops it.
      const compasses = () => page.evaluate(() => window.quarn.frame.editor.model.elements.filter((e) => e.type === "Compass").length);
      const before = await compasses();
      await page.keyboard.press("ArrowDown");
      await page.keyboard.press("ArrowDown");
      await page.keyboard.press("ArrowDown");
      await page.keyboard.press("ArrowDown");
      await page.keyboard.press("Enter");
      assert.equal(await page.$(".popup-menu"), null);
      await page.mouse.move(500, 400, { steps: 4 });
      await page.mouse.click(500, 400);
      assert.equal(await compasses(), before + 1);
      // Insert > Object repository…: a missing library says so and lists nothing; the crate of "environment",
      // built at 1:1, comes in at the plan's 1:87, hangs at the pointer, a click drops it and one Ctrl+Z takes it back.
      const elementCount = () => page.evaluate(() => window.quarn.frame.editor.model.allElements().length);
      const elementsBefore = await elementCount();
      // A library gone from the site: a static server answers 404 (the test server would answer its page).
      await page.route("**/objects/bridges.qzf", (route) => route.fulfill({ status: 404, body: "" }));
      await page.click('.menu-bar-item[data-menu-id="insert"]');
      await page.click('.popup-menu [data-id="insertFromObjectRepository"]');
      await page.waitForSelector(".object-repository-dialog .object-repository-object");
      assert.equal(await dialogTitle(page), "Object Repository");
      assert.equal(await page.inputValue(".object-repository-selector"), "stations");
      await page.selectOption(".object-repository-selector", "bridges");
      await page.waitForSelector(".object-repository-message:not([hidden])");
      assert.deepEqual(await page.$$eval(".object-repository-message-line", (lines) => lines.map((line) => line.textContent)), ["This object repository is not available.", "objects/bridges.qzf not available: 404 Not Found"]);
      assert.equal(await page.locator(".object-repository-object").count(), 0);
      assert.equal(await page.isDisabled('.vukla-dialog-footer [data-result="OK"]'), true);
      await page.selectOption(".object-repository-selector", "environment");
      await page.locator(".object-repository-object", { hasText: "Crate" }).click();
      assert.equal(await page.textContent(".scale-calculator-factor"), "0.0115");
      await page.click('.vukla-dialog-footer [data-result="OK"]');
      assert.equal(await page.$(".object-repository-dialog"), null);
      await page.mouse.move(600, 420, { steps: 4 });
      await page.mouse.click(600, 420);
      const crate = () => page.evaluate(() => window.quarn.frame.editor.model.elements.filter((e) => e.label === "Crate").map((e) => e.type));
      assert.deepEqual(await crate(), ["Group"]);
      assert.equal(await elementCount(), elementsBefore + 2);
      await page.keyboard.press("Control+z");
      assert.deepEqual(await crate(), []);
      assert.equal(await elementCount(), elementsBefore);
      await page.click('.menu-bar-item[data-menu-id="view"]');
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
      // The developer features show at once: View offers Renderer stats…; reopened, About turns them off again.
      const viewOffersStats = async () => {
        await page.click('.menu-bar-item[data-menu-id="view"]');
        const offered = (await page.$('.popup-menu [data-id="showRenderstats"]')) !== null;
        await page.keyboard.press("Escape");
        return offered;
      };
      await page.click('.vukla-dialog-footer [data-result="CLOSE"]');
      assert.equal(await viewOffersStats(), true);
      await page.click('.menu-bar-item[data-menu-id="quarn"]');
      await page.click('.popup-menu [data-id="about"]');
      await page.click(".about-developer-off");
      await page.waitForSelector(".about-developer-off", { state: "hidden" });
      assert.equal(await page.evaluate(() => JSON.parse(localStorage.getItem("quarn5/settings.json")).devel), false);
      await page.click('.vukla-dialog-footer [data-result="CLOSE"]');
      assert.equal(await page.$(".about-dialog"), null);
      assert.equal(await viewOffersStats(), false);
      // File > New Plan opens a new window of the page with a new plan.
      await page.click('.menu-bar-item[data-menu-id="file"]');
      const [popup] = await Promise.all([page.waitForEvent("popup"), page.click('.popup-menu [data-id="newPlan"]')]);
      assert.match(popup.url(), /index\.html#new$/);
      await popup.close();
    },
  },
  {
    name: "on the desktop without a native menu bar the page's own bar has Exit, which closes the window, and About lists the backups folder",
    async run(page, baseUrl) {
      await page.setViewportSize({ width: 1200, height: 800 });
      await startWithHost(page, baseUrl, {}, ["menu"]);
      const shell = (read) => page.evaluate(read);
      await page.click('.menu-bar-item[data-menu-id="quarn"]');
      await page.click('.popup-menu [data-id="about"]');
      await page.waitForSelector(".about-storage-row");
      const rows = await page.$$eval(".about-storage-row", (all) => all.map((row) => [row.querySelector("strong").textContent, row.querySelector("code").textContent]));
      const data = await shell(() => window.__fakeShell.folders.data);
      assert.deepEqual(rows.map(([title]) => title), ["Settings", "Backups", "Your own modules", "Your own vehicles"]);
      assert.equal(rows[1][1], `${data}/quarn5-backups`);
      await page.click('.about-storage-row:nth-child(3) .about-show-in-folder');
      assert.deepEqual(await shell(() => window.__fakeShell.opened.revealed), [`${data}/quarn5-backups`]);
      await page.click('.vukla-dialog-footer [data-result="CLOSE"]');
      await page.click('.menu-bar-item[data-menu-id="file"]');
      const file = await page.$$eval(".popup-menu .popup-menu-entry", (all) => all.map((row) => row.dataset.id));
      assert.equal(file.at(-1), "exitApplication");
      assert.equal(await page.textContent('.popup-menu [data-id="exitApplication"]'), "Exit");
      await page.click('.popup-menu [data-id="exitApplication"]');
      await page.waitForFunction(() => !window.__fakeShell.windows.has("main"));
    },
  },
  {
    name: "File > Plan Properties… sets the scale, author, licence and description in one undo step, the smallest curve radius reaches the editor, and the scale becomes the default of new plans",
    async run(page, baseUrl) {
      await start(page, baseUrl);
      const openProperties = async () => {
        await page.click('.menu-bar-item[data-menu-id="file"]');
        await page.click('.popup-menu [data-id="planProperties"]');
        await page.waitForSelector(".plan-properties-dialog");
        assert.equal(await dialogTitle(page), "Plan Properties");
        return page.evaluate(() => ({
          preset: document.querySelector(".plan-properties-scale").value,
          ratio: document.querySelector(".plan-properties-ratio").value,
          radius: document.querySelector(".plan-properties-radius").value,
          author: document.querySelector(".plan-properties-author").value,
          license: document.querySelector(".plan-properties-license").value,
          licenseLabel: document.querySelector(".plan-properties-license").selectedOptions[0].textContent,
          licenseLink: document.querySelector(".plan-properties-license-link").href,
        }));
      };
      const properties = () => page.evaluate(() => {
        const { editor } = window.quarn.frame;
        const stored = editor.model.existingProperties();
        return {
          scale: stored.scale(),
          author: stored.author(),
          license: stored.license(),
          description: stored.description().map((run) => run.text).join(""),
          radius: Math.round(editor.contextValue("minTrackRadius") * 10) / 10,
        };
      });
      const none = { license: "", licenseLabel: "All rights reserved", licenseLink: "https://creativecommons.org/" };
      assert.deepEqual(await openProperties(), { preset: "HO", ratio: "87.0", radius: "762.0", author: "", ...none });
      // The licence text opens in the system browser, after the question the settings ask for.
      await page.selectOption(".plan-properties-license", "cc-by");
      assert.equal(await page.$eval(".plan-properties-license-link", (link) => link.href), "https://creativecommons.org/licenses/by/4.0/");
      await page.click(".plan-properties-license-link");
      assert.equal(await dialogTitle(page), "Open external link?");
      await page.locator('.vukla-dialog-footer [data-result="CLOSE"]').last().click();
      assert.equal(await dialogTitle(page), "Plan Properties");
      // Typing the ratio of N picks its name, and the radius the plan does not store follows the scale.
      await page.click(".plan-properties-ratio", { clickCount: 3 });
      await page.keyboard.type("160");
      await page.keyboard.press("Tab");
      assert.equal(await page.$eval(".plan-properties-scale", (select) => select.value), "N");
      assert.equal(await page.$eval(".plan-properties-radius", (input) => input.value), "414.3");
      await page.click(".plan-properties-author");
      await page.keyboard.type("Ann");
      await page.click(".plan-properties-description .rich-text-box");
      await page.keyboard.type("Loop");
      await page.click('.vukla-dialog-footer [data-result="OK"]');
      assert.deepEqual(await properties(), { scale: 160, author: "Ann", license: "cc-by", description: "Loop", radius: 414.3 });
      assert.equal(await page.evaluate(() => JSON.parse(localStorage.getItem("quarn5/settings.json")).defaultPlanScale), 160);
      assert.deepEqual(await openProperties(), {
        preset: "N", ratio: "160.0", radius: "414.3", author: "Ann",
        license: "cc-by", licenseLabel: "CC BY 4.0", licenseLink: "https://creativecommons.org/licenses/by/4.0/",
      });
      await page.click('.vukla-dialog-footer [data-result="CLOSE"]');
      // One undo step takes every change back.
      await page.click(".plan-area canvas", { position: { x: 300, y: 300 } });
      await page.keyboard.press("Control+z");
      assert.deepEqual(await properties(), { scale: 87, author: "", license: "", description: "", radius: 762 });
    },
  },
  {
    name: "Tools > Environment… opens the environment window; turning on fog writes the plan's environment in one undo step, and Shift+E closes it",
    async run(page, baseUrl) {
      await start(page, baseUrl);
      await page.click('.menu-bar-item[data-menu-id="tools"]');
      await page.click('.popup-menu [data-id="showEnvironmentTool"]');
      await page.waitForSelector("#environment-tool .environment-tool");
      assert.equal(await page.textContent("#environment-tool .tool-window-title span"), "Environment");
      const sections = await page.$$eval("#environment-tool .collapsible-section-title", (titles) => titles.map((t) => t.textContent));
      assert.deepEqual(sections, ["Time and place", "Sun and moon light", "Ambient light", "Sky", "Fog", "3D background", "Exposure"]);
      const fog = () => page.evaluate(() => {
        const map = window.quarn.frame.editor.model.existingProperties()?.get("envCfg", "map")?.get("fog", "map");
        return map === undefined ? undefined : { enabled: map.get("enabled", "b"), start: map.get("start", "f") };
      });
      await page.click("#environment-fog .collapsible-section-header");
      assert.equal(await page.isVisible('[data-field="environment/fog-start"]'), false, "the fog's rows wait for the fog");
      await page.click('[data-field="environment/fog"]');
      assert.deepEqual(await fog(), { enabled: true, start: 20 });
      await page.click('[data-field="environment/fog-start"]', { clickCount: 3 });
      await page.keyboard.type("35");
      await page.keyboard.press("Enter");
      assert.deepEqual(await fog(), { enabled: true, start: 35 });
      assert.equal(await page.evaluate(() => JSON.parse(localStorage.getItem("quarn5/settings.json")).environmentOpenSections), "time,sun,fog");
      await page.click(".plan-area canvas", { position: { x: 300, y: 300 } });
      await page.keyboard.press("Control+z");
      assert.deepEqual(await fog(), { enabled: true, start: 20 });
      assert.equal(await page.inputValue('[data-field="environment/fog-start"]'), "20", "the window shows the plan's value again");
      await page.keyboard.press("Shift+E");
      await page.waitForSelector("#environment-tool", { state: "detached" });
    },
  },
  {
    name: "the environment window sets the clock to a typed date and time, runs it, stores it as the plan's start, and All settings shows the advanced rows",
    async run(page, baseUrl) {
      await start(page, baseUrl);
      await page.click('.menu-bar-item[data-menu-id="tools"]');
      await page.click('.popup-menu [data-id="showEnvironmentTool"]');
      await page.waitForSelector("#environment-tool .environment-tool");
      await page.selectOption('[data-field="environment/clock"]', "fixed");
      for (const [field, text] of [["date", "2025-12-24"], ["time", "18:30:00"]]) {
        await page.click(`[data-field="environment/${field}"]`, { clickCount: 3 });
        await page.keyboard.type(text);
        await page.keyboard.press("Enter");
      }
      assert.equal(await page.inputValue('[data-field="environment/date"]'), "2025-12-24");
      assert.equal(await page.isVisible(".sim-clock-display"), false, "a fixed clock shows no clock display");
      await page.click('[data-field="environment/follow-simulation"]');
      await page.waitForFunction(() => /(18|06):3\d/.test(document.querySelector(".sim-clock-display")?.textContent ?? ""));
      assert.equal(await page.inputValue('[data-field="environment/clock"]'), "running", "a running clock is the custom clock");
      await page.click('[data-field="environment/store-start"]');
      const stored = await page.evaluate(() => {
        const map = window.quarn.frame.editor.model.existingProperties()?.get("animationCfg", "map");
        return map === undefined ? undefined : { mode: map.get("clockMode", "s"), time: map.get("timeMs", "f") };
      });
      assert.equal(stored.mode, "running");
      assert.equal(new Date(stored.time).getDate(), 24, "the stored start is the clock's day");
      assert.equal(await page.isVisible('[data-field="environment/height-asl"]'), false);
      await page.click('[data-field="environment/all-settings"]');
      assert.equal(await page.isVisible('[data-field="environment/height-asl"]'), true, "All settings shows the height above sea level");
      assert.match(await page.textContent('[data-field="environment/sun-now"]'), /^Azimuth \d+\.\d°, Altitude -?\d+\.\d°$/);
    },
  },
  {
    name: "Edit > Edit Workplane… raises the work plane to a typed height on OK, shows its equation, and Close keeps the plane",
    async run(page, baseUrl) {
      await start(page, baseUrl);
      const openEditor = async () => {
        await page.click('.menu-bar-item[data-menu-id="edit"]');
        await page.click('.popup-menu [data-id="editWorkPlane"]');
        await page.waitForSelector(".workplane-editor");
        assert.equal(await dialogTitle(page), "Workplane editor");
      };
      const workPlane = () => page.evaluate(() => {
        const plane = window.quarn.frame.editor.workPlaneValue;
        return [plane.normal.x, plane.normal.y, plane.normal.z, plane.offset];
      });
      await openEditor();
      assert.equal(await page.textContent(".workplane-equation"), "+0.00x+0.00y+1.00z+0.00");
      await page.click('[data-field="height"]', { clickCount: 3 });
      await page.keyboard.type("10");
      await page.keyboard.press("Tab");
      assert.equal(await page.textContent(".workplane-equation"), "+0.00x+0.00y+1.00z-10.00");
      assert.equal(await page.isVisible('[data-field="origin-z"]'), false, "Advanced starts closed");
      await page.click("#workplane-advanced .collapsible-section-header");
      assert.equal(await page.inputValue('[data-field="origin-z"]'), "10.000");
      await page.click('.vukla-dialog-footer [data-result="OK"]');
      assert.deepEqual(await workPlane(), [0, 0, 1, 10]);
      await openEditor();
      assert.equal(await page.inputValue('[data-field="height"]'), "10.000", "the editor opens on the plane it set");
      await page.click('[data-field="height"]', { clickCount: 3 });
      await page.keyboard.type("50");
      await page.keyboard.press("Tab");
      await page.click('.vukla-dialog-footer [data-result="CLOSE"]');
      assert.deepEqual(await workPlane(), [0, 0, 1, 10]);
      // The normal's vector input: a typed x tilts the plane about its origin; the origin's fields are world coordinates.
      await openEditor();
      await page.click("#workplane-advanced .collapsible-section-header");
      const origin = page.locator(".vector-input:has([data-field='origin-x'])");
      assert.equal(await origin.locator(".vector-input-label").allTextContents().then((labels) => labels.join(" ")), "x y z");
      assert.equal(await origin.locator(".vector-input-frame").getAttribute("title"), "World coordinates");
      await page.click('[data-field="normal-x"]', { clickCount: 3 });
      await page.keyboard.type("1");
      await page.keyboard.press("Tab");
      assert.equal(await page.textContent(".workplane-equation"), "+0.71x+0.00y+0.71z-7.07");
      await page.click('.vukla-dialog-footer [data-result="CLOSE"]');
      assert.deepEqual(await workPlane(), [0, 0, 1, 10]);
    },
  },
  {
    name: "the input overlay follows its setting: keys held and the clicked entry's name show, Ctrl+Shift+I hides it",
    async run(page, baseUrl) {
      await page.addInitScript(() => localStorage.setItem("quarn5/settings.json", '{"openModuleDialogAtStart": false, "disableAllTrainings": true, "devel": true, "showInputOverlay": true}'));
      await start(page, baseUrl);
      await page.waitForSelector(".input-overlay-container");
      await page.click(".plan-area canvas", { position: { x: 300, y: 300 } });
      // Both keys stay held while checked: a released key shows only for a while, which a slow machine can outlast.
      await page.keyboard.down("Control");
      await page.keyboard.down("ArrowLeft");
      const keys = () => page.$$eval('.input-overlay-device[data-type="keyboard"] .input-overlay-key', (all) => all.map((k) => k.textContent));
      assert.deepEqual(await keys(), ["Ctrl", "←"]);
      await page.keyboard.up("Control");
      assert.deepEqual(await keys(), ["←"]);
      await page.keyboard.up("ArrowLeft");
      await page.click('.menu-bar-item[data-menu-id="help"]');
      assert.equal(await page.textContent('.input-overlay-device[data-type="mouse"] .input-overlay-label'), "Help");
      await page.keyboard.press("Escape");
      await page.keyboard.press("Control+Shift+I");
      await page.waitForSelector(".input-overlay-container", { state: "detached" });
    },
  },
  {
    name: "an input overlay script that cannot be loaded says so and turns its setting off",
    async run(page, baseUrl) {
      await page.route("**/input-overlay.js", (route) => route.abort());
      await page.addInitScript(() => localStorage.setItem("quarn5/settings.json", '{"openModuleDialogAtStart": false, "disableAllTrainings": true, "devel": true, "showInputOverlay": true}'));
      await start(page, baseUrl);
      await page.locator(".toast-text", { hasText: "The input overlay could not be loaded" }).waitFor();
      await page.waitForFunction(() => JSON.parse(localStorage.getItem("quarn5/settings.json") ?? "{}").showInputOverlay !== true);
      assert.equal(await page.$(".input-overlay-container"), null);
    },
  },
  {
    name: "with developer features View > Renderer stats… shows the renderer's statistics and Add Text adds a text box that is drawn and edited in place from its context menu",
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
      // Add Text asks for the text; a text box hangs at the pointer and is dropped with a click, drawn in the plan.
      const canvas = await page.locator(".plan-view canvas").first().boundingBox();
      const empty = await page.locator(".plan-view canvas").first().screenshot();
      await page.click(".vertical-left-toolbar .add-text");
      await page.fill(".prompt-input", "Station");
      await page.keyboard.press("Enter");
      await page.mouse.move(canvas.x + canvas.width / 2, canvas.y + canvas.height / 2, { steps: 5 });
      await page.mouse.click(canvas.x + canvas.width / 2, canvas.y + canvas.height / 2);
      const boxes = () =>
        page.evaluate(() =>
          window.quarn.frame.editor.model.elements
            .filter((e) => e.type === "Text" || e.type === "TextRect")
            .map((e) => [e.type, e.richText().plainString().replace(/\n$/, ""), e.width > 0 && e.height > 0]),
        );
      assert.deepEqual(await boxes(), [["TextRect", "Station", true]]);
      await page.mouse.move(canvas.x + 20, canvas.y + 20);
      await page.waitForTimeout(100);
      assert.ok(!empty.equals(await page.locator(".plan-view canvas").first().screenshot()), "the text is drawn");
      // Its context menu edits it in place: the words typed replace the selected text, Escape keeps them (one undo step).
      const middle = await page.evaluate(() => {
        const { editor, view } = window.quarn.frame;
        const box = editor.model.elements.find((e) => e.type === "TextRect");
        const rect = view.pointer.canvas.getBoundingClientRect();
        const screen = editor.worldToScreen(box.worldTransform(true).applyToPoint({ x: box.width / 2, y: box.height / 2, z: 0 }));
        const ratio = window.devicePixelRatio || 1;
        return { x: rect.left + screen.x / ratio, y: rect.top + (view.pointer.canvas.height - screen.y) / ratio };
      });
      await page.mouse.click(middle.x, middle.y, { button: "right" });
      await page.click('.popup-menu [data-id="edit-text"]');
      await page.waitForSelector(".text-rect-editor");
      // Edit > Select All from the menu bar selects the text of the open box (the box stays open).
      await page.keyboard.press("End");
      await page.click('.menu-bar-item[data-menu-id="edit"]');
      await page.click('.popup-menu [data-id="selectAll"]');
      assert.ok(await page.isVisible(".text-rect-editor"));
      await page.keyboard.type("Halt");
      await page.keyboard.press("Escape");
      await page.waitForFunction(() => document.querySelector(".text-rect-editor") === null);
      assert.deepEqual(await boxes(), [["TextRect", "Halt", true]]);
      await page.keyboard.press("Control+z");
      assert.deepEqual(await boxes(), [["TextRect", "Station", true]]);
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
      await expectGolden(page, ".vukla-dialog:has(.settings-dialog)", "editor", "settings_dialog", "testdata", "settings_dialog.png");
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
