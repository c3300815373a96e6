// A plan that carries a track library the user does not have, opened in
// headless chromium on the desktop host: "Module in this plan" asks once;
// "Add to my library" stores the plan's copy in the user's module folder,
// "Use for this plan only" is remembered in reconcile.json for that version
// of the library, so that opening the plan again asks nothing.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { startWithHost } from "./page_helpers.mjs";

const shipped = readFileSync(join(dirname(fileURLToPath(import.meta.url)), "..", "assets", "modules", "quillmore_n.qzf"), "latin1");
const harbourPlan = (rail) =>
  `<?xml version="1.0" encoding="UTF-8"?>\n<Plan version="5"><Lib id="Lib">${shipped.replace('name="Quillmore N"', 'name="Harbour N"').replace("Sectional track", rail)}</Lib>` +
  `<RefExt id="r1" pos="0,0,0" mod="Harbour N" refname="QN 1111 Straight 111 mm"/></Plan>`;
const MODULES = "/home/user/.local/share/quarn5/user-files/modules";
const DECISIONS = "/home/user/.local/share/quarn5/user-files/decisions/reconcile.json";
const QUESTION = '.vukla-modal:has(.vukla-dialog-title:text-is("Module in this plan"))';

async function openPlan(page, path) {
  await page.evaluate((file) => {
    window.__fakeShell.dialogAnswers.open.push([file]);
    window.__fakeShell.clickMenu("loadPlanLocally");
  }, path);
  await page.waitForFunction((name) => window.__quarn_state().fileName === name, path.split("/").pop());
}

const files = (page) => page.evaluate(() => [...window.__fakeShell.files.files.keys()]);

export const tests = [
  {
    name: "a plan carrying a library the user lacks asks once: Add to my library stores it in the module folder",
    async run(page, baseUrl) {
      const errors = await startWithHost(page, baseUrl, { "/home/user/plans/harbour.qzf": harbourPlan("Sectional track") });
      await openPlan(page, "/home/user/plans/harbour.qzf");
      const question = page.locator(QUESTION);
      await question.waitFor();
      assert.equal(await question.locator(".message-text").textContent(), 'This plan uses the module "Harbour N", which is not in your module library.');
      assert.deepEqual(await question.locator(".vukla-dialog-footer button").allTextContents(), ["Use for this plan only", "Add to my library"]);
      await question.locator("button", { hasText: "Add to my library" }).click();
      await page.waitForFunction((folder) => [...window.__fakeShell.files.files.keys()].some((path) => path.startsWith(`${folder}/`)), MODULES);
      const stored = (await files(page)).filter((path) => path.startsWith(`${MODULES}/`));
      assert.equal(stored.length, 1);
      assert.match(await page.evaluate((path) => new TextDecoder().decode(window.__fakeShell.files.files.get(path)), stored[0]), /name="Harbour N"/);
      assert.ok(!(await files(page)).includes(DECISIONS), "adding to the library is not remembered");
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "Use for this plan only is remembered for the library's version: the same plan asks nothing again, another version asks",
    async run(page, baseUrl) {
      await startWithHost(page, baseUrl, {
        "/home/user/plans/harbour.qzf": harbourPlan("Sectional track"),
        "/home/user/plans/harbour-2.qzf": harbourPlan("Flexible track"),
      });
      const question = page.locator(QUESTION);
      await openPlan(page, "/home/user/plans/harbour.qzf");
      await question.locator("button", { hasText: "Use for this plan only" }).click();
      await page.waitForFunction((path) => window.__fakeShell.files.files.has(path), DECISIONS);
      const remembered = JSON.parse(await page.evaluate((path) => new TextDecoder().decode(window.__fakeShell.files.files.get(path)), DECISIONS));
      assert.deepEqual(remembered.decisions.map((d) => [d.kind, d.name, d.library, d.choice, /^[0-9a-f]{64}$/.test(d.plan)]), [["modules", "Harbour N", "none", "use-plan", true]]);

      // Opened again, the same plan asks nothing; the plan's other version asks.
      await openPlan(page, "/home/user/plans/harbour-2.qzf");
      await question.locator("button", { hasText: "Use for this plan only" }).click();
      await openPlan(page, "/home/user/plans/harbour.qzf");
      await page.waitForTimeout(300);
      assert.equal(await question.count(), 0);
      assert.ok(!(await files(page)).some((path) => path.startsWith(`${MODULES}/`)));
    },
  },
];
