// The document session of a window in headless chromium, with the fake
// desktop host installed before the page starts: open a plan file, change it,
// save it, save it under a new name and rename it; the title follows and the
// files in the host's file system read back equal. In the plain browser a plan
// opened through Load is exported through File > Export > Version 4… as a
// download in windows-1252. A single-line text of an opened plan is edited in
// place by a double click and from its context menu. A plan whose union holds
// a reference to itself opens, and the error toast names the loop.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { bundleScript } from "../build/page_script.mjs";
import { openThroughChooser, platformScript, probe, startWithHost as startUnderHost } from "./page_helpers.mjs";

const PLAN_PATH = "/home/user/plans/yard.qzf";
const PLAN_TEXT = '<?xml version="1.0" encoding="UTF-8"?>\n<Plan version="5"><Polygon id="1" pos="10,20,0"/><Polygon id="2" pos="30,40,0"/></Plan>';

/** Starts the page under a fake host whose file system holds `files`, with the state hash module on the page. */
async function startWithHost(page, baseUrl, files) {
  const errors = await startUnderHost(page, baseUrl, files);
  await page.addScriptTag({ content: await platformScript("state_hash.ts", "__stateHash") });
  return errors;
}

const fileText = (page, path) =>
  page.evaluate((p) => {
    const bytes = window.__fakeShell.files.files.get(p);
    return bytes ? new TextDecoder().decode(bytes) : null;
  }, path);

/** The bytes of a version-3 binary plan (a track piece, a text, a polygon) and of a malformed one, made by the test-only writer. */
async function legacyPlans(page) {
  const writer = join(dirname(fileURLToPath(import.meta.url)), "..", "document", "legacy", "testing", "legacy_writer.ts");
  await page.addScriptTag({ content: await bundleScript(writer, { globalName: "__legacyWriter" }) });
  return page.evaluate(() => {
    const w = window.__legacyWriter;
    const piece = w.pieceRecord({
      layer: 1, position: [0, 0, 0], tilt: 0, rotation: 0, color: 0xff, library: "Quillmore H0",
      rail: "QH 2230 Straight 230 mm", id: 1, reference: 0, connections: [-1, -1],
    });
    const text = w.textRecord(7, "North yard", "Arial", -14 >>> 0, 0, 50, 0);
    const board = w.polygonRecord(1, [[0, 0, 0], [300, 0, 0], [300, 200, 0]], true, true, 0, 0x808080);
    const good = w.version3Plan([piece, text, board], { author: "Ann" });
    const bad = w.version3Plan([]).slice(0, 301);
    return { good: Array.from(good), bad: Array.from(bad) };
  });
}

/** A plan with a union of a box and a reference to the union itself. */
const REFERENCE_LOOP_PLAN =
  '<?xml version="1.0" encoding="UTF-8"?>\n<Plan version="5"><CsgNode id="u" operation="union"><SolidPrimitive id="box" kind="box"/><Ref id="r" target="u" pos="0,500,0"/></CsgNode></Plan>';

/** A plan with properties, two trains and a label that windows-1252 cannot hold in full. */
const EXPORTED_PLAN = [
  '<?xml version="1.0" encoding="UTF-8"?>',
  '<Plan version="5">',
  '\t<Properties id="1"><s id="author" value="Zoë"/><f id="scale" value="160"/></Properties>',
  '\t<Trains id="2" cameraCar="-1"><Train id="3" trainName="Goods" speed="0" into="5"/></Trains>',
  '\t<Trains id="4" cameraCar="-1"><Train id="5" trainName="Local" speed="0"/></Trains>',
  '\t<Polygon id="6" label="Łódź 10 €" pos="10,20,0"/>',
  "</Plan>",
].join("\n");
/** Settings of a returning user whose backups run every 300 ms. */
const FAST_BACKUPS = JSON.stringify({ openModuleDialogAtStart: false, disableAllTrainings: true, backupIntervalMs: 300 });

