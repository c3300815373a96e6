// The scale tool in headless chromium with real input: a box from "Add 3D
// shape…" is selected, its context menu's "Scale…" opens "Scale elements";
// a factor of 2 about the box centre doubles its sizes and keeps its centre,
// as the saved plan shows, and one Ctrl+Z takes it back; with the anchor
// point selector's keys stepped to the lowest corner, that corner stays.
import assert from "node:assert/strict";
import { canvasBox, insertBox } from "./mesh_solids.browser.mjs";
import { probe, startWithHost } from "./page_helpers.mjs";

const PLAN_PATH = "/home/user/plans/scaled.qzf";

/** The saved plan's only box: its position and sizes. */
async function savedBox(page) {
  await page.evaluate((path) => window.__fakeShell.dialogAnswers.save.push(path), PLAN_PATH);
  await page.click(".toolbar-save");
  await page.waitForFunction(() => window.__quarn_state().modified === false);
  const text = await page.evaluate((p) => new TextDecoder().decode(window.__fakeShell.files.files.get(p)), PLAN_PATH);
  const boxes = [...text.matchAll(/<SolidPrimitive\b[\s\S]*?<\/SolidPrimitive>/g)].map(([element]) => element);
  assert.equal(boxes.length, 1, text);
  const box = boxes[0];
  const size = (name) => Number(new RegExp(`"${name}"[^>]*?\\sv(?:alue)?="([^"]*)"`).exec(box)?.[1]);
  return { pos: (/\spos="([^"]*)"/.exec(box)?.[1] ?? "0,0,0").split(",").map(Number), sizes: ["sizeX", "sizeY", "sizeZ"].map(size), box };
}

const near = (a, b) => Math.abs(a - b) < 1e-6;

/** The context menu of the selected box, then "Scale…". */
async function openScaleDialog(page, view) {
  await page.mouse.click(view.x, view.y, { button: "right" });
  await page.click('.popup-menu [data-id="scale_elements"]');
  await page.waitForSelector(".scale-tool-dialog");
  assert.equal(await page.locator(".vukla-dialog-title").last().textContent(), "Scale elements");
}

export const tests = [
  {
    name: "Scale… doubles a selected box about its centre in the saved plan, one Ctrl+Z takes it back, and the anchor selector's keys choose its lowest corner",
    async run(page, baseUrl) {
      const errors = await startWithHost(page, baseUrl, { "/home/user/plans/notes.txt": "" });
      const view = await canvasBox(page);
      await insertBox(page, { sizeX: 2000, sizeY: 2000, sizeZ: 2000 }, { x: view.x, y: view.y });
      const before = await savedBox(page);
      assert.deepEqual(before.sizes, [2000, 2000, 2000], before.box);
      await page.keyboard.press("Escape");
      await page.mouse.click(view.x, view.y);
      await page.waitForTimeout(300);
      assert.equal((await probe(page)).selectionCount, 1, "a click selects the box");
      await openScaleDialog(page, view);
      const selector = await page.locator(".scale-tool-anchor").boundingBox();
      assert.deepEqual([selector.width, selector.height], [130, 130], "a box standing high gets the 3-D selector");
      await page.fill(".scale-tool-factor", "2");
      await page.click('.vukla-dialog-footer [data-result="OK"]');
      const after = await savedBox(page);
      assert.deepEqual(after.sizes, [4000, 4000, 4000], after.box);
      // The box stands on its origin and is centred on it across: the centre stays where the origin rises by half the height below it.
      const halfHeight = before.pos[2] - after.pos[2];
      assert.ok(near(after.pos[0], before.pos[0]) && near(after.pos[1], before.pos[1]) && halfHeight > 0, JSON.stringify([before.pos, after.pos]));
      await page.mouse.click(view.x - view.width * 0.4, view.y - view.height * 0.4);
      await page.keyboard.press("Control+z");
      const undone = await savedBox(page);
      assert.deepEqual([undone.sizes, undone.pos], [before.sizes, before.pos]);
      // A click on the selector's middle keeps the box centre; Left, Down and PageDown step to the lowest corner.
      await page.mouse.click(view.x, view.y);
      await openScaleDialog(page, view);
      const grid = await page.locator(".scale-tool-anchor").boundingBox();
      await page.mouse.click(grid.x + grid.width / 2, grid.y + grid.height / 2);
      for (const key of ["ArrowLeft", "ArrowDown", "PageDown"]) await page.keyboard.press(key);
      await page.fill(".scale-tool-factor", "2");
      await page.click('.vukla-dialog-footer [data-result="OK"]');
      const cornered = await savedBox(page);
      assert.deepEqual(cornered.sizes, [4000, 4000, 4000], cornered.box);
      const moved = [0, 1, 2].map((axis) => cornered.pos[axis] - before.pos[axis]);
      // The cube's half side in the plan is the half height found above: its origin moves by that across, and not up.
      assert.ok(near(moved[0], halfHeight) && near(moved[1], halfHeight) && near(moved[2], 0), `the corner at the lowest x, y and z stays (moved by ${moved}, half side ${halfHeight})`);
      assert.deepEqual(errors, []);
    },
  },
];
