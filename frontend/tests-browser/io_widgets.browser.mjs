// The colour widgets in headless chromium with real input: the drawing
// toolbar's "Set stroke color" opens the colour selector; a web palette
// swatch, the hex field, a click into the saturation/brightness field and an
// arrow key change the colour; the star bookmarks it, and on reopening the
// dialog starts from the chosen colour with the bookmark kept. In File >
// Plan Properties… the background button opens the same dialog over the
// properties dialog and shows the chosen colour.
import assert from "node:assert/strict";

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
];
