// The colour widgets in headless chromium with real input: the drawing
// toolbar's "Set stroke color" opens the colour selector; a web palette
// swatch, the hex field, a click into the saturation/brightness field and an
// arrow key change the colour; the star bookmarks it, and on reopening the
// dialog starts from the chosen colour with the bookmark kept. In File >
// Plan Properties… the background button opens the same dialog over the
// properties dialog and shows the chosen colour. The rich text toolbar's
// text and highlight colour buttons open the same dialog and apply its colour
// on OK; a parametric object's material row opens the material dialog, with
// the colour selector and the texture selector inside. "Display Settings" keeps
// the user's presets: saved as new, chosen, renamed and deleted.
import assert from "node:assert/strict";
import { addChimneyAtCentre, startWithHost } from "./page_helpers.mjs";

const topDialog = (page) => page.locator(".vukla-dialog").last();
const hexValue = (page) => topDialog(page).locator(".color-selector-hex").inputValue();
const channels = (hex) => [1, 3, 5].map((at) => parseInt(hex.slice(at, at + 2), 16));

export const tests = [
  {
    name: "Set stroke color opens the colour selector: palette, hex field, saturation field and keys change the colour, the star bookmarks it, reopening starts from it; the plan background button uses the same dialog",
    async run(page, baseUrl) {
      const errors = [];
      page.on("pageerror", (error) => errors.push(error));
      await page.goto(`${baseUrl}/index.html`);
      await page.waitForSelector("body.quarn-ready");

      await page.getByTitle("Set stroke color").click();
      const dialog = topDialog(page);
      await dialog.locator(".color-selector").waitFor();
      assert.equal(await dialog.locator("#color-selector-web .color-selector-swatch").count(), 148);
      assert.match(await dialog.textContent(), /Web palette.*Custom.*Bookmarked Colors.*Used colors.*Stroke colors.*Fill colors/);

      await dialog.locator('#color-selector-web [title="tomato"]').click();
      assert.equal(await hexValue(page), "#ff6347ff");

      const hex = dialog.locator(".color-selector-hex");
      await hex.click({ clickCount: 3 });
      await page.keyboard.type("#336699");
      await page.keyboard.press("Tab");
      assert.equal(await hexValue(page), "#336699ff");

      // The middle of the field is half saturation and half brightness of the hue (210 degrees).
      const field = dialog.locator(".color-selector-sv-field");
      const box = await field.boundingBox();
      await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
      const middle = channels(await hexValue(page));
      [64, 96, 128].forEach((expected, i) => assert.ok(Math.abs(middle[i] - expected) <= 2, `${middle} near 64,96,128`));
      for (let i = 0; i < 8; i++) await page.keyboard.press("ArrowUp");
      const brighter = channels(await hexValue(page));
      assert.ok(brighter[2] > middle[2], `${brighter} brighter than ${middle}`);
      const chosen = await hexValue(page);

      await dialog.locator(".color-selector-star").click();
      assert.equal(await dialog.locator(".color-selector-bookmarks .color-selector-swatch").getAttribute("data-color"), chosen);
      await dialog.locator('button[data-result="OK"]').click();
      await dialog.waitFor({ state: "detached" });

      await page.getByTitle("Set stroke color").click();
      const again = topDialog(page);
      await again.locator(".color-selector").waitFor();
      assert.equal(await hexValue(page), chosen, "the dialog opens with the stroke colour chosen last");
      assert.equal(await again.locator(".color-selector-bookmarks .color-selector-swatch").count(), 1);
      await again.locator('button[data-result="CLOSE"]').click();
      await again.waitFor({ state: "detached" });

      await page.click('.menu-bar-item[data-menu-id="file"]');
      await page.click('.popup-menu [data-id="planProperties"]');
      await page.waitForSelector(".plan-properties-dialog");
      const background = page.locator(".plan-properties-background");
      await background.click();
      const nested = topDialog(page);
      await nested.locator(".color-selector").waitFor();
      assert.equal(await page.locator(".vukla-dialog").count(), 2);
      await nested.locator('#color-selector-web [title="gold"]').click();
      await nested.locator('button[data-result="OK"]').click();
      await page.waitForFunction(() => document.querySelectorAll(".vukla-dialog").length === 1);
      assert.equal(await background.getAttribute("data-color"), "#ffd700ff");
      await topDialog(page).locator('button[data-result="OK"]').click();
      await page.waitForFunction(() => document.querySelectorAll(".vukla-dialog").length === 0);
      await page.click('.menu-bar-item[data-menu-id="file"]');
      await page.click('.popup-menu [data-id="planProperties"]');
      await page.waitForSelector(".plan-properties-dialog");
      assert.equal(await page.locator(".plan-properties-background").getAttribute("data-color"), "#ffd700ff", "the plan keeps the background chosen");
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "the description's text and highlight colour buttons open the colour selector, a chimney's material swatch the material dialog; OK applies the choice in one step, Close changes nothing",
    async run(page, baseUrl) {
      const errors = [];
      page.on("pageerror", (error) => errors.push(error));
      await page.goto(`${baseUrl}/index.html`);
      await page.waitForSelector("body.quarn-ready");

      await page.click('.menu-bar-item[data-menu-id="file"]');
      await page.click('.popup-menu [data-id="planProperties"]');
      await page.waitForSelector(".plan-properties-dialog");
      await page.click(".plan-properties-description .rich-text-box");
      await page.keyboard.type("Red line");
      await page.keyboard.press("Control+a");
      const toolbar = page.locator(".plan-properties-description .rich-text-toolbar");
      const pick = async (title, swatch, result = "OK") => {
        await toolbar.getByTitle(title).click();
        const nested = topDialog(page);
        await nested.locator(".color-selector").waitFor();
        assert.equal(await page.locator(".vukla-dialog").count(), 2);
        if (swatch !== undefined) await nested.locator(`#color-selector-web [title="${swatch}"]`).click();
        await nested.locator(`button[data-result="${result}"]`).click();
        await page.waitForFunction(() => document.querySelectorAll(".vukla-dialog").length === 1);
      };
      await pick("Set text color", "red");
      await pick("Set highlight color", "yellow");
      await pick("Set text color", "blue", "CLOSE");
      // The toolbar shows the colours at the caret, the selection kept through the dialogs.
      const shown = (role) => toolbar.locator(`[data-color="${role}"]`).evaluate((button) => button.style.getPropertyValue("--shown-color"));
      assert.deepEqual([await shown("text"), await shown("highlight")], ["#ff0000ff", "#ffff00ff"]);
      await page.keyboard.type("!");
      await topDialog(page).locator('button[data-result="OK"]').click();
      await page.waitForFunction(() => document.querySelectorAll(".vukla-dialog").length === 0);
      const runs = await page.evaluate(() =>
        window.quarn.frame.editor.model.existingProperties().description().map((run) => [run.text, run.character.color, run.character.background]),
      );
      assert.deepEqual(runs, [["!", { r: 1, g: 0, b: 0, a: 1 }, { r: 1, g: 1, b: 0, a: 1 }]]);

      // A chimney's shaft material: the swatch opens the material dialog, whose colour opens the colour
      // selector and whose texture opens the texture selector; OK gives the material both.
      const at = await addChimneyAtCentre(page);
      await page.waitForTimeout(500);
      await page.mouse.click(at.x + 2, at.y + 2);
      const shaft = page.locator('.parameter-editor button[data-parameter="shaftMaterial"]');
      await shaft.waitFor();
      const opening = await shaft.getAttribute("data-color");
      await shaft.click();
      const materialDialog = page.locator(".vukla-dialog", { has: page.locator(".material-dialog") });
      await materialDialog.waitFor();
      assert.equal(await materialDialog.locator(".vukla-dialog-title").textContent(), "Shaft material");
      await materialDialog.locator(".material-dialog-color").click();
      const dialog = topDialog(page);
      await dialog.locator(".color-selector").waitFor();
      assert.equal(await hexValue(page), opening);
      await dialog.locator('#color-selector-web [title="navy"]').click();
      await dialog.locator('button[data-result="OK"]').click();
      await page.waitForFunction(() => document.querySelectorAll(".vukla-dialog").length === 1);
      assert.equal(await materialDialog.locator(".material-dialog-color").getAttribute("data-color"), "#000080ff");
      await materialDialog.locator(".material-dialog-texture").click();
      const list = page.locator(".texture-selector-list");
      await list.waitFor();
      const paving = "beton-pflastersteine80x80cm.jpg";
      await page.locator(`.texture-selector-entry[data-texture="${paving}"] img`).waitFor();
      const listed = await list.locator(".texture-selector-entry").evaluateAll((entries) => entries.map((e) => [e.dataset.texture, e.getAttribute("aria-selected")]));
      assert.equal(listed[0][0], "", "No image comes first");
      // The material's own texture is highlighted first.
      const steps = listed.findIndex(([id]) => id === paving) - listed.findIndex(([, selected]) => selected === "true");
      for (let i = 0; i < Math.abs(steps); i++) await page.keyboard.press(steps > 0 ? "ArrowDown" : "ArrowUp");
      await page.keyboard.press("Enter");
      await list.waitFor({ state: "detached" });
      assert.equal(await materialDialog.locator(".material-dialog-texture").textContent(), paving);
      // A generated texture: "New generated…" opens its dialog, whose preview the page draws.
      await materialDialog.locator(".material-dialog-texture").click();
      await page.getByRole("button", { name: "New generated…" }).click();
      const mortar = page.locator('.generated-texture-field[data-key="mortar"]');
      await mortar.click({ clickCount: 3 });
      await page.keyboard.type("FFFFFF");
      await page.keyboard.press("Tab");
      const generated = "gen:brick:bond=stretcher,age=new,brick=964A37,mortar=FFFFFF";
      await page.waitForFunction((id) => {
        const preview = document.querySelector(".generated-texture-preview");
        return preview?.dataset.texture === id && preview.style.backgroundImage.startsWith("url(");
      }, generated);
      await topDialog(page).locator('.vukla-dialog-footer button[data-result="OK"]').click();
      await page.waitForFunction(() => document.querySelectorAll(".vukla-dialog").length === 1);
      assert.equal(await materialDialog.locator(".material-dialog-texture").textContent(), generated);
      await materialDialog.locator('.vukla-dialog-footer button[data-result="OK"]').click();
      await materialDialog.waitFor({ state: "detached" });
      assert.equal(await shaft.getAttribute("data-color"), "#000080ff");
      const stored = await page.evaluate(() => {
        const chimney = window.quarn.frame.editor.model.elements.find((e) => e.type === "ParamChimney");
        return chimney.view().parameters.get("shaftMaterial", "material").texture;
      });
      assert.equal(stored, generated);
      await page.locator(".left-tools-title", { hasText: "Properties" }).click();
      await page.keyboard.press("Control+z");
      await page.waitForTimeout(300);
      assert.equal(await shaft.getAttribute("data-color"), opening, "one undo step takes the colour back");
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "Display Settings' preset bar saves the values as a new preset, which is stored, chosen again after Close, renamed and deleted",
    async run(page, baseUrl) {
      const errors = await startWithHost(page, baseUrl, {}, ["menu"]);
      const presetsFile = "/home/user/.local/share/quarn5/user-files/display-overrides/user-presets-display-overrides";
      const stored = () => page.evaluate((p) => { const bytes = window.__fakeShell.files.files.get(p); return bytes && JSON.parse(new TextDecoder().decode(bytes)).presets.map((x) => [x.name, x.value]); }, presetsFile);
      const choice = page.locator(".vukla-dialog .preset-bar-choice");
      const shown = () => choice.locator("option:checked").textContent();
      const open = async () => {
        await page.click('.menu-bar-item[data-menu-id="view"]');
        await page.click('.popup-menu [data-id="showDisplayOverrides"]');
        await page.waitForSelector(".display-overrides-dialog .preset-bar");
      };
      const answer = async (text) => {
        const input = topDialog(page).locator(".prompt-input");
        await input.waitFor();
        const suggested = await input.inputValue();
        await page.keyboard.press("Control+a");
        await page.keyboard.type(text);
        await page.keyboard.press("Enter");
        await input.waitFor({ state: "detached" });
        return suggested;
      };
      await open();
      await choice.focus();
      await page.keyboard.press("ArrowDown");
      assert.equal(await shown(), "Print");
      const sleepers = page.locator('.vukla-dialog select[data-field="sleepers"]');
      await sleepers.focus();
      await page.keyboard.press("ArrowUp");
      assert.equal(await shown(), "Print (modified)");
      await page.getByRole("button", { name: "Save preset", exact: true }).click();
      assert.equal(await answer("Print sleepers"), "Copy of Print");
      assert.equal(await shown(), "Print sleepers");
      assert.deepEqual(await choice.locator("optgroup").evaluateAll((groups) => groups.map((g) => g.label)), ["Built-in", "My presets"]);
      const saved = await stored();
      assert.equal(saved.length, 1);
      assert.equal(saved[0][0], "Print sleepers");
      assert.equal(saved[0][1].sleepers, true);
      await page.click('.vukla-dialog-footer [data-result="CLOSE"]');
      assert.deepEqual(await page.evaluate(() => window.quarn.frame.railDisplayOverrides), {});

      await open();
      assert.equal(await shown(), "No overrides");
      await choice.focus();
      for (let i = 0; i < 3; i++) await page.keyboard.press("ArrowDown");
      assert.equal(await shown(), "Print sleepers");
      assert.equal((await page.evaluate(() => window.quarn.frame.railDisplayOverrides)).sleepers, true, "the preset applies at once");
      await page.getByRole("button", { name: "Rename preset" }).click();
      assert.equal(await answer("Layout"), "Print sleepers");
      assert.equal(await shown(), "Layout");
      assert.deepEqual((await stored()).map(([name]) => name), ["Layout"]);
      await page.getByRole("button", { name: "Delete preset" }).click();
      const confirm = topDialog(page);
      assert.equal(await confirm.locator(".message-second-line").textContent(), '"Layout"');
      await confirm.locator('button[data-result="OK"]').click();
      await page.waitForFunction(() => document.querySelectorAll(".vukla-dialog").length === 1);
      assert.deepEqual(await stored(), []);
      assert.equal(await shown(), "Custom");
      await page.getByRole("button", { name: "Revert to values from when the dialog opened" }).click();
      assert.equal(await shown(), "No overrides");
      assert.deepEqual(await page.evaluate(() => window.quarn.frame.railDisplayOverrides), {});
      assert.deepEqual(errors, []);
    },
  },
];
