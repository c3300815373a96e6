// Vehicles built in the plan: a chassis from Insert > Railway > "Add Chassis…"
// is dropped into the plan view, where it shows its axle bars; selected and
// clicked again it shows its handles, and its length handle dragged along
// the vehicle makes it longer as one step that Ctrl+Z takes back. A group of
// a body and a chassis, right-clicked, fits the chassis to the body. A train
// started into its end of the line derails; B puts it back at its start on
// the track, and H turns a derailed train round; the first derailment starts
// the crash fire, none starts once the settings turned it off; a piece dragged
// from under the standing train pulls its axles off the track at once. A vehicle saved to my
// vehicles is put on the nearest track piece from its context menu; started
// in the follow view (Local having coupled into Goods) it runs into a tunnel:
// the camera watches it go in, then flies to the exit once the whole train is
// inside. A block
// marker and a barrier dropped on the track are anchored there. A train
// driven by hand past a signal at stop raises the notice.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { pictureOf, probe, screenPointOf, startWithHost as startUnderHost } from "./page_helpers.mjs";
import { canvasBox, drag, findCursorChange } from "./mesh_solids.browser.mjs";
import { pieces, startWithHost } from "./main_road.browser.mjs";

/** How many pixels of the screenshot's clip are near black (the chassis's axle bars). */
async function darkPixels(page, clip) {
  const data = await pictureOf(page, clip);
  let dark = 0;
  for (let i = 0; i < data.length; i += 4) if (data[i] < 60 && data[i + 1] < 60 && data[i + 2] < 60) dark++;
  return dark;
}

/** Opens a plan of that name and text with Load under the fake host (its files besides it: `files`); answers the page errors. */
export async function openPlan(page, baseUrl, name, text, files = {}) {
  const path = `/home/user/plans/${name}.qzf`;
  const errors = await startWithHost(page, baseUrl, { ...files, [path]: text });
  await page.evaluate((p) => window.__fakeShell.dialogAnswers.open.push(p), path);
  await page.click(".toolbar-load");
  await page.waitForFunction((name) => document.title.includes(name), name);
  return errors;
}

export const MEETING = new URL("../assets/examples/trains_meeting.qzf", import.meta.url);

/** A tunnel marker on a piece of the meeting plan, 4.5 m wide inside, walls 0.5 m, 6 m high. */
const tunnelMarker = (id, pieceId, address, x, facing) =>
  `<TrackAnnotation id="${id}" pos="${x},0,0"${facing < 0 ? ' dir="-1,0,0"' : ""} kind="tunnel"><parameters>` +
  '<f id="innerWidth" value="4500"/><f id="wallThickness" value="500"/><f id="height" value="6000"/>' +
  `<linkedPose id="track_anchor" elementId="${pieceId}" linkId="${address}"/></parameters></TrackAnnotation>`;
/** From 20 into piece 3 to 20 before the end of piece 5. */
const TUNNEL = tunnelMarker(950, "3", "c0,c1,20", 480, 1) + tunnelMarker(951, "5", "c1,c0,20", 1130, -1);
const SIGNALS_OVAL = new URL("../assets/examples/signals_oval.qzf", import.meta.url);

const chassisLength = (page) =>
  page.evaluate(() => {
    const chassis = window.quarn.frame.editor.model.allElements().find((e) => e.type === "Chassis");
    return chassis?.parameters.get("length", "f");
  });

