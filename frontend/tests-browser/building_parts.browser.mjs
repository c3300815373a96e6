// Building parts in chromium, with real input only: the door from Insert >
// Parts lands on a building's wall face in the 3-D view, installed into the
// building it cuts its opening, and a click on it opens it in about a second,
// and a window installed beside it turns open and shut on clicks (all read
// from the pictures the view shows); platforms, canopies and
// stairs come with their kinds from the new-element dialog, seats,
// balconies, blinds and ladders straight from the menu, and are drawn where they are dropped;
// an awning on a wall rolls in and out on clicks (read from its stripes in
// the picture).
import assert from "node:assert/strict";
import { canvasBox } from "./mesh_solids.browser.mjs";
import { pictureOf, startPage } from "./page_helpers.mjs";
import { insertOfKind } from "./scenery_objects.browser.mjs";

/** The drawn pixels in a square around the point, as a buffer. */
const around = (page, at) => page.screenshot({ clip: { x: at.x - 30, y: at.y - 30, width: 60, height: 60 } });

const kindsOf = (page, type) => page.evaluate((type) => window.quarn.frame.editor.model.elements.filter((e) => e.type === type).map((e) => e.kind), type);

/** The pixels of the door's oak leaf (brown: red well above blue) in a square around the point. */
async function leafPixels(page, at) {
  const picture = await pictureOf(page, { x: at.x - 25, y: at.y - 35, width: 50, height: 70 });
  let count = 0;
  for (let i = 0; i < picture.length; i += 4) if (picture[i] - picture[i + 2] > 40) count++;
  return count;
}

/** Waits (bounded) until the count stops changing over a quarter of a second; answers it. */
async function settledCount(page, count) {
  let last = await count();
  for (let i = 0; i < 40; i++) {
    await page.waitForTimeout(250);
    const now = await count();
    if (now === last) return now;
    last = now;
  }
  return last;
}

/** The pixels of the awning's denim stripes (blue well above red) in the box. */
async function stripePixels(page, box) {
  const picture = await pictureOf(page, box);
  let count = 0;
  for (let i = 0; i < picture.length; i += 4) if (picture[i + 2] - picture[i] > 50) count++;
  return count;
}

