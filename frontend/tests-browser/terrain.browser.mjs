// Terrain blocks in chromium with real input only: Insert > Scenery > "Add
// Terrain…" hangs a block at the pointer, a click drops it and the plan view
// draws its outline and contours; the saved plan holds its height grid. In
// 3-D the block's outline shows only while it is not selected.
// WebGL draws an alpine block with its 3-D contours like its golden image
// (QUARN_UPDATE_GOLDEN=1 rewrites sim/terrain/testdata/alpine_terrain_webgl.png;
// look at it before checking it in).
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { bundleScript } from "../build/page_script.mjs";
import { canvasBox } from "./mesh_solids.browser.mjs";
import { startStandIn } from "../testing/service_stand_in.mjs";
import { flatPng, pictureOf, startWithHost, startWithService } from "./page_helpers.mjs";

/** The drawn pixels in a square around the point, as a buffer. */
const around = (page, at, half = 40) => page.screenshot({ clip: { x: at.x - half, y: at.y - half, width: 2 * half, height: 2 * half } });

/** Waits until the pixels around the point differ from `before`. */
async function waitForChange(page, at, before) {
  for (let i = 0; i < 40; i++) {
    if (!before.equals(await around(page, at))) return true;
    await page.waitForTimeout(50);
  }
  return false;
}

/** Insert > Scenery > Add Terrain…, dropped with a click at the point. */
export async function dropTerrain(page, at) {
  await page.click('.menu-bar-item[data-menu-id="insert"]');
  await page.click('.popup-menu [data-id="scenery"]');
  await page.click('.popup-menu [data-id="add-terrain"]');
  await page.mouse.move(at.x + 10, at.y + 10, { steps: 3 });
  await page.mouse.move(at.x, at.y, { steps: 3 });
  await page.mouse.click(at.x, at.y);
}

/** Ctrl+S into the path the fake host's save dialog answers; the saved text. */
export async function savePlan(page, path) {
  await page.evaluate((path) => window.__fakeShell.dialogAnswers.save.push(path), path);
  await page.keyboard.press("Control+s");
  await page.waitForFunction((path) => window.__fakeShell.files.files.has(path), path);
  return page.evaluate((path) => new TextDecoder().decode(window.__fakeShell.files.files.get(path)), path);
}

/** The sum of the block's heights (its grid as the model holds it now). */
const heightSum = (page, id) => page.evaluate((id) => window.quarn.frame.editor.model.find(id).heights().values.reduce((a, b) => a + b, 0), id);

/**
 * The page under the fake host with a terrain dropped left of the view's
 * centre; `entry(id)` selects everything and runs a context-menu entry over the block.
 */
/** Starts (against the service at `serviceUrl` when given) and drops a terrain block; `entry` picks a context entry over it. */
async function startWithTerrain(page, baseUrl, serviceUrl) {
  const errors = serviceUrl === undefined ? await startWithHost(page, baseUrl, {}, ["menu"]) : await startWithService(page, baseUrl, serviceUrl);
  const view = await canvasBox(page);
  const corner = { x: view.x - 200, y: view.y + 150 };
  await dropTerrain(page, corner);
  const [{ id }] = await terrains(page);
  const inside = { x: corner.x + 150, y: corner.y - 150 };
  const entry = async (entryId) => {
    await page.keyboard.press("Control+a");
    await page.waitForFunction(() => window.__quarn_state().selectionCount > 0);
    await page.mouse.click(inside.x, inside.y, { button: "right" });
    await page.click(`.popup-menu [data-id="${entryId}"]`);
  };
  return { errors, id, inside, entry };
}

const terrains = (page) =>
  page.evaluate(() => window.quarn.frame.editor.model.elements.filter((e) => e.type === "ParametricTerrain").map((e) => ({ id: e.id, palette: e.parameters.get("surfacePalette", "enum") })));

/**
 * Whether the pixel at `k` is of the outline's blue grey (over the ground,
 * the walls or the backdrop): blue above green above red by a margin the
 * palette's colours, the greys and the blue selection box keep clear of.
 */
