// "Add New Rail" in the module editor (Shift+M) in headless chromium with real
// input: a crossing switch (refused at 0°, drawn at 90° with its two slip arcs
// and two settings) and a turntable given by its diameter (the radius and the
// pit's outer radius follow; five ports asked become six), both saved into
// the user's library when the editor closes.
import assert from "node:assert/strict";
import { startWithHost } from "./page_helpers.mjs";

const dialogButton = (page, inside, result) => page.locator(`${inside} >> xpath=ancestor::*[contains(@class,"vukla-dialog")]//*[@data-result="${result}"]`);
const listed = (page) => page.locator(".module-editor-elements option").allTextContents();

/** Opens "Add New Rail", gives the id and kind; the caller fills the rest and presses OK. */
async function startNewRail(page, id, kind) {
  await page.click(".module-editor-add-rail");
  await page.waitForSelector(".new-rail-dialog");
  await page.fill(".new-rail-id input", id);
  await page.selectOption(".new-rail-kind select", kind);
}

export const tests = [
  {
    name: "Add New Rail draws a crossing switch with its slip arcs and a turntable of the asked diameter and ports, and both are saved into the library",
    async run(page, baseUrl) {
      const errors = await startWithHost(page, baseUrl, {});
      await page.click(".plan-area canvas", { position: { x: 30, y: 30 } });
      await page.keyboard.press("Shift+M");
      await page.waitForSelector(".module-editor");
      await page.selectOption(".module-editor-module", "Quillmore H0");
      await page.waitForSelector(".module-editor-rail-list option");

      // A crossing switch: length and angle only; 0° is refused with a reason, 90° is drawn.
      await startNewRail(page, "My double slip", "crossswitch");
      const ok = dialogButton(page, ".new-rail-dialog", "OK");
      assert.deepEqual(
        await Promise.all([".new-rail-length", ".new-rail-angle", ".new-rail-radius", ".new-rail-switch-type"].map((row) => page.locator(row).isVisible())),
        [true, true, false, false],
      );
      await page.fill(".new-rail-length input", "200");
      await page.fill(".new-rail-angle input", "0");
      assert.equal(await ok.isDisabled(), true, "no crossing switch at 0°");
      assert.equal(await page.locator(".new-rail-problem").textContent(), "A crossing switch needs an angle between 0° and 180°");
      await page.fill(".new-rail-angle input", "90");
      await ok.click();
      await page.waitForSelector(".new-rail-dialog", { state: "detached" });
      await page.waitForSelector(".module-editor-setting-list option");
      assert.equal(await page.locator(".module-editor-rail-list").inputValue(), "My double slip");
      const slip = await listed(page);
      for (const connector of ["c0 (0, 0) 180°", "c1 (200, 0) 0°", "c2 (100, -100) -90°", "c3 (100, 100) 90°"]) assert.ok(slip.includes(connector), slip.join(" | "));
      for (const curve of ["Curve R 100 / 90° (0, 0)", "Curve R 100 / 90° (200, 0)"]) assert.ok(slip.includes(curve), slip.join(" | "));
      assert.deepEqual(await page.locator(".module-editor-setting-list option").allTextContents(), ["s0", "s1"]);

      // A turntable: the diameter sets the radius and the pit's outer edge; five ports become six.
      await startNewRail(page, "My turntable", "special");
      await page.selectOption(".new-rail-special-type select", "turntable");
      await page.fill(".new-rail-diameter input", "200");
      assert.deepEqual([await page.inputValue(".new-rail-radius input"), await page.inputValue(".new-rail-outer-radius input"), await page.inputValue(".new-rail-outer-diameter input")], ["100", "150", "300"]);
      await page.fill(".new-rail-connectors input", "5");
      await dialogButton(page, ".new-rail-dialog", "OK").click();
      await page.waitForSelector(".new-rail-dialog", { state: "detached" });
      await page.waitForFunction(() => document.querySelector(".module-editor-rail-list")?.value === "My turntable");
      assert.equal(await page.locator(".module-editor-rail-kind").textContent(), "Rail Type: special (turntable)");
      const turntable = await listed(page);
      for (const connector of ["c0 (0, 0) 180°", "c1 (50, -86.6) -120°", "c3 (200, 0) 0°", "c5 (50, 86.6) 120°"]) assert.ok(turntable.includes(connector), turntable.join(" | "));
      assert.equal(turntable.some((text) => text.startsWith("c6")), false, turntable.join(" | "));

      // Closing saves the module with both rails.
      await page.click('.module-editor >> xpath=ancestor::*[contains(@class,"vukla-dialog")]//*[@data-result="CLOSE"]');
      await page.click('.vukla-dialog-footer [data-result="YES"]');
      await page.waitForSelector(".module-editor", { state: "detached" });
      const stored = await page.evaluate(() =>
        [...window.__fakeShell.files.files].filter(([path]) => path.endsWith(".qzf")).map(([, bytes]) => new TextDecoder("latin1").decode(bytes)),
      );
      assert.equal(stored.length, 1);
      const rail = (name) => new RegExp(`<Rail name="${name}"[\\s\\S]*?</Rail>`).exec(stored[0])?.[0] ?? "";
      assert.match(rail("My double slip"), /kind="crossswitch"/);
      const routes = [...rail("My double slip").matchAll(/<Path name="(\w+)" a="(\w+)" b="(\w+)"/g)].map(([, name, a, b]) => `${name} ${a}-${b}`);
      assert.deepEqual(routes, ["p0 c0-c1", "p1 c0-c3", "p2 c1-c2", "p3 c2-c3"]);
      assert.match(rail("My turntable"), /kind="special" subtype="turntable"/);
      assert.deepEqual([...rail("My turntable").matchAll(/<Connector name="(\w+)"/g)].map(([, name]) => name), ["c0", "c1", "c2", "c3", "c4", "c5"]);
      assert.deepEqual(errors, []);
    },
  },
];
