// The toolkit in a real layout: submenus near the right edge open to the
// left, dialogs keep their size, and the focus comes back through nested
// dialogs closed with the keyboard.
import assert from "node:assert/strict";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { bundleScript } from "../build/page_script.mjs";

const platform = join(dirname(fileURLToPath(import.meta.url)), "..", "platform");

async function withModules(page, baseUrl) {
  const result = await bundleScript({ contents: `export { openPopupMenu } from "./ui/popup_menu"; export { openDialog } from "./ui/dialog";`, resolveDir: platform }, { globalName: "__ui" });
  await page.setViewportSize({ width: 1000, height: 700 });
  await page.goto(`${baseUrl}/index.html`);
  await page.waitForSelector("body.quarn-ready");
  await page.addScriptTag({ content: result });
}

const boxes = (page) =>
  page.$$eval(".popup-menu", (elements) => elements.map((e) => e.getBoundingClientRect()).map((r) => ({ left: r.left, right: r.right, top: r.top })));

export const tests = [
  {
    name: "a popup menu near the right edge opens its submenu to the left, one away from the edge to the right",
    async run(page, baseUrl) {
      await withModules(page, baseUrl);
      const open = (left) =>
        page.evaluate((x) => {
          const entries = [
            { id: "view", title: "View mode" },
            { id: "recent", title: "Recent plans", children: [{ id: "a", title: "A rather long plan name.qzf" }, { id: "b", title: "b.qzf" }] },
          ];
          void window.__ui.openPopupMenu(entries, { left: x, top: 100, right: x + 10, bottom: 120 });
        }, left);
      await open(850);
      await page.click('.popup-menu [data-id="recent"]');
      let [parent, child] = await boxes(page);
      assert.ok(parent.right <= 1000, "the first box stays inside the window");
      assert.ok(child.right <= parent.left + 1, `the submenu (${child.left}..${child.right}) opens left of its parent (${parent.left})`);
      await page.keyboard.press("Escape");
      await open(100);
      await page.click('.popup-menu [data-id="recent"]');
      [parent, child] = await boxes(page);
      assert.ok(child.left >= parent.right - 1, "the submenu opens to the right of its parent");
      await page.click('.popup-menu [data-id="b"]');
      assert.equal(await page.$(".popup-blanket"), null);
    },
  },
  {
    name: "a dialog keeps its size, and the focus comes back through nested dialogs closed with Escape",
    async run(page, baseUrl) {
      await withModules(page, baseUrl);
      await page.evaluate(() => {
        const content = (id) => {
          const element = document.createElement("div");
          element.innerHTML = `<p>Some text of the dialog</p><input id="${id}">`;
          return element;
        };
        window.__results = [];
        void window.__ui.openDialog("First", content("first"), ["CLOSE", "OK"]).then((r) => window.__results.push(r));
        document.getElementById("first").focus();
        void window.__ui.openDialog("Second", content("second")).then((r) => window.__results.push(r));
        document.getElementById("second").focus();
      });
      const size = () => page.$eval(".vukla-modal:last-of-type .vukla-dialog", (d) => [d.getBoundingClientRect().width, d.getBoundingClientRect().height]);
      const before = await size();
      await page.waitForTimeout(300);
      assert.deepEqual(await size(), before);
      assert.equal((await page.evaluate(() => window.__quarn_state())).dialogs, 2);
      await page.keyboard.press("Escape");
      await page.waitForFunction(() => window.__results.length === 1);
      assert.equal(await page.evaluate(() => document.activeElement.id), "first");
      await page.keyboard.type("kept");
      await page.keyboard.press("Escape");
      await page.waitForFunction(() => window.__results.length === 2);
      assert.deepEqual(await page.evaluate(() => window.__results), ["CLOSE", "CLOSE"]);
      assert.equal(await page.evaluate(() => document.body.classList.contains("modal-open")), false);
    },
  },
];
