// The mesh operations in chromium: the mesh worker greets with the
// WebAssembly engine and unites two half-overlapping unit cubes to volume
// 1.5; with the module withheld it greets with the script engine,
// classifies the tetrahedron as the mesh library does and unites two small
// spheres to the volume the module gives; and in the application, two 3-D shapes inserted from the drawing
// toolbar, selected by click and Ctrl+click and united with the "+" key become one
// boolean element: two small boxes combine at once on the main thread (drawn
// with their plan outline), two
// spheres show the first operand as the draft while the worker waits for its
// module, then the final mesh; "Alt+-" keeps the operands, "/"
// intersects, a moved result is not computed again, and a reference is made
// to it with Ctrl+Shift+D; a chimney from "Add Chimney…" lands on a box, drags
// a handle and, installed into the box, cuts its hole; in the plan view a
// chimney on a box shows its filled outline and pots and is picked by a click
// into them; its parameter panel takes a formula, undone and redone inside the
// editor; zoomed in with the wheel until its handles no longer fan out, they
// are drawn over it and still drag; a body from "Add Body…" is edited in the loft editor's station list
// and by a side handle, each step undone; a bridge from "Add Bridge…" is
// united through the worker, its deck-width handle drags and the
// drag is undone in one step; in 3-D a cut and fill shows its cut body in
// translucent light blue; a reference to a chimney installed into a box cuts
// the box, and dragging the chimney's depth handle cuts it again; a union of
// two references to a box cut by a chimney unites the cut box.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { pictureOf, probe, startPageWithConsole } from "./page_helpers.mjs";

const dist = resolve(dirname(fileURLToPath(import.meta.url)), "..", "dist");
const manifest = () => JSON.parse(readFileSync(join(dist, "quarn-host.vkb-output.json"), "utf8"));

/** Runs in the page: a worker from the built script, its greeting, a union and a classify of the result. */
async function uniteCubesInWorker(workerFile) {
  const cube = (x) => {
    const positions = new Float64Array(24);
    for (let i = 0; i < 8; i++) positions.set([x + (i & 1), (i >> 1) & 1, (i >> 2) & 1], i * 3);
    const faces = [[0, 2, 3, 1], [4, 5, 7, 6], [0, 1, 5, 4], [2, 6, 7, 3], [0, 4, 6, 2], [1, 3, 7, 5]];
    const triangles = new Uint32Array(faces.flatMap(([a, b, c, d]) => [a, b, c, a, c, d]));
    return { triangles, positions, mats: [] };
  };
  const worker = new Worker(`/${workerFile}`);
  const messages = [];
  const next = () => new Promise((resolve) => worker.addEventListener("message", (event) => resolve(event.data), { once: true }));
  const greeting = next();
  worker.postMessage({ t: "run", id: 1, op: "union", m: [cube(0), cube(0.5)] });
  messages.push(await greeting);
  const union = await next();
  messages.push({ t: union.t, id: union.id, triangles: union.m?.triangles.length });
  const report = next();
  worker.postMessage({ t: "classify", id: 2, m: union.m });
  messages.push(await report);
  worker.terminate();
  return messages;
}

const corpusCase = (name) => join(dist, "..", "..", "tessel", "tests", "corpus", "cases", name);

/** Runs in the page: a worker's greeting and its classify of the outward unit tetrahedron, without the search. */
async function classifyTetrahedronInWorker(workerFile) {
  const worker = new Worker(`/${workerFile}`);
  const next = () => new Promise((resolve) => worker.addEventListener("message", (event) => resolve(event.data), { once: true }));
  const greeting = await next();
  const m = { triangles: new Uint32Array([0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3]), positions: new Float64Array([0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1]), mats: [] };
  worker.postMessage({ t: "classify", id: 1, m, dsi: false });
  const report = await next();
  worker.terminate();
  return [greeting, report];
}

/**
 * Runs in the page: a worker's greeting and its union of two spheres of 250
 * triangles each (the second moved by half a radius).
 */
async function uniteSpheresInWorker(workerFile) {
  const sphere = (dx) => {
    const rings = 11, segments = 12;
    const points = [[0, 0, 1]];
    for (let r = 1; r < rings; r++)
      for (let s = 0; s < segments; s++) {
        const phi = (Math.PI * r) / rings, theta = (2 * Math.PI * s) / segments;
        points.push([Math.sin(phi) * Math.cos(theta), Math.sin(phi) * Math.sin(theta), Math.cos(phi)]);
      }
    points.push([0, 0, -1]);
    const at = (r, s) => 1 + (r - 1) * segments + (s % segments);
    const triangles = [];
    for (let s = 0; s < segments; s++) triangles.push(0, at(1, s), at(1, s + 1), points.length - 1, at(rings - 1, s + 1), at(rings - 1, s));
    for (let r = 1; r < rings - 1; r++)
      for (let s = 0; s < segments; s++) triangles.push(at(r, s), at(r + 1, s), at(r + 1, s + 1), at(r, s), at(r + 1, s + 1), at(r, s + 1));
    return { triangles: new Uint32Array(triangles), positions: new Float64Array(points.flatMap(([x, y, z]) => [x + dx, y + 0.1 * dx, z])), mats: [] };
  };
  const worker = new Worker(`/${workerFile}`);
  const next = () => new Promise((resolve) => worker.addEventListener("message", (event) => resolve(event.data), { once: true }));
  const greeting = next();
  const operands = [sphere(0), sphere(0.5)];
  worker.postMessage({ t: "run", id: 1, op: "union", m: operands });
  const ready = await greeting;
  const union = await next();
  worker.terminate();
  return { greeting: ready, union: union.m, triangles: operands.map((m) => m.triangles.length / 3) };
}

