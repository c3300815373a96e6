// Region commands and track tools in the application under the fake desktop
// host, driven by real pointer and keyboard input: two drawn paths selected
// by click and ctrl-click merge with the "+" key and come back with undo;
// "Stroke to path" from the context menu outlines a wide line; Shift+H on a
// curve of the shipped H0 library opens "Create helix" and OK stacks it;
// Shift+C on two straights 460 mm apart offers "Close gap with pieces" and
// OK lays two 230 mm straights between them; "Auto-flex" from the context
// menu fills the same gap with flex track; Shift+P on a straight opens
// "Parallel track" at the catalogue's spacing and OK lays its parallel, and
// on a curve lays the next radius outside it; the inventory from the View
// menu lists the plan's pieces and exports them as CSV; the ramp editor asks
// before applying a grade its check warns against; a raised curve clicked
// and "Add Viaduct…" from the drawing toolbar gets a viaduct along it whose
// united body comes from the mesh worker, undone in one step.
import assert from "node:assert/strict";
import { probe, startWithHost } from "./page_helpers.mjs";

const PLAN_PATH = "/home/user/plans/shapes.qzf";
const SHAPES = `<?xml version="1.0" encoding="UTF-8"?>
<Plan version="5">
<Path id="a" pos="0,0,0" kind="path" path="M0 0 L100 0 L100 100 L0 100 Z" fillcolor="a0c8f0" color="1040a0"/>
<Path id="b" pos="50,50,0" kind="path" path="M0 0 L100 0 L100 100 L0 100 Z" fillcolor="f0c8a0" color="a04010"/>
<Path id="w" pos="0,-100,0" kind="path" path="M0 0 L100 0 L100 -40" width="10" color="202020"/>
<RefExt id="c" pos="400,0,0" mod="Quillmore H0" refname="QH 2301 Curve R1 30°"/>
<RefExt id="s1" pos="0,400,0" mod="Quillmore H0" refname="QH 2230 Straight 230 mm"/>
<RefExt id="s2" pos="690,400,0" mod="Quillmore H0" refname="QH 2230 Straight 230 mm"/>
</Plan>`;

/** Opens the plan with the keyboard's open command; the fake host's dialog answers with the file. */
async function openShapes(page, baseUrl, text = SHAPES) {
  const errors = await startWithHost(page, baseUrl, { [PLAN_PATH]: text });
  await page.evaluate((path) => window.__fakeShell.dialogAnswers.open.push(path), PLAN_PATH);
  await page.locator(".plan-view canvas").first().click({ position: { x: 5, y: 5 } });
  await page.keyboard.press("Control+o");
  await page.waitForFunction(() => window.__quarn_state().fileName === "shapes.qzf");
  await page.waitForTimeout(200);
  return errors;
}

/** The client point of a plan point. */
const client = (page, x, y) =>
  page.evaluate(
    ([x, y]) => {
      const { editor, view } = window.quarn.frame;
      const rect = view.pointer.canvas.getBoundingClientRect();
      const screen = editor.worldToScreen({ x, y, z: 0 });
      return { x: rect.left + screen.x, y: rect.top + (view.pointer.canvas.height - screen.y) };
    },
    [x, y],
  );

/** The plan's paths: id and the area of their outline's loops under the even-odd rule (simple loops here). */
const paths = (page) =>
  page.evaluate(() =>
    window.quarn.frame.editor.model.elements
      .filter((e) => e.type === "Path")
      .map((e) => {
        const loops = e.subPaths();
        const area = loops.reduce((sum, loop) => {
          let twice = 0;
          loop.points.forEach((p, i) => {
            const q = loop.points[(i + 1) % loop.points.length];
            twice += p.x * q.y - q.x * p.y;
          });
          return sum + Math.abs(twice) / 2;
        }, 0);
        return { id: e.id, area: Math.round(area), loops: loops.length };
      }),
  );

async function clickPlan(page, x, y, modifiers = []) {
  const p = await client(page, x, y);
  for (const key of modifiers) await page.keyboard.down(key);
  await page.mouse.click(p.x, p.y);
  for (const key of modifiers) await page.keyboard.up(key);
  await page.waitForTimeout(400);
}

