// Ground following with real mouse input in the plan view: a shape dragged
// onto a box comes to rest on the box's top (a box by its base, a sphere by
// its radius below its centre), read back from the saved plan.
import assert from "node:assert/strict";
import { drag, insertBox, insertSphere, canvasBox } from "./mesh_solids.browser.mjs";
import { probe, startWithHost } from "./page_helpers.mjs";

const PLAN_PATH = "/home/user/plans/ground.qzf";

/** The saved plan's solids, in the order they were added: type and position. */
async function savedSolids(page) {
  await page.evaluate((path) => window.__fakeShell.dialogAnswers.save.push(path), PLAN_PATH);
  await page.click(".toolbar-save");
  await page.waitForFunction(() => window.__quarn_state().modified === false).catch(async (error) => {
    throw new Error(`${error.message}: ${JSON.stringify(await probe(page))}`);
  });
  const text = await page.evaluate((p) => new TextDecoder().decode(window.__fakeShell.files.files.get(p)), PLAN_PATH);
  return [...text.matchAll(/<SolidPrimitive\b[^>]*>/g)].map(([tag]) => ({ tag, pos: (/\spos="([^"]*)"/.exec(tag)?.[1] ?? "0,0,0").split(",").map(Number) }));
}

export const tests = [
  {
    name: "a box and a sphere dragged onto a box rest on its top: the box by its base, the sphere by its radius",
    async run(page, baseUrl) {
      // The plans folder exists with a file in it.
      const errors = await startWithHost(page, baseUrl, { "/home/user/plans/notes.txt": "" });
      const view = await canvasBox(page);
      const table = { x: view.x, y: view.y };
      // A box stands on its corner where it is dropped and reaches right and up on the screen: the shapes start left of it.
      const crateAt = { x: view.x - view.width * 0.3, y: view.y };
      const ballAt = { x: view.x - view.width * 0.3, y: view.y + view.height * 0.25 };
      // The sphere first: the shape dialog keeps the last kind chosen.
      await insertSphere(page, 1000, ballAt);
      await insertBox(page, { sizeX: 20000, sizeY: 20000, sizeZ: 4000 }, table);
      await insertBox(page, { sizeX: 2000, sizeY: 2000, sizeZ: 2000 }, crateAt);
      assert.equal((await probe(page)).types.SolidPrimitive, 3);
      const before = await savedSolids(page);
      // The shapes stand on the ground plane where they were dropped.
      const [ballBefore, tableBefore, crateBefore] = before;
      assert.ok(Math.abs(crateBefore.pos[2] - tableBefore.pos[2]) < 1e-6, JSON.stringify(before));

      await drag(page, crateAt, { x: table.x + 40, y: table.y - 40 });
      await page.keyboard.press("Escape");
      await page.mouse.click(ballAt.x, ballAt.y);
      await page.waitForTimeout(600);
      assert.equal((await probe(page)).selectionCount, 1, "a click selects the sphere");
      await drag(page, ballAt, { x: table.x + 120, y: table.y - 60 });
      const after = await savedSolids(page);
      const [ballAfter, tableAfter, crateAfter] = after;
      // The table's height in plan units: the crate's rise. The sphere rises by the same, keeping its radius below its centre.
      const height = crateAfter.pos[2] - crateBefore.pos[2];
      assert.ok(height > 1, `the crate rose onto the table: ${JSON.stringify(after)}`);
      assert.deepEqual(tableAfter.pos, tableBefore.pos, "the table stays");
      assert.ok(Math.abs(ballAfter.pos[2] - ballBefore.pos[2] - height) < 1e-6, `the sphere rests on the table's top: ${JSON.stringify([ballBefore, ballAfter, height])}`);
      assert.deepEqual(errors, []);
    },
  },
];
