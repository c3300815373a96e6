// Terrain blocks in chromium with real input only: Insert > Scenery > "Add
// Terrain…" hangs a block at the pointer, a click drops it and the plan view
// draws its outline and contours; the saved plan holds its height grid.
import assert from "node:assert/strict";
import { canvasBox } from "./mesh_solids.browser.mjs";
import { startWithHost } from "./page_helpers.mjs";

/** The drawn pixels in a square around the point, as a buffer. */
const around = (page, at, half = 40) => page.screenshot({ clip: { x: at.x - half, y: at.y - half, width: 2 * half, height: 2 * half } });

/** Waits until the pixels around the point differ from `before`. */
async function waitForChange(page, at, before) {
  for (let i = 0; i < 40; i++) {
    if (!before.equals(await around(page, at))) return true;
    await page.waitForTimeout(50);
  }
  return false;
}

/** Insert > Scenery > Add Terrain…, dropped with a click at the point. */
export async function dropTerrain(page, at) {
  await page.click('.menu-bar-item[data-menu-id="insert"]');
  await page.click('.popup-menu [data-id="scenery"]');
  await page.click('.popup-menu [data-id="add-terrain"]');
  await page.mouse.move(at.x + 10, at.y + 10, { steps: 3 });
  await page.mouse.move(at.x, at.y, { steps: 3 });
  await page.mouse.click(at.x, at.y);
}

/** Ctrl+S into the path the fake host's save dialog answers; the saved text. */
export async function savePlan(page, path) {
  await page.evaluate((path) => window.__fakeShell.dialogAnswers.save.push(path), path);
  await page.keyboard.press("Control+s");
  await page.waitForFunction((path) => window.__fakeShell.files.files.has(path), path);
  return page.evaluate((path) => new TextDecoder().decode(window.__fakeShell.files.files.get(path)), path);
}

const terrains = (page) =>
  page.evaluate(() => window.quarn.frame.editor.model.elements.filter((e) => e.type === "ParametricTerrain").map((e) => ({ id: e.id, palette: e.parameters.get("surfacePalette", "enum") })));

export const tests = [
  {
    name: "Insert > Scenery > Add Terrain… drops an alpine terrain block with a click; the plan view draws it and the saved plan holds its 64x64 grid",
    async run(page, baseUrl) {
      const errors = await startWithHost(page, baseUrl, {}, ["menu"]);
      const view = await canvasBox(page);
      const at = { x: view.x, y: view.y };
      const before = await around(page, at);
      await dropTerrain(page, at);
      assert.ok(await waitForChange(page, at, before), "the terrain is drawn where it was dropped");
      const placed = await terrains(page);
      assert.equal(placed.length, 1);
      assert.equal(placed[0].palette, "alpine");
      const saved = await savePlan(page, "/home/user/Documents/hills.qzf");
      assert.match(saved, /id="heightsRes"[^>]*value="64x64"|value="64x64"[^>]*id="heightsRes"/);
      assert.deepEqual(errors, []);
    },
  },
];
