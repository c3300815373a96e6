// Stations, train halls and towers in chromium, with real input only:
// Insert > Railway > Add Station Building… and Add Train Hall… offer their
// kinds (the station's with their icons, also shown beside the parameter
// editor's kind selector), Insert > Buildings > Add Tower… hangs a tower at the pointer; a
// click drops each in the 3-D view, a second click on it opens its handles
// and dragging the highest one (the town tower's top, the hall's crown, the
// spire's tip) upward makes it taller (read from the size the status bar
// shows).
import assert from "node:assert/strict";
import { canvasBox, drag } from "./mesh_solids.browser.mjs";
import { pictureOf, probe, startPage } from "./page_helpers.mjs";
import { insertOfKind } from "./scenery_objects.browser.mjs";

/** The tower's height in the size text "W × D × H mm" the page shows for the selection. */
async function shownHeight(page) {
  const text = await page.locator("text=/× .* mm/").first().textContent();
  const match = /× [\d.]+ × ([\d.]+)/.exec(text);
  assert.ok(match, `a size text: ${text}`);
  return Number(match[1]);
}

/** The centres of the teal handle markers in the box, lowest first, in page coordinates. */
async function handleCentres(page, box) {
  const picture = await pictureOf(page, box);
  const blobs = [];
  for (let i = 0; i < picture.length; i += 4) {
    const [r, g, b] = [picture[i], picture[i + 1], picture[i + 2]];
    if (!(g - r > 50 && b - r > 30 && g > 120)) continue;
    const [x, y] = [(i / 4) % box.width, Math.floor(i / 4 / box.width)];
    const blob = blobs.find((found) => Math.abs(found.x / found.n - x) < 12 && Math.abs(found.y / found.n - y) < 12);
    if (blob) Object.assign(blob, { x: blob.x + x, y: blob.y + y, n: blob.n + 1 });
    else blobs.push({ x, y, n: 1 });
  }
  return blobs
    .filter((blob) => blob.n >= 20)
    .map((blob) => ({ x: box.x + blob.x / blob.n, y: box.y + blob.y / blob.n }))
    .sort((a, b) => b.y - a.y);
}

const STATION_ICONS = {
  "Country station": "M30 90V40l20-14 20 14v50ZM6 90V60h24M70 60h24v30M40 90V72h10v18",
  Halt: "M20 90V50l30-20 30 20v40ZM6 62h40M44 70v20M12 62v28",
  "Town station": "M30 90V44l20-14 20 14v46ZM6 90V62h24M70 62h24v28M44 44V12l6-6 6 6v32M45 22h10",
};

/** The path data of the icons in the elements, by their texts. */
const iconsByText = (locator) =>
  locator.evaluateAll((found) => Object.fromEntries(found.map((option) => [option.textContent.trim(), option.querySelector("svg path")?.getAttribute("d")])));

/**
 * Drops the element hanging at the pointer at the point, clicks it again to
 * open its handles (then `whileEditing` runs, when given) and drags the
 * highest one 40 px up; answers the shown height before and after.
 */
export async function dropAndRaise(page, view, at, type, whileEditing = async () => {}) {
  await page.mouse.move(at.x + 5, at.y + 5, { steps: 3 });
  await page.mouse.move(at.x, at.y, { steps: 3 });
  await page.mouse.click(at.x, at.y);
  await page.waitForTimeout(800);
  let state = await probe(page);
  assert.deepEqual([state.types[type], state.selectionCount], [1, 1]);
  const before = await shownHeight(page);
  await page.mouse.click(at.x, at.y - 5);
  await page.waitForTimeout(400);
  state = await probe(page);
  assert.equal(state.mode, "parametric-editor");
  await whileEditing();
  const handles = await handleCentres(page, { x: view.x - view.width / 2, y: view.y - view.height / 2, width: view.width, height: view.height });
  assert.ok(handles.length >= 1, "a handle shows over the element");
  const handle = handles.at(-1);
  await drag(page, handle, { x: handle.x, y: handle.y - 40 });
  await page.keyboard.press("Escape");
  await page.waitForTimeout(300);
  return [before, await shownHeight(page)];
}

export const tests = [
  {
    name: "a town station from Insert > Railway > Add Station Building… (its kinds offered with their icons, the chosen one's icon also beside the parameter editor's kind selector) is dropped with a click in 3-D, and its tower handle dragged upward makes it taller",
    async run(page, baseUrl) {
      const errors = await startPage(page, baseUrl);
      const view = await canvasBox(page);
      await page.getByText("3D", { exact: true }).click();
      await page.waitForTimeout(1000);
      // The new-element dialog lists each kind with its icon and shows the chosen one's.
      await page.click('.menu-bar-item[data-menu-id="insert"]');
      await page.click('.popup-menu [data-id="railway"]');
      await page.click('.popup-menu [data-id="add-station"]');
      await page.locator(".vukla-dialog .new-element-kind").click();
      assert.deepEqual(await iconsByText(page.locator(".popup-list [role=option]")), STATION_ICONS);
      await page.locator(".popup-list [role=option]", { hasText: "Town station" }).click();
      assert.deepEqual(await iconsByText(page.locator(".vukla-dialog .new-element-kind")), { "Town station": STATION_ICONS["Town station"] });
      await page.locator('.vukla-dialog button[data-result="OK"]').click();
      // The parameter editor shows the kind's icon beside its selector.
      const kindIcon = () => page.locator(".parameter-editor-kind-icon svg path").getAttribute("d");
      const [before, after] = await dropAndRaise(page, view, { x: view.x, y: view.y + 40 }, "ParamStation", async () => assert.equal(await kindIcon(), STATION_ICONS["Town station"]));
      assert.ok(after > before + 1, `the station grew: ${before} -> ${after}`);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "an arched train hall from Insert > Railway > Add Train Hall… is dropped with a click in 3-D, and its rise handle dragged upward makes it taller",
    async run(page, baseUrl) {
      const errors = await startPage(page, baseUrl);
      const view = await canvasBox(page);
      await page.getByText("3D", { exact: true }).click();
      await page.waitForTimeout(1000);
      // Zoomed out, the hall's 120 m by 36 m fit in the view.
      const at = { x: view.x, y: view.y + 40 };
      await page.mouse.move(at.x, at.y);
      for (let i = 0; i < 5; i++) {
        await page.mouse.wheel(0, 400);
        await page.waitForTimeout(100);
      }
      assert.equal(await insertOfKind(page, "railway", "add-train-hall", "Arched hall"), "New train hall");
      const [before, after] = await dropAndRaise(page, view, at, "ParamTrainHall");
      assert.ok(after > before + 1, `the hall grew: ${before} -> ${after}`);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "a tower from Insert > Buildings > Add Tower… is dropped with a click in 3-D, and its roof handle dragged upward makes it taller",
    async run(page, baseUrl) {
      const errors = await startPage(page, baseUrl);
      const view = await canvasBox(page);
      await page.getByText("3D", { exact: true }).click();
      await page.waitForTimeout(1000);
      await page.click('.menu-bar-item[data-menu-id="insert"]');
      await page.click('.popup-menu [data-id="buildings"]');
      await page.click('.popup-menu [data-id="add-tower"]');
      const [before, after] = await dropAndRaise(page, view, { x: view.x, y: view.y + 40 }, "ParamTower");
      assert.ok(after > before + 1, `the tower grew: ${before} -> ${after}`);
      assert.deepEqual(errors, []);
    },
  },
];
