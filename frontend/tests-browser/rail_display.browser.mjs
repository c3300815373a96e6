// The rail display in headless chromium with real input: two pieces laid from
// the quick-pick bar are selected, their context menu's "Edit Rail Display…"
// opens "Rail display" on what they share; the answer changes both in one
// undo step and, kept for new track, the next piece laid gets it. "Display
// Settings" from View > "Display overrides…": a preset applies at once, Close
// puts the overrides back, OK keeps them (stored, marked "overridden" in the
// rail display dialog) and the next start restores them.
import assert from "node:assert/strict";
import { dragFromQuickPick, pieces } from "./main_road.browser.mjs";
import { startWithHost as startUnderHost } from "./page_helpers.mjs";

const STRAIGHT = "QH 2230 Straight 230 mm";
const DATA = "/home/user/.local/share/quarn5";
/** Starts under the fake host without a native menu bar (the page shows its own), with the quick-pick bar shown. */
async function startWithHost(page, baseUrl, files = {}) {
  await page.setViewportSize({ width: 1200, height: 800 });
  const errors = await startUnderHost(page, baseUrl, files, ["menu"]);
  await page.waitForSelector(".quick-pick-cell");
  return errors;
}
const dialogTitle = (page) => page.locator(".vukla-dialog-title").last().textContent();
const bitsOfPieces = (page) => page.evaluate(() => window.quarn.frame.editor.model.elements.filter((e) => e.type === "RefExt").map((p) => p.displayBits));
/** A text file the page wrote into the fake host's file system, once it is there. */
async function writtenText(page, path) {
  await page.waitForFunction((p) => window.__fakeShell.files.files.has(p), path);
  return page.evaluate((p) => new TextDecoder().decode(window.__fakeShell.files.files.get(p)), path);
}
const overrides = (page) => page.evaluate(() => window.quarn.frame.railDisplayOverrides);

/** Picks the entry of a closed select by its value with the arrow keys. */
async function choose(page, field, value) {
  const select = page.locator(`.vukla-dialog select[data-field="${field}"]`);
  await select.focus();
  const values = await select.evaluate((s) => [...s.options].map((o) => o.value));
  const steps = values.indexOf(value) - values.indexOf(await select.inputValue());
  for (let i = 0; i < Math.abs(steps); i++) await page.keyboard.press(steps > 0 ? "ArrowDown" : "ArrowUp");
  assert.equal(await select.inputValue(), value, `${field} is ${value}`);
}

async function layTwo(page) {
  const canvas = await page.locator(".plan-view canvas").first().boundingBox();
  await dragFromQuickPick(page, STRAIGHT, { x: canvas.x + canvas.width * 0.3, y: canvas.y + canvas.height * 0.5 });
  await dragFromQuickPick(page, STRAIGHT, { x: canvas.x + canvas.width * 0.3, y: canvas.y + canvas.height * 0.8 });
  assert.equal((await pieces(page)).length, 2);
  return canvas;
}

/** The client point in the middle of a piece. */
async function middleOf(page, index) {
  const piece = (await pieces(page))[index];
  const [a, b] = piece.connectors;
  return { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 };
}

async function openRailDisplay(page) {
  const at = await middleOf(page, 0);
  await page.mouse.click(at.x, at.y, { button: "right" });
  await page.click('.popup-menu [data-id="edit-rail-display"]');
  await page.waitForSelector(".rail-display-dialog");
  assert.equal(await dialogTitle(page), "Rail display");
}