/** Runs in the page: the volumes of meshes as a new worker classifies them. */
async function volumesInWorker([workerFile, meshes]) {
  const worker = new Worker(`/${workerFile}`);
  const next = () => new Promise((resolve) => worker.addEventListener("message", (event) => resolve(event.data), { once: true }));
  const out = [];
  const greeting = next();
  worker.postMessage({ t: "classify", id: 1, m: meshes[0], dsi: false });
  out.push((await greeting).engine);
  for (let i = 0; i < meshes.length; i++) {
    const report = i === 0 ? await next() : (worker.postMessage({ t: "classify", id: i + 1, m: meshes[i], dsi: false }), await next());
    out.push([report.c.wc, report.c.vol]);
  }
  worker.terminate();
  return out;
}

/** The centre of the plan view: the largest canvas. */
export async function canvasBox(page) {
  const boxes = await Promise.all((await page.locator("canvas").all()).map((c) => c.boundingBox()));
  const box = boxes.filter(Boolean).sort((a, b) => b.width * b.height - a.width * a.height)[0];
  return { x: box.x + box.width / 2, y: box.y + box.height / 2, width: box.width, height: box.height };
}

/**
 * Inserts a sphere of the radius from the drawing toolbar's "Add 3D shape…";
 * it is dropped where it appears, at the view centre. With `overlapping` Shift
 * is held while it hangs at the pointer (no snapping, no ground following), so
 * that it stays on the ground plane over another shape; `segments`, when
 * given, is typed into the dialog too.
 */
export async function insertSphere(page, radius, at, { overlapping = false, segments } = {}) {
  await page.getByTitle("Add 3D shape…").click();
  await page.locator(".vukla-dialog input[name=radius]").fill(String(radius));
  if (segments !== undefined) await page.locator(".vukla-dialog input[name=segments]").fill(String(segments));
  await page.locator('.vukla-dialog button[data-result="OK"]').click();
  if (overlapping) await page.keyboard.down("Shift");
  await page.mouse.move(at.x, at.y, { steps: 3 });
  await page.mouse.click(at.x, at.y);
  if (overlapping) await page.keyboard.up("Shift");
  await page.waitForTimeout(300);
}

/** Inserts a box of the given real-world sizes (mm) from "Add 3D shape…", dropped at the point (`overlapping` as for spheres). */
export async function insertBox(page, size, at, { overlapping = false } = {}) {
  await page.getByTitle("Add 3D shape…").click();
  await page.locator(".vukla-dialog .new-element-kind").click();
  await page.locator('.popup-list [role=option]', { hasText: "Box" }).click();
  for (const [name, value] of Object.entries(size)) await page.locator(`.vukla-dialog input[name=${name}]`).fill(String(value));
  await page.locator('.vukla-dialog button[data-result="OK"]').click();
  if (overlapping) await page.keyboard.down("Shift");
  await page.mouse.move(at.x, at.y, { steps: 3 });
  await page.mouse.click(at.x, at.y);
  if (overlapping) await page.keyboard.up("Shift");
  await page.waitForTimeout(300);
}

/** Two shapes, the first moved 70 px left of the centre and the second half over it: selected with a click and a Ctrl+click. */
async function selectPair(page, centre) {
  assert.equal((await probe(page)).types.SolidPrimitive, 2);
  await page.mouse.click(centre.x - 130, centre.y);
  await page.keyboard.down("Control");
  await page.mouse.click(centre.x + 80, centre.y);
  await page.keyboard.up("Control");
  await page.waitForTimeout(300);
  assert.equal((await probe(page)).selectionCount, 2);
}

/** A new object from the add tool with the title, dropped at the point after a short approach; waits `settle` ms. */
export async function addObject(page, title, at, settle = 500) {
  await page.getByTitle(title).click();
  await page.mouse.move(at.x + 5, at.y + 5, { steps: 3 });
  await page.mouse.move(at.x, at.y, { steps: 3 });
  await page.mouse.click(at.x, at.y);
  await page.waitForTimeout(settle);
}

/** A chimney from "Add Chimney…" dropped at the point. */
function dropChimney(page, at) {
  return addObject(page, "Add Chimney…", at, 0);
}

/** The first point along the path from `from` by `step` px where the plan view shows a handle cursor. */
async function findHandle(page, from, step, count) {
  for (let i = 0; i < count; i++) {
    const at = { x: from.x + step.x * i, y: from.y + step.y * i };
    await page.mouse.move(at.x, at.y);
    const cursor = await page.evaluate(() => [...document.querySelectorAll("canvas, .plan-view, body")].map((e) => getComputedStyle(e).cursor).find((c) => c !== "auto" && c !== "default"));
    if (cursor !== undefined) return at;
  }
  return undefined;
}

/** The pointer's cursor over the plan view now. */
async function cursorNow(page) {
  return page.evaluate(() => [...document.querySelectorAll("canvas, .plan-view, body")].map((e) => getComputedStyle(e).cursor).join(","));
}

/** The first point along the path from `from` by `step` px where the cursor differs from the one at `from` (a handle under the pointer). */
export async function findCursorChange(page, from, step, count) {
  await page.mouse.move(from.x, from.y);
  const plain = await cursorNow(page);
  for (let i = 1; i < count; i++) {
    const at = { x: from.x + step.x * i, y: from.y + step.y * i };
    await page.mouse.move(at.x, at.y);
    if ((await cursorNow(page)) !== plain) return at;
  }
  return undefined;
}

export async function drag(page, from, to) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: 8 });
  await page.mouse.up();
  await page.waitForTimeout(300);
}

async function waitForLine(lines, prefix, ms = 20000) {
  const deadline = Date.now() + ms;
  while (!lines.some((line) => line.startsWith(prefix)) && Date.now() < deadline) await new Promise((done) => setTimeout(done, 200));
  return lines.some((line) => line.startsWith(prefix));
}

/**
 * A new plan with a 20 x 20 x 4 m box in the 3-D view (in the plan view with `view3d` false) and a chimney from "Add Chimney…"
 * dropped on its top face (surface mounting) just above the middle of the view; the
 * console lines and page errors are collected from the start.
 */