export const tests = [
  {
    name: "an awning from Insert > Parts > Add Awning… lands on a building's wall in 3-D; a click rolls it in and the next runs it out again",
    async run(page, baseUrl) {
      const errors = await startPage(page, baseUrl);
      const view = await canvasBox(page);
      await insertOfKind(page, "buildings", "add-building");
      await page.mouse.move(view.x + 10, view.y + 10, { steps: 3 });
      await page.mouse.move(view.x, view.y, { steps: 3 });
      await page.mouse.click(view.x, view.y);
      await page.getByText("3D", { exact: true }).click();
      await page.waitForTimeout(1000);
      const wall = { x: view.x - 40, y: view.y + 70 };
      await page.click('.menu-bar-item[data-menu-id="insert"]');
      await page.click('.popup-menu [data-id="parts"]');
      await page.click('.popup-menu [data-id="add-awning"]');
      await page.mouse.move(wall.x + 20, wall.y - 10, { steps: 3 });
      await page.mouse.move(wall.x, wall.y, { steps: 5 });
      await page.mouse.click(wall.x, wall.y);
      await page.mouse.click(view.x - 300, view.y - 200);
      const box = { x: wall.x - 60, y: wall.y - 40, width: 200, height: 120 };
      const out = await settledCount(page, () => stripePixels(page, box));
      assert.ok(out > 300, `the awning is out: ${out} stripe pixels`);
      await page.mouse.click(wall.x + 30, wall.y + 20);
      const rolled = await settledCount(page, () => stripePixels(page, box));
      assert.ok(rolled < out / 4, `a click rolled it in: ${out} -> ${rolled} stripe pixels`);
      await page.mouse.click(wall.x, wall.y);
      const again = await settledCount(page, () => stripePixels(page, box));
      assert.ok(Math.abs(again - out) < out / 10, `the next click ran it out: ${out} -> ${again} stripe pixels`);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "a door from Insert > Parts > Add Door… lands on a building's wall in 3-D, installed into the building it cuts its opening, and a click opens it in about a second; a window from Add Window… beside it turns open and shut on clicks",
    async run(page, baseUrl) {
      const errors = await startPage(page, baseUrl);
      const view = await canvasBox(page);
      await insertOfKind(page, "buildings", "add-building");
      await page.mouse.move(view.x + 10, view.y + 10, { steps: 3 });
      await page.mouse.move(view.x, view.y, { steps: 3 });
      await page.mouse.click(view.x, view.y);
      await page.getByText("3D", { exact: true }).click();
      await page.waitForTimeout(1000);
      // The front wall's face, a door's half height above the ground.
      const wall = { x: view.x, y: view.y + 105 };
      await page.click('.menu-bar-item[data-menu-id="insert"]');
      await page.click('.popup-menu [data-id="parts"]');
      await page.click('.popup-menu [data-id="add-door"]');
      await page.mouse.move(wall.x + 20, wall.y - 10, { steps: 3 });
      await page.mouse.move(wall.x, wall.y, { steps: 5 });
      await page.mouse.click(wall.x, wall.y);
      // The dropped door stays selected; with Ctrl+click on the roof the building too, and the context menu installs the door.
      await page.keyboard.down("Control");
      await page.mouse.click(view.x, view.y - 20);
      await page.keyboard.up("Control");
      await page.mouse.click(view.x, view.y - 20, { button: "right" });
      await page.locator(".popup-menu-entry", { hasText: "Install selected elements into host" }).click();
      await page.mouse.click(view.x - 300, view.y - 200);
      // About 28 x 54 pixels of leaf show through the cut opening (the uncut wall hides the leaf).
      const shut = await settledCount(page, () => leafPixels(page, wall));
      assert.ok(shut > 600, `the cut opening shows the leaf: ${shut} leaf pixels`);
      // A click on the door swings its leaf into the room.
      await page.mouse.click(wall.x, wall.y);
      const started = Date.now();
      const open = await settledCount(page, () => leafPixels(page, wall));
      const seconds = (Date.now() - started) / 1000;
      assert.ok(open < shut / 3, `the door opened: ${shut} -> ${open} leaf pixels`);
      assert.ok(seconds < 15, `it came to rest after ${seconds} s`);
      // A second click closes it again.
      await page.mouse.click(wall.x, wall.y);
      const closed = await settledCount(page, () => leafPixels(page, wall));
      assert.ok(Math.abs(closed - shut) < shut / 10, `the door closed: ${shut} -> ${closed} leaf pixels`);
      // A window from Add Window… beside the door, installed the same way: a click turns its sash into the room, the next closes it.
      const pane = { x: view.x + 100, y: view.y + 85 };
      await page.click('.menu-bar-item[data-menu-id="insert"]');
      await page.click('.popup-menu [data-id="parts"]');
      await page.click('.popup-menu [data-id="add-window"]');
      await page.mouse.move(pane.x + 20, pane.y - 10, { steps: 3 });
      await page.mouse.move(pane.x, pane.y, { steps: 5 });
      await page.mouse.click(pane.x, pane.y);
      await page.keyboard.down("Control");
      await page.mouse.click(view.x, view.y - 20);
      await page.keyboard.up("Control");
      await page.mouse.click(view.x, view.y - 20, { button: "right" });
      await page.locator(".popup-menu-entry", { hasText: "Install selected elements into host" }).click();
      await page.mouse.click(view.x - 300, view.y - 200);
      const paneBox = { x: pane.x - 30, y: pane.y - 40, width: 60, height: 80 };
      await settledCount(page, async () => (await pictureOf(page, paneBox)).reduce((sum, value) => sum + value, 0));
      const windowShut = await pictureOf(page, paneBox);
      const changedPixels = async () => {
        const now = await pictureOf(page, paneBox);
        let count = 0;
        for (let i = 0; i < now.length; i += 4) if (Math.abs(now[i] - windowShut[i]) + Math.abs(now[i + 1] - windowShut[i + 1]) + Math.abs(now[i + 2] - windowShut[i + 2]) > 60) count++;
        return count;
      };
      await page.mouse.click(pane.x, pane.y);
      const turned = await settledCount(page, changedPixels);
      assert.ok(turned > 100, `the window turned open: ${turned} pixels changed`);
      await page.mouse.click(pane.x, pane.y);
      const closedAgain = await settledCount(page, changedPixels);
      assert.ok(closedAgain < turned / 5, `the window closed: ${closedAgain} pixels differ from the shut window`);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "Insert > Railway > Add Platform… and Add Canopy…, and Parts > Add Stairs… offer their kinds; the chosen island platform, lean-to canopy and straight stairs, and seats, a balcony, blinds and a ladder from Parts > Add Seats…, Add Balcony…, Add Blinds… and Add Ladder…, are dropped with a click and drawn",
    async run(page, baseUrl) {
      const errors = await startPage(page, baseUrl);
      const view = await canvasBox(page);
      for (const [at, group, entry, kind, title] of [
        [{ x: view.x - 150, y: view.y }, "railway", "add-platform", "Island platform", "New platform"],
        [{ x: view.x + 150, y: view.y }, "railway", "add-canopy", "Lean-to canopy", "New canopy"],
        [{ x: view.x, y: view.y + 150 }, "parts", "add-stairs", "Straight stairs", "New stairs"],
        [{ x: view.x, y: view.y - 150 }, "parts", "add-seats", undefined, undefined],
        [{ x: view.x + 150, y: view.y - 150 }, "parts", "add-balcony", undefined, undefined],
        [{ x: view.x - 150, y: view.y - 150 }, "parts", "add-blinds", undefined, undefined],
        [{ x: view.x + 150, y: view.y + 150 }, "parts", "add-ladder", undefined, undefined],
      ]) {
        const before = await around(page, at);
        if (title === undefined) {
          await page.click('.menu-bar-item[data-menu-id="insert"]');
          await page.click(`.popup-menu [data-id="${group}"]`);
          await page.click(`.popup-menu [data-id="${entry}"]`);
        } else {
          assert.equal(await insertOfKind(page, group, entry, kind), title);
        }
        await page.mouse.move(at.x + 10, at.y + 10, { steps: 3 });
        await page.mouse.move(at.x, at.y, { steps: 3 });
        await page.mouse.click(at.x, at.y);
        let drawn = false;
        for (let i = 0; i < 40 && !drawn; i++) {
          drawn = !before.equals(await around(page, at));
          if (!drawn) await page.waitForTimeout(50);
        }
        assert.ok(drawn, `${entry} is drawn where it was dropped`);
      }
      assert.deepEqual(await kindsOf(page, "ParamPlatform"), ["island"]);
      assert.deepEqual(await kindsOf(page, "ParamCanopy"), ["lean_to"]);
      assert.deepEqual(await kindsOf(page, "ParamStairs"), ["straight"]);
      assert.equal((await kindsOf(page, "ParamSeats")).length, 1);
      assert.equal((await kindsOf(page, "ParamBalcony")).length, 1);
      assert.equal((await kindsOf(page, "ParamBlinds")).length, 1);
      assert.equal((await kindsOf(page, "ParamLadder")).length, 1);
      assert.deepEqual(errors, []);
    },
  },
];