/** Starts the page in the plain browser and waits until it is ready; answers the page errors seen from then on. */
async function startPlain(page, baseUrl) {
  const errors = [];
  page.on("pageerror", (error) => errors.push(error));
  await page.goto(`${baseUrl}/index.html`);
  await page.waitForSelector("body.quarn-ready");
  return errors;
}

/** A page of the plain browser (backups in IndexedDB) with fast backups, ready. */
async function backupPage(context, baseUrl) {
  const page = await context.newPage();
  await page.addInitScript((settings) => localStorage.setItem("quarn5/settings.json", settings), FAST_BACKUPS);
  await page.goto(`${baseUrl}/index.html`);
  await page.waitForSelector("body.quarn-ready");
  return page;
}

/** A current plan holding one single-line text of 12 points. */
const TEXT_PLAN = '<?xml version="1.0" encoding="UTF-8"?>\n<Plan version="5">\n\t<Text id="1" pos="0,0,0" text="Depot" size="-12.00"/>\n</Plan>';

export const tests = [
  {
    name: "a single-line text opens for editing in place by a double click and by Edit text…; it keeps its size",
    async run(page, baseUrl) {
      const errors = await startPlain(page, baseUrl);
      await openThroughChooser(page, "depot.qzf", Buffer.from(TEXT_PLAN));
      await page.waitForFunction(() => document.title === "Quarn - depot.qzf");
      // The plan opens fitted to the view: the text fills its middle.
      const canvas = await page.locator(".plan-view canvas").first().boundingBox();
      const middle = { x: canvas.x + canvas.width / 2, y: canvas.y + canvas.height / 2 };
      const written = () => page.evaluate(() => window.quarn.frame.editor.model.elements.filter((e) => e.type === "Text").map((e) => e.toNode()));
      const closed = () => page.waitForFunction(() => document.querySelector(".text-rect-editor") === null);

      await page.mouse.dblclick(middle.x, middle.y);
      await page.waitForSelector(".text-rect-editor");
      assert.equal((await probe(page)).mode, "text-editor-mode");
      await page.keyboard.press("End");
      await page.keyboard.type(" East");
      await page.keyboard.press("Enter");
      await closed();
      assert.deepEqual(await written(), [{ _type: "Text", id: "1", text: "Depot East", size: "-12.00" }]);
      await page.keyboard.press("Control+z");
      assert.deepEqual((await written()).map((node) => node.text), ["Depot"]);

      // Edit text… of its context menu: the typed words replace the selected ones, bold from the toolbar; the size stays.
      // The text is selected with Ctrl+A: a click this soon after the double click would count as another double click and reopen the editor.
      await page.keyboard.press("Control+a");
      await page.waitForFunction(() => window.__quarn_state().selectionCount === 1);
      await page.mouse.click(middle.x, middle.y, { button: "right" });
      await page.click('.popup-menu [data-id="edit-text"]');
      await page.waitForSelector(".text-rect-editor");
      // One style for the whole line: colour but no highlight, no paragraph controls.
      assert.deepEqual(await page.$$eval(".rich-text-toolbar [data-color]", (buttons) => buttons.map((b) => b.dataset.color)), ["text"]);
      assert.equal(await page.locator(".rich-text-toolbar .rich-text-toolbar-group").count(), 3);
      await page.keyboard.type("Yard");
      await page.keyboard.press("Control+a");
      await page.click('[data-style="bold"]');
      await page.keyboard.press("Escape");
      await closed();
      assert.deepEqual(await written(), [{ _type: "Text", id: "1", text: "Yard", size: "-12.00", bold: "true", fillcolor: "000000" }]);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "File > Export > Version 4… warns, names the characters written as ?, and downloads the plan in windows-1252",
    async run(page, baseUrl) {
      const errors = await startPlain(page, baseUrl);
      await openThroughChooser(page, "harbour.qzf", Buffer.from(EXPORTED_PLAN));
      await page.waitForFunction(() => document.title === "Quarn - harbour.qzf");
      const before = await probe(page);

      await page.click('.menu-bar-item[data-menu-id="file"]');
      await page.click('.popup-menu [data-id="file-export"]');
      await page.click('.popup-menu [data-id="exportVersion4"]');
      const dialog = page.locator(".vukla-dialog", { has: page.locator(".vukla-dialog-title", { hasText: "Export Version 4" }) });
      await dialog.waitFor();
      assert.match(await dialog.textContent(), /Warning: Export to older version is lossy\. Some features may not be preserved\./);
      assert.equal(await dialog.locator(".export-version4-replaced").textContent(), '2 characters cannot be written in version 4 and become "?".');
      // The question mark of the header opens the dialog's manual page.
      const [help] = await Promise.all([page.waitForEvent("popup"), dialog.locator(".vukla-dialog-header-icon").click()]);
      assert.match(help.url(), /\/doc\/en\/export-version4\.html$/);
      await help.close();
      const [download] = await Promise.all([page.waitForEvent("download"), dialog.locator('button[data-result="OK"]').click()]);
      assert.equal(download.suggestedFilename(), "harbour.qzf");
      const bytes = readFileSync(await download.path());
      const text = bytes.toString("latin1");
      assert.ok(text.startsWith('<Plan version="4" author="Zo\xeb">\n\t<PlanProperties name="1">\n\t\t<Scale defaultScale="1:160"/>'), text);
      assert.equal((text.match(/<Trains /g) ?? []).length, 1);
      const trains = '\t\t<Trains name="2" cameraCar="-1">\n\t\t\t<Train name="3" trainName="Goods" speed="0"/>\n\t\t\t<Train name="5" trainName="Local" speed="0"/>\n\t\t</Trains>\n\t</PlanProperties>';
      assert.ok(text.includes(trains), text);
      assert.ok(bytes.includes(Buffer.from('label="?\xf3d? 10 \x80"', "latin1")), text);
      const after = await probe(page);
      assert.deepEqual([after.types, after.modified, after.canUndo], [before.types, false, false], "the open plan is not changed");
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "a version-3 binary plan opens through Load and the file chooser; a malformed one names its fault; a reference loop opens and is named in an error toast",
    async run(page, baseUrl) {
      const errors = await startPlain(page, baseUrl);
      const plans = await legacyPlans(page);
      await openThroughChooser(page, "yard.qln", plans.good);
      await page.waitForFunction(() => document.title === "Quarn - yard.qln");
      const state = await probe(page);
      assert.deepEqual([state.types.RefExt, state.types.TextRect, state.types.Polygon], [1, 1, 1]);
      assert.equal(state.modified, false);
      assert.equal(state.canUndo, false);
      assert.match(await page.textContent(".status-file-name-text"), /yard\.qln/);

      const logged = [];
      page.on("console", (message) => logged.push(message.text()));
      await openThroughChooser(page, "broken.qln", plans.bad);
      await page.waitForSelector(".toast-error");
      assert.match(await page.textContent(".toast-error"), /Could not open the plan/);
      assert.ok(logged.some((text) => text.includes("malformed plan")), logged.join("\n"));

      // A union that holds a reference to itself opens; the loop is named in the error toast.
      await openThroughChooser(page, "loop.qzf", Buffer.from(REFERENCE_LOOP_PLAN));
      await page.waitForFunction(() => document.title === "Quarn - loop.qzf");
      await page.waitForFunction(() => [...document.querySelectorAll(".toast-error")].some((t) => t.textContent.includes("dependency cycle")));
      const loop = await page.$$eval(".toast-error", (toasts) => toasts.map((t) => t.textContent).find((text) => text.includes("dependency cycle")));
      assert.match(loop, /^solid evaluation failed \(element [ur]\): dependency cycle at \w+/);
      assert.equal((await probe(page)).types.CsgNode, 1);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "a plan is opened, changed, saved and saved as a new name; the title follows and the files read back equal",
    async run(page, baseUrl) {
      const errors = await startWithHost(page, baseUrl, { [PLAN_PATH]: PLAN_TEXT });
      assert.match(await page.title(), /^Quarn - \d{4}-\d{2}-\d{2} \d{2}:\d{2} unnamed\.qzf$/);
      assert.equal(await page.evaluate(() => window.__fakeShell.windows.get("main").title), await page.title());

      await page.evaluate((path) => window.__fakeShell.dialogAnswers.open.push(path), PLAN_PATH);
      await page.evaluate(() => window.quarn.files.openPlan());
      assert.equal(await page.title(), "Quarn - yard.qzf");
      let state = await probe(page);
      assert.deepEqual([state.fileName, state.modified, state.elementCount], ["yard.qzf", false, 2]);
      assert.equal(await page.textContent(".status-saved-state"), "Saved");

      await page.evaluate(() => {
        const model = window.quarn.plan.model;
        model.delete([model.elements[0]]);
      });
      state = await probe(page);
      assert.deepEqual([state.modified, state.elementCount, state.canUndo], [true, 1, true]);
      assert.equal(await page.textContent(".status-saved-state"), "Unsaved changes");

      assert.equal(await page.evaluate(() => window.quarn.files.save()), true);
      assert.equal(await page.evaluate(() => window.__fakeShell.dialogCalls.filter((c) => c.kind === "save").length), 0);
      const saved = await fileText(page, PLAN_PATH);
      assert.notEqual(saved, PLAN_TEXT);
      state = await probe(page);
      assert.equal(state.modified, false);
      assert.equal(await page.evaluate((text) => window.__stateHash.stateHash(text), saved), state.stateHash);
      assert.equal(await page.textContent(".status-saved-state"), "Saved");

      await page.evaluate(() => window.__fakeShell.dialogAnswers.save.push("/home/user/plans/yard-east.qzf"));
      assert.equal(await page.evaluate(() => window.quarn.files.saveAs()), true);
      assert.equal(await page.title(), "Quarn - yard-east.qzf");
      assert.equal(await page.evaluate(() => window.__fakeShell.windows.get("main").title), "Quarn - yard-east.qzf");
      await page.waitForSelector(".toast-info");
      assert.match(await page.textContent(".toast-info"), /^yard-east\.qzf \d+ bytes written$/);
      const savedAs = await fileText(page, "/home/user/plans/yard-east.qzf");
      assert.equal(await fileText(page, PLAN_PATH), saved);
      assert.equal(await page.evaluate((text) => window.__stateHash.stateHash(text), savedAs), state.stateHash);
      assert.deepEqual(errors, []);

      const second = await page.context().newPage();
      await startWithHost(second, baseUrl, { "/home/user/plans/yard-east.qzf": savedAs });
      await second.evaluate(() => window.__fakeShell.dialogAnswers.open.push("/home/user/plans/yard-east.qzf"));
      await second.evaluate(() => window.quarn.files.openPlan());
      const reopened = await probe(second);
      assert.deepEqual([reopened.fileName, reopened.elementCount, reopened.stateHash], ["yard-east.qzf", 1, state.stateHash]);
    },
  },
  {
    name: "a click on the file name renames the plan on disk, and a taken name is refused",
    async run(page, baseUrl) {
      await startWithHost(page, baseUrl, { [PLAN_PATH]: PLAN_TEXT, "/home/user/plans/depot.qzf": PLAN_TEXT });
      await page.evaluate((path) => window.__fakeShell.dialogAnswers.open.push(path), PLAN_PATH);
      await page.evaluate(() => window.quarn.files.openPlan());
      assert.equal(await page.getAttribute(".status-file-name", "class"), "status-file-name renamable");

      await page.click(".status-file-name");
      await page.waitForSelector(".vukla-modal .prompt-input");
      assert.equal((await probe(page)).modal.title, "Rename plan");
      assert.equal(await page.inputValue(".prompt-input"), "yard");
      await page.fill(".prompt-input", "depot");
      await page.keyboard.press("Enter");
      await page.waitForSelector(".toast-error");
      assert.equal(await page.textContent(".toast-error"), "A plan of that name already exists here");
      assert.equal(await page.title(), "Quarn - yard.qzf");

      await page.click(".status-file-name");
      await page.fill(".prompt-input", "station");
      await page.keyboard.press("Enter");
      await page.waitForFunction(() => document.title === "Quarn - station.qzf");
      assert.equal(await fileText(page, PLAN_PATH), null);
      assert.equal(await fileText(page, "/home/user/plans/station.qzf"), PLAN_TEXT);
      assert.equal(await page.textContent(".status-file-name-text"), "station.qzf");
    },
  },
  {
    name: "opening over unsaved changes asks, and Open in new tab hands the file to a new window",
    async run(page, baseUrl) {
      await startWithHost(page, baseUrl, { [PLAN_PATH]: PLAN_TEXT, "/home/user/plans/next.qzf": PLAN_TEXT });
      await page.evaluate((path) => window.__fakeShell.dialogAnswers.open.push(path), PLAN_PATH);
      await page.evaluate(() => window.quarn.files.openPlan());
      await page.evaluate(() => {
        const model = window.quarn.plan.model;
        model.delete([model.elements[0]]);
        window.__fakeShell.dialogAnswers.open.push("/home/user/plans/next.qzf");
        void window.quarn.files.openPlan();
      });
      await page.waitForSelector(".vukla-modal");
      const state = await probe(page);
      assert.deepEqual(state.modal, { title: "Open in new tab?", buttons: ["CLOSE", "NO", "OK"] });
      await page.click('.vukla-modal [data-result="OK"]');
      await page.waitForFunction(() => window.__fakeShell.commandsCalled("open_new_tab_with_payload").length === 1);
      const payload = await page.evaluate(() => window.__fakeShell.commandsCalled("open_new_tab_with_payload")[0].args.payload);
      assert.deepEqual(payload, { name: "next.qzf", path: "/home/user/plans/next.qzf" });
      assert.equal(await page.title(), "Quarn - yard.qzf");
      assert.equal((await probe(page)).modified, true);
    },
  },
  {
    name: "a version-4 plan opened through Load keeps its scale, grid and smallest radius, and is saved in the current form",
    async run(page, baseUrl) {
      const path = "/home/user/plans/old.qzf";
      const errors = await startWithHost(page, baseUrl, {
        [path]: '<?xml version="1.0" encoding="UTF-8"?>\n<Plan version="4">\n\t<PlanProperties id="1"><Scale defaultScale="1:160"/><Raster dx="50" dz="25" xeqz="false"/><EditorDeltas minflexrad="300"/></PlanProperties>\n\t<Polygon id="6" pos="10,20,0"/>\n</Plan>\n',
      });
      await page.evaluate((p) => window.__fakeShell.dialogAnswers.open.push(p), path);
      await page.click(".toolbar-load");
      await page.waitForFunction(() => document.title.includes("old.qzf"));
      await page.evaluate(() => window.__fakeShell.clickMenu("planProperties"));
      const dialog = page.locator(".vukla-modal:has(.plan-properties-dialog)");
      await dialog.waitFor();
      assert.deepEqual([await dialog.locator(".plan-properties-ratio").inputValue(), await dialog.locator(".plan-properties-radius").inputValue()].map(Number), [160, 300]);
      await dialog.locator('[data-result="CANCEL"], .vukla-close-button').first().click();
      await page.click(".toolbar-save");
      await page.waitForFunction((p) => !new TextDecoder().decode(window.__fakeShell.files.files.get(p)).includes('version="4"'), path);
      const saved = await fileText(page, path);
      assert.doesNotMatch(saved, /PlanProperties|defaultScale/);
      assert.match(saved, /<Properties\b[\s\S]*<f id="scale" value="160"\/>[\s\S]*<map id="gridCfg">\s*<f id="dx" value="50"\/>\s*<f id="dy" value="25"\/>[\s\S]*<f id="minTrackRadius" value="300"\/>/);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "a new tab window handed a plan it cannot open says why and closes again",
    async run(page, baseUrl) {
      await page.addInitScript({
        content: `${await platformScript("testing/fake_host.ts", "__fakeHostModule")}
          const shell = new __fakeHostModule.FakeShell();
          shell.files.addFile(shell.folders.config + "/settings.json", '{"openModuleDialogAtStart": false, "disableAllTrainings": true}');
          shell.files.addFile("/home/user/plans/broken.qzf", "\\u0007 not a plan \\u0001");
          shell.tabPayloads.set("tab-1", { name: "broken.qzf", path: "/home/user/plans/broken.qzf" });
          window.__fakeShell = shell;
          window.__QUARN_HOST__ = shell.page("tab-1");`,
      });
      const errors = [];
      page.on("pageerror", (error) => errors.push(error));
      await page.goto(`${baseUrl}/index.html#loadfromparent`);
      const dialog = page.locator(".vukla-modal");
      await dialog.waitFor({ timeout: 30_000 });
      assert.equal((await probe(page)).modal.title, "The new window could not open the plan and closes again");
      assert.match(await dialog.innerText(), /Could not open the plan: broken\.qzf/);
      assert.equal(await page.evaluate(() => window.__fakeShell.windows.has("tab-1")), true, "the window stays while the reason shows");
      await dialog.locator("button").last().click();
      await page.waitForFunction(() => !window.__fakeShell.windows.has("tab-1"));
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "a changed plan is backed up; another window that has it open is not offered it, and after the window is gone Recover Unsaved Work restores it",
    async run(page, baseUrl) {
      const context = page.context();
      const first = await backupPage(context, baseUrl);
      await openThroughChooser(first, "yard.qzf", Buffer.from(PLAN_TEXT));
      await first.waitForFunction(() => window.__quarn_state().elementCount === 2);
      await first.click(".plan-area canvas", { position: { x: 20, y: 20 } });
      await first.keyboard.press("Control+a");
      await first.keyboard.press("Delete");
      await first.waitForSelector(".status-backup.active");
      const lost = await probe(first);
      assert.deepEqual([lost.fileName, lost.modified, lost.elementCount], ["yard.qzf", true, 0]);

      // A second window while the first still has the plan: no recovery offer, but the menu lists the plan.
      const second = await backupPage(context, baseUrl);
      await second.click('.menu-bar-item[data-menu-id="help"]');
      await second.click('.popup-menu [data-id="allLocalBackups"]');
      await second.waitForSelector(".backup-dialog-browse");
      assert.equal((await probe(second)).modal.title, "All Backed-Up Plans");
      assert.equal(await second.locator(".vukla-modal").count(), 1);
      assert.deepEqual(await second.$$eval(".backup-dialog-documents td[data-column=document]", (cells) => cells.map((c) => c.textContent)), ["yard.qzf"]);
      await second.click('.vukla-dialog-footer [data-result="CLOSE"]');
      await second.close();

      // The first window goes without saving; the next start offers its work and restores it.
      await first.close();
      const third = await backupPage(context, baseUrl);
      await third.waitForSelector(".backup-dialog-rescue");
      assert.equal((await probe(third)).modal.title, "Recover Unsaved Work");
      assert.deepEqual(await third.$$eval(".backup-dialog-documents td[data-column=status]", (cells) => cells.map((c) => c.textContent)), ["Unsaved changes"]);
      await third.click('.vukla-dialog-footer [data-result="OK"]');
      await third.waitForFunction(() => window.__quarn_state().fileName === "yard.qzf");
      const restored = await probe(third);
      assert.deepEqual([restored.modified, restored.elementCount, restored.stateHash], [true, 0, lost.stateHash]);
      assert.equal(await third.title(), "Quarn - yard.qzf");
    },
  },
];
