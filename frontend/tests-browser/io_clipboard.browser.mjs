// Copy, paste and drop in the application page. Under the fake desktop host
// (whose native menu takes the edit entries, as the shell's menu bar does):
// text on the host's clipboard pastes with Edit > Paste as a text box; with
// the SVG and PNG copies switched on, Edit > Copy puts the four records on the
// clipboard through clipboard_write, and Edit > Paste pastes the drawing's
// element data back as a second text box; an SVG or HTML another program
// put there pastes as a drawing or a text box. In the plain browser: Edit >
// Cut of a text box and a dropped picture in one page deletes them, and they
// paste in a second page as the same element records, the picture's texture
// registered there from the copy's library record; element
// data over the paste's cap pastes nothing, with a message. Drops (a dispatched data transfer:
// playwright has no desktop file drag) of a picture file, of text and of a
// web address on the plan.
import assert from "node:assert/strict";
import { canvasBox } from "./mesh_solids.browser.mjs";
import { flatPng, probe, startPage, startWithHost } from "./page_helpers.mjs";

const SETTINGS = "/home/user/.config/quarn5/settings.json";

/** Clicks an empty spot of the plan, so that the keys go to it. */
async function focusPlan(page) {
  const view = await canvasBox(page);
  await page.mouse.click(view.x - view.width / 3, view.y - view.height / 3);
}

const textBoxes = async (page) => (await probe(page)).types.TextRect ?? 0;

/** Waits until the plan holds `count` text boxes. */
const waitForTextBoxes = (page, count) => page.waitForFunction((n) => (window.__quarn_state().types.TextRect ?? 0) === n, count);

/** Dispatches a drop on the plan of files ({name, base64}) and text. */
async function dropOnPlan(page, files, text = "") {
  const transfer = await page.evaluateHandle(
    ([files, text]) => {
      const data = new DataTransfer();
      for (const { name, base64 } of files) data.items.add(new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], name));
      if (text !== "") data.setData("text/plain", text);
      return data;
    },
    [files, text],
  );
  await page.dispatchEvent(".plan-area canvas", "dragover", { dataTransfer: transfer });
  await page.dispatchEvent(".plan-area canvas", "drop", { dataTransfer: transfer });
}

