// Props that act, in chromium with real input only: a push button from
// Insert > Parts > Add Switch… is dropped on the plan, made large in its
// editor, and clicked in the 3-D view; its indicator lights (read from the
// view's pictures), so does the left panel's overview, and its editor shows
// it switched on. A lamp from Insert >
// Scenery > Add Lamp… lights up when the environment tool's clock is set to
// night and goes out at noon (its head white in the plan while lit); on the
// same page a round and a box basin from Insert > Buildings are dropped and
// drawn, and a vertical-axis wind turbine chosen in its new-element dialog.
// With the developer features on, a carousel and a slider from Insert are
// dropped and their plate and sled move in the plan; a solar roof from
// Insert > Scenery > Add Solar Roof… is dropped, drawn in the plan, and
// rolls out by itself in the 3-D view, its info sign lettered, until a click
// there rolls it back in.
// A camera from Insert > Scenery > Add Camera… is looked through with the
// cockpit button, a giraffe from Add Walking Figure… (its kind chosen in the
// new-element dialog) asks the plan view for no frames (drawn in its rest
// pose there) and walks by itself in the camera's view, and the camera is turned
// and moved by the held arrow keys; a plan opened
// with a camera offers the cockpit button before anything is selected. A
// walker from Insert > Scenery > Add Walker… is looked through and walked by
// the held arrow keys up a kerb and against a wall too high to climb; a
// drone from Add Drone… is flown into a wall and stops before it. With the
// thumb sticks on, the right stick dragged by the mouse walks the walker and
// flies the drone back; the train panel stores the walker's start where it
// stands and shows the drone's cockpit rows, and "Store everything as it is
// now as the start" stores the drone's launch over the kerb, each one undo
// step. A police car from Add Car… is driven onto a kerb and stops before a
// wall, its beacons flashing while it moves; it does not turn where it
// stands, backs round with full lock, and the follow view stands back from it.
import assert from "node:assert/strict";
import { canvasBox } from "./mesh_solids.browser.mjs";
import { openThroughChooser, pictureOf, startPage } from "./page_helpers.mjs";
import { developerFeaturesOn } from "./printed_parts.browser.mjs";
import { insertOfKind } from "./scenery_objects.browser.mjs";

const DIALOG = ".vukla-dialog:has(.parametric-element-editor)";

/** Opens the element editor from the context menu of the element under the point. */
async function openEditor(page, at) {
  await page.mouse.click(at.x, at.y, { button: "right" });
  await page.locator(".popup-menu-entry", { hasText: "Parametric Element Editor…" }).click();
  await page.locator(`${DIALOG} input[data-parameter="size"]`).waitFor();
}

/** The near-white pixels (the lit indicator) in a square around the point. */
async function litPixels(page, at, half) {
  const picture = await pictureOf(page, { x: at.x - half, y: at.y - half, width: 2 * half, height: 2 * half });
  let count = 0;
  for (let i = 0; i < picture.length; i += 4) if (picture[i] > 200 && picture[i + 1] > 200 && picture[i + 2] > 200) count++;
  return count;
}

/** Waits (bounded) until the count passes the bound; answers the last count. */
async function countAbove(page, count, bound) {
  let last = await count();
  for (let i = 0; i < 40 && last <= bound; i++) {
    await page.waitForTimeout(250);
    last = await count();
  }
  return last;
}

/** Drops the element hanging at the pointer at the point. */
async function dropAt(page, at) {
  await page.mouse.move(at.x + 10, at.y + 10, { steps: 3 });
  await page.mouse.move(at.x, at.y, { steps: 3 });
  await page.mouse.click(at.x, at.y);
}

/**
 * Opens a plan at 1:10 (positions in the plan, sizes prototype millimetres)
 * with a kerb 200 mm high from x = `from` to `to` mm, a wall 6 m high and
 * 500 mm thick beyond it, and two posts off the way that centre the plan on
 * the origin.
 */
async function openKerbPlan(page, from, to) {
  const box = (id, x, y, sizeX, sizeY, sizeZ) =>
    `<SolidPrimitive id="${id}" kind="box" pos="${x},${y},0"><parameters><f id="sizeX" value="${sizeX}"/><f id="sizeY" value="${sizeY}"/><f id="sizeZ" value="${sizeZ}"/></parameters></SolidPrimitive>`;
  const wall = (to + 250) / 10;
  const plan =
    '<?xml version="1.0" encoding="UTF-8"?>\n<Plan version="5"><Properties id="1"><f id="scale" value="10"/></Properties>' +
    box(2, (from + to) / 20, 0, to - from, 40000, 200) +
    box(3, wall, 0, 500, 40000, 6000) +
    box(4, -wall, 1500, 500, 500, 2000) +
    box(5, -wall, -1500, 500, 500, 2000) +
    "</Plan>\n";
  await openThroughChooser(page, "kerb.qzf", plan);
  await page.waitForFunction(() => window.__quarn_state().types.SolidPrimitive === 4);
}