async function chimneyOnBox(page, baseUrl, { view3d = true } = {}) {
  const { lines, errors } = await startPageWithConsole(page, baseUrl);
  const view = await canvasBox(page);
  const centre = { x: view.x, y: view.y };
  await insertBox(page, { sizeX: 20000, sizeY: 20000, sizeZ: 4000 }, centre);
  if (view3d) {
    await page.getByText("3D", { exact: true }).click();
    await page.waitForTimeout(1000);
  }
  const chimneyAt = { x: centre.x, y: centre.y - 30 };
  await dropChimney(page, chimneyAt);
  await page.waitForTimeout(800);
  return { lines, errors, view, centre, chimneyAt };
}

/**
 * Installs the selected carver into the box under `centre` (Ctrl+click on
 * the box, then the context menu's "Install selected elements into host")
 * and waits for the box's final mesh: the box minus the carve body, through
 * the mesh worker.
 */
export async function installIntoBox(page, lines, centre, carverType) {
  await page.keyboard.down("Control");
  await page.mouse.click(centre.x + 100, centre.y + 20);
  await page.keyboard.up("Control");
  await page.waitForTimeout(300);
  assert.equal((await probe(page)).selectionCount, 2);
  await page.mouse.click(centre.x + 100, centre.y + 20, { button: "right" });
  await page.locator(".popup-menu-entry", { hasText: "Install selected elements into host" }).click();
  await page.waitForTimeout(300);
  const state = await probe(page);
  assert.deepEqual([state.types.SolidPrimitive, state.types[carverType] ?? 0], [1, 0]);
  const deadline = Date.now() + 30000;
  const subtracted = () => lines.some((line) => line.startsWith("Mesh op kinds:") && line.includes("subtract 1"));
  while (!subtracted() && Date.now() < deadline) await page.waitForTimeout(200);
  assert.ok(subtracted(), lines.filter((l) => l.includes("esh op")).join("\n"));
}

/** The dark pixels of the page in the rectangle (plan outlines: thin lines, drawn smoothed). */
async function darkPixels(page, clip) {
  const picture = await pictureOf(page, clip);
  let count = 0;
  for (let i = 0; i < picture.length; i += 4) if (Math.max(picture[i], picture[i + 1], picture[i + 2]) < 150) count++;
  return count;
}

/** The black pixels of the page in the rectangle (handle outlines over a dark grey chimney). */
async function blackPixels(page, clip) {
  const picture = await pictureOf(page, clip);
  let count = 0;
  for (let i = 0; i < picture.length; i += 4) if (Math.max(picture[i], picture[i + 1], picture[i + 2]) < 20) count++;
  return count;
}