const outlineBlue = (picture, k) => {
  const [r, g, b] = [picture[k], picture[k + 1], picture[k + 2]];
  return b - r >= 12 && b - r <= 90 && b >= g;
};

/** The positions (RGBA offsets) of outline-blue pixels of the picture within the area of the view. */
function outlineBluePixels(picture, width, area) {
  const found = new Set();
  for (let y = area.top; y < area.bottom; y++) {
    for (let x = area.left; x < area.right; x++) if (outlineBlue(picture, 4 * (y * width + x))) found.add(4 * (y * width + x));
  }
  return found;
}

/**
 * In the 3-D view a click on the block selects it and its outline goes; a
 * click beside it deselects it and the outline comes back.
 */
async function outlineHidesWhileSelected(page) {
  await page.getByText("3D", { exact: true }).click();
  const centre = await canvasBox(page);
  const view = { x: Math.round(centre.x - centre.width / 2), y: Math.round(centre.y - centre.height / 2), width: Math.round(centre.width), height: Math.round(centre.height) };
  /** The view's pixels once two pictures in a row agree. */
  const settled = async () => {
    await page.mouse.move(2, 2);
    let last = await pictureOf(page, view);
    for (let i = 0; i < 20; i++) {
      await page.waitForTimeout(150);
      const now = await pictureOf(page, view);
      if (Buffer.from(now).equals(Buffer.from(last))) return now;
      last = now;
    }
    return last;
  };
  // On the page: the block's middle on its surface, a point beside it, and the block's box on screen.
  const points = await page.evaluate(() => {
    const { editor, view } = window.quarn.frame;
    const canvas = view.pointer.canvas;
    const rect = canvas.getBoundingClientRect();
    const scale = rect.width / canvas.width;
    const onPage = (p) => ({ x: rect.left + p.x * scale, y: rect.top + (canvas.height - p.y) * scale });
    const block = editor.model.elements.find((e) => e.type === "ParametricTerrain");
    const [x, y] = [block.view().boundedFloat("sizeX") / 2, block.view().boundedFloat("sizeY") / 2];
    const box = editor.kinds.bounds(block);
    const corners = [0, 1, 2, 3, 4, 5, 6, 7].map((k) => onPage(editor.worldToScreen({ x: k & 1 ? box.upper.x : box.lower.x, y: k & 2 ? box.upper.y : box.lower.y, z: k & 4 ? box.upper.z : box.lower.z })));
    const xs = corners.map((p) => p.x);
    const ys = corners.map((p) => p.y);
    return {
      on: onPage(editor.worldToScreen(block.worldTransform(true).applyToPoint({ x, y, z: block.heightAt(x, y) }))),
      beside: { x: Math.min(rect.right - 10, Math.max(...xs) + 40), y: rect.top + rect.height / 2 },
      offBlock: Math.max(...xs) + 40 < rect.right - 10,
      box: { left: Math.min(...xs), right: Math.max(...xs), top: Math.min(...ys), bottom: Math.max(...ys) },
    };
  });
  assert.ok(points.offBlock, "the view shows room beside the block");
  const area = {
    left: Math.max(0, Math.floor(points.box.left - view.x) - 4),
    right: Math.min(view.width, Math.ceil(points.box.right - view.x) + 4),
    top: Math.max(0, Math.floor(points.box.top - view.y) - 4),
    bottom: Math.min(view.height, Math.ceil(points.box.bottom - view.y) + 4),
  };
  const outlineNow = async () => outlineBluePixels(await settled(), view.width, area);
  await page.mouse.click(points.beside.x, points.beside.y);
  await page.waitForFunction(() => window.__quarn_state().selectionCount === 0);
  const unselected = await outlineNow();
  assert.ok(unselected.size > 200, `the unselected block shows its outline (${unselected.size} pixels)`);
  await page.mouse.click(points.on.x, points.on.y);
  await page.waitForFunction(() => window.__quarn_state().selectionCount === 1);
  const selected = await outlineNow();
  const kept = [...unselected].filter((k) => selected.has(k)).length;
  assert.ok(kept < unselected.size / 10, `selected, the block shows no outline (${kept} of ${unselected.size} pixels kept)`);
  await page.mouse.click(points.beside.x, points.beside.y);
  await page.waitForFunction(() => window.__quarn_state().selectionCount === 0);
  const back = [...(await outlineNow())].filter((k) => unselected.has(k)).length;
  assert.ok(back > unselected.size * 0.9, `deselected, the outline is back (${back} of ${unselected.size} pixels)`);
  await page.getByText("2D", { exact: true }).click();
}

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const ALPINE_GOLDEN = join(root, "sim", "terrain", "testdata", "alpine_terrain_webgl.png");

