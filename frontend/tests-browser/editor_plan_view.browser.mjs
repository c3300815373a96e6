// The plan editor in chromium, driven by real pointer and keyboard events on
// the plan view: selecting track pieces by click and rectangle, dragging one
// until its connector snaps onto another piece's free end (and they join),
// undo and redo, copy and paste with new ids, delete, and the same by keys;
// a text box edited in place: typing and styling, an input-method
// composition driven through the DevTools protocol, HTML pasted from a styled
// page, and Tab after a click.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { bundleScript } from "../build/page_script.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const modules = join(root, "assets", "modules");
const files = {
  "/modules/config.json": readFileSync(join(modules, "config.json"), "latin1"),
  "/modules/catalog.json": readFileSync(join(modules, "catalog.json"), "latin1"),
  "/modules/quillmore_h0.qzf": readFileSync(join(modules, "quillmore_h0.qzf"), "latin1"),
};

let bundled;

async function openPage(page, baseUrl) {
  bundled ??= await bundleScript({ contents: `import { startPlanViewPage } from "./editor/testing/plan_view_page"; window.startPlanViewPage = startPlanViewPage;`, resolveDir: root });
  await page.goto(`${baseUrl}/modules/config.json`);
  await page.setContent("<!doctype html><html><body></body></html>");
  await page.addScriptTag({ content: bundled });
  await page.evaluate(async (f) => {
    window.planPage = await window.startPlanViewPage(f);
  }, files);
}

const client = (page, x, y) => page.evaluate(([x, y]) => window.planPage.client(x, y), [x, y]);
const state = (page) =>
  page.evaluate(() => ({ pieces: window.planPage.pieces(), selection: window.planPage.selection(), state: window.planPage.state(), canUndo: window.planPage.canUndo() }));
const piece = (s, id) => s.pieces.find((p) => p.id === id);
const textRuns = (page) => page.evaluate(() => window.planPage.textRuns());
const mode = (page) => page.evaluate(() => window.planPage.mode() ?? null);

/** Double clicks the text box (world box 450,320 to 650,400), which opens it for editing in place. */
async function openTextBox(page) {
  const p = await client(page, 550, 360);
  await page.mouse.dblclick(p.x, p.y);
  await page.waitForTimeout(200);
  assert.equal(await mode(page), "text-editor-mode");
}

async function clickAt(page, x, y) {
  const p = await client(page, x, y);
  await page.mouse.click(p.x, p.y);
  await page.waitForTimeout(600);
}

async function dragFrom(page, from, to, steps = 8) {
  const a = await client(page, ...from);
  const b = await client(page, ...to);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move(b.x, b.y, { steps });
  await page.mouse.up();
  await page.waitForTimeout(600);
}

/** Selects piece 1 and drags it by its right end until that end meets piece 2's free end. */
async function snapOneToTwo(page) {
  await clickAt(page, 150, 0);
  await dragFrom(page, [150, 0], [280, 20]);
}