export const tests = [
  {
    name: "Edit > Paste pastes the host clipboard's text as a text box; Edit > Copy writes text, HTML, SVG and PNG at once and Edit > Paste pastes the copy back",
    async run(page, baseUrl) {
      const errors = await startWithHost(page, baseUrl, {
        [SETTINGS]: JSON.stringify({ openModuleDialogAtStart: false, disableAllTrainings: true, clipboardCopySvg: true, clipboardCopyPng: true }),
      });
      await page.evaluate(() => (window.__fakeShell.clipboard = { text: "Quarnby goods shed" }));
      await page.evaluate(() => window.__fakeShell.clickMenu("paste"));
      await waitForTextBoxes(page, 1);
      assert.equal((await probe(page)).selectionCount, 1);

      await page.evaluate(() => window.__fakeShell.clickMenu("copy"));
      await page.waitForFunction(() => window.__fakeShell.clipboard.png !== undefined);
      const clipboard = await page.evaluate(() => {
        const { text, html, svg, png } = window.__fakeShell.clipboard;
        return { text, html, svg, png: Array.from(png.subarray(0, 4)) };
      });
      assert.match(clipboard.svg, /<svg [^>]*data-qzf="[^"]*TextRect/);
      assert.deepEqual([clipboard.text, clipboard.html], [clipboard.svg, clipboard.svg]);
      assert.deepEqual(clipboard.png, [137, 80, 78, 71]);

      await page.evaluate(() => window.__fakeShell.clickMenu("paste"));
      await waitForTextBoxes(page, 2);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "Edit > Cut in one page takes a text box and a dropped picture away; they paste in a second page as the same element records, the picture's texture with them",
    systemClipboard: true,
    async run(page, baseUrl) {
      await page.context().grantPermissions(["clipboard-read", "clipboard-write"], { origin: baseUrl });
      const errors = await startPage(page, baseUrl);
      await page.evaluate(() => navigator.clipboard.writeText("Platform 2"));
      await focusPlan(page);
      await page.keyboard.press("Control+v");
      await waitForTextBoxes(page, 1);
      await dropOnPlan(page, [{ name: "yard.png", base64: flatPng(4, 2, [200, 40, 40]).toString("base64") }]);
      await page.waitForFunction(() => (window.__quarn_state().types.Image2d ?? 0) === 1);
      await focusPlan(page);
      await page.keyboard.press("Control+a");
      await page.click('.menu-bar-item[data-menu-id="edit"]');
      await page.click('.popup-menu [data-id="cut"]');
      // Cut deletes what it copied once the clipboard took it.
      await page.waitForFunction(() => (window.__quarn_state().types.TextRect ?? 0) + (window.__quarn_state().types.Image2d ?? 0) === 0);
      const copied = await page.evaluate(() => navigator.clipboard.readText());
      // The copy carries the picture's texture as a record of the plan's library.
      const library = JSON.parse(copied).find((record) => record._type === "Lib");
      assert.match(JSON.stringify(library), /"_type":"Texture".*"name":"yard\.png-[0-9a-f]{16}"/);

      const second = await page.context().newPage();
      await startPage(second, baseUrl);
      await focusPlan(second);
      await second.keyboard.press("Control+v");
      await waitForTextBoxes(second, 1);
      assert.equal((await probe(second)).types.Image2d, 1);
      await second.evaluate(() => navigator.clipboard.writeText(""));
      await second.keyboard.press("Control+a");
      await second.keyboard.press("Control+c");
      await second.waitForFunction(() => navigator.clipboard.readText().then((text) => text.startsWith("[")));
      const recopied = await second.evaluate(() => navigator.clipboard.readText());
      const withoutIds = (text) => JSON.parse(text).map(({ id: _id, ...rest }) => rest);
      assert.deepEqual(withoutIds(recopied), withoutIds(copied));
      assert.equal(await textBoxes(second), 1);
      assert.deepEqual(errors, []);
      await second.close();
    },
  },
  {
    name: "Edit > Paste takes the SVG and the HTML another program put on the host clipboard",
    async run(page, baseUrl) {
      const errors = await startWithHost(page, baseUrl, { [SETTINGS]: JSON.stringify({ openModuleDialogAtStart: false, disableAllTrainings: true }) });
      const before = Object.values((await probe(page)).types).reduce((a, b) => a + b, 0);
      await page.evaluate(() => (window.__fakeShell.clipboard = { text: "", svg: '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 50"><path d="M0 0 L100 50" stroke="#000"/></svg>' }));
      await page.evaluate(() => window.__fakeShell.clickMenu("paste"));
      await page.waitForFunction((n) => Object.values(window.__quarn_state().types).reduce((a, b) => a + b, 0) > n, before);
      assert.equal(await textBoxes(page), 0);
      await page.evaluate(() => (window.__fakeShell.clipboard = { text: "", html: "<p>Goods <b>shed</b></p>" }));
      await page.evaluate(() => window.__fakeShell.clickMenu("paste"));
      await waitForTextBoxes(page, 1);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "Ctrl+V of element data over the paste's cap inserts nothing and says so",
    systemClipboard: true,
    async run(page, baseUrl) {
      await page.context().grantPermissions(["clipboard-read", "clipboard-write"], { origin: baseUrl });
      const errors = await startPage(page, baseUrl);
      await page.evaluate(() => navigator.clipboard.writeText(JSON.stringify(Array.from({ length: 20_001 }, () => ({ _type: "TextRect" })))));
      await focusPlan(page);
      await page.keyboard.press("Control+v");
      await page.locator(".toast-text", { hasText: "Nothing was pasted" }).waitFor();
      assert.equal(await textBoxes(page), 0);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "Dropping a picture file inserts it; dropped text becomes a text box; a dropped web address is told to the user",
    async run(page, baseUrl) {
      const errors = await startPage(page, baseUrl);
      await dropOnPlan(page, [{ name: "yard.png", base64: flatPng(4, 2, [200, 40, 40]).toString("base64") }]);
      await page.locator(".toast-text", { hasText: "yard.png" }).waitFor();
      await page.waitForFunction(() => (window.__quarn_state().types.Image2d ?? 0) === 1);
      await dropOnPlan(page, [], "Signal box");
      await waitForTextBoxes(page, 1);
      await dropOnPlan(page, [], "https://example.org/plan.qzf");
      await page.locator(".toast-text", { hasText: "A web address cannot be dropped on the plan" }).waitFor();
      const { types } = await probe(page);
      assert.deepEqual([types.Image2d, types.TextRect], [1, 1]);
      assert.deepEqual(errors, []);
    },
  },
];