/** Sets the environment tool's fixed clock to the time of 24 December 2025, the sun following it. */
async function setClock(page, time) {
  await page.click('.menu-bar-item[data-menu-id="tools"]');
  await page.click('.popup-menu [data-id="showEnvironmentTool"]');
  await page.waitForSelector("#environment-tool .environment-tool");
  await page.selectOption('[data-field="environment/clock"]', "fixed");
  for (const [field, text] of [["date", "2025-12-24"], ["time", time]]) {
    await page.click(`[data-field="environment/${field}"]`, { clickCount: 3 });
    await page.keyboard.type(text);
    await page.keyboard.press("Enter");
  }
  await page.selectOption('[data-field="environment/sun-position"]', "simulation");
  await page.locator("#environment-tool .tool-window-close").click();
  await page.waitForSelector("#environment-tool", { state: "detached" });
}

/** The mean brightness (0..255) of a 30 px square beside the point (inside a lamp head's circle, clear of its post). */
async function brightness(page, at) {
  const picture = await pictureOf(page, { x: at.x + 10, y: at.y + 10, width: 30, height: 30 });
  let sum = 0;
  for (let i = 0; i < picture.length; i += 4) sum += (picture[i] + picture[i + 1] + picture[i + 2]) / 3;
  return sum / (picture.length / 4);
}

/** How many pixels of two pictures of the same box differ clearly. */
function changedPixels(a, b) {
  let count = 0;
  for (let i = 0; i < a.length; i += 4) if (Math.abs(a[i] - b[i]) + Math.abs(a[i + 1] - b[i + 1]) + Math.abs(a[i + 2] - b[i + 2]) > 30) count++;
  return count;
}

/** The goldenrod pixels of the box, and within the box they span the white and the dark (lettering) ones. */
async function signPixels(page, box) {
  const picture = await pictureOf(page, box);
  const at = (i) => [picture[i], picture[i + 1], picture[i + 2]];
  let [x0, y0, x1, y1, board] = [Infinity, Infinity, -Infinity, -Infinity, 0];
  for (let i = 0; i < picture.length; i += 4) {
    const [r, g, b] = at(i);
    if (r > 120 && g > 0.65 * r && g < 0.85 * r && b < 0.3 * r) {
      const x = (i / 4) % box.width;
      const y = Math.floor(i / 4 / box.width);
      [x0, y0, x1, y1, board] = [Math.min(x0, x), Math.min(y0, y), Math.max(x1, x), Math.max(y1, y), board + 1];
    }
  }
  let [panel, letters] = [0, 0];
  for (let y = y0; y <= y1; y++) {
    for (let x = x0; x <= x1; x++) {
      const [r, g, b] = at((y * box.width + x) * 4);
      if (r > 200 && g > 200 && b > 200) panel++;
      if (r < 90 && g < 90 && b < 90) letters++;
    }
  }
  return { board, panel, letters, x0, y0, x1, y1 };
}

/** Waits (bounded) until the count meets the test; answers the last count. */
async function countUntil(count, test) {
  let last = await count();
  for (let i = 0; i < 40 && !test(last); i++) {
    await new Promise((resolve) => setTimeout(resolve, 250));
    last = await count();
  }
  return last;
}

