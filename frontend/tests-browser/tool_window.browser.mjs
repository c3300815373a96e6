// Tool windows in headless chromium with real input: the Environment window
// dragged by its title bar opens again where it was left, a press on it and
// Escape close it, and in a smaller page it reopens at least 50 px inside; it
// opens at its content's height, and resized at its corner it keeps its share
// of the page when reopened and when the page is resized.
import assert from "node:assert/strict";

const size = (page) => page.$eval("#environment-tool", (w) => ({ width: w.offsetWidth, height: w.offsetHeight }));
const place = (page) => page.$eval("#environment-tool", (w) => ({ left: w.offsetLeft, top: w.offsetTop, width: w.offsetWidth }));

async function openEnvironment(page) {
  await page.click('.menu-bar-item[data-menu-id="tools"]');
  await page.click('.popup-menu [data-id="showEnvironmentTool"]');
  await page.waitForSelector("#environment-tool .environment-tool");
}

export const tests = [
  {
    name: "a tool window dragged by its title reopens where it was left, closes with Escape once pressed, and comes back inside a smaller page",
    async run(page, baseUrl) {
      await page.setViewportSize({ width: 1200, height: 800 });
      await page.goto(`${baseUrl}/index.html`);
      await page.waitForSelector("body.quarn-ready");
      await openEnvironment(page);
      const before = await place(page);
      const title = await page.locator("#environment-tool .tool-window-title span").boundingBox();
      await page.mouse.move(title.x + 5, title.y + 5);
      await page.mouse.down();
      await page.mouse.move(title.x + 5 + 300, title.y + 5 + 120, { steps: 6 });
      await page.mouse.up();
      const moved = await place(page);
      assert.deepEqual([moved.left - before.left, moved.top - before.top], [300, 120]);
      assert.equal(await page.$eval("#environment-tool .tool-window-title", (t) => t.classList.contains("focused")), true, "the pressed window is focused");
      await page.keyboard.press("Escape");
      await page.waitForSelector("#environment-tool", { state: "detached" });
      await openEnvironment(page);
      assert.deepEqual(await place(page), moved, "it opens where it was left");
      // A press outside takes the focus: Escape no longer closes it.
      await page.mouse.click(1100, 450);
      await page.keyboard.press("Escape");
      assert.equal(await page.isVisible("#environment-tool"), true);
      await page.locator("#environment-tool .tool-window-close").click();
      // Dragged far to the right, then the page shrinks: it reopens 50 px inside.
      await openEnvironment(page);
      const again = await page.locator("#environment-tool .tool-window-title span").boundingBox();
      await page.mouse.move(again.x + 5, again.y + 5);
      await page.mouse.down();
      await page.mouse.move(1190, again.y + 5, { steps: 6 });
      await page.mouse.up();
      assert.ok((await place(page)).left > 1100, "dragged far to the right");
      await page.keyboard.press("Escape");
      await page.waitForSelector("#environment-tool", { state: "detached" });
      await page.setViewportSize({ width: 700, height: 600 });
      await openEnvironment(page);
      const inside = await place(page);
      assert.ok(inside.left <= 700 - 50 && inside.left > 600, `reopened at ${inside.left}`);
    },
  },
  {
    name: "a tool window opens at its content's height, and resized at its corner keeps its share of the page when reopened and when the page is resized",
    async run(page, baseUrl) {
      await page.setViewportSize({ width: 1200, height: 800 });
      await page.goto(`${baseUrl}/index.html`);
      await page.waitForSelector("body.quarn-ready");
      await openEnvironment(page);
      await page.waitForFunction(() => document.getElementById("environment-tool").style.height !== "");
      const fitted = await page.$eval("#environment-tool", (w) => {
        const body = w.querySelector(".tool-window-body");
        return { scrolls: body.scrollHeight > body.clientHeight + 1, bottom: w.getBoundingClientRect().bottom };
      });
      assert.ok(!fitted.scrolls || Math.abs(fitted.bottom - 800) <= 1, `the content fits, or the window reaches the page's bottom (${JSON.stringify(fitted)})`);
      const opened = await size(page);
      const box = await page.locator("#environment-tool").boundingBox();
      await page.mouse.move(box.x + box.width - 3, box.y + box.height - 3);
      await page.mouse.down();
      await page.mouse.move(box.x + box.width - 3 + 60, box.y + box.height - 3 - 200, { steps: 5 });
      await page.mouse.up();
      const resized = await size(page);
      assert.deepEqual([resized.width - opened.width, resized.height - opened.height], [60, -200], "the corner resizes both ways");
      await page.locator("#environment-tool .tool-window-close").click();
      await openEnvironment(page);
      assert.deepEqual(await size(page), resized, "it reopens at the size it was left");
      await page.setViewportSize({ width: 600, height: 400 });
      // Shares are thousandths: a pixel either way is their rounding.
      await page.waitForFunction((w) => Math.abs(document.getElementById("environment-tool").offsetWidth - w) <= 1, resized.width / 2);
      assert.ok(Math.abs((await size(page)).height - resized.height / 2) <= 1, "the page's half holds half the window");
    },
  },
];
