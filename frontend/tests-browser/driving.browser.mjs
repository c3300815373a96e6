// Driving and composing trains with real input, on the example plan of two
// trains (both standing): the train panel in the right panel lists them with
// their speeds; a click selects a row; the slider pushed to its end with the
// keyboard runs the train at its top speed (400 km/h as the prototype would,
// stored), "Stop train" stops it, and the header's "Model" and "Real (1:87)"
// bring the speed field to the model's and the prototype's top speed. "Edit composition" opens the composition
// editor, whose buttons duplicate, move, turn and add vehicles, each one undo
// step on the train's element and its running train. Riding a train's cab,
// ArrowUp held speeds it up and the speed is stored when let go; with the
// thumb sticks on, the right stick pulled down slows it the same way, and the
// sticks hide outside the riding views; the driving bar along the bottom
// shows the speed, its "Stop train" stops the train, "Headlight" and
// "Manual" change and store it, and its last button hides the bar. "Create tunnel…" on a selected
// straight proposes the 3150 mm the vehicle templates sweep there and adds
// the tunnel of the chosen cross-section in one undo step.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { MEETING, openPlan } from "./trains.browser.mjs";
import { pieces } from "./main_road.browser.mjs";

/** The example plan with Local standing too. */
const standingPlan = () => readFileSync(MEETING, "utf8").replace('speed="0.05"', 'speed="0"');

/** A train's element and running train: speed, wagons (key, definition, "~" when turned). */
const train = (page, name) =>
  page.evaluate((name) => {
    const element = window.quarn.frame.editor.model.allElements().find((e) => e.type === "Train" && e.getAttribute("trainName") === name);
    const running = window.quarn.trains.trains.find((t) => t.name === name);
    return {
      speed: Number(element.getAttribute("speed")),
      wagons: (element.children ?? []).map((w) => `${w.getAttribute("key")}:${w.getAttribute("bodyRef")}${w.getAttribute("reversed") === "1" ? "~" : ""}`),
      running: running.vehicles.map((v) => `${v.wagonKey}:${v.definitionKey}${v.reversed ? "~" : ""}`),
      derailed: running.isDerailed(),
    };
  }, name);

const cards = (page) => page.locator(".train-composition-editor .wagon-card-title").allTextContents();

/** Both trains standing farther back: Local on the third piece, Goods on the sixth with a metre of track ahead. */
const farBackPlan = () => standingPlan().replace('instance="6" from="c0" to="c1" into="60"', 'instance="3" from="c0" to="c1" into="200"').replace('instance="8"', 'instance="6"');

/** The user's settings with the thumb sticks always shown. */
const STICKS_ON = { "/home/user/.config/quarn5/settings.json": '{"openModuleDialogAtStart": false, "disableAllTrainings": true, "ridingSticks": "on"}' };

const goods = (page) =>
  page.evaluate(() => {
    const running = window.quarn.trains.trains.find((t) => t.name === "Goods");
    const element = window.quarn.frame.editor.model.allElements().find((e) => e.type === "Train" && e.getAttribute("trainName") === "Goods");
    return { speed: running.speed, throttle: running.throttle, stored: Number(element.getAttribute("speed")) };
  });

const tunnels = (page) =>
  page.evaluate(() =>
    window.quarn.frame.editor.model
      .allElements()
      .filter((e) => e.type === "ParamTunnel")
      .map((e) => ({ shape: e.parameters.get("archShape", "s"), closed: e.parameters.get("closedBottom", "b"), width: e.parameters.get("innerWidth", "f"), floor: e.parameters.get("floorBelowTrack", "f") })),
  );

