// View navigation by real input only (mouse, wheel, keys and touch through
// the browser's input): in both 3-D views a drag with both buttons changes the
// distance, an Alt-click moves the target and the trackball view turns and
// zooms; two fingers pinch both views; with the wheel set to pan the plan view
// (an older stored "zoomOnScroll" off), the wheel pans and Ctrl+wheel zooms;
// in the plan view a middle-button drag and an Alt drag pan, the 2-D button
// fits the plan again, a clicked piece fills the object panel, and a middle
// click starts laying track.
import assert from "node:assert/strict";
import { probe } from "./page_helpers.mjs";
import { dragFromQuickPick, pieces, startWithHost } from "./main_road.browser.mjs";

const CURVE = "QH 2301 Curve R1 30°";
const STRAIGHT = "QH 2230 Straight 230 mm";

const SETTINGS = "/home/user/.config/quarn5/settings.json";

const planPicture = (page) => page.locator(".plan-view canvas").first().screenshot();

/** Lays a curve at the canvas centre and a straight beside it; answers the canvas box. */
async function twoPieces(page) {
  const canvas = await page.locator(".plan-view canvas").first().boundingBox();
  await dragFromQuickPick(page, CURVE, { x: canvas.x + canvas.width / 2, y: canvas.y + canvas.height / 2 });
  await dragFromQuickPick(page, STRAIGHT, { x: canvas.x + canvas.width / 3, y: canvas.y + canvas.height / 3 });
  return canvas;
}

/** The state probe once two reads a quarter second apart agree (bounded at 10 s). */
async function settledProbe(page) {
  let last = await probe(page);
  for (let i = 0; i < 40; i++) {
    await page.waitForTimeout(250);
    const next = await probe(page);
    if (next.stateHash === last.stateHash && next.selectionCount === last.selectionCount && next.mode === last.mode) return next;
    last = next;
  }
  return last;
}

/** The picture after the input settled (the full drawing follows a gesture's coarse frames). */
async function settledPicture(page) {
  await page.waitForTimeout(300);
  return planPicture(page);
}

/** A drag from one client point to another, with the buttons given held (left first, then right). */
async function dragWith(page, from, to, buttons) {
  await page.mouse.move(from.x, from.y);
  for (const button of buttons) await page.mouse.down({ button });
  await page.mouse.move(to.x, to.y, { steps: 8 });
  for (const button of [...buttons].reverse()) await page.mouse.up({ button });
}

/** Two fingers at `centre`, `from` pixels apart, spread to `to` pixels apart (touch input of the browser). */
async function pinch(page, centre, from, to) {
  const session = await page.context().newCDPSession(page);
  const points = (half) => [
    { x: centre.x - half, y: centre.y, id: 1 },
    { x: centre.x + half, y: centre.y, id: 2 },
  ];
  await session.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: points(from / 2) });
  for (let step = 1; step <= 8; step++) {
    await session.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: points((from + ((to - from) * step) / 8) / 2) });
    await page.waitForTimeout(40);
  }
  await session.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  await session.detach();
}

const length = (piece) => {
  const [a, b] = piece.connectors;
  return Math.hypot(b.x - a.x, b.y - a.y);
};

