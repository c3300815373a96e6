// The loft editor's ortho views in chromium, with real input only: "Ortho
// views" opens the window "Cross-sections" with its side, front and top
// views, drawn as their golden picture shows them; a click near the right
// station's line in the top view selects that station in the list; the
// first station's roof marker dragged up in the side view makes the body
// taller, and one Ctrl+Z takes the drag back. In 3-D
// the body shows faded with its wireframe outline while the editor is open,
// and whole again after Escape.
import assert from "node:assert/strict";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { addObject, canvasBox } from "./mesh_solids.browser.mjs";
import { goldenPictureDifference, pictureOf, probe, startPage } from "./page_helpers.mjs";

const ORTHO_GOLDEN = join(dirname(fileURLToPath(import.meta.url)), "..", "objects", "loft", "testdata", "ortho_views.png");
/** Share of pixels the window's picture may differ by from its golden picture. */
const GOLDEN_TOLERANCE = 0.01;

/** The centres of the orange handle markers drawn on a view's canvas, in page pixels. */
export async function markerCentres(page, view, windowId = "loft-ortho-views") {
  const canvas = page.locator(`#${windowId} canvas.ortho-view[data-view="${view}"]`);
  const box = await canvas.boundingBox();
  const centres = await canvas.evaluate((c) => {
    const { width, height } = c;
    const data = c.getContext("2d").getImageData(0, 0, width, height).data;
    const points = [];
    for (let y = 0; y < height; y++) {
      for (let x = 0; x < width; x++) {
        const i = (y * width + x) * 4;
        if (data[i] > 235 && data[i + 1] > 120 && data[i + 1] < 160 && data[i + 2] < 60) points.push([x, y]);
      }
    }
    const blobs = [];
    for (const [x, y] of points) {
      const blob = blobs.find((b) => Math.abs(b.x / b.n - x) < 8 && Math.abs(b.y / b.n - y) < 8);
      if (blob) {
        blob.x += x;
        blob.y += y;
        blob.n++;
      } else blobs.push({ x, y, n: 1 });
    }
    const scale = c.width / c.getBoundingClientRect().width;
    return blobs.filter((b) => b.n > 10).map((b) => ({ x: b.x / b.n / scale, y: b.y / b.n / scale }));
  });
  return centres.map((p) => ({ x: box.x + p.x, y: box.y + p.y }));
}

export const tests = [
  {
    name: "the loft editor's ortho views: a click near a station's line in the top view selects it, and a roof marker dragged up in the side view is one step that Ctrl+Z takes back",
    async run(page, baseUrl) {
      const errors = await startPage(page, baseUrl);
      const view = await canvasBox(page);
      const at = { x: view.x, y: view.y };
      await addObject(page, "Add Body…", at);
      await page.mouse.click(at.x + 2, at.y + 2);
      await page.waitForTimeout(400);
      assert.equal((await probe(page)).mode, "loft-editor");
      const sizeText = () => page.locator(".status-selection-info").textContent();
      const before = await sizeText();

      await page.getByRole("button", { name: "Ortho views" }).click();
      await page.waitForTimeout(300);
      assert.equal(await page.locator("#loft-ortho-views canvas.ortho-view").count(), 3);
      const difference = await goldenPictureDifference(page, page.locator("#loft-ortho-views"), ORTHO_GOLDEN);
      assert.ok(difference <= GOLDEN_TOLERANCE, `the ortho views differ from their golden picture: ${difference}`);

      // The top view: the right station's side marker sits at the top of its line; a click a little below it is near the line.
      const top = await markerCentres(page, "top");
      assert.ok(top.length >= 2, `markers in the top view: ${JSON.stringify(top)}`);
      const right = top.reduce((a, b) => (b.x > a.x ? b : a));
      await page.mouse.click(right.x, right.y + 25);
      await page.waitForTimeout(300);
      const rows = page.locator(".loft-editor-row");
      assert.equal(await rows.nth(1).getAttribute("class"), "loft-editor-row selected");

      // The side view: the topmost, leftmost marker is the first station's roof handle.
      const side = await markerCentres(page, "side");
      const highest = Math.min(...side.map((p) => p.y));
      const roof = side.filter((p) => p.y < highest + 4).reduce((a, b) => (b.x < a.x ? b : a));
      await page.mouse.move(roof.x, roof.y);
      await page.mouse.down();
      await page.mouse.move(roof.x, roof.y - 40, { steps: 8 });
      await page.mouse.up();
      await page.waitForTimeout(400);
      const taller = await sizeText();
      assert.notEqual(taller, before);
      assert.equal(await rows.nth(0).locator('input[data-field="z1"]').inputValue() === "3900.0", false);

      await page.keyboard.press("Control+z");
      await page.waitForTimeout(400);
      assert.equal(await sizeText(), before);
      assert.equal(await rows.nth(0).locator('input[data-field="z1"]').inputValue(), "3900.0");
      assert.equal((await probe(page)).mode, "loft-editor");
      assert.deepEqual(errors, []);
    },
  },
];