export const tests = [
  {
    name: "Create tunnel… on a selected straight proposes an inner width of 3150 and adds a rectangular tunnel along it in one undo step",
    async run(page, baseUrl) {
      const errors = await openPlan(page, baseUrl, "trains_meeting", standingPlan());
      const [a, b] = (await pieces(page)).find((p) => p.id === "3").connectors;
      const middle = { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 };
      await page.mouse.click(middle.x, middle.y);
      await page.mouse.click(middle.x, middle.y, { button: "right" });
      await page.click('.popup-menu [data-id="tunnel_create"]');
      assert.equal(await page.locator(".vukla-dialog-title").last().textContent(), "Create Tunnel");
      assert.equal(await page.locator(".create-tunnel-width").inputValue(), "3150");
      await page.locator(".create-tunnel-preset").selectOption("rect");
      await page.click('.vukla-dialog-footer [data-result="OK"]');
      await page.waitForFunction(() => window.quarn.frame.editor.model.allElements().some((e) => e.type === "ParamTunnel"));
      const [tunnel] = await tunnels(page);
      assert.deepEqual([tunnel.shape, tunnel.closed, tunnel.width], ["rect", true, 3150]);
      assert.ok(tunnel.floor > 0, `the floor lies below the bed (${tunnel.floor})`);
      await page.keyboard.press("Control+z");
      await page.waitForFunction(() => !window.quarn.frame.editor.model.allElements().some((e) => e.type === "ParamTunnel"));
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "riding a train's cab: ArrowUp held speeds it up and the speed is stored on release; the right thumb stick pulled down slows it; the driving bar shows the speed, stops the train, switches its headlight and drive mode and hides; the sticks hide in 2D",
    async run(page, baseUrl) {
      // Goods runs away from Local, which stands behind it.
      const errors = await openPlan(page, baseUrl, "trains_meeting", farBackPlan(), STICKS_ON);
      await page.locator(".driveable-row", { hasText: "Goods" }).click();
      assert.equal(await page.locator(".riding-sticks").isHidden(), true);
      await page.click('[class~="cockpit-button"]');
      await page.waitForFunction(() => window.quarn.frame.editor.kind === "3d_camera");
      await page.locator(".riding-sticks .riding-stick-right").waitFor();
      assert.equal(await page.evaluate(() => document.body.classList.contains("riding-sticks-shown")), true);
      await page.keyboard.down("ArrowUp");
      await page.waitForFunction(() => window.quarn.trains.trains.find((t) => t.name === "Goods").speed > 0.02);
      await page.keyboard.up("ArrowUp");
      const released = await goods(page);
      assert.equal(released.throttle, 0);
      assert.ok(released.speed > 0.02 && Math.abs(released.stored - released.speed) < 1e-6, `the speed is stored when the key is let go (${JSON.stringify(released)})`);
      // The driving bar shows the speed as the prototype would run, the sticks above it.
      await page.locator(".driving-bar .driving-bar-speed", { hasText: /^[1-9]\d* km\/h$/ }).waitFor();
      const [bar, stickBox] = [await page.locator(".driving-bar").boundingBox(), await page.locator(".riding-stick-right").boundingBox()];
      assert.ok(stickBox.y + stickBox.height <= bar.y, "the sticks stand above the driving bar");
      // The right stick pulled halfway down slows the train (no boost), and is stored when let go.
      const centre = { x: stickBox.x + stickBox.width / 2, y: stickBox.y + stickBox.height / 2 };
      await page.mouse.move(centre.x, centre.y);
      await page.mouse.down();
      await page.mouse.move(centre.x, centre.y + 0.59 * (stickBox.height / 2), { steps: 3 });
      await page.waitForFunction((before) => window.quarn.trains.trains.find((t) => t.name === "Goods").speed < before - 0.01, released.speed);
      const braking = await goods(page);
      assert.ok(braking.throttle < -0.4 && braking.throttle > -0.6, `half down gives half throttle backwards (${braking.throttle})`);
      await page.mouse.up();
      const let_go = await goods(page);
      assert.equal(let_go.throttle, 0);
      assert.ok(Math.abs(let_go.stored - let_go.speed) < 1e-6, `stored when the stick is let go (${JSON.stringify(let_go)})`);
      // Stop train on the bar stops it, its last button hides the bar.
      await page.locator(".driving-bar .driving-bar-stop").click();
      assert.deepEqual([(await goods(page)).speed, (await goods(page)).stored], [0, 0]);
      await page.locator(".driving-bar .driving-bar-speed", { hasText: /^0 km\/h$/ }).waitFor();
      // Headlight and the drive-mode pair change the train and store it.
      const attributes = () =>
        page.evaluate(() => {
          const element = window.quarn.frame.editor.model.allElements().find((e) => e.type === "Train" && e.getAttribute("trainName") === "Goods");
          return [element.getAttribute("headlight") ?? "", element.getAttribute("driveMode") ?? ""];
        });
      assert.deepEqual(await attributes(), ["1", ""]);
      await page.locator(".driving-bar .driving-bar-headlight").click();
      await page.locator(".driving-bar .driving-bar-mode.free").click();
      assert.deepEqual(await attributes(), ["", "free"]);
      await page.locator(".driving-bar .driving-bar-mode.free.selected").waitFor();
      await page.locator(".driving-bar .driving-bar-hide").click();
      await page.locator(".driving-bar").waitFor({ state: "hidden" });
      await page.keyboard.press("v");
      await page.waitForFunction(() => window.quarn.frame.editor.kind === "2d");
      await page.locator(".riding-sticks").waitFor({ state: "hidden" });
      assert.equal(await page.evaluate(() => document.body.classList.contains("riding-sticks-shown")), false);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "the train panel lists the trains; the slider at its end runs the selected one at 400 km/h and Stop train stops it; Model and Real switch the speed field's range",
    async run(page, baseUrl) {
      const errors = await openPlan(page, baseUrl, "trains_meeting", standingPlan());
      await page.locator(".train-panel .driveable-row").nth(1).waitFor();
      assert.deepEqual(await page.locator(".driveable-name").allTextContents(), ["Goods", "Local"]);
      assert.deepEqual(await page.locator(".driveable-value").allTextContents(), ["0.00 km/h", "0.00 km/h"]);
      await page.locator(".driveable-row", { hasText: "Goods" }).click();
      await page.locator(".driveable-row.selected", { hasText: "Goods" }).waitFor();
      assert.equal(await page.locator(".driveable-detail-name").textContent(), "Goods");
      await page.locator(".driveable-speed-slider").focus();
      await page.keyboard.press("End");
      await page.locator(".driveable-row", { hasText: "Goods" }).locator(".driveable-value", { hasText: "400.00 km/h" }).waitFor();
      const running = await train(page, "Goods");
      assert.ok(Math.abs(running.speed - 400 / 3.6 / (1435 / 16.5)) < 1e-3, `stored ${running.speed}`);
      await page.locator(".driveable-row", { hasText: "Goods" }).locator(".driveable-stop").click();
      assert.equal((await train(page, "Goods")).speed, 0);
      assert.equal(await page.locator(".driveable-speed-field").inputValue(), "0.00");
      // The header's pair: the speed field reaches the model's top speed after "Model", the prototype's after "Real".
      assert.deepEqual(await page.locator(".driveable-display").allTextContents(), ["Model", "Real (1:87)"]);
      const fieldReaches = (kmh) => page.waitForFunction((kmh) => Math.abs(Number(document.querySelector(".driveable-speed-field").max) - kmh) < 1e-9, kmh);
      await fieldReaches(400);
      await page.locator(".driveable-display.model").click();
      await fieldReaches((400 * 16.5) / 1435);
      await page.locator(".driveable-display.real").click();
      await fieldReaches(400);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "Edit composition opens the composition editor: duplicate, move backward, turn around and Add wagon recompose the train, each undone by Ctrl+Z",
    async run(page, baseUrl) {
      const errors = await openPlan(page, baseUrl, "trains_meeting", standingPlan());
      await page.locator(".driveable-row", { hasText: "Local" }).click();
      await page.locator(".train-edit-composition").click();
      assert.equal(await page.locator(".composition-title").textContent(), "Composition: Local");
      assert.deepEqual(await cards(page), ["Tank locomotive", "Coach"]);
      const start = ["w4:quarn.tankLocomotive", "w5:quarn.coach"];
      assert.deepEqual((await train(page, "Local")).wagons, start);
      // The only new key free in the plan after w1..w5.
      await page.locator(".wagon-card").nth(1).locator(".wagon-duplicate").click();
      await page.waitForFunction(() => document.querySelectorAll(".wagon-card").length === 3);
      await page.locator(".wagon-card").nth(0).locator(".wagon-backward").click();
      await page.locator(".wagon-card").nth(2).locator(".wagon-turn").click();
      await page.locator(".wagon-add-choice").selectOption("quarn.freightWagon");
      await page.locator(".wagon-add").click();
      await page.waitForFunction(() => document.querySelectorAll(".wagon-card").length === 4);
      const composed = ["w5:quarn.coach", "w4:quarn.tankLocomotive", "w6:quarn.coach~", "w7:quarn.freightWagon"];
      const after = await train(page, "Local");
      assert.deepEqual([after.wagons, after.running, after.derailed], [composed, composed, false]);
      assert.deepEqual(await cards(page), ["Coach", "Tank locomotive", "Coach", "Freight wagon"]);
      assert.equal(await page.locator(".wagon-card").nth(0).locator(".wagon-forward").isDisabled(), true);
      // Each change was one step: four Ctrl+Z give the train back as it was, the cards following.
      for (let i = 0; i < 4; i++) await page.keyboard.press("Control+z");
      await page.waitForFunction(() => document.querySelectorAll(".wagon-card").length === 2);
      const undone = await train(page, "Local");
      assert.deepEqual([undone.wagons, undone.running], [start, start]);
      assert.deepEqual(await cards(page), ["Tank locomotive", "Coach"]);
      assert.deepEqual(errors, []);
    },
  },
];
