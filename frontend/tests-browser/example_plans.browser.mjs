// The example plans in headless chromium, with real input only: the toolbar's
// and the File menu's "Example Plans…" list the shipped catalogue by category, a chosen entry
// opens under its name (the file name, or the title for an entry with titles)
// and the category chosen last is offered again.
import assert from "node:assert/strict";
import { probe, startWithHost } from "./page_helpers.mjs";

const entryTexts = (page) => page.$$eval(".example-plan", (rows) => rows.map((row) => [row.querySelector(".example-plan-title").textContent, row.querySelector(".example-plan-info").textContent]));

export const tests = [
  {
    name: "Example Plans… opens a chosen example under its name and offers the last category again",
    async run(page, baseUrl) {
      const errors = await startWithHost(page, baseUrl);
      await page.click(".toolbar-example-plans");
      await page.waitForSelector(".example-plans-dialog .example-plan");
      assert.equal(await page.inputValue(".example-plans-category"), "signals");
      await page.selectOption(".example-plans-category", "trains");
      const [[title, info]] = await entryTexts(page);
      assert.equal(title, "Two trains meeting");
      assert.match(info, /^1:87 · Quarn · \d/);
      await page.click(".example-plan");
      await page.waitForFunction(() => window.__quarn_state().fileName === "trains_meeting.qzf");
      assert.ok((await probe(page)).elementCount > 0);

      // File > Example Plans…: the File menu is the host's native menu here, its click comes from the host.
      await page.evaluate(() => window.__fakeShell.clickMenu("openExamplePlans"));
      await page.waitForSelector(".example-plans-dialog .example-plan");
      assert.equal(await page.inputValue(".example-plans-category"), "trains");
      await page.selectOption(".example-plans-category", "signals");
      await page.click(".example-plan");
      // By now the first example's trains may have coupled, which changes that plan: its save question is answered "No".
      const dontSave = '.vukla-modal [data-result="NO"]';
      const opened = () => window.__quarn_state().fileName === "Oval with a passing loop.qzf";
      await page.waitForFunction((button) => window.__quarn_state().fileName === "Oval with a passing loop.qzf" || document.querySelector(button) !== null, dontSave, { timeout: 90_000 });
      if ((await page.$(dontSave)) !== null) await page.click(dontSave);
      await page.waitForFunction(opened, undefined, { timeout: 90_000 });
      assert.equal(await page.locator(".example-plans-dialog").count(), 0);
      assert.deepEqual(errors, []);
    },
  },
];