export const tests = [
  {
    name: "a chimney from \"Add Chimney…\" lands on a box, its depth handle drags, and installed into the box it cuts its hole (undone in one step)",
    async run(page, baseUrl) {
      const { lines, errors, view, centre, chimneyAt } = await chimneyOnBox(page, baseUrl);
      const state = await probe(page);
      assert.deepEqual([state.types.SolidPrimitive, state.types.ParamChimney, state.selectionCount], [1, 1, 1]);
      const sizeText = () => page.locator("text=/× .* mm/").first().textContent();
      const standing = await sizeText();
      assert.match(standing, /⌐ 11\.5 mm/, "the foot reaches 34.5 mm into the 46 mm box");
      // A second click on the selected chimney opens its handles.
      await page.mouse.click(chimneyAt.x + 4, chimneyAt.y + 6);
      await page.waitForTimeout(400);
      assert.equal((await probe(page)).mode, "parametric-editor");
      const handle = await findHandle(page, { x: chimneyAt.x + 22, y: chimneyAt.y - 25 }, { x: 1, y: 0 }, 10);
      // The first handle found right of the chimney is its depth handle.
      assert.ok(handle, "a handle right of the chimney");
      await drag(page, handle, { x: handle.x, y: handle.y - 60 });
      const dragged = await sizeText();
      assert.match(dragged, /^13\.6 × (\d+\.\d) ×/);
      assert.ok(Number(/× (\d+\.\d) ×/.exec(dragged)[1]) > 20, dragged);
      // Leaving the handles keeps the chimney selected.
      await page.keyboard.press("Escape");
      await page.waitForTimeout(300);
      await installIntoBox(page, lines, centre, "ParamChimney");
      assert.deepEqual(errors, []);
      await page.keyboard.press("Control+z");
      await page.waitForTimeout(300);
      assert.equal((await probe(page)).types.ParamChimney, 1);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "in the plan view a chimney on a box is drawn as its filled outline with its pots, and a click into the outline picks the chimney, not the box",
    async run(page, baseUrl) {
      // Dropped on the box's top face, seen from above.
      const { errors, view, centre, chimneyAt } = await chimneyOnBox(page, baseUrl, { view3d: false });
      const { types } = await probe(page);
      assert.deepEqual([types.SolidPrimitive, types.ParamChimney], [1, 1]);
      const sizeText = () => page.locator(".status-selection-info").textContent();
      const chimneySize = await sizeText();
      await page.keyboard.press("Escape");
      await page.mouse.click(centre.x + 100, centre.y + 60);
      await page.waitForTimeout(300);
      const boxSize = await sizeText();
      assert.notEqual(boxSize, chimneySize);
      await page.keyboard.press("Escape");
      await page.mouse.move(view.x + view.width / 2 - 5, view.y + view.height / 2 - 5);
      await page.waitForTimeout(500);
      // The pixels around the drop point: the outline's dark grey and the pots' mid grey, over the box.
      const data = await pictureOf(page, { x: chimneyAt.x - 12, y: chimneyAt.y - 12, width: 24, height: 24 });
      const greys = { dark: 0, mid: 0 };
      for (let i = 0; i < data.length; i += 4) {
        const [r, g, b] = [data[i], data[i + 1], data[i + 2]];
        if (Math.max(r, g, b) - Math.min(r, g, b) > 6) continue;
        if (r < 80) greys.dark++;
        else if (r > 100 && r < 160) greys.mid++;
      }
      assert.ok(greys.dark > 24 && greys.mid > 24, `grey pixels around the chimney: ${JSON.stringify(greys)}`);
      // A click into the outline, off its centre, picks the chimney.
      await page.mouse.click(chimneyAt.x + 3, chimneyAt.y + 3);
      await page.waitForTimeout(300);
      assert.equal(await sizeText(), chimneySize);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "a chimney's parameter panel: a height typed as a formula is one step, Ctrl+Z straight after Enter takes it back inside the editor, and a cap style shows its own rows",
    async run(page, baseUrl) {
      const errors = [];
      page.on("pageerror", (error) => errors.push(error));
      await page.goto(`${baseUrl}/index.html`);
      await page.waitForSelector("body.quarn-ready");
      const view = await canvasBox(page);
      const at = { x: view.x, y: view.y };
      await dropChimney(page, at);
      await page.waitForTimeout(500);
      assert.deepEqual([(await probe(page)).types.ParamChimney, (await probe(page)).selectionCount], [1, 1]);
      const sizeText = () => page.locator(".status-selection-info").textContent();
      const before = await sizeText();
      // A second click on the selected chimney opens its editor with the parameter panel.
      await page.mouse.click(at.x + 2, at.y + 2);
      await page.waitForTimeout(400);
      assert.equal((await probe(page)).mode, "parametric-editor");
      const height = page.locator('.parameter-editor input[data-parameter="height"]');
      assert.equal(await height.inputValue(), "1600.0");
      await height.click();
      await page.keyboard.press("Control+a");
      await page.keyboard.type("2*height");
      await page.keyboard.press("Enter");
      await page.waitForTimeout(400);
      assert.equal(await height.inputValue(), "3200.0");
      const taller = await sizeText();
      assert.notEqual(taller, before);
      // Enter handed the focus to the field's row: Ctrl+Z straight after goes to the editor, which stays open.
      assert.equal(await page.evaluate(() => document.activeElement?.matches('.parameter-editor-row[data-parameter="height"]')), true);
      await page.keyboard.press("Control+z");
      await page.waitForTimeout(400);
      assert.equal((await probe(page)).mode, "parametric-editor");
      assert.equal(await height.inputValue(), "1600.0");
      assert.equal(await sizeText(), before);
      await page.keyboard.press("Control+y");
      await page.waitForTimeout(400);
      assert.equal(await height.inputValue(), "3200.0");
      // The hood's height is listed only with a hood.
      const hood = page.locator('.parameter-editor input[data-parameter="hoodHeight"]');
      assert.equal(await hood.count(), 0);
      await page.locator('.parameter-editor select[data-parameter="capStyle"]').selectOption({ label: "Hood" });
      await page.waitForTimeout(300);
      assert.equal(await hood.count(), 1);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "a body from \"Add Body…\" opens the loft editor: a typed half width, an added cross-section and a side handle dragged wider are each one step that Ctrl+Z takes back",
    async run(page, baseUrl) {
      const errors = [];
      page.on("pageerror", (error) => errors.push(error));
      await page.goto(`${baseUrl}/index.html`);
      await page.waitForSelector("body.quarn-ready");
      const view = await canvasBox(page);
      const at = { x: view.x, y: view.y };
      await page.getByTitle("Add Body…").click();
      await page.mouse.move(at.x + 5, at.y + 5, { steps: 3 });
      await page.mouse.move(at.x, at.y, { steps: 3 });
      await page.mouse.click(at.x, at.y);
      await page.waitForTimeout(500);
      assert.deepEqual([(await probe(page)).types.ParamLoft, (await probe(page)).selectionCount], [1, 1]);
      const sizeText = () => page.locator(".status-selection-info").textContent();
      const width = async () => Number(/× (\d+\.\d) ×/.exec(await sizeText())[1]);
      const before = await sizeText();
      // The default box body is 9 m long and 2.9 m wide: 33.3 mm at 1:87.
      assert.equal(await width(), 33.3);
      await page.mouse.click(at.x + 2, at.y + 2);
      await page.waitForTimeout(400);
      assert.equal((await probe(page)).mode, "loft-editor");
      const rows = page.locator(".loft-editor-row");
      assert.equal(await rows.count(), 2);
      const halfWidth = rows.nth(0).locator('input[data-field="halfWidth"]');
      assert.equal(await halfWidth.inputValue(), "1450.0");
      await halfWidth.click();
      await page.keyboard.press("Control+a");
      await page.keyboard.type("2175");
      await page.keyboard.press("Enter");
      await page.waitForTimeout(300);
      assert.equal(await width(), 50);
      await page.getByText("Add cross-section", { exact: true }).click();
      await page.waitForTimeout(300);
      assert.equal(await rows.count(), 3);
      // The button holds the focus, so Ctrl+Z goes to the editor, which takes back its own steps one by one.
      await page.keyboard.press("Control+z");
      await page.waitForTimeout(300);
      assert.equal(await rows.count(), 2);
      await page.keyboard.press("Control+z");
      await page.waitForTimeout(300);
      assert.equal(await sizeText(), before);
      assert.equal((await probe(page)).mode, "loft-editor");
      // The side handle of a station sits on the body's edge; dragged up the plan it widens the body.
      const handle = await findCursorChange(page, { x: at.x - 82, y: at.y - 20 }, { x: 0, y: -1 }, 30);
      assert.ok(handle, "a side handle above the body's centre line");
      await drag(page, handle, { x: handle.x, y: handle.y - 20 });
      assert.ok((await width()) > 36, await sizeText());
      await page.keyboard.press("Escape");
      await page.waitForTimeout(300);
      await page.keyboard.press("Control+z");
      await page.waitForTimeout(400);
      if ((await probe(page)).selectionCount === 0) await page.mouse.click(at.x, at.y);
      await page.waitForTimeout(200);
      assert.equal(await sizeText(), before);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "a bridge from \"Add Bridge…\" is united through the mesh worker, its deck-width handle drags wider, and Ctrl+Z takes the drag back in one step",
    async run(page, baseUrl) {
      const { lines, errors } = await startPageWithConsole(page, baseUrl);
      const view = await canvasBox(page);
      // The bridge's origin (the middle of its near end) lands at the pointer; it runs up the plan from there.
      const at = { x: view.x, y: view.y + 120 };
      await page.getByTitle("Add Bridge…").click();
      await page.mouse.move(at.x + 5, at.y + 5, { steps: 3 });
      await page.mouse.move(at.x, at.y, { steps: 3 });
      await page.mouse.click(at.x, at.y);
      await page.waitForTimeout(500);
      const state = await probe(page);
      assert.deepEqual([state.types.ParamBridge, state.selectionCount], [1, 1]);
      assert.ok(await waitForLine(lines, "Mesh op kinds: union 1", 30000), lines.filter((l) => l.includes("esh op")).join("\n"));
      const sizeText = () => page.locator(".status-selection-info").textContent();
      // At 1:87 the default bridge is 5.6 m wide (64.4 mm, the string course reaches 0.6 x 280 mm further on each side) and 26 m long.
      const sizes = async () => /^(\d+\.\d) × (\d+\.\d) ×/.exec(await sizeText()).slice(1).map(Number);
      const width = async () => (await sizes())[0];
      // Width over length, which does not depend on the plan scale.
      const proportion = async () => {
        const [w, l] = await sizes();
        return Math.round((1000 * w) / l);
      };
      assert.equal(await width(), 68.2);
      const before = await proportion();
      // 1.75 px per plan millimetre: half the length is 262 px up, the deck edge 56 px right.
      const middle = { x: at.x, y: at.y - 262 };
      await page.mouse.click(middle.x, middle.y);
      await page.waitForTimeout(400);
      assert.equal((await probe(page)).mode, "parametric-editor");
      // The deck-width handle sits on the right deck edge, half-way along.
      const handle = await findCursorChange(page, { x: middle.x + 40, y: middle.y }, { x: 1, y: 0 }, 40);
      assert.ok(handle, "a handle right of the deck's centre line");
      await drag(page, handle, { x: handle.x + 30, y: handle.y });
      const wider = await width();
      // 30 px on each side at 1.8 px per millimetre.
      assert.ok(wider > 95 && wider < 110, `width after the drag: ${wider}`);
      await page.keyboard.press("Escape");
      await page.waitForTimeout(300);
      await page.keyboard.press("Control+z");
      await page.waitForTimeout(500);
      assert.equal((await probe(page)).types.ParamBridge, 1);
      if ((await probe(page)).selectionCount === 0) await page.mouse.click(middle.x, middle.y);
      assert.equal(await proportion(), before);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "in 3-D a cut and fill from \"Add Cut & Fill…\" shows its cut body in translucent light blue over the embankment",
    async run(page, baseUrl) {
      const errors = [];
      page.on("pageerror", (error) => errors.push(error));
      await page.goto(`${baseUrl}/index.html`);
      await page.waitForSelector("body.quarn-ready");
      const view = await canvasBox(page);
      await page.click('[class~="3d-button"]');
      await page.waitForTimeout(400);
      const clip = { x: view.x - view.width / 2 + 10, y: view.y - view.height / 2 + 60, width: view.width - 20, height: view.height - 70 };
      /** Pixels of the cut body's light blue over the grey ground or the earth (blue and green well above red). */
      const lightBlue = async () => {
        const picture = await pictureOf(page, clip);
        let count = 0;
        for (let i = 0; i < picture.length; i += 4) {
          const [r, g, b] = [picture[i], picture[i + 1], picture[i + 2]];
          if (b > r + 30 && g > r + 20 && b >= g - 10) count++;
        }
        return count;
      };
      assert.equal(await lightBlue(), 0);
      const at = { x: view.x, y: view.y };
      await page.getByTitle("Add Cut & Fill…").click();
      await page.mouse.move(at.x + 5, at.y + 5, { steps: 3 });
      await page.mouse.move(at.x, at.y, { steps: 3 });
      await page.mouse.click(at.x, at.y);
      await page.waitForTimeout(600);
      assert.equal((await probe(page)).types.ParamVCut, 1);
      await page.keyboard.press("Escape");
      await page.mouse.click(view.x + view.width / 2 - 20, view.y - view.height / 2 + 80);
      await page.waitForTimeout(500);
      const shown = await lightBlue();
      assert.ok(shown > 500, `light blue pixels: ${shown}`);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "the mesh worker greets with the WebAssembly engine and unites half-overlapping unit cubes to volume 1.5",
    async run(page, baseUrl) {
      await page.goto(`${baseUrl}/index.html`);
      const worker = manifest().workers.find((w) => w.name === "tesseloperations_worker");
      const [greeting, union, report] = await page.evaluate(uniteCubesInWorker, worker.file);
      assert.deepEqual(greeting, { t: "ready", v: 1, engine: "wasm" });
      assert.equal(union.t, "result");
      assert.equal(report.t, "classify_result");
      assert.ok(Math.abs(report.c.vol - 1.5) < 1e-9, `volume ${report.c.vol}`);
      assert.equal(report.c.wc, "manifold-watertight");
    },
  },
  {
    name: "with the WebAssembly module withheld the mesh worker greets with the script engine and classifies the tetrahedron as the library does",
    async run(page, baseUrl) {
      await page.context().route("**/*.wasm", (route) => route.fulfill({ status: 404, body: "withheld" }));
      await page.goto(`${baseUrl}/index.html`);
      const worker = manifest().workers.find((w) => w.name === "tesseloperations_worker");
      const [greeting, report] = await page.evaluate(classifyTetrahedronInWorker, worker.file);
      await page.context().unroute("**/*.wasm");
      assert.deepEqual(greeting, { t: "ready", v: 1, engine: "ts" });
      assert.equal(report.t, "classify_result");
      const library = JSON.parse(readFileSync(corpusCase("classify-tetrahedron.reply"), "utf8"));
      const { lower, higher } = library.aabb;
      assert.deepEqual(report.c, {
        wc: library.watertightClass, tris: library.triangleCount, pos: library.positionCount, be: library.boundaryEdgeCount, holes: [],
        nme: library.nonManifoldEdgeCount, nmv: library.nonManifoldVertexCount, tj: library.tJunctionCount, deg: library.degenerateTriangleCount,
        dup: library.duplicateTriangleCount, comp: library.componentCount, selfx: library.selfIntersectionCount, orient: library.isOrientable,
        vol: library.volume, area: library.surfaceArea, aabb: [lower.x, lower.y, lower.z, higher.x, higher.y, higher.z],
      });
    },
  },
  {
    name: "with the WebAssembly module withheld the mesh worker unites two 250-triangle spheres with the script engine to the module's volume",
    async run(page, baseUrl) {
      await page.context().route("**/*.wasm", (route) => route.fulfill({ status: 404, body: "withheld" }));
      await page.goto(`${baseUrl}/index.html`);
      const worker = manifest().workers.find((w) => w.name === "tesseloperations_worker");
      const script = await page.evaluate(uniteSpheresInWorker, worker.file);
      await page.context().unroute("**/*.wasm");
      assert.deepEqual([script.greeting.engine, ...script.triangles], ["ts", 240, 240]);
      const module = await page.evaluate(uniteSpheresInWorker, worker.file);
      assert.equal(module.greeting.engine, "wasm");
      // Both unions classified by the module.
      const [engine, ours, theirs] = await page.evaluate(volumesInWorker, [worker.file, [script.union, module.union]]);
      assert.deepEqual([engine, ours[0], theirs[0]], ["wasm", "manifold-watertight", "manifold-watertight"]);
      assert.ok(Math.abs(ours[1] - theirs[1]) < 1e-9 * theirs[1], `script ${ours[1]}, module ${theirs[1]}`);
    },
  },
  {
    name: "two shapes from \"Add 3D shape…\", selected with a click and a Ctrl+click and united with \"+\", become one boolean element: its first operand as the draft while the worker is busy, then its final mesh",
    async run(page, baseUrl) {
      // A plain browser page: without the desktop host the booleans run in the mesh workers.
      const { lines, errors } = await startPageWithConsole(page, baseUrl);
      const view = await canvasBox(page);
      const centre = { x: view.x, y: view.y };
      // 32 segments: two spheres of more triangles than the main thread combines at once.
      await insertSphere(page, 5000, centre, { segments: 32 });
      // The first shape moves 70 px to the left; the second then lands half over it.
      await drag(page, centre, { x: centre.x - 70, y: centre.y });
      await insertSphere(page, 5000, centre, { overlapping: true, segments: 32 });
      await selectPair(page, centre);
      // The mesh worker's module is held back until the draft has been seen.
      let release;
      const held = new Promise((resolve) => (release = resolve));
      await page.context().route("**/*.wasm", async (route) => {
        await held;
        await route.continue();
      });
      const sizeText = () => page.locator(".status-selection-info").textContent();
      const width = async () => Number(/^(\d+\.\d) ×/.exec(await sizeText())[1]);
      const sphereWidth = await width();
      await page.keyboard.press("+");
      let state = await probe(page);
      // The shapes are now the operands inside the boolean element.
      assert.deepEqual([state.types.CsgNode, state.types.SolidPrimitive ?? 0, state.selectionCount], [1, 0, 1]);
      // The draft: the first operand alone, while the union waits in the worker.
      await page.waitForTimeout(500);
      const draftWidth = await width();
      assert.ok(draftWidth < sphereWidth - 20, `draft ${draftWidth} mm, both spheres ${sphereWidth} mm`);
      assert.match(await page.locator(".status-work").textContent(), /Working/);
      release();
      const deadline = Date.now() + 20000;
      while (!lines.some((line) => line.startsWith("Mesh ops [worker-wasm]: 1 ops")) && Date.now() < deadline) await page.waitForTimeout(200);
      assert.ok(lines.some((line) => line.startsWith("Mesh ops [worker-wasm]: 1 ops")), lines.filter((l) => l.includes("esh")).join("\n"));
      await page.context().unroute("**/*.wasm");
      await page.waitForTimeout(300);
      // The final mesh: the union of both, as wide as the two spheres were together (the node is selected afresh).
      await page.mouse.click(centre.x + 250, centre.y + 200);
      await page.waitForTimeout(300);
      assert.equal((await probe(page)).selectionCount, 0);
      await page.mouse.click(centre.x - 130, centre.y);
      await page.waitForTimeout(300);
      assert.equal((await probe(page)).types.CsgNode, 1);
      assert.ok(Math.abs((await width()) - sphereWidth) < 1, `final ${await width()} mm, both spheres ${sphereWidth} mm`);
      assert.deepEqual(errors, []);
      // One undo step gives the two shapes back.
      await page.keyboard.press("Control+z");
      state = await probe(page);
      assert.deepEqual([state.types.CsgNode ?? 0, state.types.SolidPrimitive], [0, 2]);
    },
  },
  {
    name: "two small boxes from \"Add 3D shape…\" united with \"+\" combine at once on the page's main thread, as wide as both together",
    async run(page, baseUrl) {
      const { lines, errors } = await startPageWithConsole(page, baseUrl);
      const view = await canvasBox(page);
      const centre = { x: view.x, y: view.y };
      const around = { x: centre.x - 220, y: centre.y - 140, width: 440, height: 280 };
      const darkBefore = await darkPixels(page, around);
      await insertBox(page, { sizeX: 10000, sizeY: 10000, sizeZ: 5000 }, centre);
      await drag(page, centre, { x: centre.x - 70, y: centre.y });
      // The second box half over the first, on the ground.
      await insertBox(page, { sizeX: 10000, sizeY: 10000, sizeZ: 5000 }, centre, { overlapping: true });
      await selectPair(page, centre);
      const sizeText = () => page.locator(".status-selection-info").textContent();
      const width = async () => Number(/^(\d+\.\d) ×/.exec(await sizeText())[1]);
      const bothWidth = await width();
      await page.keyboard.press("+");
      const deadline = Date.now() + 10000;
      const small = () => lines.some((line) => line.startsWith("Mesh ops [main-small]: 1 ops"));
      while (!small() && Date.now() < deadline) await page.waitForTimeout(100);
      assert.ok(small(), lines.filter((l) => l.includes("esh op")).join("\n"));
      assert.ok(!lines.some((line) => line.startsWith("Mesh ops [worker")), lines.filter((l) => l.includes("esh op")).join("\n"));
      const state = await probe(page);
      assert.deepEqual([state.types.CsgNode, state.types.SolidPrimitive ?? 0], [1, 0]);
      // The node selected afresh shows the size of its result.
      await page.mouse.click(centre.x + 250, centre.y + 200);
      await page.waitForTimeout(300);
      // Unselected, the union is drawn with its dark plan outline round both boxes (about 800 px long).
      const darkAfter = await darkPixels(page, around);
      assert.ok(darkAfter - darkBefore > 400, `dark pixels ${darkBefore} before, ${darkAfter} with the union`);
      await page.mouse.click(centre.x - 130, centre.y);
      await page.waitForTimeout(300);
      assert.ok(Math.abs((await width()) - bothWidth) < 0.2, `union ${await width()} mm, both boxes ${bothWidth} mm`);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "\"Alt+-\" keeps the operands and undoes in one step; \"/\" intersects; moving the result computes nothing again; Ctrl+Shift+D makes a reference to it",
    async run(page, baseUrl) {
      const { lines, errors } = await startPageWithConsole(page, baseUrl);
      const view = await canvasBox(page);
      const centre = { x: view.x, y: view.y };
      await insertSphere(page, 5000, centre);
      await drag(page, centre, { x: centre.x - 70, y: centre.y });
      await insertSphere(page, 5000, centre, { overlapping: true });
      const selectBoth = async () => {
        await page.mouse.click(centre.x - 130, centre.y);
        await page.keyboard.down("Control");
        await page.mouse.click(centre.x + 80, centre.y);
        await page.keyboard.up("Control");
        await page.waitForTimeout(300);
        assert.equal((await probe(page)).selectionCount, 2);
      };
      await selectBoth();
      await page.keyboard.press("Alt+-");
      let state = await probe(page);
      // Subtract, keeping the operands: the node holds copies, the originals stay.
      assert.deepEqual([state.types.CsgNode, state.types.SolidPrimitive], [1, 2]);
      assert.ok(await waitForLine(lines, "Mesh op kinds: subtract 1;"), lines.join("\n"));
      await page.keyboard.press("Control+z");
      state = await probe(page);
      assert.deepEqual([state.types.CsgNode ?? 0, state.types.SolidPrimitive], [0, 2]);

      await selectBoth();
      await page.keyboard.press("/");
      state = await probe(page);
      assert.deepEqual([state.types.CsgNode, state.types.SolidPrimitive ?? 0, state.selectionCount], [1, 0, 1]);
      assert.ok(await waitForLine(lines, "Mesh op kinds: subtract 1, intersect 1;"), lines.join("\n"));

      // Moving the node keeps its final mesh: no third operation.
      await drag(page, { x: centre.x - 35, y: centre.y }, { x: centre.x - 35, y: centre.y - 120 });
      await page.waitForTimeout(1500);
      assert.ok(!lines.some((line) => line.startsWith("Mesh ops [worker-wasm]: 3 ops")), lines.join("\n"));

      // A reference to the selected node hangs at the pointer until it is dropped.
      await page.keyboard.press("Control+Shift+D");
      await page.mouse.move(centre.x - 35, centre.y + 150, { steps: 5 });
      await page.mouse.click(centre.x - 35, centre.y + 150);
      await page.waitForTimeout(300);
      state = await probe(page);
      assert.deepEqual([state.types.Ref, state.types.CsgNode], [1, 1]);
      assert.ok(!lines.some((line) => line.startsWith("Mesh ops [worker-wasm]: 3 ops")), "the reference recomputed its target");
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "a reference to a chimney installed into a box cuts the box; dragging the chimney's depth handle cuts it again",
    async run(page, baseUrl) {
      const { lines, errors, centre, chimneyAt } = await chimneyOnBox(page, baseUrl);
      const until = (check) => page.waitForFunction(check, undefined, { timeout: 30000 });
      const subtractions = () => {
        const kinds = lines.filter((line) => line.startsWith("Mesh op kinds:")).at(-1) ?? "";
        return Number(/subtract (\d+)/.exec(kinds)?.[1] ?? 0);
      };
      const waitForSubtractions = async (count) => {
        const deadline = Date.now() + 30000;
        while (subtractions() < count && Date.now() < deadline) await new Promise((done) => setTimeout(done, 100));
        assert.equal(subtractions(), count, lines.filter((l) => l.includes("esh op")).join("\n"));
      };
      // A reference to the selected chimney, dropped beside it on the box.
      const refAt = { x: centre.x + 70, y: chimneyAt.y };
      await page.keyboard.press("Control+Shift+D");
      await page.mouse.move(refAt.x, refAt.y, { steps: 5 });
      await page.mouse.click(refAt.x, refAt.y);
      await until(() => window.__quarn_state().types.Ref === 1 && window.__quarn_state().selectionCount === 1);
      // With the box (Ctrl+click), the context menu installs the reference into the box, which it cuts.
      await page.keyboard.down("Control");
      await page.mouse.click(centre.x - 100, centre.y + 40);
      await page.keyboard.up("Control");
      await until(() => window.__quarn_state().selectionCount === 2);
      await page.mouse.click(centre.x - 100, centre.y + 40, { button: "right" });
      await page.locator(".popup-menu-entry", { hasText: "Install selected elements into host" }).click();
      await until(() => (window.__quarn_state().types.Ref ?? 0) === 0);
      await waitForSubtractions(1);
      // The chimney itself: a click selects it, a second one opens its handles (after the
      // double-click time: two quick clicks would select the connected elements instead).
      await page.mouse.click(chimneyAt.x + 4, chimneyAt.y + 6);
      await page.waitForTimeout(600);
      await page.mouse.click(chimneyAt.x + 4, chimneyAt.y + 6);
      await until(() => window.__quarn_state().mode === "parametric-editor");
      const handle = await findHandle(page, { x: chimneyAt.x + 22, y: chimneyAt.y - 25 }, { x: 1, y: 0 }, 10);
      assert.ok(handle, "a handle right of the chimney");
      await drag(page, handle, { x: handle.x, y: handle.y - 60 });
      // The box, cut through the reference, is drawn again with the new carve body and cut once more.
      await waitForSubtractions(2);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "in the plan view a chimney's handles follow the wheel zoom: drawn over the chimney where it now is, and a handle dragged after the zoom widens it",
    async run(page, baseUrl) {
      const { errors, chimneyAt: at } = await chimneyOnBox(page, baseUrl, { view3d: false });
      await page.mouse.click(at.x + 2, at.y + 2);
      await page.waitForTimeout(400);
      assert.equal((await probe(page)).mode, "parametric-editor");
      // Zoomed in about the chimney, which stays under the pointer, until its handles no longer fan out but sit on its outline.
      await page.mouse.move(at.x, at.y);
      for (let i = 0; i < 12; i++) await page.mouse.wheel(0, -100);
      const clip = { x: at.x - 40, y: at.y - 30, width: 80, height: 60 };
      const deadline = Date.now() + 3000;
      let black = await blackPixels(page, clip);
      while (black < 30 && Date.now() < deadline) black = await blackPixels(page, clip);
      assert.ok(black >= 30, `handle outlines drawn over the chimney: ${black} black pixels`);
      // The width handle, right of the height handle in the middle, drags the chimney wider.
      const width = page.locator('.parameter-editor input[data-parameter="sizeX"]');
      assert.equal(await width.inputValue(), "900.0");
      const handle = await findCursorChange(page, { x: at.x + 14, y: at.y }, { x: 1, y: 0 }, 60);
      assert.ok(handle, "a handle right of the chimney's middle");
      await drag(page, handle, { x: handle.x + 30, y: handle.y });
      assert.ok(Number(await width.inputValue()) > 900, await width.inputValue());
      assert.deepEqual(errors, []);
    },
  },
];

/**
 * The mesh operations so far from the console's counter lines, in order: the
 * kind each added (from the kinds line after it) and its triangles in and out.
 */
function operationsSoFar(lines) {
  const totals = new Map();
  const operations = [];
  let kinds = {};
  for (const line of lines) {
    const counted = /^Mesh ops \[([^\]]+)\]:.* tris (\d+)→(\d+)/.exec(line);
    if (counted) {
      const [before, now] = [totals.get(counted[1]) ?? [0, 0], [Number(counted[2]), Number(counted[3])]];
      totals.set(counted[1], now);
      operations.push({ kind: "", in: now[0] - before[0], out: now[1] - before[1] });
    }
    if (line.startsWith("Mesh op kinds:")) {
      const next = Object.fromEntries([...line.matchAll(/(\w+) (\d+)[,;]/g)].map((m) => [m[1], Number(m[2])]));
      const added = Object.keys(next).find((kind) => next[kind] > (kinds[kind] ?? 0));
      if (operations.length > 0 && added !== undefined) operations.at(-1).kind = added;
      kinds = next;
    }
  }
  return operations;
}

tests.push({
  name: "a union of two references to a box cut by a chimney unites the cut box: its triangles go in twice",
  async run(page, baseUrl) {
    const { lines, errors, centre } = await chimneyOnBox(page, baseUrl);
    const until = (check, arg) => page.waitForFunction(check, arg, { timeout: 30000 });
    const operation = async (kind, count) => {
      const done = () => operationsSoFar(lines).filter((op) => op.kind === kind);
      const deadline = Date.now() + 30000;
      while (done().length < count && Date.now() < deadline) await new Promise((resolve) => setTimeout(resolve, 100));
      assert.equal(done().length, count, lines.filter((l) => l.includes("esh op")).join("\n"));
      return done().at(-1);
    };
    const boxAt = { x: centre.x - 100, y: centre.y + 40 };
    // The chimney (selected since it was dropped) and the box: installed, the chimney cuts the box.
    await page.keyboard.down("Control");
    await page.mouse.click(boxAt.x, boxAt.y);
    await page.keyboard.up("Control");
    await until(() => window.__quarn_state().selectionCount === 2);
    await page.mouse.click(boxAt.x, boxAt.y, { button: "right" });
    await page.locator(".popup-menu-entry", { hasText: "Install selected elements into host" }).click();
    await until(() => (window.__quarn_state().types.ParamChimney ?? 0) === 0);
    const cut = await operation("subtract", 1);
    // Two references to the box, dropped beside it.
    const drops = [{ x: centre.x - 330, y: centre.y + 150 }, { x: centre.x + 330, y: centre.y + 150 }];
    for (const [i, at] of drops.entries()) {
      await page.mouse.click(boxAt.x, boxAt.y);
      await page.keyboard.press("Control+Shift+D");
      await page.mouse.move(at.x, at.y, { steps: 5 });
      await page.mouse.click(at.x, at.y);
      await until((count) => window.__quarn_state().types.Ref === count, i + 1);
    }
    await page.mouse.click(drops[0].x, drops[0].y);
    await page.keyboard.down("Control");
    await page.mouse.click(drops[1].x, drops[1].y);
    await page.keyboard.up("Control");
    await until(() => window.__quarn_state().selectionCount === 2);
    await page.keyboard.press("+");
    await until(() => window.__quarn_state().types.CsgNode === 1);
    // The chimney's body was the first union; the second unites the cut box twice (the plain box has 12 triangles).
    const union = await operation("union", 2);
    assert.ok(cut.out > 12, JSON.stringify(cut));
    assert.equal(union.in, 2 * cut.out, lines.filter((l) => l.includes("esh op")).join("\n"));
    assert.deepEqual(errors, []);
  },
});