export const tests = [
  {
    name: "a chassis from Insert > Railway > \"Add Chassis…\" shows its axles in the plan view, and its length handle dragged forward lengthens it in one undo step",
    async run(page, baseUrl) {
      // Without the host's native menu bar the page shows its own.
      const errors = await startUnderHost(page, baseUrl, {}, ["menu"]);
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
  {
    name: "a group of a body and a chassis, right-clicked, offers \"Fit chassis to body\": the chassis is centred on the body and as long as it plus the couplers, in one undo step",
    async run(page, baseUrl) {
      // A 12 m body whose middle is 1.5 m ahead of the 14 m chassis.
      const plan =
        '<?xml version="1.0" encoding="UTF-8"?><Plan version="5"><Group id="10" label="Wagon"><SolidPrimitive id="2" kind="box" pos="17.24,0,20"><parameters>' +
        '<f id="sizeX" value="12000"/><f id="sizeY" value="2800"/><f id="sizeZ" value="2000"/></parameters></SolidPrimitive>' +
        '<Chassis id="3" kind="chassis"><parameters><f id="length" value="14000"/></parameters></Chassis></Group></Plan>';
      const errors = await openPlan(page, baseUrl, "wagon", plan);
      const view = await canvasBox(page);
      await page.mouse.click(view.x, view.y);
      await page.mouse.click(view.x, view.y, { button: "right" });
      await page.click('.popup-menu [data-id="fit-chassis-to-body"]');
      const chassis = () =>
        page.evaluate(() => {
          const element = window.quarn.frame.editor.model.find("3");
          return { length: element.parameters.get("length", "f"), x: element.position.x, y: element.position.y };
        });
      const fitted = await chassis();
      // Coupler reach 570 + 0.3 × 170 at each end; the chassis moves to the body's middle.
      assert.ok(Math.abs(fitted.length - (12_000 + 2 * 621)) < 1e-6, `length ${fitted.length}`);
      assert.ok(Math.abs(fitted.x - 17.24) < 1e-6 && Math.abs(fitted.y) < 1e-6, `centred at ${fitted.x}, ${fitted.y}`);
      await page.keyboard.press("Control+z");
      assert.deepEqual(await chassis(), { length: 14_000, x: 0, y: 0 });
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "a train run into another derails and burns; B puts it back at its start; with \"Fire after a derailment\" off in Settings it derails again without fire, and H turns it round there",
    async run(page, baseUrl) {
      const errors = await openPlan(page, baseUrl, "trains_meeting", readFileSync(MEETING, "utf8"));
      const local = () =>
        page.evaluate(() => {
          const train = window.quarn.trains.trains.find((t) => t.name === "Local");
          return { derailed: train.isDerailed(), speed: train.speed, head: train.headPlace() };
        });
      const derailed = () => page.waitForFunction(() => window.quarn.trains.trains.find((t) => t.name === "Local")?.isDerailed(), undefined, { timeout: 20000 });
      // Local, rolling towards Goods, is the active train: G stops it, G again starts it at cruising speed into Goods.
      await page.keyboard.press("g");
      await page.keyboard.press("g");
      // The start is where the G press stored it.
      const start = await page.evaluate(() => {
        const element = window.quarn.frame.editor.model.allElements().find((e) => e.type === "Train" && e.getAttribute("trainName") === "Local");
        return { elementId: element.getAttribute("instance"), from: element.getAttribute("from"), to: element.getAttribute("to"), distance: Number(element.getAttribute("into")) };
      });
      await derailed();
      // The derailment starts the crash fire ("quarn.crashFire" is on by default).
      await page.waitForFunction(() => window.quarn.trains.trains.find((t) => t.name === "Local").crashFire !== undefined);
      await page.keyboard.press("b");
      const back = await local();
      assert.deepEqual([back.derailed, back.speed, back.head?.elementId, back.head?.from, back.head?.to], [false, 0, start.elementId, start.from, start.to]);
      assert.ok(Math.abs(back.head.distance - start.distance) < 1e-3, `${back.head.distance} at ${start.distance}`);
      // With "Fire after a derailment" turned off in the settings (Ctrl+,), no fire starts.
      await page.keyboard.press("Control+,");
      await page.waitForSelector(".settings-dialog");
      await page.fill(".settings-search", "fire after a derailment");
      await page.selectOption('.setting-row[data-setting="quarn.crashFire"] select', "false");
      await page.click('.vukla-dialog-footer [data-result="OK"]');
      await page.waitForSelector(".settings-dialog", { state: "detached" });
      // Started again it runs through the wreck and off the end of the line.
      await page.keyboard.press("g");
      await derailed();
      const frames = () => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
      await frames();
      assert.equal(await page.evaluate(() => window.quarn.trains.trains.find((t) => t.name === "Local").crashFire), undefined, "no fire with the setting off");
      await page.keyboard.press("h");
      const turned = await local();
      assert.deepEqual([turned.derailed, turned.speed], [false, 0]);
      assert.notDeepEqual([turned.head.from, turned.head.to], [start.from, start.to], "facing the other way");
      // The piece under its rear, dragged aside at its middle, pulls the standing train's chain apart: axles leave the track at once, not when it next moves.
      const rearPiece = await page.evaluate(() => window.quarn.trains.trains.find((t) => t.name === "Local").followers.at(-1).position.path.elementId);
      const underTrain = await page.evaluate(() => window.quarn.trains.trains.find((t) => t.name === "Local").followers.map((f) => f.position.path?.elementId));
      const standingOn = [...new Set(underTrain)];
      const followerCount = underTrain.length;
      const middle = await screenPointOf(page, rearPiece, { x: 115, y: 0, z: 10 });
      const placeOf = () => page.evaluate((id) => JSON.stringify(window.quarn.frame.editor.model.find(id).position), rearPiece);
      const placed = await placeOf();
      await page.mouse.click(middle.x, middle.y);
      assert.deepEqual(await page.evaluate(() => window.quarn.frame.editor.selectedElements().map((e) => e.id)), [rearPiece]);
      await drag(page, middle, { x: middle.x, y: middle.y + 80 });
      assert.notEqual(await placeOf(), placed, "the piece was dragged aside");
      // Where the train came to rest off the end depends on the frame times. Standing on two pieces, the one under its
      // rear dragged away tears it; standing wholly on that piece, the piece carries it along, still on the track.
      if (standingOn.length > 1) {
        await page.waitForFunction(() => window.quarn.trains.trains.find((t) => t.name === "Local").followers.some((f) => f.derailed), undefined, { timeout: 20000 });
      } else {
        await page.waitForTimeout(500);
        assert.deepEqual(await page.evaluate(() => window.quarn.trains.trains.find((t) => t.name === "Local").followers.map((f) => [f.position.path?.elementId, f.derailed])), Array(followerCount).fill([rearPiece, false]));
      }
      assert.equal((await local()).speed, 0);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "a vehicle saved to my vehicles offers \"Put on track\" in its context menu: a train of it stands on the nearest track piece, its body the group's mesh; started in the follow view it runs into a tunnel, watched going in, and the camera flies to the exit once it is inside",
    async run(page, baseUrl) {
      const vehicle =
        '<Group id="9001" label="Flat wagon" pos="345,120,0"><SolidPrimitive id="9002" kind="box"><parameters><f id="sizeX" value="12000"/><f id="sizeY" value="2800"/><f id="sizeZ" value="1500"/></parameters></SolidPrimitive>' +
        '<TriangleMesh id="9004" triangles="0,1,2,0,2,3" positions="-60,-16,25,60,-16,25,60,16,25,-60,16,25"/>' +
        '<Chassis id="9003" kind="chassis"><parameters><f id="length" value="13242"/></parameters></Chassis></Group>';
      const errors = await openPlan(page, baseUrl, "trains_meeting", readFileSync(MEETING, "utf8").replace("</Plan>", `${vehicle}${TUNNEL}</Plan>`));
      const at = await screenPointOf(page, "9001");
      await page.mouse.click(at.x, at.y);
      await page.mouse.click(at.x, at.y, { button: "right" });
      await page.click('.popup-menu [data-id="save-vehicle"]');
      await page.locator('.vukla-dialog button[data-result="OK"]').click();
      await page.locator(".vehicle-list-entry").first().waitFor();
      // Local, rolling into Goods, couples first: the train put on track is then the active one, which G starts.
      await page.waitForFunction(() => !window.quarn.trains.trains.some((t) => t.name === "Local"), undefined, { timeout: 30000 });
      await page.mouse.click(at.x, at.y, { button: "right" });
      await page.click('.popup-menu [data-id="put-vehicle-on-track"]');
      const placed = await page.evaluate(() =>
        window.quarn.frame.editor.model
          .allElements()
          .filter((e) => e.type === "Train" && e.children.some((w) => w.getAttribute("bodyRef") === "Flat wagon"))
          .map((t) => [t.getAttribute("instance"), t.children.map((w) => w.getAttribute("bodyRef"))]),
      );
      // The nearest piece is the one starting at x = 230.
      assert.deepEqual(placed, [["2", ["Flat wagon"]]]);
      // The running train's vehicle is built from the saved definition, not a placeholder.
      const running = await page.evaluate(() => window.quarn.trains.trains.filter((t) => t.vehicles[0]?.definitionKey === "Flat wagon").map((t) => [t.vehicles.length, t.vehicles[0].placeholder, t.placed]));
      assert.deepEqual(running, [[1, false, true]]);
      // Its body is the group's mesh, drawn in the trains layer at the vehicle's pose, one triangle pair.
      const body = await page.evaluate(() => {
        const { editor } = window.quarn.frame;
        const train = window.quarn.trains.trains.find((t) => t.vehicles[0]?.definitionKey === "Flat wagon");
        const instances = editor.scene.instances.filter((i) => i.layerId === "trains" && i.object.buffers?.some((b) => b.indexCount === 6));
        const origin = instances[0]?.transform.applyToPoint({ x: 0, y: 0, z: 0 });
        return { count: instances.length, offset: origin === undefined ? undefined : Math.hypot(origin.x - train.vehicles[0].pose.position.x, origin.y - train.vehicles[0].pose.position.y) };
      });
      assert.equal(body.count, 1);
      assert.ok(body.offset < 1e-6, `at the vehicle's pose (${body.offset} away)`);
      // Started in the follow view, it runs into the tunnel ahead.
      await page.click(".follow-button");
      await page.waitForFunction(() => window.quarn.frame.editor.kind === "3d_follow");
      await page.evaluate(() => {
        // The follow camera's tunnel states, each as it begins, frame by frame.
        window.__tunnelStates = [];
        const record = () => {
          const state = window.quarn.frame.riding.camera.follow.tunnel.state;
          if (window.__tunnelStates.at(-1) !== state) window.__tunnelStates.push(state);
          if (state !== "crossing") requestAnimationFrame(record);
        };
        record();
      });
      await page.keyboard.press("g");
      await page.waitForFunction(() => window.__tunnelStates.includes("crossing"), undefined, { timeout: 30000 });
      assert.deepEqual(await page.evaluate(() => window.__tunnelStates), ["follow", "watch-in", "crossing"]);
      const inside = await page.evaluate(() => window.quarn.trains.trains.find((t) => t.vehicles[0]?.definitionKey === "Flat wagon").tunnel());
      assert.ok(inside?.wholeInside, "the whole train inside as the camera flies to the exit");
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "a block marker from the toolbar's annotation kinds and a barrier from Insert > Railway, dropped on the track, are anchored there: the marker on the track point, the barrier beside the track",
    async run(page, baseUrl) {
      const errors = await openPlan(page, baseUrl, "trains_meeting", readFileSync(MEETING, "utf8"));
      const middleOf = (piece) => ({ x: (piece.connectors[0].x + piece.connectors[1].x) / 2, y: (piece.connectors[0].y + piece.connectors[1].y) / 2 });
      const first = middleOf((await pieces(page))[4]);
      await page.mouse.move(first.x, first.y);
      for (let i = 0; i < 12; i++) await page.mouse.wheel(0, -100);
      await page.waitForTimeout(200);
      const run = await pieces(page);
      /** Lets the element hanging at the pointer down just beside the middle of the piece. */
      const dropOn = async (piece) => {
        const at = middleOf(piece);
        await page.mouse.move(at.x + 20, at.y + 20, { steps: 4 });
        await page.mouse.move(at.x, at.y + 1, { steps: 4 });
        await page.mouse.click(at.x, at.y + 1);
      };
      // A long press on the annotation kinds' button offers the kinds; "Block" hangs a block marker at the pointer.
      const button = await page.locator(".multi-option-button.more-annotation-kinds").boundingBox();
      await page.mouse.move(button.x + button.width / 2, button.y + button.height / 2);
      await page.mouse.down();
      await page.waitForSelector('.popup-menu [data-id="block"]');
      await page.mouse.up();
      await page.click('.popup-menu [data-id="block"]');
      await dropOn(run[3]);
      await page.waitForFunction(() => window.__quarn_state().types.TrackAnnotation === 1);
      const marker = await page.evaluate(() => {
        const found = window.quarn.frame.editor.model.allElements().find((e) => e.type === "TrackAnnotation");
        return { kind: found.kind, anchor: found.anchor()?.elementId };
      });
      assert.deepEqual(marker, { kind: "block", anchor: run[3].id });
      // Insert > Railway > Add Barrier… in the native menu, apart from the dropping click by more than a double click's interval.
      await page.waitForTimeout(600);
      const at = middleOf(run[5]);
      await page.mouse.move(at.x + 60, at.y + 60);
      await page.evaluate(() => window.__fakeShell.clickMenu("add-barrier"));
      await page.waitForFunction(() => window.__quarn_state().types.ParamBarrier === 1);
      await dropOn(run[5]);
      await page.waitForFunction(() => window.__quarn_state().mode !== "dragging_elements");
      const barrier = await page.evaluate(() => {
        const { model } = window.quarn.frame.editor;
        const found = model.allElements().find((e) => e.type === "ParamBarrier");
        const link = found.parameters.get("track_anchor", "linkedPose");
        const point = model.find(link.elementId).resolveAddress(link.linkId).position;
        return { anchor: link.elementId, across: Math.hypot(found.pose.position.x - point.x, found.pose.position.y - point.y), scale: model.context.scale };
      });
      assert.equal(barrier.anchor, run[5].id);
      assert.ok(Math.abs(barrier.across - 3000 / barrier.scale) < 0.01, `the post stands ${barrier.across} from the track point at 1:${barrier.scale}`);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "Local ridden and switched to \"Manual\" on the driving bar runs past the signal at stop while Goods holds b1, and the notice \"A train passed a signal at danger\" shows",
    async run(page, baseUrl) {
      const errors = await openPlan(page, baseUrl, "signals_oval", readFileSync(SIGNALS_OVAL, "utf8"));
      await page.locator(".driveable-row", { hasText: "Local" }).click();
      await page.click('[class~="cockpit-button"]');
      await page.waitForFunction(() => window.quarn.frame.editor.kind === "3d_camera");
      await page.locator(".driving-bar .driving-bar-mode.free").click();
      await page.locator(".driving-bar .driving-bar-mode.free.selected").waitFor();
      // Goods holds b1, so the signal stands at stop while Local comes round to it.
      assert.equal(await page.evaluate(() => window.quarn.frame.editor.model.find("910").stateText()), "stop");
      await page.locator(".toast-text", { hasText: "A train passed a signal at danger" }).waitFor({ timeout: 20000 });
      assert.equal(await page.evaluate(() => window.quarn.frame.editor.model.find("910").stateText()), "stop", "still at stop when Local passed");
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "the shipped vehicles of an opened plan take their bodies from the shipped rolling-stock library once it has loaded: one body a vehicle, drawn at its pose",
    async run(page, baseUrl) {
      const errors = await openPlan(page, baseUrl, "trains_meeting", readFileSync(MEETING, "utf8"));
      const bodies = () =>
        page.evaluate(() => {
          const { editor } = window.quarn.frame;
          const vehicles = window.quarn.trains.trains.flatMap((t) => t.vehicles);
          const instances = editor.scene.instances.filter((i) => i.layerId === "trains");
          const placed = vehicles.filter((v) => instances.some((i) => i.transform.applyToPoint({ x: 0, y: 0, z: 0 }).distance(v.pose.position) < 1e-6));
          return { vehicles: vehicles.length, own: vehicles.filter((v) => v.definition.bodyMeshes !== undefined).length, placed: placed.length };
        });
      await page.waitForFunction(() => window.quarn.trains.trains.some((t) => t.vehicles.some((v) => v.definition.bodyMeshes !== undefined)));
      assert.deepEqual(await bodies(), { vehicles: 5, own: 5, placed: 5 });
      assert.deepEqual(errors, []);
    },
  },
];