export const tests = [
  {
    name: "Edit Rail Display… changes the selected pieces in one undo step and, kept for new track, the next piece laid",
    async run(page, baseUrl) {
      const errors = await startWithHost(page, baseUrl);
      const canvas = await layTwo(page);
      const laid = await bitsOfPieces(page);
      assert.deepEqual(laid, [108 | 256, 108 | 256], "new pieces start with rusty rails");
      await page.mouse.click(canvas.x + 20, canvas.y + 20);
      await page.keyboard.press("Control+a");
      await openRailDisplay(page);
      assert.equal(await page.inputValue('.vukla-dialog select[data-field="centerLine"]'), "off", "both pieces lack the centre line");
      assert.equal(await page.inputValue('.vukla-dialog input[data-field="textHeight"]'), "30");
      assert.equal(await page.locator(".rail-display-overridden").count(), 0, "no overrides yet");
      await choose(page, "centerLine", "on");
      await choose(page, "sleepers", "on");
      await choose(page, "showElementName", "long");
      await page.click(".rail-display-for-new");
      await page.click('.vukla-dialog-footer [data-result="OK"]');
      const changed = 108 | 256 | 1 | 16;
      assert.deepEqual(await bitsOfPieces(page), [changed, changed]);
      assert.deepEqual(await page.evaluate(() => window.quarn.frame.editor.model.elements.filter((e) => e.type === "RefExt").map((p) => p.nameShown)), [2, 2]);
      // Undo takes both back at once.
      await page.mouse.click(canvas.x + 20, canvas.y + 20);
      await page.keyboard.press("Control+z");
      assert.deepEqual(await bitsOfPieces(page), laid);
      // The answer is kept for new track.
      await dragFromQuickPick(page, STRAIGHT, { x: canvas.x + canvas.width * 0.6, y: canvas.y + canvas.height * 0.3 });
      const after = await bitsOfPieces(page);
      assert.equal(after.length, 3);
      assert.equal(after[2], changed, "the new piece gets the dialog's choices");
      const stored = await writtenText(page, `${DATA}/user-files/rail-display/@new-elements`);
      assert.equal(JSON.parse(stored).centerLine, true);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "Display Settings applies a preset at once, Close puts the overrides back, OK keeps them and the next start restores them",
    async run(page, baseUrl) {
      await startWithHost(page, baseUrl);
      await layTwo(page);
      const openSettings = async () => {
        await page.click('.menu-bar-item[data-menu-id="view"]');
        await page.click('.popup-menu [data-id="showDisplayOverrides"]');
        await page.waitForSelector(".display-overrides-dialog");
        assert.equal(await dialogTitle(page), "Display Settings");
      };
      await openSettings();
      assert.equal(await page.inputValue(".display-presets"), "none");
      const presets = page.locator(".display-presets");
      await presets.focus();
      await page.keyboard.press("ArrowDown");
      assert.equal((await overrides(page)).showElementName, "short", "Print applies at once");
      assert.equal(await page.inputValue('.vukla-dialog select[data-field="sleepers"]'), "off");
      await choose(page, "sleepers", "on");
      assert.equal(await presets.locator("option:checked").textContent(), "Print (modified)");
      await page.click('.vukla-dialog-footer [data-result="CLOSE"]');
      assert.deepEqual(await overrides(page), {}, "Close puts back the overrides from before");
      await openSettings();
      await choose(page, "centerLine", "on");
      assert.equal(await presets.locator("option:checked").textContent(), "No overrides (modified)");
      await page.click('.vukla-dialog-footer [data-result="OK"]');
      assert.deepEqual(await overrides(page), { centerLine: true });
      // The rail display dialog marks the overridden choice.
      await page.keyboard.press("Control+a");
      await openRailDisplay(page);
      const marked = await page.$$eval(".rail-display-overridden", (marks) => marks.map((m) => m.closest(".rail-display-row").querySelector("select").dataset.field));
      assert.deepEqual(marked, ["centerLine"]);
      await page.keyboard.press("Escape");
      const stored = await writtenText(page, `${DATA}/user-files/display-overrides/@last`);
      // A new start with that record restores the overrides.
      const next = await page.context().newPage();
      await startWithHost(next, baseUrl, { [`${DATA}/user-files/display-overrides/@last`]: stored });
      await next.waitForFunction(() => window.quarn.frame.railDisplayOverrides.centerLine === true);
      await next.close();
    },
  },
];