export const tests = [
  {
    name: "a click selects a track piece and a click on empty plan clears the selection",
    async run(page, baseUrl) {
      await openPage(page, baseUrl);
      await clickAt(page, 500, 0);
      assert.deepEqual((await state(page)).selection, ["2"]);
      await clickAt(page, 300, -150);
      assert.deepEqual((await state(page)).selection, []);
    },
  },
  {
    name: "a rectangle drawn over the plan selects the pieces that lie inside it",
    async run(page, baseUrl) {
      await openPage(page, baseUrl);
      await dragFrom(page, [-40, 300], [680, -40]);
      const s = await state(page);
      assert.deepEqual([...s.selection].sort(), ["1", "2", "3"]);
      assert.equal(s.state, "navigation");
    },
  },
  {
    name: "a dragged piece snaps its connector onto another piece's free end and they join; Ctrl+Z and Ctrl+Shift+Z undo and redo it",
    async run(page, baseUrl) {
      await openPage(page, baseUrl);
      await snapOneToTwo(page);
      let s = await state(page);
      assert.deepEqual({ x: piece(s, "1").x, y: piece(s, "1").y }, { x: 170, y: 0 });
      assert.deepEqual(piece(s, "1").connections, { c1: "2" });
      assert.deepEqual(piece(s, "2").connections, { c0: "1" });
      await page.keyboard.press("Control+z");
      s = await state(page);
      assert.deepEqual({ x: piece(s, "1").x, y: piece(s, "1").y, c: piece(s, "1").connections, d: piece(s, "2").connections }, { x: 0, y: 0, c: {}, d: {} });
      await page.keyboard.press("Control+Shift+Z");
      s = await state(page);
      assert.deepEqual({ x: piece(s, "1").x, c: piece(s, "2").connections }, { x: 170, c: { c0: "1" } });
    },
  },
  {
    name: "Escape during a drag puts the piece back",
    async run(page, baseUrl) {
      await openPage(page, baseUrl);
      await clickAt(page, 150, 0);
      const a = await client(page, 150, 0);
      const b = await client(page, 280, 100);
      await page.mouse.move(a.x, a.y);
      await page.mouse.down();
      await page.mouse.move(b.x, b.y, { steps: 6 });
      assert.equal((await state(page)).state, "dragging_elements");
      await page.keyboard.press("Escape");
      await page.mouse.up();
      const s = await state(page);
      assert.deepEqual({ x: piece(s, "1").x, y: piece(s, "1").y, state: s.state, undo: s.canUndo }, { x: 0, y: 0, state: "navigation", undo: false });
    },
  },
  {
    name: "Ctrl+C and Ctrl+V paste a copy with a new id, and Delete removes the selection",
    systemClipboard: true,
    async run(page, baseUrl) {
      await openPage(page, baseUrl);
      await snapOneToTwo(page);
      await clickAt(page, 500, 0);
      await page.keyboard.press("Control+c");
      await page.keyboard.press("Control+v");
      await page.waitForTimeout(100);
      let s = await state(page);
      assert.equal(s.pieces.length, 4);
      const copy = s.pieces.find((p) => !["1", "2", "3"].includes(p.id));
      assert.ok(copy, "a pasted piece with a new id");
      assert.deepEqual({ x: copy.x, y: copy.y, connections: copy.connections }, { x: 400, y: 0, connections: {} });
      assert.deepEqual(s.selection, [copy.id]);
      await page.keyboard.press("Delete");
      s = await state(page);
      assert.deepEqual(s.pieces.map((p) => p.id).sort(), ["1", "2", "3"]);
      await clickAt(page, 500, 0);
      await page.keyboard.press("Delete");
      s = await state(page);
      assert.deepEqual(s.pieces.map((p) => p.id).sort(), ["1", "3"]);
      assert.deepEqual(piece(s, "1").connections, {});
      assert.deepEqual(s.selection, ["1"]);
      await page.keyboard.press("Control+z");
      s = await state(page);
      assert.deepEqual(piece(s, "2").connections, { c0: "1" });
    },
  },
  {
    name: "the plan view draws the pieces and the selection on its canvas",
    async run(page, baseUrl) {
      await openPage(page, baseUrl);
      const colour = async (x, y) => {
        const p = await client(page, x, y);
        return page.evaluate(([cx, cy]) => {
          const canvas = window.planPage.view.pointer.canvas;
          window.planPage.frame();
          const rect = canvas.getBoundingClientRect();
          const data = canvas.getContext("2d").getImageData(Math.round(cx - rect.left), Math.round(cy - rect.top), 1, 1).data;
          return [...data];
        }, [p.x, p.y]);
      };
      const empty = await colour(300, -150);
      const bedding = await colour(100, 5);
      assert.notDeepEqual(bedding, empty);
      await clickAt(page, 100, 0);
      const selected = await colour(100, 5);
      assert.notDeepEqual(selected, bedding);
    },
  },
  {
    name: "a double click edits the text box in place: typed text replaces it, the Bold button styles what follows, Escape writes it in one undo step",
    async run(page, baseUrl) {
      await openPage(page, baseUrl);
      await openTextBox(page);
      await page.keyboard.type("Hello ");
      await page.click('.test-action-area [data-style="bold"]');
      await page.keyboard.type("world");
      await page.keyboard.press("Escape");
      await page.waitForTimeout(100);
      assert.equal(await mode(page), null);
      assert.deepEqual((await textRuns(page)).map((r) => [r.text, r.bold]), [["Hello ", false], ["world", true]]);
      await page.keyboard.press("Control+z");
      assert.deepEqual((await textRuns(page)).map((r) => r.text), ["Notes"]);
    },
  },
  {
    name: "a composition driven through the DevTools protocol leaves exactly the committed text",
    async run(page, baseUrl) {
      await openPage(page, baseUrl);
      await openTextBox(page);
      await page.keyboard.press("End");
      const cdp = await page.context().newCDPSession(page);
      await cdp.send("Input.imeSetComposition", { text: "n", selectionStart: 1, selectionEnd: 1 });
      await cdp.send("Input.imeSetComposition", { text: "にほ", selectionStart: 2, selectionEnd: 2 });
      await cdp.send("Input.imeSetComposition", { text: "日本", selectionStart: 2, selectionEnd: 2 });
      await cdp.send("Input.insertText", { text: "日本" });
      await page.keyboard.type("!");
      await page.keyboard.press("Escape");
      assert.deepEqual((await textRuns(page)).map((r) => r.text).join(""), "Notes日本!");
    },
  },
  {
    name: "HTML copied by chromium from a styled page pastes with bold, italic and size kept; Ctrl+C and Ctrl+V inside the box copy the styled selection",
    systemClipboard: true,
    async run(page, baseUrl) {
      await page.context().grantPermissions(["clipboard-read", "clipboard-write"], { origin: baseUrl });
      await openPage(page, baseUrl);
      const source = await page.context().newPage();
      await source.goto(`${baseUrl}/modules/config.json`);
      await source.setContent('<p id="styled"><b>Strong</b> <i>slanted</i> <span style="font-size: 24pt">large</span></p>');
      await source.click("#styled");
      await source.keyboard.press("Control+a");
      await source.keyboard.press("Control+c");
      await source.close();
      await page.bringToFront();
      await openTextBox(page);
      await page.keyboard.press("Control+v");
      await page.keyboard.press("Escape");
      const runs = await textRuns(page);
      const find = (word) => runs.find((r) => r.text.includes(word));
      assert.equal(runs.map((r) => r.text).join("").trim(), "Strong slanted large");
      assert.deepEqual([find("Strong").bold, find("Strong").italic, find("slanted").italic, find("slanted").bold], [true, false, true, false]);
      assert.ok(find("large").size > find("slanted").size, `the large word keeps its size: ${JSON.stringify(runs)}`);
      // Inside the box the page's edit routing copies the styled selection (the same test: the browser has one clipboard).
      await openTextBox(page);
      await page.keyboard.press("Control+a");
      await page.keyboard.type("Bold");
      await page.keyboard.press("Shift+Home");
      await page.keyboard.press("Control+c");
      await page.keyboard.press("End");
      await page.click('.test-action-area [data-style="bold"]');
      await page.keyboard.type(" ");
      await page.keyboard.press("Control+v");
      await page.keyboard.press("Escape");
      const copied = await textRuns(page);
      assert.deepEqual(copied.map((r) => [r.text, r.bold]), [["Bold", true], [" ", false], ["Bold", true]]);
    },
  },
  {
    name: "Tab after clicking into the text box inserts a tab",
    async run(page, baseUrl) {
      await openPage(page, baseUrl);
      await openTextBox(page);
      await page.keyboard.press("Tab");
      await page.keyboard.type("x");
      await page.keyboard.press("Escape");
      assert.deepEqual((await textRuns(page)).map((r) => r.text).join(""), "\tx");
    },
  },
  {
    name: "a double press inside the open text box selects the word under the pointer",
    async run(page, baseUrl) {
      await openPage(page, baseUrl);
      await openTextBox(page);
      await page.fill(".test-action-area .rich-text-size", "40");
      await page.press(".test-action-area .rich-text-size", "Enter");
      await page.keyboard.type("alpha beta gamma");
      const box = await page.locator(".text-rect-editor canvas").boundingBox();
      await page.waitForTimeout(600);
      await page.mouse.dblclick(box.x + 64, box.y + 8);
      await page.keyboard.type("X");
      await page.keyboard.press("Escape");
      assert.equal((await textRuns(page)).map((r) => r.text).join(""), "alpha X gamma");
    },
  },
  {
    name: "a third quick press inside the open text box selects the whole line",
    async run(page, baseUrl) {
      await openPage(page, baseUrl);
      await openTextBox(page);
      await page.fill(".test-action-area .rich-text-size", "40");
      await page.press(".test-action-area .rich-text-size", "Enter");
      await page.keyboard.type("alpha beta");
      await page.keyboard.press("Shift+Enter");
      await page.keyboard.type("gamma");
      const box = await page.locator(".text-rect-editor canvas").boundingBox();
      await page.waitForTimeout(600);
      await page.mouse.click(box.x + 64, box.y + 8, { clickCount: 3, delay: 30 });
      await page.keyboard.type("X");
      await page.keyboard.press("Escape");
      assert.equal((await textRuns(page)).map((r) => r.text).join(""), "X\ngamma");
    },
  },
];
