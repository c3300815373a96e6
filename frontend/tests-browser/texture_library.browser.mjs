// The plan's texture library in chromium with real input only: a plan whose
// `Lib` container holds a `Texture` record (a 2 x 3 PNG) opened through Load
// registers it with the texture manager, so View > Renderer stats… (a
// developer entry) lists it as a loaded user texture; a record holding a
// network address is not loaded. File > Save writes the records of the
// textures the plan uses, in `Lib` and at top level, and drops an unused one;
// the saved plan opened and saved again keeps them. Edit > Copy carries the
// records of the copied elements' textures; pasting a copy whose "bark" is
// another picture replaces the user texture, says so, and the next save
// writes the new picture.
import assert from "node:assert/strict";
import { flatPng, openThroughChooser, startPage, startWithHost } from "./page_helpers.mjs";

const PICTURE = `data:image/png;base64,${flatPng(2, 3, [200, 40, 30]).toString("base64")}`;
const PLAN = `<?xml version="1.0" encoding="UTF-8"?>
<Plan version="5"><Lib id="Lib"><Texture id="bark" name="bark" width="2" height="3" dataUrl="${PICTURE}"/><Texture id="far" name="far" dataUrl="https://example.com/far.png"/></Lib></Plan>`;

const MOSS = `data:image/png;base64,${flatPng(4, 1, [40, 160, 30]).toString("base64")}`;
const TRI = (id, texture) => `<Tri id="${id}" a="0,0,0" b="100,0,0" c="0,100,0" tex="${texture}" auv="0,0" buv="1,0" cuv="0,1"/>`;
const USED_PLAN = `<?xml version="1.0" encoding="UTF-8"?>
<Plan version="5"><Lib id="Lib"><Texture id="bark" name="bark" width="2" height="3" dataUrl="${PICTURE}"/><Texture id="old" name="old" width="2" height="3" dataUrl="${PICTURE}"/></Lib><Texture id="moss" name="moss" width="4" height="1" dataUrl="${MOSS}"/>${TRI("t1", "bark")}${TRI("t2", "moss")}</Plan>`;
const PLAN_PATH = "/home/user/plans/textures.qzf";

/** The `Texture` records of a plan's text without their ids, in document order. */
const records = (text) => [...text.matchAll(/<Texture [^>]*>/g)].map((match) => match[0].replace(/ id="[^"]*"/, ""));

/** Opens the plan at PLAN_PATH with Load, saves it with File > Save and answers the saved text. */
async function openAndSave(page, baseUrl, text) {
  const errors = await startWithHost(page, baseUrl, { [PLAN_PATH]: text });
  await page.evaluate((path) => window.__fakeShell.dialogAnswers.open.push(path), PLAN_PATH);
  await page.click(".toolbar-load");
  await page.waitForFunction(() => document.title === "Quarn - textures.qzf");
  const written = () => page.evaluate((path) => window.__fakeShell.files.files.get(path)?.length ?? 0, PLAN_PATH);
  const before = await written();
  await page.evaluate((path) => window.__fakeShell.files.files.delete(path), PLAN_PATH);
  // File > Save of the shell's native menu, through the page's stand-in of the shell.
  await page.evaluate(() => window.__fakeShell.clickMenu("saveCurrent"));
  await page.waitForFunction((path) => window.__fakeShell.files.files.has(path), PLAN_PATH, { timeout: 20000 });
  assert.ok(before > 0);
  const saved = await page.evaluate((path) => new TextDecoder().decode(window.__fakeShell.files.files.get(path)), PLAN_PATH);
  assert.deepEqual(errors, []);
  return saved;
}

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
  {
    name: "File > Save writes the texture records the plan uses, in Lib and at top level, drops an unused one, and the plan saved again keeps them; Edit > Copy carries them, a paste of another picture of bark replaces it and says so",
    async run(page, baseUrl) {
      const saved = await openAndSave(page, baseUrl, USED_PLAN);
      const expected = [`<Texture name="bark" width="2" height="3" dataUrl="${PICTURE}"/>`, `<Texture name="moss" width="4" height="1" dataUrl="${MOSS}"/>`];
      assert.deepEqual(records(saved), expected);
      await page.evaluate(() => window.__fakeShell.clickMenu("selectAll"));
      await page.evaluate(() => window.__fakeShell.clickMenu("copy"));
      await page.waitForFunction(() => (window.__fakeShell.clipboard?.text ?? "").startsWith("["));
      const copied = JSON.parse(await page.evaluate(() => window.__fakeShell.clipboard.text));
      const lib = copied.find((record) => record._type === "Lib");
      assert.deepEqual(
        lib._items.map(({ id, name, dataUrl }) => [id, name, dataUrl]),
        [
          ["bark", "bark", PICTURE],
          ["moss", "moss", MOSS],
        ],
      );
      await page.close();
      const second = await page.context().newPage();
      assert.deepEqual(records(await openAndSave(second, baseUrl, saved)), expected);
      // The same triangles copied from a plan whose bark is another picture, as another window would put them on the clipboard.
      lib._items[0].dataUrl = MOSS;
      await second.evaluate((text) => (window.__fakeShell.clipboard = { text }), JSON.stringify(copied));
      await second.evaluate(() => window.__fakeShell.clickMenu("paste"));
      await second.locator(".toast-text", { hasText: "The pasted textures replaced your textures of the same name: bark" }).waitFor();
      await second.waitForFunction(() => (window.__quarn_state().types.Tri ?? 0) === 4);
      await second.evaluate(() => window.__fakeShell.clickMenu("saveCurrent"));
      await second.waitForFunction(
        ([path, picture]) => new TextDecoder().decode(window.__fakeShell.files.files.get(path) ?? new Uint8Array()).includes(`name="bark" width="4" height="1" dataUrl="${picture}"`),
        [PLAN_PATH, MOSS],
        { timeout: 20000 },
      );
    },
  },
];
