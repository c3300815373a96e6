// The loft editor's ortho views in chromium, with real input only: "Ortho
// views" opens the window "Cross-sections" with its side, front and top
// views; a click near the right station's line in the top view selects that
// station in the list; the first station's roof marker dragged up in the side
// view makes the body taller, and one Ctrl+Z takes the drag back.
import assert from "node:assert/strict";
import { canvasBox } from "./mesh_solids.browser.mjs";
import { probe } from "./page_helpers.mjs";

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
      await page.mouse.click(at.x + 2, at.y + 2);
      await page.waitForTimeout(400);
      assert.equal((await probe(page)).mode, "loft-editor");
      const sizeText = () => page.locator(".status-selection-info").textContent();
      const before = await sizeText();

      await page.getByRole("button", { name: "Ortho views" }).click();
      await page.waitForTimeout(300);
      assert.equal(await page.locator("#loft-ortho-views canvas.ortho-view").count(), 3);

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
