// An older plan's scenery in the window: the small version-4 plan of
// objects/types/testdata opened through Load shows its generated buildings,
// billboard tree and pole as buildings, a tree and a mast (the building edited
// by hand stays as it was), and File > Export > Version 4… writes them back as
// the same old elements.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { openThroughChooser, probe, startPage } from "./page_helpers.mjs";

const FIXTURE = readFileSync(new URL("../objects/types/testdata/legacy_scenery.qzf", import.meta.url), "latin1");
/** An old element of a plan text with blanks folded and the texture repeat left out (one fixture building's does not parse and is written back as 100). */
const oldElement = (text, pattern) => text.match(pattern)?.[0].replace(/\s+/g, " ").replace(/ vdl="[^"]*"/, "");

export const tests = [
  {
    name: "an older plan's buildings, tree and pole open as parametric objects and export as they were",
    async run(page, baseUrl) {
      const errors = await startPage(page, baseUrl);
      await openThroughChooser(page, "scenery.qzf", Buffer.from(FIXTURE, "latin1"));
      await page.waitForFunction(() => document.title === "Quarn - scenery.qzf");
      const { types } = await probe(page);
      assert.deepEqual([types.PropBuilding, types.Building, types.PropTree, types.PropPole, types.Pole, types.BillboardTree], [2, 1, 1, 1, undefined, undefined], JSON.stringify(types));

      await page.click('.menu-bar-item[data-menu-id="file"]');
      await page.click('.popup-menu [data-id="file-export"]');
      await page.click('.popup-menu [data-id="exportVersion4"]');
      const dialog = page.locator(".vukla-dialog", { has: page.locator(".vukla-dialog-title", { hasText: "Export Version 4" }) });
      const [download] = await Promise.all([page.waitForEvent("download"), dialog.locator('button[data-result="OK"]').click()]);
      const text = readFileSync(await download.path()).toString("latin1");
      for (const pattern of [/<Building name="11"[\s\S]*?<\/Building>/, /<Building name="12"[\s\S]*?<\/Building>/, /<Pole [^>]*>/]) {
        assert.equal(oldElement(text, pattern), oldElement(FIXTURE, pattern));
      }
      assert.match(text, /<BillboardTree name="14"[^>]* fillcolor="2f7f2f" tex="oak" seg="4" r="3" h="10"\/>/);
      assert.deepEqual(errors, []);
    },
  },
];