/** A turnout showing its whole name, a straight joined to it that does not link back, a turntable, and a plan clock at 1:30 p.m. */
const YARD = `<?xml version="1.0" encoding="UTF-8"?>
<Plan version="5">
<Properties id="p"><map id="animationCfg"><s id="clockMode" value="fixed"/><f id="speed" value="60"/><f id="timeMs" value="1718976600000"/><b id="running" value="false"/></map></Properties>
<RefExt id="t" pos="0,0,0" mod="Quillmore H0" refname="QH 2401 Turnout left 15°" rns="2" rnh="20"><Con id="c0" to="s"/></RefExt>
<RefExt id="s" pos="-230,0,0" mod="Quillmore H0" refname="QH 2230 Straight 230 mm"/>
<RefExt id="tt" pos="800,0,0" mod="Quillmore H0" refname="QH 2950 Turntable 24 tracks"/>
</Plan>`;

export const tests = [
  {
    name: "a clicked turnout shows its rail info and switches from the panel, a clicked turntable turns (undo goes back); a one-sided join is reported; the plan's clock runs and pauses, its display opening the clock settings",
    async run(page, baseUrl) {
      const warnings = [];
      page.on("console", (message) => {
        if (message.type() === "warning") warnings.push(message.text());
      });
      const errors = await openShapes(page, baseUrl, YARD);
      assert.ok(warnings.includes("Connection check: t:c0 Not linked back (s)"), warnings.join("\n"));
      const setting = () => page.evaluate(() => window.quarn.frame.editor.model.find("t").settingName ?? "s0");
      const p = await client(page, 100, 0);
      await page.mouse.click(p.x, p.y);
      const panel = page.locator(".rail-info-panel");
      await panel.waitFor({ state: "visible" });
      const text = await panel.textContent();
      assert.ok(text.includes("Name:QH 2401 Turnout left 15°") && text.includes("Type:Switch") && text.includes("Manufacturer:Quillmore Trackworks"), text);
      const before = await setting();
      await page.locator(".rail-switch-button").click();
      assert.equal(before, "s0");
      assert.equal(await setting(), "s1");
      assert.equal((await probe(page)).modified, true);
      await page.keyboard.press("Control+z");
      assert.equal(await setting(), "s0");
      // A clicked turntable turns its bridge from the panel, taken back by Ctrl+Z.
      const bridge = () => page.evaluate(() => window.quarn.frame.editor.model.find("tt").settingName ?? "s0");
      const table = await client(page, 800, 0);
      await page.mouse.click(table.x, table.y);
      await page.waitForFunction(() => document.querySelector(".rail-info-panel")?.textContent.includes("QH 2950 Turntable 24 tracks"));
      const turn = page.locator(".rail-switch-button");
      assert.equal(await turn.textContent(), "Turn to the next track");
      await turn.click();
      assert.equal(await bridge(), "s1");
      await page.keyboard.press("Control+z");
      assert.equal(await bridge(), "s0");
      const display = page.locator(".sim-clock-display");
      assert.equal(await display.isVisible(), false);
      await page.locator(".sim-clock-toggle").click();
      await display.waitFor({ state: "visible" });
      const first = await display.textContent();
      // Not today: the date on a line of its own, then the plan's time and the speed.
      // The clock may have run a few plan minutes (a few real seconds at x60) before the text is read.
      assert.match(first, /\n\d\d:\d[0-2]:\d\d( [AP]M)? ×60$/);
      await page.waitForFunction((shown) => document.querySelector(".sim-clock-display").textContent !== shown, first);
      // Clicking the display opens the clock's settings; a second click leaves them open.
      await display.click();
      await page.waitForSelector("#environment-tool [data-field=\"environment/clock\"]");
      await display.click();
      assert.equal(await page.isVisible("#environment-tool"), true);
      await page.locator(".sim-clock-toggle").click();
      await display.waitFor({ state: "hidden" });
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "two paths picked by click and ctrl-click merge with + and come back with undo",
    async run(page, baseUrl) {
      const errors = await openShapes(page, baseUrl);
      assert.deepEqual((await paths(page)).map((p) => p.id), ["a", "b", "w"]);
      await clickPlan(page, 20, 20);
      await clickPlan(page, 130, 130, ["Control"]);
      assert.deepEqual(await page.evaluate(() => window.quarn.frame.editor.selectedElements().map((e) => e.id)), ["a", "b"]);
      await page.keyboard.press("+");
      await page.waitForTimeout(200);
      const merged = await paths(page);
      assert.deepEqual(merged.map((p) => [p.id, p.area, p.loops]), [["a", 17500, 1], ["w", 2000, 1]]);
      await page.keyboard.press("Control+z");
      await page.waitForTimeout(200);
      assert.deepEqual((await paths(page)).map((p) => [p.id, p.area]), [["a", 10000], ["b", 10000], ["w", 2000]]);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "Stroke to path from the context menu adds the outline of a wide line",
    async run(page, baseUrl) {
      const errors = await openShapes(page, baseUrl);
      await clickPlan(page, 50, -100);
      assert.deepEqual(await page.evaluate(() => window.quarn.frame.editor.selectedElements().map((e) => e.id)), ["w"]);
      const p = await client(page, 50, -100);
      await page.mouse.click(p.x, p.y, { button: "right" });
      await page.click('.popup-menu [data-id="stroke-to-path"]');
      await page.waitForTimeout(200);
      const after = await paths(page);
      assert.equal(after.length, 4);
      // An L of 100 and 40 at width 10, butt caps and a miter corner: 100 × 10 + 40 × 10, less the overlap, plus the miter square.
      assert.equal(after[3].area, 1400);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "a raised curve clicked and \"Add Viaduct…\" gets a viaduct along it, united by the mesh worker and undone in one step",
    async run(page, baseUrl) {
      const lines = [];
      page.on("console", (message) => lines.push(message.text()));
      const errors = await openShapes(page, baseUrl, SHAPES.replace('id="c" pos="400,0,0"', 'id="c" pos="400,0,60"').replace("<Plan version=\"5\">", '<Plan version="5">\n<Properties id="p"><f id="scale" value="87"/></Properties>'));
      const route = () =>
        page.evaluate(() => {
          const piece = window.quarn.frame.editor.model.find("c");
          const line = piece.placedRoutes()[0].polyline.transform(piece.worldTransform(true));
          const at = (s) => line.poseAt(s).position;
          return { mid: at(line.length / 2), start: at(0), end: at(line.length) };
        });
      const { mid, start, end } = await route();
      await clickPlan(page, mid.x, mid.y);
      assert.deepEqual(await page.evaluate(() => window.quarn.frame.editor.selectedElements().map((e) => e.id)), ["c"]);
      await page.getByTitle("Add Viaduct…").click();
      await page.waitForTimeout(300);
      assert.equal((await probe(page)).types.ParamViaduct, 1);
      // The viaduct's path runs along the curve's centre line, in the plan's frame, at the track's height.
      const viaduct = () =>
        page.evaluate(() => {
          const element = window.quarn.frame.editor.model.elements.find((e) => e.type === "ParamViaduct");
          const box = element.mesh().bounds();
          return { status: element.status, lower: box.lower, upper: box.upper, selected: window.quarn.frame.editor.selectedElements().map((e) => e.type) };
        });
      const built = await viaduct();
      assert.deepEqual(built.selected, ["ParamViaduct"]);
      const near = (a, b, tolerance) => Math.abs(a - b) <= tolerance;
      assert.ok(near(built.upper.z, 60 + 1100 / 87, 0.5), `deck and parapet top ${built.upper.z}`);
      assert.ok(near(built.lower.z, 0, 0.5), `stands on the level ${built.lower.z}`);
      for (const p of [start, end]) assert.ok(p.x >= built.lower.x - 1 && p.x <= built.upper.x + 1 && p.y >= built.lower.y - 1 && p.y <= built.upper.y + 1, `curve end ${JSON.stringify(p)} inside ${JSON.stringify(built)}`);
      const deadline = Date.now() + 30000;
      while ((await viaduct()).status !== "complete" && Date.now() < deadline) await page.waitForTimeout(200);
      assert.equal((await viaduct()).status, "complete", lines.filter((l) => l.includes("esh op")).join("\n"));
      await page.keyboard.press("Control+z");
      await page.waitForTimeout(300);
      assert.equal((await probe(page)).types.ParamViaduct ?? 0, 0);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "Shift+H on a curve opens Create helix; OK stacks 24 pieces for two turns",
    async run(page, baseUrl) {
      const errors = await openShapes(page, baseUrl);
      // The middle of the piece's route (the piece lies unturned at its position).
      const mid = await page.evaluate(() => {
        const piece = window.quarn.frame.editor.model.find("c");
        const route = piece.placedRoutes()[0];
        const p = route.polyline.poseAt(route.polyline.length / 2).position;
        return { x: piece.position.x + p.x, y: piece.position.y + p.y };
      });
      await clickPlan(page, mid.x, mid.y);
      assert.deepEqual(await page.evaluate(() => window.quarn.frame.editor.selectedElements().map((e) => e.id)), ["c"]);
      await page.keyboard.press("Shift+H");
      await page.waitForSelector(".helix-dialog");
      assert.match(await page.textContent(".helix-summary"), /^12 per turn, 24 elements/);
      await page.fill(".helix-rise", "80");
      assert.match(await page.textContent(".helix-summary"), /total rise 160\.0 mm/);
      await page.click('.vukla-close-button[data-result="OK"]');
      await page.waitForTimeout(300);
      const pieces = await page.evaluate(() => window.quarn.frame.editor.model.elements.filter((e) => e.type === "RefExt").length);
      assert.equal(pieces, 24 + 2);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "Shift+C on two straights 460 mm apart closes the gap with two 230 mm straights",
    async run(page, baseUrl) {
      const errors = await openShapes(page, baseUrl);
      await clickPlan(page, 115, 400);
      await clickPlan(page, 805, 400, ["Control"]);
      assert.deepEqual(await page.evaluate(() => window.quarn.frame.editor.selectedElements().map((e) => e.id)), ["s1", "s2"]);
      await page.keyboard.press("Shift+C");
      await page.waitForSelector(".close-gap-dialog");
      // The straights come from the search's first check; the other solutions depend on the time budget.
      assert.match(await page.textContent(".close-gap-solution"), /^1\/\d: 2× QH 2230 Straight 230 mm — 2 pieces, 0\.0 mm, 0\.00°$/);
      await page.click('.vukla-close-button[data-result="OK"]');
      await page.waitForTimeout(300);
      const laid = await page.evaluate(() =>
        window.quarn.frame.editor.model.elements
          .filter((e) => e.type === "RefExt" && !["c", "s1", "s2"].includes(e.id))
          .map((e) => [e.railName, [...e.connections.values()].filter((v) => v !== undefined).length]),
      );
      assert.deepEqual(laid, [["QH 2230 Straight 230 mm", 2], ["QH 2230 Straight 230 mm", 2]]);
      assert.equal(await page.evaluate(() => window.quarn.frame.editor.mode?.name), undefined);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "Shift+C between parallel straights 112.97 mm apart steps through three S-curves; OK lays the one shown",
    async run(page, baseUrl) {
      // R1 + R3 make the offset of R2 + R2: three exact solutions from the first arc combinations, found before the
      // search first reads its clock, so the case holds on a machine of any speed.
      const offset = (2 * 421.6 * (1 - Math.cos(Math.PI / 6))).toFixed(4);
      const errors = await openShapes(
        page,
        baseUrl,
        `<?xml version="1.0" encoding="UTF-8"?>
<Plan version="5">
<RefExt id="s1" pos="0,400,0" mod="Quillmore H0" refname="QH 2230 Straight 230 mm"/>
<RefExt id="s2" pos="651.6,${400 + Number(offset)},0" mod="Quillmore H0" refname="QH 2230 Straight 230 mm"/>
</Plan>`,
      );
      await clickPlan(page, 115, 400);
      await clickPlan(page, 766.6, 400 + Number(offset), ["Control"]);
      assert.deepEqual(await page.evaluate(() => window.quarn.frame.editor.selectedElements().map((e) => e.id)), ["s1", "s2"]);
      await page.keyboard.press("Shift+C");
      await page.waitForSelector(".close-gap-dialog");
      const shown = [await page.textContent(".close-gap-solution")];
      await page.keyboard.press("ArrowRight");
      shown.push(await page.textContent(".close-gap-solution"));
      await page.keyboard.press("ArrowRight");
      shown.push(await page.textContent(".close-gap-solution"));
      const pieces = {
        "QH 2301 Curve R1, QH 2321 Curve R3": ["QH 2301 Curve R1 30°", "QH 2321 Curve R3 30°"],
        "2× QH 2311 Curve R2 30°": ["QH 2311 Curve R2 30°", "QH 2311 Curve R2 30°"],
        "QH 2321 Curve R3, QH 2301 Curve R1": ["QH 2321 Curve R3 30°", "QH 2301 Curve R1 30°"],
      };
      const summary = (text, index) => {
        const match = new RegExp(`^${index + 1}/3: (.*) — 2 pieces, 0\\.0 mm, 0\\.00°$`).exec(text);
        assert.ok(match, text);
        return match[1];
      };
      const summaries = shown.map(summary);
      assert.deepEqual([...summaries].sort(), Object.keys(pieces).sort());
      await page.click(".close-gap-previous");
      assert.equal(await page.textContent(".close-gap-solution"), shown[1]);
      await page.click('.vukla-close-button[data-result="OK"]');
      await page.waitForTimeout(300);
      const laid = await page.evaluate(() =>
        window.quarn.frame.editor.model.elements
          .filter((e) => e.type === "RefExt" && !["s1", "s2"].includes(e.id))
          .map((e) => [e.railName, [...e.connections.values()].filter((v) => v !== undefined).length]),
      );
      assert.deepEqual(laid, pieces[summaries[1]].map((name) => [name, 2]));
      assert.equal(await page.evaluate(() => window.quarn.frame.editor.mode?.name), undefined);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "Shift+P on a straight opens Parallel track at the catalogue spacing; OK lays the parallel on the right",
    async run(page, baseUrl) {
      const errors = await openShapes(page, baseUrl);
      await clickPlan(page, 115, 400);
      await page.keyboard.press("Shift+P");
      await page.waitForSelector(".parallel-track-dialog");
      assert.equal(await page.inputValue(".parallel-track-spacing"), "61.6");
      await page.selectOption(".parallel-track-side", "right");
      assert.equal(await page.textContent(".parallel-track-status"), "");
      assert.equal(await page.evaluate(() => window.quarn.frame.editor.mode?.name), "parallel-track-preview");
      await page.click('.vukla-close-button[data-result="OK"]');
      await page.waitForTimeout(300);
      const laid = await page.evaluate(() =>
        window.quarn.frame.editor.model.elements
          .filter((e) => e.type === "RefExt" && !["c", "s1", "s2"].includes(e.id))
          .map((e) => [e.railName, Math.round(e.position.x * 10) / 10, Math.round(e.position.y * 10) / 10]),
      );
      assert.deepEqual(laid, [["QH 2230 Straight 230 mm", 0, 338.4]]);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "Auto-flex from the context menu fills the gap between two straights with one flex piece",
    async run(page, baseUrl) {
      const errors = await openShapes(page, baseUrl);
      await clickPlan(page, 115, 400);
      await clickPlan(page, 805, 400, ["Control"]);
      const p = await client(page, 805, 400);
      await page.mouse.click(p.x, p.y, { button: "right" });
      await page.click('.popup-menu [data-id="autoFlex"]');
      await page.waitForTimeout(300);
      const laid = await page.evaluate(() =>
        window.quarn.frame.editor.model.elements
          .filter((e) => e.type === "RefExt" && !["c", "s1", "s2"].includes(e.id))
          .map((e) => [e.railName, Math.round(e.totalPathLength()), [...e.connections.values()].filter((v) => v !== undefined).length]),
      );
      assert.deepEqual(laid, [["QH 2901 Flexible track 690 mm", 460, 2]]);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "Shift+P on a curve lays the next radius of the catalogue outside it",
    async run(page, baseUrl) {
      const errors = await openShapes(page, baseUrl);
      const mid = await page.evaluate(() => {
        const piece = window.quarn.frame.editor.model.find("c");
        const route = piece.placedRoutes()[0];
        const p = route.polyline.poseAt(route.polyline.length / 2).position;
        return { x: piece.position.x + p.x, y: piece.position.y + p.y };
      });
      await clickPlan(page, mid.x, mid.y);
      await page.keyboard.press("Shift+P");
      await page.waitForSelector(".parallel-track-dialog");
      await page.selectOption(".parallel-track-side", "right");
      assert.equal(await page.textContent(".parallel-track-status"), "");
      // Typed spacings are offset from the run prepared when the dialog opened: wider than R1 inside, then back.
      await page.selectOption(".parallel-track-side", "left");
      await page.click(".parallel-track-spacing");
      await page.keyboard.press("Control+A");
      await page.keyboard.type("400");
      assert.equal(await page.textContent(".parallel-track-status"), "The spacing is wider than the radius of a curve in the run");
      await page.keyboard.press("Control+A");
      await page.keyboard.type("10");
      assert.equal(await page.textContent(".parallel-track-status"), "The spacing is narrower than the gauge");
      await page.keyboard.press("Control+A");
      await page.keyboard.type("61.6");
      await page.selectOption(".parallel-track-side", "right");
      assert.equal(await page.textContent(".parallel-track-status"), "");
      await page.click('.vukla-close-button[data-result="OK"]');
      await page.waitForTimeout(300);
      const laid = await page.evaluate(() =>
        window.quarn.frame.editor.model.elements.filter((e) => e.type === "RefExt" && !["c", "s1", "s2"].includes(e.id)).map((e) => e.railName),
      );
      assert.deepEqual(laid, ["QH 2311 Curve R2 30°"]);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "the inventory from the View menu lists the plan's pieces and exports them as CSV",
    async run(page, baseUrl) {
      const errors = await openShapes(page, baseUrl);
      // The View menu is the host's native menu here: its click comes from the host.
      await page.evaluate(() => window.__fakeShell.clickMenu("showInventory"));
      await page.waitForSelector(".inventory-dialog");
      const rows = await page.$$eval(".inventory-row", (trs) => trs.map((tr) => [tr.children[0].textContent, tr.children[3].textContent]));
      assert.deepEqual(rows, [["QH 2230 Straight 230 mm", "2"], ["QH 2301 Curve R1 30°", "1"]]);
      assert.equal(await page.locator(".inventory-preview svg path").count(), 2);
      await page.locator(".inventory-row .inventory-available").first().fill("5");
      await page.keyboard.press("Tab");
      await page.click(".inventory-export");
      await page.waitForSelector(".data-export-dialog");
      const [download] = await Promise.all([page.waitForEvent("download"), page.click(".data-export-download")]);
      assert.equal(download.suggestedFilename(), "export-inventory.csv");
      const text = await (await download.createReadStream()).toArray().then((chunks) => Buffer.concat(chunks).toString("utf8"));
      assert.equal(text, "Element,Module,Used,Available,Remaining,Price\nQH 2230 Straight 230 mm,Quillmore H0,2,5,3,0\nQH 2301 Curve R1 30°,Quillmore H0,1,0,-1,0\n");
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "Edit ramp… asks before applying a grade its check warns against; the ramp editor and the snap popup have their background",
    async run(page, baseUrl) {
      const errors = await openShapes(page, baseUrl);
      const background = (selector) => page.$eval(selector, (e) => getComputedStyle(e).backgroundColor);
      await clickPlan(page, 115, 400);
      const p = await client(page, 115, 400);
      await page.mouse.click(p.x, p.y, { button: "right" });
      await page.click('.popup-menu [data-id="editRamp"]');
      await page.waitForSelector("#rampEditor");
      assert.notEqual(await background("#rampEditor"), "rgba(0, 0, 0, 0)", "the ramp editor has its background");
      const endHeight = page.locator("#rampEditor label", { hasText: "End height" }).locator("input");
      await endHeight.fill("100");
      await endHeight.press("Enter");
      assert.match(await page.textContent("#rampEditor .ramp-status.warning"), /Steeper than the maximum/);
      const apply = page.locator("#rampEditor button", { hasText: "Apply" });
      await apply.click();
      await page.waitForSelector(".vukla-dialog:has-text('Apply it anyway?')");
      await page.click('.vukla-dialog:has-text("Apply it anyway?") [data-result="CLOSE"]');
      await page.keyboard.press("Escape");
      await page.waitForTimeout(100);
      const heights = () => page.evaluate(() => window.quarn.frame.editor.model.find("s1").getAttribute("zp") ?? "");
      assert.equal(await heights(), "", "a refused grade is not applied");
      await clickPlan(page, 115, 400);
      await page.mouse.click(p.x, p.y, { button: "right" });
      await page.click('.popup-menu [data-id="editRamp"]');
      await endHeight.fill("100");
      await endHeight.press("Enter");
      await apply.click();
      await page.click('.vukla-dialog:has-text("Apply it anyway?") [data-result="OK"]');
      await page.keyboard.press("Escape");
      await page.waitForTimeout(100);
      assert.match(await heights(), /c1:100/, "an agreed grade is applied");
      await page.click(".plan-view .snap-settings-button");
      await page.waitForSelector(".snap-popup");
      assert.notEqual(await background(".snap-popup"), "rgba(0, 0, 0, 0)", "the snap popup has its background");
      assert.deepEqual(errors, []);
    },
  },
];
