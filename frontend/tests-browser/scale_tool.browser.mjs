// The scale tool in headless chromium with real input: a box from "Add 3D
// shape…" is selected, its context menu's "Scale…" opens "Scale elements";
// a factor of 2 about the box centre doubles its sizes and keeps its centre,
// as the saved plan shows, and one Ctrl+Z takes it back.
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

export const tests = [
  {
    name: "Scale… doubles a selected box about its centre in the saved plan, and one Ctrl+Z takes it back",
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
      await page.mouse.click(view.x, view.y, { button: "right" });
      await page.click('.popup-menu [data-id="scale_elements"]');
      await page.waitForSelector(".scale-tool-dialog");
      assert.equal(await page.locator(".vukla-dialog-title").last().textContent(), "Scale elements");
      assert.equal(await page.inputValue(".scale-tool-anchor"), "0.5,0.5,0.5", "the box centre is chosen at first");
      assert.equal(await page.locator(".scale-tool-anchor option").count(), 28, "a box standing high offers 27 box points and its origin");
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
      assert.deepEqual(errors, []);
    },
  },
];
