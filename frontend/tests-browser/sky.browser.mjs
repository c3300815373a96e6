// The sky of the plan's place and time in headless chromium with real input:
// the environment window's "Select location…" opens "Pick a Location", a
// country is chosen in its combo box, a place is found by the search and
// picked, and the 3-D view's night sky changes with the place; WebGL draws
// the night sky over Zürich like its golden image (QUARN_UPDATE_GOLDEN=1
// rewrites sim/sky/testdata/night_sky_webgl.png; look at it before checking
// it in).
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { bundleScript } from "../build/page_script.mjs";
import { pictureOf, startPage } from "./page_helpers.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const NIGHT_SKY_GOLDEN = join(root, "sim", "sky", "testdata", "night_sky_webgl.png");

/** A band of the 3-D view's sky and the count of its star-bright pixels. */
async function viewPicture(page) {
  const box = await page.locator(".plan-area canvas").first().boundingBox();
  // The band of sky below the view-mode buttons at the top, inside the panel handles at the sides.
  const clip = { x: box.x + 20, y: box.y + 80, width: box.width - 40, height: 140 };
  const rgba = await pictureOf(page, clip);
  let bright = 0;
  for (let i = 0; i < rgba.length; i += 4) if (rgba[i] + rgba[i + 1] + rgba[i + 2] > 150) bright++;
  return { rgba, bright };
}

/** Waits until the view shows stars (and differs from an earlier picture, when given). */
async function waitForNightSky(page, earlier) {
  const until = Date.now() + 10_000;
  for (;;) {
    const picture = await viewPicture(page);
    if (picture.bright > 25 && (earlier === undefined || picture.rgba.some((v, i) => v !== earlier.rgba[i]))) return picture;
    if (Date.now() > until) assert.fail(`no night sky with stars shown (${picture.bright} bright pixels)`);
  }
}

export const tests = [
  {
    name: "WebGL draws the night sky over Zürich (stars, Jupiter beside the moon) like its golden image",
    async run(page) {
      const script = await bundleScript({ contents: `export * from "./sim/sky/testing/night_sky_picture";`, resolveDir: root }, { globalName: "SkyChecks" });
      await page.setContent("<!doctype html><html><body></body></html>");
      await page.addScriptTag({ content: script });
      const stars = readFileSync(join(root, "assets", "stars.txt"), "utf8");
      if (process.env.QUARN_UPDATE_GOLDEN === "1") {
        const { dataUrl } = await page.evaluate((text) => SkyChecks.nightSkyPicture(text), stars);
        writeFileSync(NIGHT_SKY_GOLDEN, Buffer.from(dataUrl.split(",")[1], "base64"));
      }
      const { difference } = await page.evaluate(([text, png]) => SkyChecks.nightSkyPicture(text, png), [stars, readFileSync(NIGHT_SKY_GOLDEN).toString("base64")]);
      const limits = await page.evaluate(() => SkyChecks.NIGHT_SKY_TOLERANCE);
      assert.ok(difference.differing <= difference.pixels * limits.outliers, `${difference.differing} of ${difference.pixels} pixels differ by more than ${limits.tolerance}`);
    },
  },
  {
    name: "Select location… picks Reykjavík by country and search; the plan takes its place and the 3-D night sky changes",
    async run(page, baseUrl) {
      await page.setViewportSize({ width: 1200, height: 800 });
      const errors = await startPage(page, baseUrl);
      await page.click('[class~="3d-button"]');
      await page.click('.menu-bar-item[data-menu-id="tools"]');
      await page.click('.popup-menu [data-id="showEnvironmentTool"]');
      await page.waitForSelector("#environment-tool .environment-tool");
      await page.selectOption('[data-field="environment/clock"]', "fixed");
      for (const [field, text] of [["date", "2025-12-24"], ["time", "23:30:00"]]) {
        await page.click(`[data-field="environment/${field}"]`, { clickCount: 3 });
        await page.keyboard.type(text);
        await page.keyboard.press("Enter");
      }
      await page.selectOption('[data-field="environment/sun-position"]', "simulation");
      await page.click("#environment-sky .collapsible-section-header");
      await page.selectOption('[data-field="environment/background"]', "sky");
      await page.selectOption('[data-field="environment/night-sky"]', "6");
      assert.match(await page.textContent('[data-field="environment/moon-phase"]'), /^\d+ % lit, brightness \d\.\d\d$/);
      await page.keyboard.press("Shift+E");
      await page.waitForSelector("#environment-tool", { state: "detached" });
      const canvas = await page.locator(".plan-area canvas").first().boundingBox();
      await page.mouse.move(canvas.x + canvas.width / 2, canvas.y + canvas.height / 2);
      await page.mouse.down({ button: "middle" });
      await page.mouse.move(canvas.x + canvas.width / 2, canvas.y + canvas.height / 2 + 250, { steps: 10 });
      await page.mouse.up({ button: "middle" });
      const before = await waitForNightSky(page);

      await page.click('.menu-bar-item[data-menu-id="tools"]');
      await page.click('.popup-menu [data-id="showEnvironmentTool"]');
      await page.click('[data-field="environment/select-location"]');
      await page.waitForSelector(".location-picker");
      assert.equal(await page.locator(".vukla-dialog-title").last().textContent(), "Pick a Location");
      await page.click('[data-field="location-country"]');
      await page.keyboard.type("Icel");
      await page.click('.combo-box-choice[data-value="IS"]');
      await page.waitForSelector('.location-picker-place-name:text-is("Reykjavík")');
      await page.click('[data-field="location-search"]');
      await page.keyboard.type("reykjav");
      await page.click('.location-picker-place-name:text-is("Reykjavík")');
      assert.equal(await page.inputValue('[data-field="location-name"]'), "Reykjavík, Iceland");
      assert.equal(await page.textContent('[data-field="location-hint"]'), "Selected location: Reykjavík");
      await page.click('.vukla-dialog-footer [data-result="OK"]');
      await page.waitForSelector(".location-picker", { state: "detached" });
      const latLon = await page.evaluate(() => window.quarn.frame.editor.model.existingProperties()?.get("locationCfg", "map")?.get("latLon", "v2"));
      assert.ok(Math.abs(latLon.x - 64.14) < 0.05 && Math.abs(latLon.y + 21.9) < 0.05, `the plan's place is Reykjavík: ${JSON.stringify(latLon)}`);
      await page.keyboard.press("Shift+E");
      await page.waitForSelector("#environment-tool", { state: "detached" });
      await waitForNightSky(page, before);
      assert.deepEqual(errors, []);
    },
  },
];
