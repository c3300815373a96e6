// Vehicles built in the plan: a chassis from Insert > Railway > "Add Chassis…"
// is dropped into the plan view, where it shows its axle bars; selected and
// clicked again it shows its handles, and its length handle dragged along
// the vehicle makes it longer as one step that Ctrl+Z takes back.
import assert from "node:assert/strict";
import { probe } from "./page_helpers.mjs";
import { canvasBox, drag, findCursorChange } from "./mesh_solids.browser.mjs";

/** How many pixels of the screenshot's clip are near black (the chassis's axle bars). */
async function darkPixels(page, clip) {
  return page.evaluate(async (png) => {
    const image = await createImageBitmap(new Blob([Uint8Array.from(atob(png), (c) => c.charCodeAt(0))], { type: "image/png" }));
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext("2d");
    context.drawImage(image, 0, 0);
    const { data } = context.getImageData(0, 0, image.width, image.height);
    let dark = 0;
    for (let i = 0; i < data.length; i += 4) if (data[i] < 60 && data[i + 1] < 60 && data[i + 2] < 60) dark++;
    return dark;
  }, (await page.screenshot({ clip })).toString("base64"));
}

const chassisLength = (page) =>
  page.evaluate(() => {
    const chassis = window.quarn.frame.editor.model.allElements().find((e) => e.type === "Chassis");
    return chassis?.parameters.get("length", "f");
  });

export const tests = [
  {
    name: "a chassis from Insert > Railway > \"Add Chassis…\" shows its axles in the plan view, and its length handle dragged forward lengthens it in one undo step",
    async run(page, baseUrl) {
      const errors = [];
      page.on("pageerror", (error) => errors.push(error));
      await page.goto(`${baseUrl}/index.html`);
      await page.waitForSelector("body.quarn-ready");
      const view = await canvasBox(page);
      const at = { x: Math.round(view.x), y: Math.round(view.y) };
      const around = { x: at.x - 150, y: at.y - 60, width: 300, height: 120 };
      const before = await darkPixels(page, around);
      await page.click('.menu-bar-item[data-menu-id="insert"]');
      await page.click('.popup-menu [data-id="railway"]');
      await page.click('.popup-menu [data-id="add-chassis"]');
      await page.mouse.move(at.x + 5, at.y + 5, { steps: 3 });
      await page.mouse.move(at.x, at.y, { steps: 3 });
      await page.mouse.click(at.x, at.y);
      await page.waitForFunction(() => window.__quarn_state().types.Chassis === 1);
      const after = await darkPixels(page, around);
      assert.ok(after > before + 20, `the axle bars drawn: ${before} -> ${after} dark pixels`);
      // The dropped chassis is selected; a click on its rear axle bar opens its handles.
      assert.equal((await probe(page)).selectionCount, 1);
      // Apart from the dropping click by more than a double click's interval.
      await page.waitForTimeout(600);
      await page.mouse.move(at.x - 40, at.y, { steps: 4 });
      await page.mouse.click(at.x - 40, at.y);
      await page.waitForFunction(() => window.__quarn_state().mode === "parametric-editor");
      // Past the front axle's handle, the next handle along the vehicle is the length handle at its front end.
      const length = await findCursorChange(page, { x: at.x + 100, y: at.y }, { x: 1, y: 0 }, 80);
      assert.ok(length, "a handle at the front end");
      assert.equal(await chassisLength(page), undefined, "the default length is not stored");
      await drag(page, length, { x: length.x + 50, y: length.y });
      const longer = await chassisLength(page);
      assert.ok(longer > 17_000 && longer < 22_000, `lengthened to ${longer}`);
      await page.keyboard.press("Control+z");
      await page.waitForFunction(() => window.quarn.frame.editor.model.allElements().find((e) => e.type === "Chassis")?.parameters.get("length", "f") === undefined);
      assert.deepEqual(errors, []);
    },
  },
];