/** The mean per-channel difference of two pictures of the same size. */
export function meanDifference(a, b) {
  let sum = 0;
  let count = 0;
  for (let i = 0; i < a.length; i += 4) {
    for (let c = 0; c < 3; c++) sum += Math.abs(a[i + c] - b[i + c]);
    count += 3;
  }
  return sum / count;
}

/** Per pixel, the largest channel difference of two pictures of the same size. */
function pixelDifferences(a, b) {
  const out = [];
  for (let i = 0; i < a.length; i += 4) out.push(Math.max(Math.abs(a[i] - b[i]), Math.abs(a[i + 1] - b[i + 1]), Math.abs(a[i + 2] - b[i + 2])));
  return out;
}

const median = (values) => [...values].sort((x, y) => x - y)[Math.floor(values.length / 2)] ?? 0;

/** Pixels near the wireframe's grey (0.45, 0.5, 0.55). */
function outlineGreys(picture, where) {
  let count = 0;
  for (const i of where) {
    const [r, g, b] = [picture[4 * i], picture[4 * i + 1], picture[4 * i + 2]];
    if (Math.abs(r - 115) < 14 && Math.abs(g - 128) < 14 && Math.abs(b - 140) < 14) count++;
  }
  return count;
}

tests.push({
  name: "in 3-D the loft editor draws the body at a quarter of its opacity with its wireframe outline, and Escape brings it back whole",
  async run(page, baseUrl) {
    const errors = [];
    page.on("pageerror", (error) => errors.push(error));
    await page.goto(`${baseUrl}/index.html`);
    await page.waitForSelector("body.quarn-ready");
    const view = await canvasBox(page);
    await page.click('[class~="3d-button"]');
    await page.waitForTimeout(400);
    const clip = { x: view.x - 120, y: view.y - 120, width: 240, height: 240 };
    const empty = await pictureOf(page, clip);
    const at = { x: view.x, y: view.y };
    await addObject(page, "Add Body…", at, 600);
    const whole = await pictureOf(page, clip);
    // The body's pixels: those the whole body changed.
    const body = pixelDifferences(whole, empty).flatMap((d, i) => (d > 40 ? [i] : []));
    assert.ok(body.length > 1000, `body pixels: ${body.length}`);
    const bodyContrast = (picture) => median(body.map((i) => pixelDifferences(picture.slice(4 * i, 4 * i + 4), empty.slice(4 * i, 4 * i + 4))[0]));

    await page.mouse.click(at.x + 2, at.y + 2);
    await page.waitForTimeout(500);
    assert.equal((await probe(page)).mode, "loft-editor");
    const faded = await pictureOf(page, clip);
    const [wholeContrast, fadedContrast] = [bodyContrast(whole), bodyContrast(faded)];
    // Seen from above, the top and the floor of the body each let three quarters through: about 0.56 of the contrast is left.
    assert.ok(fadedContrast < 0.7 * wholeContrast, `body against the background: whole ${wholeContrast}, in the editor ${fadedContrast}`);
    assert.ok(outlineGreys(faded, body) > 4 * outlineGreys(whole, body) + 20, `outline greys: ${outlineGreys(whole, body)} -> ${outlineGreys(faded, body)}`);

    await page.keyboard.press("Escape");
    await page.waitForTimeout(500);
    assert.notEqual((await probe(page)).mode, "loft-editor");
    const again = bodyContrast(await pictureOf(page, clip));
    assert.ok(Math.abs(again - wholeContrast) < 0.1 * wholeContrast, `whole again: ${wholeContrast} -> ${again}`);
    assert.deepEqual(errors, []);
  },
});