export const tests = [
  {
    name: "WebGL draws an alpine terrain block with its contour lines in 3-D like its golden image",
    async run(page) {
      const script = await bundleScript({ contents: `export * from "./sim/terrain/testing/alpine_picture";`, resolveDir: root }, { globalName: "TerrainChecks" });
      await page.setContent("<!doctype html><html><body></body></html>");
      await page.addScriptTag({ content: script });
      if (process.env.QUARN_UPDATE_GOLDEN === "1") {
        const { dataUrl } = await page.evaluate(() => TerrainChecks.alpinePicture());
        writeFileSync(ALPINE_GOLDEN, Buffer.from(dataUrl.split(",")[1], "base64"));
      }
      const { difference } = await page.evaluate((png) => TerrainChecks.alpinePicture(png), readFileSync(ALPINE_GOLDEN).toString("base64"));
      const limits = await page.evaluate(() => TerrainChecks.ALPINE_TOLERANCE);
      assert.ok(difference.differing <= difference.pixels * limits.outliers, `${difference.differing} of ${difference.pixels} pixels differ by more than ${limits.tolerance}`);
    },
  },
  {
    name: "Insert > Scenery > Add Terrain… drops an alpine terrain block with a click; the plan view draws it and the saved plan holds its 64x64 grid",
    async run(page, baseUrl) {
      const errors = await startWithHost(page, baseUrl, {}, ["menu"]);
      const view = await canvasBox(page);
      const at = { x: view.x, y: view.y };
      const before = await around(page, at);
      await dropTerrain(page, at);
      assert.ok(await waitForChange(page, at, before), "the terrain is drawn where it was dropped");
      const placed = await terrains(page);
      assert.equal(placed.length, 1);
      assert.equal(placed[0].palette, "alpine");
      const saved = await savePlan(page, "/home/user/Documents/hills.qzf");
      assert.match(saved, /id="heightsRes"[^>]*value="64x64"|value="64x64"[^>]*id="heightsRes"/);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "Sculpt terrain… from the context menu opens the sculpting tools; a drag with Raise terrain lifts the block in one undo step, Ctrl+Z takes the whole stroke back",
    async run(page, baseUrl) {
      const { errors, id, inside, entry } = await startWithTerrain(page, baseUrl);
      await entry("terrain-sculpt");
      const panel = page.locator(".instrument-panel .terrain-sculptor");
      await panel.waitFor();
      assert.equal(await page.locator(".instrument-panel-title-text").textContent(), "Terrain sculpting tools");
      assert.equal(await panel.locator(".terrain-strength span").textContent(), "Rise per stroke");
      await panel.locator('[data-brush="smooth"]').click();
      assert.equal(await panel.locator(".terrain-strength span").textContent(), "Smoothing rate");
      await panel.locator('[data-brush="raise"]').click();
      // The block's cells are 781 mm wide: a brush of 2 m reaches several grid points.
      await panel.locator(".terrain-radius input").fill("2000");
      await panel.locator(".terrain-radius input").press("Tab");
      const before = await heightSum(page, id);
      await page.mouse.move(inside.x, inside.y);
      await page.mouse.down();
      await page.mouse.move(inside.x + 40, inside.y, { steps: 6 });
      await page.mouse.up();
      const raised = await heightSum(page, id);
      assert.ok(raised > before + 10, `the stroke raised the block (${before} -> ${raised})`);
      await page.keyboard.press("Control+z");
      await page.waitForFunction(([id, before]) => Math.abs(window.quarn.frame.editor.model.find(id).heights().values.reduce((a, b) => a + b, 0) - before) < 1e-3, [id, before]);
      // Once more on the block the undo brought back: the mode follows it.
      await page.mouse.move(inside.x, inside.y);
      await page.mouse.down();
      await page.mouse.move(inside.x, inside.y - 30, { steps: 3 });
      await page.mouse.up();
      assert.ok((await heightSum(page, id)) > before + 5, "a stroke after the undo raises the block again");
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "Split terrain… cuts a block into two with the dialog; sculpting both at their seam moves both and one Ctrl+Z takes it back; Merge 2 terrains joins them again, Ctrl+Z brings the two back",
    async run(page, baseUrl) {
      const { errors, entry } = await startWithTerrain(page, baseUrl);
      await entry("terrain-split");
      const dialog = page.locator(".vukla-dialog", { has: page.locator(".vukla-dialog-title", { hasText: "Split terrain" }) });
      await dialog.locator(".terrain-split-across input").fill("2");
      await dialog.locator(".terrain-split-down input").fill("1");
      assert.match(await dialog.locator(".terrain-split-summary").textContent(), /^2 × 1 = 2; largest 25000 mm × 50000 mm, 32 × 64 cells$/);
      await dialog.locator('button[data-result="OK"]').click();
      await page.waitForFunction(() => window.__quarn_state().types.ParametricTerrain === 2);
      await page.keyboard.press("Escape");
      // Sculpting both blocks together at their seam (x = 25 m) moves both, and the seam stays closed.
      const blocks = await terrains(page);
      const sums = () => Promise.all(blocks.map(({ id }) => heightSum(page, id)));
      const before = await sums();
      await entry("terrain-sculpt");
      const panel = page.locator(".instrument-panel .terrain-sculptor");
      await panel.locator(".terrain-radius input").fill("4000");
      await panel.locator(".terrain-radius input").press("Tab");
      // Zoom out with the wheel until the seam is in view.
      const seamOnScreen = () =>
        page.evaluate(() => {
          const { editor, view } = window.quarn.frame;
          const rect = view.pointer.canvas.getBoundingClientRect();
          const scale = rect.width / view.pointer.canvas.width;
          const block = editor.model.elements.find((e) => e.type === "ParametricTerrain");
          const screen = editor.worldToScreen(block.worldTransform(true).applyToPoint({ x: 25000, y: 10000, z: 0 }));
          const point = { x: rect.left + screen.x * scale, y: rect.top + (view.pointer.canvas.height - screen.y) * scale };
          return { ...point, inside: point.x > rect.left + 20 && point.x < rect.right - 20 && point.y > rect.top + 20 && point.y < rect.bottom - 20 };
        });
      let seam = await seamOnScreen();
      const centre = await canvasBox(page);
      await page.mouse.move(centre.x, centre.y);
      for (let i = 0; i < 60 && !seam.inside; i++) {
        await page.mouse.wheel(0, 400);
        seam = await seamOnScreen();
      }
      assert.ok(seam.inside, "the seam is in view");
      await page.mouse.move(seam.x, seam.y);
      await page.mouse.down();
      await page.mouse.move(seam.x, seam.y - 20, { steps: 4 });
      await page.mouse.up();
      const after = await sums();
      assert.ok(after.every((sum, i) => sum > before[i] + 10), `both blocks rose (${before} -> ${after})`);
      const gap = await page.evaluate(([a, b]) => {
        const [left, right] = [a, b].map((id) => window.quarn.frame.editor.model.find(id)).sort((p, q) => p.position.x - q.position.x);
        let most = 0;
        for (let y = 0; y <= 50000; y += 781.25) most = Math.max(most, Math.abs(left.heightAt(25000, y) - right.heightAt(0, y)));
        return most;
      }, blocks.map((b) => b.id));
      assert.ok(gap < 1e-3, `the seam stays closed (${gap})`);
      await page.keyboard.press("Control+z");
      await page.waitForFunction(
        ([ids, before]) => ids.every((id, i) => Math.abs(window.quarn.frame.editor.model.find(id).heights().values.reduce((a, b) => a + b, 0) - before[i]) < 1e-3),
        [blocks.map((b) => b.id), before],
      );
      await page.keyboard.press("Escape");
      await entry("terrain-merge");
      await page.waitForFunction(() => window.__quarn_state().types.ParametricTerrain === 1);
      await page.keyboard.press("Control+z");
      await page.waitForFunction(() => window.__quarn_state().types.ParametricTerrain === 2);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "Show contours in 3D, ticked in the element editor, draws the block's contour lines in the 3-D view; its outline there goes while a click selects it and comes back with a click beside it",
    async run(page, baseUrl) {
      const { errors, inside } = await startWithTerrain(page, baseUrl);
      const dialog = ".vukla-dialog:has(.parametric-element-editor)";
      /** Opens the element editor on the block, sets the fields and confirms. */
      const edit = async (change) => {
        await page.keyboard.press("Escape");
        await page.mouse.click(inside.x, inside.y, { button: "right" });
        await page.locator(".popup-menu-entry", { hasText: "Parametric Element Editor…" }).click();
        await page.locator(`${dialog} input[data-parameter="contourInterval"]`).waitFor();
        await change();
        await page.locator(`${dialog} button[data-result="OK"]`).click();
      };
      /** The near-black pixels of the 3-D view, once the drawing has settled. */
      const darkIn3d = async () => {
        await page.getByText("3D", { exact: true }).click();
        const centre = await canvasBox(page);
        const view = { x: centre.x - centre.width / 2, y: centre.y - centre.height / 2, width: centre.width, height: centre.height };
        let last = -1;
        let count = 0;
        for (let i = 0; i < 20 && count !== last; i++) {
          await page.waitForTimeout(250);
          last = count;
          const picture = await pictureOf(page, view);
          count = 0;
          for (let k = 0; k < picture.length; k += 4) if (picture[k] < 50 && picture[k + 1] < 50 && picture[k + 2] < 50) count++;
        }
        await page.getByText("2D", { exact: true }).click();
        return count;
      };
      await edit(async () => {
        const interval = page.locator(`${dialog} input[data-parameter="contourInterval"]`);
        await interval.fill(String(Number(await interval.inputValue()) / 10));
        await interval.press("Enter");
      });
      const without = await darkIn3d();
      await edit(() => page.locator(`${dialog} input[data-parameter="show3dContours"]`).check());
      const withContours = await darkIn3d();
      assert.ok(withContours > without + 100, `contour lines drawn in 3-D: ${without} -> ${withContours} black pixels`);
      await outlineHidesWhileSelected(page);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "Import heightmap… in the sculpting tools reads a Terrarium picture into the block (grid, size and heights) in one undo step; a broken picture says so",
    async run(page, baseUrl) {
      const { errors, id, entry } = await startWithTerrain(page, baseUrl);
      // The host's disk holds a 9 x 5 picture at 100.5 m everywhere and a broken one.
      await page.evaluate(([good, bad]) => {
        window.__fakeShell.files.addFile("/home/user/Documents/hill.png", Uint8Array.from(good));
        window.__fakeShell.files.addFile("/home/user/Documents/broken.png", Uint8Array.from(bad));
      }, [[...flatPng(9, 5, [128, 100, 128])], [...flatPng(9, 5, [1, 2, 3]).subarray(0, 40)]]);
      await entry("terrain-sculpt");
      await page.click(".instrument-panel .terrain-import-heightmap");
      const dialog = page.locator(".vukla-dialog", { has: page.locator(".vukla-dialog-title", { hasText: "Import Heightmap" }) });
      const ok = dialog.locator('button[data-result="OK"]');
      assert.equal(await ok.isDisabled(), true, "no picture yet");
      await page.evaluate(() => window.__fakeShell.dialogAnswers.open.push("/home/user/Documents/broken.png"));
      await dialog.locator(".heightmap-choose").click();
      await dialog.locator(".heightmap-status", { hasText: "Failed to load height map image." }).waitFor();
      await page.evaluate(() => window.__fakeShell.dialogAnswers.open.push("/home/user/Documents/hill.png"));
      await dialog.locator(".heightmap-choose").click();
      await dialog.locator(".heightmap-status", { hasText: "hill.png: 9 × 5" }).waitFor();
      await dialog.locator(".heightmap-encoding").selectOption("terrarium");
      await dialog.locator(".heightmap-ground input").fill("100");
      await dialog.locator(".heightmap-width input").fill("1000");
      // The info lines: ground and model size, the picture's metres, the scale (one: no exaggeration).
      const info = dialog.locator(".heightmap-info");
      await info.filter({ hasText: "Model: 1 m × 555.6 mm" }).waitFor();
      const lines = (await info.textContent()).split("\n");
      assert.deepEqual([lines[0], lines[1], lines[3], lines[4]], ["Ground: 100 m × 55.6 m", "100.5…100.5 m above sea level, 0 m of relief", "Model: 1 m × 555.6 mm", "1:100"]);
      assert.match(lines[2], /^At the plan’s 1:\d+: /);
      // The preview: a flat top at the highest height, lit as a level surface, at the canvas's centre.
      const preview = dialog.locator("canvas.heightmap-preview");
      await preview.scrollIntoViewIfNeeded();
      const box = await preview.boundingBox();
      assert.deepEqual([Math.round(box.width), Math.round(box.height)], [220, 220]);
      const centre = { x: Math.round(box.x + 110), y: Math.round(box.y + 110), width: 1, height: 1 };
      const level = [206, 186, 93];
      let seen = [];
      for (let i = 0; i < 40; i++) {
        seen = [...(await pictureOf(page, centre)).subarray(0, 3)];
        if (seen.every((c, k) => Math.abs(c - level[k]) <= 3)) break;
        await page.waitForTimeout(50);
      }
      assert.ok(seen.every((c, k) => Math.abs(c - level[k]) <= 3), `the preview's centre is ${seen}, not ${level}`);
      await ok.click();
      await page.waitForFunction((id) => window.quarn.frame.editor.model.find(id).heights().resX === 8, id);
      const imported = await page.evaluate((id) => {
        const terrain = window.quarn.frame.editor.model.find(id);
        const { resX, resY, values } = terrain.heights();
        return { resX, resY, corner: values[0], middle: values[2 * 9 + 4], sizeY: terrain.parameters.get("sizeY", "f") };
      }, id);
      assert.deepEqual([imported.resX, imported.resY, imported.corner], [8, 4, 0]);
      assert.ok(Math.abs(imported.middle - 1005) < 1e-3, `100.5 m at 10 mm a metre (${imported.middle})`);
      assert.ok(Math.abs(imported.sizeY - 5000 / 9) < 1e-6);
      await page.keyboard.press("Control+z");
      await page.waitForFunction((id) => window.quarn.frame.editor.model.find(id).heights().resX === 64, id);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "Fetch terrain from elevation data… in the heightmap import fills the block from the service's cut-out with its aerial picture in one undo step; a service without tiles, an area outside its coverage and an ambiguous O say so",
    async run(page, baseUrl) {
      const standIn = await startStandIn({ seed: false });
      try {
        const { errors, id, inside, entry } = await startWithTerrain(page, baseUrl, standIn.url);
        await entry("terrain-sculpt");
        // The plan view's colours over the block before (the pointer off the view, so no brush is drawn).
        const meanColour = async () => {
          await page.mouse.move(2, 2);
          const pixels = await pictureOf(page, { x: inside.x - 20, y: inside.y - 20, width: 40, height: 40 });
          const sum = [0, 0, 0];
          for (let i = 0; i < pixels.length; i += 4) for (let k = 0; k < 3; k++) sum[k] += pixels[i + k];
          return sum.map((total) => Math.round(total / (pixels.length / 4)));
        };
        const plain = await meanColour();
        await page.click(".instrument-panel .terrain-import-heightmap");
        const importDialog = page.locator(".vukla-dialog", { has: page.locator(".vukla-dialog-title", { hasText: "Import Heightmap" }) });
        const cutout = page.locator(".vukla-dialog", { has: page.locator(".vukla-dialog-title", { hasText: "Fetch terrain from elevation data" }) });
        const message = cutout.locator(".terrain-cutout-message");
        // A service without tiles says so and offers no OK; Close goes back to the import.
        standIn.state.terrain.tiles = 0;
        await importDialog.locator(".heightmap-fetch").click();
        await message.filter({ hasText: "The terrain service has no elevation tiles loaded." }).waitFor();
        assert.equal(await cutout.locator('button[data-result="OK"]').isDisabled(), true);
        await cutout.locator('button[data-result="CLOSE"]').click();
        await cutout.waitFor({ state: "detached" });
        standIn.state.terrain.tiles = 12;
        await importDialog.locator(".heightmap-fetch").click();
        const paste = cutout.locator(".terrain-cutout-paste");
        // The plan's place (Bern) first; a lone O is refused with its reason.
        await cutout.locator(".terrain-cutout-place", { hasText: "46.948° N, 7.450° E" }).waitFor();
        await paste.fill("47.37 O 8.63");
        await paste.press("Tab");
        await cutout.locator(".terrain-cutout-paste-message", { hasText: "“O” is ambiguous (Ost or Ouest) — use E or W instead." }).waitFor();
        // The live check against the service's limits.
        const width = cutout.locator(".terrain-cutout-width input");
        await width.fill("30000");
        await message.filter({ hasText: "Largest area this server offers: 20 km" }).waitFor();
        assert.equal(await cutout.locator('button[data-result="OK"]').isDisabled(), true);
        await width.fill("3000");
        await cutout.locator(".terrain-cutout-depth input").fill("1500");
        await cutout.locator(".terrain-cutout-status", { hasText: "100 × 50 px, 30 m/pixel" }).waitFor();
        // Spain is outside the stand-in's box: its message names the covered countries, the dialog stays.
        await paste.fill("40.4 N, 3.7 W");
        await paste.press("Tab");
        await cutout.locator('button[data-result="OK"]').click();
        await message.filter({ hasText: "This area is not covered — covered: Switzerland, Liechtenstein, Austria, Germany, France, Italy and 2 more" }).waitFor();
        await paste.fill("46.95 N, 7.45 E");
        await paste.press("Tab");
        await cutout.locator(".terrain-cutout-imagery input").check();
        await cutout.locator('button[data-result="OK"]').click();
        await cutout.waitFor({ state: "detached" });
        await importDialog.locator(".heightmap-status", { hasText: "3.0 × 1.5 km (100 × 50 px, 400…1300 m, 1024 × 512 px)" }).waitFor();
        assert.equal(await importDialog.locator(".heightmap-encoding").inputValue(), "terrarium");
        await importDialog.locator('button[data-result="OK"]').click();
        await page.waitForFunction((id) => window.quarn.frame.editor.model.find(id).heights().resX === 99, id);
        const block = await page.evaluate((id) => {
          const terrain = window.quarn.frame.editor.model.find(id);
          const view = terrain.view();
          return { resY: terrain.heights().resY, attribution: terrain.parameters.get("attribution", "text").map((run) => run.text).join(""), palette: view.choice("surfacePalette"), texture: view.material("top").texture, shown: view.bool("show2dTexture") };
        }, id);
        assert.deepEqual(block, {
          resY: 49,
          attribution: "46.943…46.957° N, 7.430…7.470° E\nElevation: stand-in (CC BY 4.0)\nImagery: stand-in",
          palette: "none",
          texture: "terrain-surface-46.95000-7.45000-3000x1500-0.0",
          shown: true,
        });
        // The aerial picture (greens and browns, #3a6b2a to #c8b68a) lies over the block in the plan view.
        let pictured = plain;
        for (let i = 0; i < 40 && Math.max(...pictured.map((c, k) => Math.abs(c - plain[k]))) < 40; i++) {
          await page.waitForTimeout(50);
          pictured = await meanColour();
        }
        assert.ok(pictured[1] > pictured[2] + 20 && Math.max(...pictured.map((c, k) => Math.abs(c - plain[k]))) >= 40, `the block shows ${pictured} over ${plain}`);
        await page.keyboard.press("Control+z");
        await page.waitForFunction((id) => window.quarn.frame.editor.model.find(id).heights().resX === 64, id);
        assert.deepEqual(errors, []);
      } finally {
        await standIn.close();
      }
    },
  },
];
