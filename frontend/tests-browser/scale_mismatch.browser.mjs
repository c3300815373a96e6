// Track of another scale added through "Select Modules" in headless chromium
// with real input only: 1:160 track on a 1:87 plan asks "Track scale differs
// from the plan"; "Keep" leaves the plan's scale and is not asked again for
// that pair while the page runs; after a restart "Change" sets the plan's
// scale to 1:160 in one undo step, and after Ctrl+Z the view holds 1:87 again
// (which "Plan Properties…" and the next save read from it).
import assert from "node:assert/strict";

const QUESTION = '.vukla-modal:has(.vukla-dialog-title:text-is("Track scale differs from the plan"))';

async function start(page, baseUrl) {
  await page.setViewportSize({ width: 1200, height: 800 });
  await page.goto(`${baseUrl}/index.html`);
  await page.waitForSelector("body.quarn-ready");
  await page.waitForSelector('.quick-pick-cell[data-module="Quillmore H0"]');
}

/** View > "Module selection…", the library's box ticked or unticked, then "Activate". */
async function toggleLibrary(page, name) {
  await page.click('.menu-bar-item[data-menu-id="view"]');
  await page.click('.popup-menu [data-id="selectModules"]');
  await page.click(`.select-modules-dialog tr[data-row-id="${name}"] input[type="checkbox"]`);
  await page.click('.vukla-dialog:has(.select-modules-dialog) [data-result="OK"]');
  await page.waitForSelector(".select-modules-dialog", { state: "detached" });
}

/** The plan's scale N as "Plan Properties…" shows it. */
async function planScale(page) {
  await page.click('.menu-bar-item[data-menu-id="file"]');
  await page.click('.popup-menu [data-id="planProperties"]');
  const value = Number(await page.inputValue(".plan-properties-ratio"));
  await page.click('.vukla-dialog:has(.plan-properties-dialog) [data-result="CLOSE"]');
  return value;
}

export const tests = [
  {
    name: "1:160 track added to a 1:87 plan asks to change the plan's scale: Keep is remembered for the pair, Change after a restart sets 1:160 in one undo step",
    async run(page, baseUrl) {
      const errors = [];
      page.on("pageerror", (error) => errors.push(error));
      await start(page, baseUrl);
      await toggleLibrary(page, "Quillmore N");
      const question = page.locator(QUESTION);
      await question.waitFor();
      assert.equal(await question.locator(".message-text").textContent(), "You are adding 1:160 track to a plan scaled 1:87. Change the plan scale to 1:160?");
      assert.deepEqual(await question.locator(".vukla-dialog-footer button").allTextContents(), ["Keep", "Change"]);
      await question.locator(".vukla-dialog-footer button", { hasText: "Keep" }).click();
      await page.waitForSelector('.quick-pick-cell[data-module="Quillmore N"]');
      assert.equal(await planScale(page), 87);

      // Taken away and added again, the same pair is not asked again.
      await toggleLibrary(page, "Quillmore N");
      await page.waitForSelector('.quick-pick-cell[data-module="Quillmore N"]', { state: "detached" });
      await toggleLibrary(page, "Quillmore N");
      await page.waitForSelector('.quick-pick-cell[data-module="Quillmore N"]');
      await page.waitForTimeout(300);
      assert.equal(await question.count(), 0);

      // A new page run asks again; Change sets the scale, Ctrl+Z takes it back.
      await page.reload();
      await start(page, baseUrl);
      await toggleLibrary(page, "Quillmore N");
      await question.locator(".vukla-dialog-footer button", { hasText: "Change" }).click();
      await question.waitFor({ state: "detached" });
      assert.equal(await planScale(page), 160);
      await page.keyboard.press("Control+z");
      assert.equal(await planScale(page), 87);
      assert.deepEqual(errors, []);
    },
  },
];
