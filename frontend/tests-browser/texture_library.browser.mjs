// The plan's texture library in chromium with real input only: a plan whose
// `Lib` container holds a `Texture` record (a 2 x 3 PNG) opened through Load
// registers it with the texture manager, so View > Renderer stats… (a
// developer entry) lists it as a loaded user texture; a record holding a
// network address is not loaded.
import assert from "node:assert/strict";
import { flatPng, openThroughChooser, startPage } from "./page_helpers.mjs";

const PICTURE = `data:image/png;base64,${flatPng(2, 3, [200, 40, 30]).toString("base64")}`;
const PLAN = `<?xml version="1.0" encoding="UTF-8"?>
<Plan version="5"><Lib id="Lib"><Texture id="bark" name="bark" width="2" height="3" dataUrl="${PICTURE}"/><Texture id="far" name="far" dataUrl="https://example.com/far.png"/></Lib></Plan>`;

export const tests = [
  {
    name: "a plan's texture record is registered when the plan is opened: Renderer stats… lists it at its size, a record with a network address is left out",
    async run(page, baseUrl) {
      await page.addInitScript(() => localStorage.setItem("quarn5/settings.json", '{"openModuleDialogAtStart": false, "disableAllTrainings": true, "devel": true}'));
      const errors = await startPage(page, baseUrl);
      await openThroughChooser(page, "textures.qzf", Buffer.from(PLAN));
      await page.waitForFunction(() => document.title === "Quarn - textures.qzf");
      const statsLines = async () => {
        await page.click('.menu-bar-item[data-menu-id="view"]');
        await page.click('.popup-menu [data-id="showRenderstats"]');
        await page.waitForSelector(".renderer-stats");
        const lines = await page.$$eval(".renderer-stats summary, .renderer-stats li", (items) => items.map((i) => i.textContent));
        await page.click('.vukla-dialog-footer [data-result="CLOSE"]');
        return lines;
      };
      // The picture loads asynchronously: look again until its size is known (bounded).
      let lines = [];
      for (let round = 0; round < 20 && !lines.some((l) => /^bark 2x3/.test(l)); round++) lines = await statsLines();
      assert.ok(lines.some((l) => /^bark 2x3/.test(l)), lines.join("\n"));
      assert.ok(!lines.some((l) => /^far /.test(l)), lines.join("\n"));
      assert.deepEqual(errors, []);
    },
  },
];
