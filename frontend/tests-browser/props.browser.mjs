// Props that act, in chromium with real input only: a push button from
// Insert > Parts > Add Switch… is dropped on the plan, made large in its
// editor, and clicked in the 3-D view; its indicator lights (read from the
// view's pictures) and its editor shows it switched on.
import assert from "node:assert/strict";
import { canvasBox } from "./mesh_solids.browser.mjs";
import { pictureOf, startPage } from "./page_helpers.mjs";
import { insertOfKind } from "./scenery_objects.browser.mjs";

const DIALOG = ".vukla-dialog:has(.parametric-element-editor)";

/** Opens the element editor from the context menu of the element under the point. */
async function openEditor(page, at) {
  await page.mouse.click(at.x, at.y, { button: "right" });
  await page.locator(".popup-menu-entry", { hasText: "Parametric Element Editor…" }).click();
  await page.locator(`${DIALOG} input[data-parameter="size"]`).waitFor();
}

/** The near-white pixels (the lit indicator) in a square around the point. */
async function litPixels(page, at, half) {
  const picture = await pictureOf(page, { x: at.x - half, y: at.y - half, width: 2 * half, height: 2 * half });
  let count = 0;
  for (let i = 0; i < picture.length; i += 4) if (picture[i] > 200 && picture[i + 1] > 200 && picture[i + 2] > 200) count++;
  return count;
}

/** Waits (bounded) until the count passes the bound; answers the last count. */
async function countAbove(page, count, bound) {
  let last = await count();
  for (let i = 0; i < 40 && last <= bound; i++) {
    await page.waitForTimeout(250);
    last = await count();
  }
  return last;
}

export const tests = [
  {
    name: "a switch from Insert > Parts > Add Switch… clicked in the 3-D view lights its indicator and shows switched on in its editor",
    async run(page, baseUrl) {
      const errors = await startPage(page, baseUrl);
      const view = await canvasBox(page);
      const at = { x: view.x, y: view.y };
      assert.equal(await insertOfKind(page, "parts", "add-switch", "Push button"), "New switch");
      await page.mouse.move(at.x + 10, at.y + 10, { steps: 3 });
      await page.mouse.move(at.x, at.y, { steps: 3 });
      await page.mouse.click(at.x, at.y);
      // A 5 m button is large enough to be seen and clicked from the 3-D view's start.
      await openEditor(page, at);
      await page.locator(`${DIALOG} input[data-parameter="size"]`).fill("5000");
      await page.locator(`${DIALOG} input[data-parameter="size"]`).press("Enter");
      await page.locator(`${DIALOG} button[data-result="OK"]`).click();
      await page.getByText("3D", { exact: true }).click();
      await page.waitForTimeout(1000);
      const off = await litPixels(page, at, 60);
      await page.mouse.click(at.x, at.y);
      const on = await countAbove(page, () => litPixels(page, at, 60), off + 50);
      assert.ok(on > off + 50, `the indicator lit: ${off} -> ${on} white pixels`);
      await openEditor(page, at);
      assert.equal(await page.locator(`${DIALOG} input[data-parameter="on"]`).isChecked(), true);
      assert.deepEqual(errors, []);
    },
  },
];
