// Engine sheds and water towers in chromium, with real input only: a
// straight shed from Insert > Railway > Add Engine Shed… whose gates open
// when "switch" holds stays shut until the switch dropped in front of it is
// clicked in the 3-D view, then swings its gates open over its 8 s (read
// from the pictures the view shows); a roundhouse and a water tower come
// with their kinds from the new-element dialog.
import assert from "node:assert/strict";
import { canvasBox } from "./mesh_solids.browser.mjs";
import { pictureOf, startPage } from "./page_helpers.mjs";
import { insertOfKind } from "./scenery_objects.browser.mjs";

const DIALOG = ".vukla-dialog:has(.parametric-element-editor)";

const kindsOf = (page, type) => page.evaluate((type) => window.quarn.frame.editor.model.elements.filter((e) => e.type === type).map((e) => e.kind), type);

/** Drops the element hanging at the pointer at the point. */
async function drop(page, at) {
  await page.mouse.move(at.x + 10, at.y + 10, { steps: 3 });
  await page.mouse.move(at.x, at.y, { steps: 3 });
  await page.mouse.click(at.x, at.y);
}

/** Writes a parameter in the element editor of the element under the point. */
async function editParameter(page, at, name, value) {
  await page.mouse.click(at.x, at.y, { button: "right" });
  await page.locator(".popup-menu-entry", { hasText: "Parametric Element Editor…" }).click();
  const input = page.locator(`${DIALOG} input[data-parameter="${name}"]`);
  await input.fill(value);
  await input.press("Enter");
  await page.locator(`${DIALOG} button[data-result="OK"]`).click();
}

/** How many pixels of two pictures of the same box differ clearly. */
function changedPixels(a, b) {
  let count = 0;
  for (let i = 0; i < a.length; i += 4) if (Math.abs(a[i] - b[i]) + Math.abs(a[i + 1] - b[i + 1]) + Math.abs(a[i + 2] - b[i + 2]) > 30) count++;
  return count;
}

/** The centre of the red pixels (the switch's cap) in the box, in page coordinates; none when there are none. */
async function redCentre(page, box) {
  const picture = await pictureOf(page, box);
  let [sx, sy, n] = [0, 0, 0];
  for (let i = 0; i < picture.length; i += 4) {
    if (picture[i] > 170 && picture[i + 1] < 70 && picture[i + 2] < 70) {
      const k = i / 4;
      sx += k % box.width;
      sy += Math.floor(k / box.width);
      n++;
    }
  }
  return n < 20 ? undefined : { x: box.x + sx / n, y: box.y + sy / n };
}

