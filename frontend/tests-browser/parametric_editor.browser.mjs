// The "Parametric Element Editor" dialog in chromium, with real input only:
// the context menu of a selected chimney opens it with the chimney's
// parameters beside a live preview; a new shaft height redraws the preview,
// Close changes nothing, and OK gives the chimney the new height in one
// undo step.
import assert from "node:assert/strict";
import { addObject, canvasBox } from "./mesh_solids.browser.mjs";
import { probe, startPage } from "./page_helpers.mjs";

const DIALOG = ".vukla-dialog:has(.parametric-element-editor)";

/** Opens the dialog from the context menu of the element under the point. */
async function openFromMenu(page, at) {
  await page.mouse.click(at.x, at.y, { button: "right" });
  await page.locator(".popup-menu-entry", { hasText: "Parametric Element Editor…" }).click();
  await page.locator(`${DIALOG} .settings-preview-dialog canvas`).first().waitFor();
}

const heightField = (page) => page.locator(`${DIALOG} input[data-parameter="height"]`);

/** The preview canvas's picture, every fourth pixel of every fourth row, as grey values. */
const previewPicture = (page) =>
  page.locator(`${DIALOG} .settings-preview-dialog canvas`).first().evaluate((canvas) => {
    const { data, width, height } = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height);
    const grey = [];
    for (let y = 0; y < height; y += 4) for (let x = 0; x < width; x += 4) grey.push(data[(y * width + x) * 4] + data[(y * width + x) * 4 + 1] + data[(y * width + x) * 4 + 2]);
    return grey;
  });

/** Mean difference of two pictures of the same size. */
const difference = (a, b) => a.reduce((sum, value, i) => sum + Math.abs(value - b[i]), 0) / a.length;

/** Waits until the preview's picture differs from `from` by more than `by` on the mean; answers the difference. */
async function previewChange(page, from, by, ms = 8000) {
  const deadline = Date.now() + ms;
  let change = 0;
  while (Date.now() < deadline) {
    change = difference(from, await previewPicture(page));
    if (change > by) break;
    await page.waitForTimeout(50);
  }
  return change;
}

export const tests = [
  {
    name: "the context menu of a chimney opens the Parametric Element Editor: a new height shows in the preview, Close keeps the chimney, OK changes it in one undo step",
    async run(page, baseUrl) {
      const errors = await startPage(page, baseUrl);
      const view = await canvasBox(page);
      const at = { x: view.x, y: view.y };
      await addObject(page, "Add Chimney…", at);
      assert.equal((await probe(page)).selectionCount, 1);

      await openFromMenu(page, at);
      assert.equal(await page.locator(`${DIALOG} .vukla-dialog-title`).textContent(), "Parametric Element Editor");
      const preview = await page.locator(`${DIALOG} .settings-preview-dialog`).boundingBox();
      assert.ok(preview.width >= 400 && preview.height >= 340, `preview ${preview.width} x ${preview.height}`);
      const original = await heightField(page).inputValue();
      // The preview shows the chimney (its picture differs from an even one of its background), then follows the new height.
      const background = (await previewPicture(page))[0];
      const even = (await previewPicture(page)).map(() => background);
      assert.ok((await previewChange(page, even, 5)) > 5, "the chimney in the preview");
      await page.waitForTimeout(400);
      const before = await previewPicture(page);
      await heightField(page).fill("4000");
      await heightField(page).press("Enter");
      const change = await previewChange(page, before, 0.5);
      assert.ok(change > 0.5, `the preview follows the height (${change})`);
      await page.locator(`${DIALOG} button[data-result="CLOSE"]`).click();
      assert.equal((await probe(page)).dialogs, 0);
      assert.equal((await probe(page)).canUndo, true);

      // Closed, the chimney keeps its height; OK stores the new one.
      await openFromMenu(page, at);
      assert.equal(await heightField(page).inputValue(), original);
      await heightField(page).fill("4000");
      await heightField(page).press("Enter");
      await page.locator(`${DIALOG} button[data-result="OK"]`).click();
      await page.waitForTimeout(300);
      let state = await probe(page);
      assert.deepEqual([state.dialogs, state.types.ParamChimney, state.selectionCount], [0, 1, 1]);
      await openFromMenu(page, at);
      assert.match(await heightField(page).inputValue(), /^4000/);
      await page.locator(`${DIALOG} button[data-result="CLOSE"]`).click();

      // One Ctrl+Z gives the old height back.
      await page.keyboard.press("Control+z");
      await page.waitForTimeout(300);
      await page.mouse.click(at.x, at.y);
      await page.waitForTimeout(300);
      await openFromMenu(page, at);
      assert.equal(await heightField(page).inputValue(), original);
      await page.locator(`${DIALOG} button[data-result="CLOSE"]`).click();
      state = await probe(page);
      assert.equal(state.types.ParamChimney, 1);
      assert.deepEqual(errors, []);
    },
  },
];