export const tests = [
  {
    name: "in both 3-D views a drag with both buttons and an Alt-click move the view, the trackball view turns and zooms, the plan unchanged",
    async run(page, baseUrl) {
      const errors = await startWithHost(page, baseUrl);
      const canvas = await twoPieces(page);
      const plan = (await probe(page)).stateHash;
      const low = { x: canvas.x + canvas.width / 2, y: canvas.y + canvas.height - 80 };
      const lower = { x: low.x, y: low.y + 60 };
      for (const button of ["3d-button", "3d-trackball-button"]) {
        await page.click(`[class~="${button}"]`);
        let picture = await settledPicture(page);
        const changes = [
          ["a drag with both buttons", () => dragWith(page, low, lower, ["left", "right"])],
          ["an Alt-click on the curve", async () => {
            const [curve] = await pieces(page);
            const [a, b] = curve.connectors;
            await page.keyboard.down("Alt");
            await page.mouse.click((a.x + b.x) / 2, (a.y + b.y) / 2);
            await page.keyboard.up("Alt");
            // The new target shows once the view turns about it.
            await dragWith(page, low, { x: low.x + 120, y: low.y }, ["left"]);
          }],
          ["a drag", () => dragWith(page, low, { x: low.x + 150, y: low.y - 30 }, ["left"])],
          ["the wheel", () => page.mouse.wheel(0, 400)],
        ];
        for (const [what, act] of changes) {
          await act();
          const next = await settledPicture(page);
          assert.ok(!next.equals(picture), `${button}: ${what} changed the view`);
          picture = next;
        }
        assert.equal(await page.locator(".popup-menu-entry").count(), 0, `${button}: no context menu opened`);
        assert.equal((await probe(page)).stateHash, plan, `${button}: navigation leaves the plan as it was`);
      }
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "two fingers spread zoom the plan view about them and change the 3-D view",
    async run(page, baseUrl) {
      const errors = await startWithHost(page, baseUrl);
      const canvas = await twoPieces(page);
      const [curve] = await pieces(page);
      const [a] = curve.connectors;
      await pinch(page, a, 80, 200);
      await page.waitForTimeout(200);
      const [pinched] = await pieces(page);
      assert.ok(length(pinched) > 1.5 * length(curve), `the curve grew on screen (${length(curve)} -> ${length(pinched)})`);
      assert.ok(Math.hypot(pinched.connectors[0].x - a.x, pinched.connectors[0].y - a.y) < 0.1 * length(curve), "the point between the fingers stays");
      await page.click('[class~="3d-button"]');
      const before = await settledPicture(page);
      await pinch(page, { x: canvas.x + canvas.width / 2, y: canvas.y + canvas.height / 2 }, 200, 60);
      assert.ok(!(await settledPicture(page)).equals(before), "the pinch changed the 3-D view");
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "with a stored zoomOnScroll off the plan view's wheel pans and Ctrl+wheel zooms about the pointer",
    async run(page, baseUrl) {
      const errors = await startWithHost(page, baseUrl, { [SETTINGS]: '{"openModuleDialogAtStart": false, "disableAllTrainings": true, "zoomOnScroll": false}' });
      await twoPieces(page);
      const [curve] = await pieces(page);
      const [a] = curve.connectors;
      await page.mouse.move(a.x, a.y);
      // A notch pans by five times its delta in pixels: 20 wheel pixels move the plan up 100 px.
      await page.mouse.wheel(0, 20);
      await page.waitForTimeout(200);
      const [panned] = await pieces(page);
      assert.ok(Math.abs(length(panned) / length(curve) - 1) < 0.01, "the wheel keeps the scale");
      const shift = { x: panned.connectors[0].x - a.x, y: panned.connectors[0].y - a.y };
      assert.ok(Math.abs(shift.x) < 0.5 && Math.abs(shift.y + 100) < 0.5, `the wheel panned the plan up by 100 px (${JSON.stringify(shift)})`);
      const [p] = panned.connectors;
      await page.mouse.move(p.x, p.y);
      await page.keyboard.down("Control");
      await page.mouse.wheel(0, -100);
      await page.keyboard.up("Control");
      await page.waitForTimeout(200);
      const [zoomed] = await pieces(page);
      assert.ok(Math.abs(length(zoomed) / length(panned) - 1.1) < 0.01, "Ctrl+wheel zooms by one step");
      assert.ok(Math.hypot(zoomed.connectors[0].x - p.x, zoomed.connectors[0].y - p.y) < 1, "about the pointer");
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "in the plan view a middle-button drag and an Alt drag pan with the pointer, the 2-D button fits the plan again, and a clicked piece fills the object panel",
    async run(page, baseUrl) {
      const errors = await startWithHost(page, baseUrl);
      const canvas = await twoPieces(page);
      // Text selected in a field is the primary selection, which a middle-button release would paste on Linux.
      await page.click(".track-search");
      await page.keyboard.type("selected words");
      await page.keyboard.press("Control+a");
      await page.mouse.click(canvas.x + canvas.width - 60, canvas.y + 60);
      const corners = async () => (await pieces(page)).map((piece) => piece.connectors[0]);
      const from = { x: canvas.x + 100, y: canvas.y + canvas.height - 100 };
      // The plan as it stands once the drops have settled (on a loaded machine the last piece's joining may still be under way).
      const { selectionCount, stateHash } = await settledProbe(page);
      for (const [what, press] of [
        ["a middle-button drag", () => page.mouse.down({ button: "middle" })],
        ["an Alt drag", async () => {
          await page.keyboard.down("Alt");
          await page.mouse.down();
        }],
      ]) {
        const before = await corners();
        await page.mouse.move(from.x, from.y);
        await press();
        await page.mouse.move(from.x + 80, from.y - 40, { steps: 6 });
        await page.mouse.up({ button: what.startsWith("a middle") ? "middle" : "left" });
        await page.keyboard.up("Alt");
        await page.waitForTimeout(100);
        const after = await corners();
        // The whole plan moves with the pointer: every piece, not one piece dragged.
        const moved = after.every((corner, i) => Math.abs(corner.x - before[i].x - 80) < 1 && Math.abs(corner.y - before[i].y + 40) < 1);
        assert.ok(moved && after.length === 2, `${what} moved the plan with the pointer (${JSON.stringify([before, after])})`);
      }
      const panned = await probe(page);
      assert.deepEqual([panned.selectionCount, panned.stateHash], [selectionCount, stateHash], `panning leaves the selection and the plan as they were (after: ${JSON.stringify(panned)})`);
      await page.mouse.move(canvas.x + 50, canvas.y + 50);
      for (let i = 0; i < 15; i++) await page.mouse.wheel(0, -100);
      await page.waitForTimeout(200);
      const inside = (c) => c.x > canvas.x && c.x < canvas.x + canvas.width && c.y > canvas.y && c.y < canvas.y + canvas.height;
      const ends = async () => (await pieces(page)).flatMap((p) => p.connectors);
      assert.ok(!(await ends()).every(inside), "zoomed in, part of the plan is off the view");
      await page.click('[class~="2d-button"]');
      await page.waitForTimeout(200);
      assert.ok((await ends()).every(inside), "the 2-D button fitted the whole plan into the view");
      const [curve] = await pieces(page);
      const [a, b] = curve.connectors;
      await page.mouse.click((a.x + b.x) / 2, (a.y + b.y) / 2);
      await page.waitForFunction(() => document.querySelector(".right-tool-panel")?.innerText.includes("Quillmore H0"));
      assert.match(await page.locator(".right-tool-panel").innerText(), /Module:[\s\S]*Scale:[\s\S]*1:87/);
      assert.deepEqual(errors, []);
    },
  },
];