export const tests = [
  {
    name: "a straight engine shed from Insert > Railway > Add Engine Shed… with openWhen \"switch\" swings its gates open over 8 s when the switch in front of it is clicked in 3-D",
    async run(page, baseUrl) {
      const errors = await startPage(page, baseUrl);
      const view = await canvasBox(page);
      const shedAt = { x: view.x, y: view.y - 60 };
      assert.equal(await insertOfKind(page, "railway", "add-engine-shed", "Straight shed"), "New engine shed");
      await drop(page, shedAt);
      await editParameter(page, { x: shedAt.x, y: shedAt.y - 20 }, "openWhen", "switch");
      // A 5 m push button in front of the gates.
      const switchAt = { x: view.x, y: view.y };
      assert.equal(await insertOfKind(page, "parts", "add-switch", "Push button"), "New switch");
      await drop(page, switchAt);
      await editParameter(page, switchAt, "size", "5000");
      await page.getByText("3D", { exact: true }).click();
      const box = { x: view.x - view.width / 2 + 10, y: view.y - view.height / 2 + 10, width: view.width - 20, height: view.height - 20 };
      await page.waitForTimeout(1500);
      // The selected switch's marker goes with a click on empty ground.
      await page.mouse.click(box.x + 20, box.y + box.height - 20);
      await page.waitForTimeout(1500);
      // The 3-D view's start shows the whole plan: the switch is clicked where its red cap shows, the gates stand behind it.
      const cap = await redCentre(page, box);
      assert.ok(cap !== undefined, "the switch's cap shows in the 3-D view");
      const gates = { x: Math.round(cap.x - 110), y: Math.round(cap.y - 70), width: 220, height: 80 };
      // The shed's united body replaces its parts when the mesh library answers, which a loaded machine
      // may take seconds for: the picture is taken once it has stopped changing (bounded at 10 s).
      let shut = await pictureOf(page, gates);
      for (let i = 0; i < 20; i++) {
        await page.waitForTimeout(500);
        const next = await pictureOf(page, gates);
        if (changedPixels(shut, next) < 50) break;
        shut = next;
      }
      await page.waitForTimeout(1000);
      assert.ok(changedPixels(shut, await pictureOf(page, gates)) < 50, "the shut gates stand still while the switch is off");
      await page.mouse.click(cap.x, cap.y);
      const clicked = Date.now();
      // The indicator lights at once; the gates are still swinging seconds later.
      await page.waitForTimeout(2000);
      const early = await pictureOf(page, gates);
      await page.waitForTimeout(2000);
      const later = await pictureOf(page, gates);
      const swinging = changedPixels(early, later);
      assert.ok(swinging > 200, `the gates swing between 2 s and 4 s: ${swinging} pixels changed`);
      // The last picture that still differed from the one before it was taken while the gates swung.
      let last = later;
      let lastChange = Date.now();
      let still = 0;
      for (let i = 0; i < 60 && still < 2; i++) {
        await page.waitForTimeout(500);
        const now = await pictureOf(page, gates);
        const taken = Date.now();
        still = changedPixels(last, now) < 50 ? still + 1 : 0;
        if (still === 0) lastChange = taken;
        last = now;
      }
      const seconds = (lastChange - clicked) / 1000;
      assert.ok(seconds > 5 && seconds < 16, `the gates swung for about 8 s: the last change was seen ${seconds} s after the click`);
      assert.ok(changedPixels(shut, last) > 500, "the gates stand open");
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "Insert > Railway > Add Engine Shed… and Add Water Tower… offer their kinds; the chosen roundhouse and steel-legged tower are dropped with a click and drawn",
    async run(page, baseUrl) {
      const errors = await startPage(page, baseUrl);
      const view = await canvasBox(page);
      // Zoomed out, a roundhouse's 22 m turntable radius and 24 m stands fit in the view.
      await page.mouse.move(view.x, view.y);
      for (let i = 0; i < 4; i++) {
        await page.mouse.wheel(0, 400);
        await page.waitForTimeout(100);
      }
      for (const [at, entry, kind, title] of [
        [{ x: view.x - 150, y: view.y + 100 }, "add-engine-shed", "Roundhouse", "New engine shed"],
        [{ x: view.x + 150, y: view.y }, "add-water-tower", "Steel legs", "New water tower"],
      ]) {
        // A roundhouse fans out from its turntable centre, so the whole view is compared.
        const shot = () => page.screenshot({ clip: { x: view.x - view.width / 2, y: view.y - view.height / 2, width: view.width, height: view.height } });
        const before = await shot();
        assert.equal(await insertOfKind(page, "railway", entry, kind), title);
        await drop(page, at);
        let drawn = false;
        for (let i = 0; i < 40 && !drawn; i++) {
          drawn = !before.equals(await shot());
          if (!drawn) await page.waitForTimeout(50);
        }
        assert.ok(drawn, `${entry} is drawn where it was dropped`);
      }
      assert.deepEqual(await kindsOf(page, "ParamEngineShed"), ["ring"]);
      assert.deepEqual(await kindsOf(page, "ParamWaterTower"), ["steel_legs"]);
      assert.deepEqual(errors, []);
    },
  },
];