export const tests = [
  {
    name: "a switch from Insert > Parts > Add Switch… clicked in the 3-D view lights its indicator and shows switched on in its editor",
    async run(page, baseUrl) {
      const errors = await startPage(page, baseUrl);
      const view = await canvasBox(page);
      const at = { x: view.x, y: view.y };
      assert.equal(await insertOfKind(page, "parts", "add-switch", "Push button"), "New switch");
      await dropAt(page, at);
      // A 5 m button is large enough to be seen and clicked from the 3-D view's start.
      await openEditor(page, at);
      await page.locator(`${DIALOG} input[data-parameter="size"]`).fill("5000");
      await page.locator(`${DIALOG} input[data-parameter="size"]`).press("Enter");
      await page.locator(`${DIALOG} button[data-result="OK"]`).click();
      await page.getByText("3D", { exact: true }).click();
      await page.waitForTimeout(1000);
      const off = await litPixels(page, at, 60);
      const overview = await page.locator(".overview-canvas").boundingBox();
      const overviewBefore = await pictureOf(page, overview);
      await page.mouse.click(at.x, at.y);
      const on = await countAbove(page, () => litPixels(page, at, 60), off + 50);
      assert.ok(on > off + 50, `the indicator lit: ${off} -> ${on} white pixels`);
      // The left panel's overview shows the switch switched on as well.
      const overviewChanged = await countUntil(async () => changedPixels(overviewBefore, await pictureOf(page, overview)), (n) => n > 20);
      assert.ok(overviewChanged > 20, `the overview follows the switch: ${overviewChanged} pixels changed`);
      await openEditor(page, at);
      assert.equal(await page.locator(`${DIALOG} input[data-parameter="on"]`).isChecked(), true);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "a lamp from Insert > Scenery > Add Lamp… lights up when the environment tool's clock is set to night and goes out at noon; Round basin…, Box basin… and Wind Turbine… (vertical-axis) from Insert > Buildings are dropped and drawn",
    async run(page, baseUrl) {
      const errors = await startPage(page, baseUrl);
      const view = await canvasBox(page);
      const at = { x: view.x, y: view.y };
      await page.click('.menu-bar-item[data-menu-id="insert"]');
      await page.click('.popup-menu [data-id="scenery"]');
      await page.click('.popup-menu [data-id="add-lamp"]');
      await dropAt(page, at);
      // A 3 m head straight over the post shows as a large circle in the plan.
      await page.mouse.click(at.x, at.y, { button: "right" });
      await page.locator(".popup-menu-entry", { hasText: "Parametric Element Editor…" }).click();
      for (const [name, value] of [["headRadius", "3000"], ["armLength", "0"]]) {
        await page.locator(`${DIALOG} input[data-parameter="${name}"]`).fill(value);
        await page.locator(`${DIALOG} input[data-parameter="${name}"]`).press("Enter");
      }
      await page.locator(`${DIALOG} button[data-result="OK"]`).click();
      // Away from the lamp, so that no hover marker covers it.
      await page.mouse.click(at.x + 300, at.y + 200);
      await setClock(page, "12:00:00");
      // The page may have started at night: an unlit head reads about 176, a lit one about 221.
      const day = await countUntil(() => brightness(page, at), (b) => b < 200);
      await setClock(page, "23:30:00");
      const night = await countUntil(() => brightness(page, at), (b) => b > day + 15);
      assert.ok(night > day + 15, `the head lit at night: brightness ${day} -> ${night}`);
      await setClock(page, "12:00:00");
      const noon = await countUntil(() => brightness(page, at), (b) => b < night - 15);
      assert.ok(noon < night - 15, `the head went out at noon: brightness ${night} -> ${noon}`);
      // A round basin is centred on its drop point, a box basin reaches from it along +x and +y (up the screen).
      for (const [entry, spot, drop] of [
        ["new/round-bassin", { x: at.x - 250, y: at.y }, { x: at.x - 250, y: at.y }],
        ["new/box-bassin", { x: at.x + 150, y: at.y - 150 }, { x: at.x + 150, y: at.y - 100 }],
      ]) {
        const before = await brightness(page, spot);
        await page.click('.menu-bar-item[data-menu-id="insert"]');
        await page.click('.popup-menu [data-id="buildings"]');
        await page.click(`.popup-menu [data-id="${entry}"]`);
        await dropAt(page, drop);
        const after = await countUntil(() => brightness(page, spot), (b) => Math.abs(b - before) > 10);
        assert.ok(Math.abs(after - before) > 10, `${entry} drew its basin: brightness ${before} -> ${after}`);
      }
      const rotor = { x: at.x - 250, y: at.y - 250 };
      const empty = await brightness(page, rotor);
      assert.equal(await insertOfKind(page, "buildings", "add-wind-turbine", "Vertical-axis (VAWT)"), "New wind turbine");
      await dropAt(page, rotor);
      const drawn = await countUntil(() => brightness(page, rotor), (b) => Math.abs(b - empty) > 10);
      assert.ok(Math.abs(drawn - empty) > 10, `the turbine's rotor drawn: brightness ${empty} -> ${drawn}`);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "with the developer features on, Insert > Buildings > Add Carousel… and Railway > Add Slider… drop a turning carousel and a moving slider",
    async run(page, baseUrl) {
      const errors = await startPage(page, baseUrl);
      await developerFeaturesOn(page);
      const view = await canvasBox(page);
      for (const [group, entry, drop] of [
        ["buildings", "add-carousel", { x: view.x - 150, y: view.y }],
        ["railway", "add-slider", { x: view.x + 150, y: view.y }],
      ]) {
        await page.click('.menu-bar-item[data-menu-id="insert"]');
        await page.click(`.popup-menu [data-id="${group}"]`);
        await page.click(`.popup-menu [data-id="${entry}"]`);
        await dropAt(page, drop);
        await page.mouse.move(drop.x, drop.y + 150);
        // The plate's marker bar turns, the sled runs: the plan around the drop point changes by itself.
        const box = { x: drop.x - 60, y: drop.y - 60, width: 120, height: 120 };
        const first = await pictureOf(page, box);
        const changed = await countUntil(async () => changedPixels(first, await pictureOf(page, box)), (n) => n > 100);
        assert.ok(changed > 100, `${entry}: the plan changed by itself in ${changed} pixels`);
      }
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "a camera from Insert > Scenery > Add Camera… is looked through with the cockpit button: it hides, a giraffe from Add Walking Figure… walks by itself in its view, the held arrow keys turn and move it, and the plan view shows it again",
    async run(page, baseUrl) {
      const errors = await startPage(page, baseUrl);
      const view = await canvasBox(page);
      const at = { x: view.x - 200, y: view.y };
      // A box basin ahead of the camera (along +x, right on the screen) to look at.
      await page.click('.menu-bar-item[data-menu-id="insert"]');
      await page.click('.popup-menu [data-id="buildings"]');
      await page.click('.popup-menu [data-id="new/box-bassin"]');
      await dropAt(page, { x: view.x + 100, y: view.y + 60 });
      // A giraffe from Insert > Scenery > Add Walking Figure… walks by itself in front of the camera.
      assert.equal(await insertOfKind(page, "scenery", "add-walking-figure", "Giraffe"), "New walking figure");
      await dropAt(page, { x: at.x + 60, y: at.y });
      // The plan shows a walking figure in its rest pose: once it is drawn, its steps ask the plan view for no frames.
      await page.mouse.move(view.x + 250, view.y - 150);
      await page.waitForTimeout(500);
      const idle = await page.evaluate(async () => {
        let frames = 0;
        const request = window.requestAnimationFrame;
        window.requestAnimationFrame = (callback) => {
          frames++;
          return request.call(window, callback);
        };
        await new Promise((resolve) => setTimeout(resolve, 1000));
        window.requestAnimationFrame = request;
        return frames;
      });
      assert.ok(idle < 10, `the plan view asked for ${idle} frames in a second while the giraffe walked`);
      await page.click('.menu-bar-item[data-menu-id="insert"]');
      await page.click('.popup-menu [data-id="scenery"]');
      await page.click('.popup-menu [data-id="add-camera"]');
      await dropAt(page, at);
      const camera = () =>
        page.evaluate(() => {
          const element = window.quarn.frame.editor.model.allElements().find((e) => e.type === "Camera");
          return { hidden: element.runtime.get("drawnHidden") ?? 0, heading: element.runtime.get("heading") ?? 0, moved: Math.hypot(element.runtime.get("offsetX") ?? 0, element.runtime.get("offsetY") ?? 0) };
        });
      await page.locator('[class~="cockpit-button"]').waitFor();
      await page.click('[class~="cockpit-button"]');
      await page.waitForFunction(() => window.quarn.frame.editor.kind === "3d_camera");
      await page.waitForFunction(() => window.quarn.frame.editor.model.allElements().find((e) => e.type === "Camera").runtime.get("drawnHidden") === 1);
      const whole = { x: view.x - 150, y: view.y - 100, width: 300, height: 200 };
      const still = await pictureOf(page, whole);
      const walking = await countUntil(async () => changedPixels(still, await pictureOf(page, whole)), (n) => n > 200);
      assert.ok(walking > 200, `the giraffe walks by itself in the camera's view: ${walking} pixels changed`);
      const ahead = await pictureOf(page, whole);
      await page.keyboard.down("ArrowLeft");
      await page.waitForFunction(() => window.quarn.frame.editor.model.allElements().find((e) => e.type === "Camera").runtime.get("heading") > 30);
      await page.keyboard.up("ArrowLeft");
      const turned = await camera();
      const changed = await countUntil(async () => changedPixels(ahead, await pictureOf(page, whole)), (n) => n > 500);
      assert.ok(changed > 500, `turning the camera turned the view: ${changed} pixels changed (heading ${turned.heading})`);
      // ArrowUp moves it along its view; letting go stops it.
      await page.keyboard.down("ArrowUp");
      await page.waitForFunction(() => {
        const runtime = window.quarn.frame.editor.model.allElements().find((e) => e.type === "Camera").runtime;
        return Math.hypot(runtime.get("offsetX") ?? 0, runtime.get("offsetY") ?? 0) > 100;
      });
      await page.keyboard.up("ArrowUp");
      const stopped = await camera();
      await page.waitForTimeout(200);
      assert.equal((await camera()).moved, stopped.moved);
      await page.click('[class~="2d-button"]');
      await page.waitForFunction(() => window.quarn.frame.editor.model.allElements().find((e) => e.type === "Camera").runtime.get("drawnHidden") === 0);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "a walker from Insert > Scenery > Add Walker… is looked through with the cockpit button: held ArrowUp walks it up a 20 cm kerb and it stops at the wall beyond; ArrowLeft turns it, back in the plan view it stays where it walked to, the follow view shows it walked back by ArrowDown, B puts it back to its start and the right thumb stick walks it ahead; the train panel stores where it stands as its start (one undo step); a drone from Add Drone… flown ahead stops at the wall, the right stick flies it back, the panel shows its cockpit (Alt, Hdg) and Store everything stores its launch over the kerb; the walker's Delete removes it",
    async run(page, baseUrl) {
      // The thumb sticks always shown.
      await page.addInitScript(() => localStorage.setItem("quarn5/settings.json", '{"openModuleDialogAtStart": false, "disableAllTrainings": true, "ridingSticks": "on"}'));
      const errors = await startPage(page, baseUrl);
      await openKerbPlan(page, 1000, 4000);
      const view = await canvasBox(page);
      await page.click('.menu-bar-item[data-menu-id="insert"]');
      await page.click('.popup-menu [data-id="scenery"]');
      await page.click('.popup-menu [data-id="add-walker"]');
      await dropAt(page, view);
      await page.waitForFunction(() => window.__quarn_state().types.Walker === 1);
      const walker = () =>
        page.evaluate(() => {
          const element = window.quarn.frame.editor.model.allElements().find((e) => e.type === "Walker");
          const at = element.worldTransform(true).applyToPoint({ x: 0, y: 0, z: 0 });
          const runtime = element.runtime;
          // The run-time offset is prototype millimetres: a tenth of it in the plan.
          return { x: at.x + (runtime.get("offsetX") ?? 0) / 10, z: runtime.get("offsetZ") ?? 0, heading: runtime.get("heading") ?? 0, hidden: runtime.get("hidden") ?? 0 };
        });
      const start = await walker();
      assert.ok(Math.abs(start.x) < 100, `dropped near the plan's middle, before the kerb: x ${start.x}`);
      await page.locator('[class~="cockpit-button"]').waitFor();
      await page.click('[class~="cockpit-button"]');
      await page.waitForFunction(() => window.quarn.frame.editor.kind === "3d_camera");
      await page.waitForFunction(() => window.quarn.frame.editor.model.allElements().find((e) => e.type === "Walker").runtime.get("hidden") === 1);
      // The lower half of the view: the kerb ahead, out of sight once the walker stands at its far end.
      const below = { x: view.x - view.width / 2 + 10, y: view.y, width: view.width - 20, height: view.height / 2 - 10 };
      const before = await pictureOf(page, below);
      await page.keyboard.down("ArrowUp");
      await page.waitForFunction(() => window.quarn.frame.editor.model.allElements().find((e) => e.type === "Walker").runtime.get("offsetZ") > 150, undefined, { timeout: 15000 });
      // On the kerb it walks on until the higher block stops it; it stays there while the key is held.
      let last = await walker();
      for (let i = 0; i < 40; i++) {
        await page.waitForTimeout(250);
        const now = await walker();
        if (Math.abs(now.x - last.x) < 0.1 && now.x > 300) break;
        last = now;
      }
      const stopped = await walker();
      assert.ok(stopped.x > 300 && stopped.x < 400, `it walked along the kerb and stopped before the block: x ${stopped.x}`);
      assert.ok(Math.abs(stopped.z - 200) < 30, `it stands on the kerb: z ${stopped.z}`);
      await page.keyboard.up("ArrowUp");
      const walked = changedPixels(before, await pictureOf(page, below));
      assert.ok(walked > 500, `the view moved with the walker: ${walked} pixels changed`);
      await page.keyboard.down("ArrowLeft");
      await page.waitForFunction(() => window.quarn.frame.editor.model.allElements().find((e) => e.type === "Walker").runtime.get("heading") > 30);
      await page.keyboard.up("ArrowLeft");
      // Back in the plan view it is drawn again where it walked to.
      await page.click('[class~="2d-button"]');
      await page.waitForFunction(() => window.quarn.frame.editor.model.allElements().find((e) => e.type === "Walker").runtime.get("hidden") === 0);
      const walkedTo = await walker();
      assert.ok(walkedTo.x > 300, "it stays where it walked to");
      // The follow view follows it from outside, showing it; the held ArrowDown walks it back.
      await page.click('[class~="follow-button"]');
      await page.waitForFunction(() => window.quarn.frame.editor.kind === "3d_follow");
      const offsets = () => page.evaluate(() => {
        const runtime = window.quarn.frame.editor.model.allElements().find((e) => e.type === "Walker").runtime;
        return { x: runtime.get("offsetX"), y: runtime.get("offsetY"), hidden: runtime.get("hidden") };
      });
      const from = await offsets();
      await page.keyboard.down("ArrowDown");
      await page.waitForFunction((start) => {
        const runtime = window.quarn.frame.editor.model.allElements().find((e) => e.type === "Walker").runtime;
        return Math.hypot(runtime.get("offsetX") - start.x, runtime.get("offsetY") - start.y) > 200;
      }, from);
      assert.equal((await offsets()).hidden, 0, "the follow view shows the walker");
      await page.keyboard.up("ArrowDown");
      // B puts it back where it started.
      await page.keyboard.press("b");
      await page.waitForFunction(() => {
        const runtime = window.quarn.frame.editor.model.allElements().find((e) => e.type === "Walker").runtime;
        return Math.hypot(runtime.get("offsetX"), runtime.get("offsetY")) < 1 && runtime.get("offsetZ") < 60;
      });
      // The right thumb stick pushed halfway up walks it ahead; let go, it stands.
      const stick = await page.locator(".riding-sticks .riding-stick-right").boundingBox();
      const centre = { x: stick.x + stick.width / 2, y: stick.y + stick.height / 2 };
      await page.mouse.move(centre.x, centre.y);
      await page.mouse.down();
      await page.mouse.move(centre.x, centre.y - 0.6 * (stick.height / 2), { steps: 3 });
      await page.waitForFunction(() => window.quarn.frame.editor.model.allElements().find((e) => e.type === "Walker").runtime.get("offsetX") > 400);
      await page.mouse.up();
      const standing = async () => {
        let before = await offsets();
        for (let i = 0; i < 20; i++) {
          await page.waitForTimeout(200);
          const now = await offsets();
          if (now.x === before.x) return now;
          before = now;
        }
        throw new Error("the walker does not stand still once the stick is let go");
      };
      const stood = await standing();
      assert.ok(stood.x > 400 && stood.x < 1000, `walked ahead before the kerb: ${stood.x} mm`);
      // "Store it as it is now as its start" in the train panel (seen from the plan view): the walker's element stands where it walked to, and it stays there.
      await page.click('[class~="2d-button"]');
      const placed = () => page.evaluate(() => window.quarn.frame.editor.model.allElements().find((e) => e.type === "Walker").position.x);
      const dropped = await placed();
      await page.locator(".driveable-row", { hasText: "Walker" }).click();
      await page.locator(".driveable-cockpit .driveable-store-start").click();
      await page.waitForFunction((x) => window.quarn.frame.editor.model.allElements().find((e) => e.type === "Walker").position.x > x + 30, dropped);
      assert.ok(Math.abs((await placed()) - (dropped + stood.x / 10)) < 1, "the start is where it stood");
      assert.ok(Math.abs((await offsets()).x) < 1, "it stands at its new start");
      await page.locator(".driveable-cockpit .driveable-back-to-start").click();
      assert.ok(Math.abs((await offsets()).x) < 1, "back to its start it stays put");
      // One Ctrl+Z gives the old start back.
      await page.keyboard.press("Control+z");
      await page.waitForFunction((x) => Math.abs(window.quarn.frame.editor.model.allElements().find((e) => e.type === "Walker").position.x - x) < 1e-6, dropped);
      // A drone from Insert > Scenery > Add Drone…, dropped where the walker started, is launched 2 m up; flown ahead it stops at the wall.
      await page.click('.menu-bar-item[data-menu-id="insert"]');
      await page.click('.popup-menu [data-id="scenery"]');
      await page.click('.popup-menu [data-id="add-drone"]');
      await dropAt(page, view);
      await page.waitForFunction(() => window.__quarn_state().types.Drone === 1);
      await page.click('[class~="cockpit-button"]');
      await page.waitForFunction(() => window.quarn.frame.editor.model.allElements().find((e) => e.type === "Drone").runtime.get("hidden") === 1);
      const drone = () =>
        page.evaluate(() => {
          const element = window.quarn.frame.editor.model.allElements().find((e) => e.type === "Drone");
          return element.worldTransform(true).applyToPoint({ x: 0, y: 0, z: 0 }).x + (element.runtime.get("offsetX") ?? 0) / 10;
        });
      await page.keyboard.down("ArrowUp");
      let flown = await drone();
      for (let i = 0; i < 40; i++) {
        await page.waitForTimeout(250);
        const now = await drone();
        if (Math.abs(now - flown) < 0.1 && now > 300) break;
        flown = now;
      }
      await page.keyboard.up("ArrowUp");
      flown = await drone();
      assert.ok(flown > 300 && flown < 400, `the drone flew ahead and stopped before the wall: x ${flown}`);
      // The right stick pulled down flies it back; let go, it slows to a stop.
      await page.mouse.move(centre.x, centre.y);
      await page.mouse.down();
      await page.mouse.move(centre.x, centre.y + 0.6 * (stick.height / 2), { steps: 3 });
      await page.waitForFunction((from) => {
        const element = window.quarn.frame.editor.model.allElements().find((e) => e.type === "Drone");
        return element.worldTransform(true).applyToPoint({ x: 0, y: 0, z: 0 }).x + element.runtime.get("offsetX") / 10 < from - 20;
      }, flown);
      await page.mouse.up();
      await page.click('[class~="2d-button"]');
      // Its cockpit rows in the train panel, seen from the plan view: the speed dial, the compass, its height over the kerb and its heading.
      await page.locator(".driveable-row", { hasText: "Drone" }).click();
      await page.locator(".driveable-cockpit .cockpit-readout", { hasText: /^Alt 1\.8 m$/ }).waitFor();
      assert.deepEqual(await page.locator(".driveable-cockpit .cockpit-readout").allTextContents(), ["Alt 1.8 m", "Hdg 0°"]);
      assert.equal(await page.locator(".driveable-cockpit .cockpit-row .speed-dial, .driveable-cockpit .cockpit-row .cockpit-compass").count(), 2);
      // "Store everything as it is now as the start": the drone's element goes to the kerb below it, 1.8 m below; one Ctrl+Z takes it back.
      const launch = () =>
        page.evaluate(() => {
          const element = window.quarn.frame.editor.model.allElements().find((e) => e.type === "Drone");
          return { x: element.position.x, z: element.position.z, height: element.parameters.get("spawnHeight", "f") ?? 2000 };
        });
      const dropPlace = await launch();
      await page.locator(".driveable-store-all").click();
      await page.waitForFunction((x) => window.quarn.frame.editor.model.allElements().find((e) => e.type === "Drone").position.x > x + 100, dropPlace.x);
      const stored = await launch();
      assert.ok(Math.abs(stored.z - 20) < 1e-6 && Math.abs(stored.height - 1800) < 1e-6, `stored on the kerb, 1.8 m below: ${JSON.stringify(stored)}`);
      await page.keyboard.press("Control+z");
      await page.waitForFunction((x) => window.quarn.frame.editor.model.allElements().find((e) => e.type === "Drone").position.x === x, dropPlace.x);
      assert.deepEqual(await launch(), dropPlace);
      // The walker's Delete takes it out of the plan, and its row with it.
      await page.locator(".driveable-row", { hasText: "Walker" }).click();
      await page.locator(".driveable-cockpit .driveable-delete").click();
      await page.waitForFunction(() => (window.__quarn_state().types.Walker ?? 0) === 0);
      await page.locator(".driveable-row", { hasText: "Walker" }).waitFor({ state: "detached" });
      assert.deepEqual(await page.locator(".driveable-name").allTextContents(), ["Drone"]);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "a police car from Insert > Scenery > Add Car… (its variant chosen in the new-element dialog) is looked through with the cockpit button: held ArrowUp drives it onto a 20 cm kerb and it stops before the wall beyond, its beacons flashing while it moves and going dark once it stands; ArrowLeft alone does not turn it where it stands, with ArrowDown it backs round; the follow view frames it from behind; the train panel lists it with its speed dial",
    async run(page, baseUrl) {
      await page.addInitScript(() => localStorage.setItem("quarn5/settings.json", '{"openModuleDialogAtStart": false, "disableAllTrainings": true}'));
      const errors = await startPage(page, baseUrl);
      await openKerbPlan(page, 6000, 12000);
      const view = await canvasBox(page);
      assert.equal(await insertOfKind(page, "scenery", "Car/add", "Police car"), "New road vehicle");
      await dropAt(page, view);
      await page.waitForFunction(() => window.__quarn_state().types.Car === 1);
      assert.equal(await page.evaluate(() => window.quarn.frame.editor.model.allElements().find((e) => e.type === "Car").kind), "police");
      const car = () =>
        page.evaluate(() => {
          const element = window.quarn.frame.editor.model.allElements().find((e) => e.type === "Car");
          const at = element.worldTransform(true).applyToPoint({ x: 0, y: 0, z: 0 });
          const runtime = element.runtime;
          // The run-time offset is prototype millimetres: a tenth of it in the plan.
          return { x: at.x + (runtime.get("offsetX") ?? 0) / 10, z: runtime.get("offsetZ") ?? 0, heading: runtime.get("heading") ?? 0, beacons: runtime.get("beacons") ?? 0 };
        });
      const start = await car();
      assert.ok(Math.abs(start.x) < 100, `dropped near the plan's middle, before the kerb: x ${start.x}`);
      await page.click('[class~="cockpit-button"]');
      await page.waitForFunction(() => window.quarn.frame.editor.kind === "3d_camera");
      await page.waitForFunction(() => window.quarn.frame.editor.model.allElements().find((e) => e.type === "Car").runtime.get("hidden") === 1);
      const whole = { x: view.x - view.width / 2 + 10, y: view.y - view.height / 2 + 10, width: view.width - 20, height: view.height - 20 };
      const before = await pictureOf(page, whole);
      await page.keyboard.down("ArrowUp");
      await page.waitForFunction(() => window.quarn.frame.editor.model.allElements().find((e) => e.type === "Car").runtime.get("offsetX") > 500);
      const beacons = new Set([(await car()).beacons]);
      await page.waitForFunction(() => window.quarn.frame.editor.model.allElements().find((e) => e.type === "Car").runtime.get("offsetZ") > 150, undefined, { timeout: 15000 });
      // On the kerb it drives on until the wall stops it; it stays there while the key is held. It counts as
      // stopped once it has not moved for half a second: a loaded machine may draw no frame for a tenth.
      let last = await car();
      let still = 0;
      for (let i = 0; i < 80 && still < 5; i++) {
        await page.waitForTimeout(100);
        const now = await car();
        beacons.add(now.beacons);
        still = Math.abs(now.x - last.x) < 0.1 && now.x > 700 ? still + 1 : 0;
        last = now;
      }
      const stopped = await car();
      // Its front, 2350 mm ahead of its centre, stands before the wall at 12000 mm.
      const front = stopped.x * 10 + 2350;
      assert.ok(front <= 12000 + 1e-6 && front > 11000, `it drove along the kerb and stopped before the wall: front at ${front} mm`);
      assert.ok(Math.abs(stopped.z - 200) < 30, `it stands on the kerb: z ${stopped.z}`);
      assert.ok(beacons.has(1) && beacons.has(2), `the beacons took turns while it moved: ${[...beacons]}`);
      await page.keyboard.up("ArrowUp");
      const driven = changedPixels(before, await pictureOf(page, whole));
      assert.ok(driven > 500, `the view moved with the car: ${driven} pixels changed`);
      await page.waitForFunction(() => window.quarn.frame.editor.model.allElements().find((e) => e.type === "Car").runtime.get("beacons") === 0);
      // Full lock where it stands leaves its heading; backing with it turns it.
      await page.keyboard.down("ArrowLeft");
      await page.waitForTimeout(500);
      assert.equal((await car()).heading, stopped.heading, "it does not turn on the spot");
      await page.keyboard.down("ArrowDown");
      await page.waitForFunction((h) => Math.abs(window.quarn.frame.editor.model.allElements().find((e) => e.type === "Car").runtime.get("heading") - h) > 10, stopped.heading);
      await page.keyboard.up("ArrowDown");
      await page.keyboard.up("ArrowLeft");
      const backed = await car();
      assert.ok(backed.x < stopped.x, `it backed away from the wall: x ${backed.x}`);
      // The follow view frames it from behind, its own drawing not taken for something in the way.
      await page.click('[class~="follow-button"]');
      await page.waitForFunction(() => window.quarn.frame.editor.kind === "3d_follow");
      await page.waitForTimeout(600);
      const away = await page.evaluate(() => {
        const element = window.quarn.frame.editor.model.allElements().find((e) => e.type === "Car");
        const at = element.worldTransform(true).applyToPoint({ x: 0, y: 0, z: 0 });
        const eye = window.quarn.frame.editor.camera.cameraPose().position;
        return Math.hypot(eye.x - at.x - element.runtime.get("offsetX") / 10, eye.y - at.y - element.runtime.get("offsetY") / 10);
      });
      assert.ok(away > 470, `the follow camera stands back from the car: ${away} plan mm from its middle`);
      // Back in the plan view, the train panel lists it under its variant's name with its speed dial.
      await page.click('[class~="2d-button"]');
      await page.waitForFunction(() => window.quarn.frame.editor.model.allElements().find((e) => e.type === "Car").runtime.get("hidden") === 0);
      await page.locator(".driveable-row", { hasText: "Police car" }).click();
      assert.equal(await page.locator(".driveable-cockpit .cockpit-row .speed-dial").count(), 1);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "with the developer features on, Insert > Scenery > Add Solar Roof… drops a solar roof whose field the plan draws around the drop point; in 3-D it rolls out by itself, and a click on it rolls it back in",
    async run(page, baseUrl) {
      const errors = await startPage(page, baseUrl);
      await developerFeaturesOn(page);
      const view = await canvasBox(page);
      const box = { x: view.x - 100, y: view.y - 100, width: 200, height: 200 };
      const before = await pictureOf(page, box);
      await page.click('.menu-bar-item[data-menu-id="insert"]');
      await page.click('.popup-menu [data-id="scenery"]');
      await page.click('.popup-menu [data-id="add-solar-roof"]');
      await dropAt(page, view);
      await page.mouse.move(view.x + view.width / 2 - 5, view.y + view.height / 2 - 5);
      const changed = await countUntil(async () => changedPixels(before, await pictureOf(page, box)), (n) => n > 1000);
      assert.ok(changed > 1000, `the plan changed in ${changed} pixels around the drop point`);
      // A new roof rolls out by itself: in 3-D its dark blue cells spread; a click on the roof rolls them back in.
      await page.getByText("3D", { exact: true }).click();
      const whole = { x: view.x - view.width / 2 + 10, y: view.y - view.height / 2 + 40, width: view.width - 20, height: view.height - 80 };
      const panels = async () => {
        const picture = await pictureOf(page, whole);
        let count = 0;
        for (let i = 0; i < picture.length; i += 4) if (picture[i] < 70 && picture[i + 2] > picture[i] + 30 && picture[i + 2] > picture[i + 1] + 20) count++;
        return count;
      };
      await page.waitForTimeout(500);
      const start = await panels();
      const out = await countUntil(panels, (n) => n > start + 300);
      assert.ok(out > start + 300, `the cells spread by themselves: ${start} -> ${out} panel pixels`);
      // The info sign: a goldenrod board whose white panel carries the peak power in dark letters.
      const sign = await signPixels(page, whole);
      assert.ok(sign.board > 20 && sign.panel > 10 && sign.letters > 3, `the sign shows its lettering: ${JSON.stringify(sign)}`);
      await page.mouse.click(view.x, view.y);
      const peak = await countUntil(async () => {
        const before = await panels();
        await page.waitForTimeout(500);
        return before - (await panels());
      }, (n) => n > 20);
      assert.ok(peak > 20, `after the click the cells fold back in: ${peak} panel pixels fewer in half a second`);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "a plan opened with Load that holds a camera offers the cockpit button with nothing selected",
    async run(page, baseUrl) {
      const errors = await startPage(page, baseUrl);
      await openThroughChooser(page, "cameras.qzf", '<?xml version="1.0" encoding="UTF-8"?>\n<Plan version="5">\n\t<Camera id="5" pos="0,0,0"/>\n</Plan>\n');
      await page.waitForFunction(() => window.__quarn_state().types.Camera === 1);
      await page.locator('[class~="cockpit-button"]').waitFor();
      assert.equal((await page.evaluate(() => window.__quarn_state())).selectionCount, 0);
      assert.deepEqual(errors, []);
    },
  },
];

