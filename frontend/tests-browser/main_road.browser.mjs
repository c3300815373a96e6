// The main road of the application in headless chromium under the fake
// desktop host: curves dragged from the quick-pick bar into an empty plan and
// onto a free connector (they join), an oval of the shipped H0 library with
// two turnouts laid the same way, saved with the toolbar's Save button, the
// window closed, the plan opened again in a new window: the same state hash,
// and no free connector but the turnouts' branches. Track-side equipment on a
// plan opened from the toolbar: a signal and catenary poles from the Insert
// menu land on the track, and a train put into a block sets a signal to stop
// and lowers a barrier. A vehicle built in the plan (a group holding a
// chassis) is saved to the user's vehicles from its context menu and listed
// in the train tab, updated once changed, its name shown as text.
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { bundleScript } from "../build/page_script.mjs";
import { probe, screenPointOf, startPage, startWithHost as startUnderHost } from "./page_helpers.mjs";

const PLAN_PATH = "/home/user/plans/oval.qzf";
const CURVE = "QH 2301 Curve R1 30°";
const STRAIGHT = "QH 2230 Straight 230 mm";
const TURNOUT = "QH 2401 Turnout left 15°";

/** Starts the page under a fake host whose file system holds `files`, with the quick-pick bar shown. */
export async function startWithHost(page, baseUrl, files = {}) {
  const errors = await startUnderHost(page, baseUrl, files);
  await page.waitForSelector(".quick-pick-cell");
  return errors;
}

/** The plan's pieces: id, rail, and each connector's client point and join. */
export const pieces = (page) =>
  page.evaluate(() => {
    const { editor, view } = window.quarn.frame;
    const rect = view.pointer.canvas.getBoundingClientRect();
    const height = view.pointer.canvas.height;
    return editor.model.elements
      .filter((e) => e.type === "RefExt")
      .map((piece) => ({
        id: piece.id,
        rail: piece.railName,
        connectors: [...piece.connectorPoses()].map(([name, pose]) => {
          const screen = editor.worldToScreen(pose.position);
          return { name, joined: piece.connections.get(name), x: rect.left + screen.x, y: rect.top + (height - screen.y) };
        }),
      }));
  });

const freeConnectors = (list) => list.flatMap((p) => p.connectors.filter((c) => c.joined === undefined).map((c) => ({ ...c, piece: p.id, rail: p.rail })));

/** Drags the piece's quick-pick cell to a client point and lets it go there. */
export async function dragFromQuickPick(page, rail, to) {
  const cell = page.locator(`.quick-pick-cell[data-rail="${rail}"]`);
  await cell.scrollIntoViewIfNeeded();
  const box = await cell.boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height + 20, { steps: 4 });
  await page.mouse.move(to.x, to.y, { steps: 12 });
  await page.mouse.up();
  await page.waitForTimeout(50);
}

/** Shows the plan at a zoom where the oval fits, centred on a point. */
const zoomOut = (page, x, y, zoom) =>
  page.evaluate(
    ([x, y, zoom]) => {
      const { editor } = window.quarn.frame;
      editor.camera.center = editor.camera.center.add({ x: x - editor.camera.center.x, y: y - editor.camera.center.y, z: 0 });
      editor.camera.zoom = zoom;
      editor.camera.changed();
      editor.drawFrame();
    },
    [x, y, zoom],
  );

/** Adds the piece at the free end that the chain grows from: the last piece's through connector "c1". */
async function extend(page, rail) {
  const before = await pieces(page);
  const last = before.at(-1);
  const end = last.connectors.find((c) => c.name === "c1" && c.joined === undefined);
  assert.ok(end, `${last.rail} has a free through end`);
  await dragFromQuickPick(page, rail, end);
  const after = await pieces(page);
  assert.equal(after.length, before.length + 1, `${rail} was laid`);
  assert.ok(
    after.at(-1).connectors.some((c) => c.joined === last.id),
    `${rail} joined ${last.rail} (${JSON.stringify(after.at(-1).connectors)})`,
  );
}

/** Lays the two curves, then the oval: twelve R1 curves, two turnouts and two straights. */
export async function layOval(page) {
  const canvas = await page.locator(".plan-view canvas").first().boundingBox();
  await zoomOut(page, 0, 300, 0.35);
  await dragFromQuickPick(page, CURVE, { x: canvas.x + canvas.width * 0.4, y: canvas.y + canvas.height * 0.8 });
  let list = await pieces(page);
  assert.equal(list.length, 1);
  assert.equal(list[0].rail, CURVE);
  await extend(page, CURVE);
  list = await pieces(page);
  assert.equal(list[1].connectors.find((c) => c.joined === list[0].id)?.joined, list[0].id);
  assert.ok(list[0].connectors.some((c) => c.joined === list[1].id), "the first curve names the second as joined");
  for (let i = 0; i < 4; i++) await extend(page, CURVE);
  await extend(page, TURNOUT);
  await extend(page, STRAIGHT);
  for (let i = 0; i < 6; i++) await extend(page, CURVE);
  await extend(page, TURNOUT);
  await extend(page, STRAIGHT);
}

/** The plan's `Train` elements: their attributes and wagons. */
const trainElements = (page) =>
  page.evaluate(() =>
    window.quarn.frame.editor.model.elements
      .filter((e) => e.type === "Trains")
      .flatMap((c) => c.children ?? [])
      .map((t) => ({
        name: t.getAttribute("trainName"),
        instance: t.getAttribute("instance"),
        into: t.getAttribute("into"),
        speed: t.getAttribute("speed"),
        wagons: (t.children ?? []).map((w) => w.getAttribute("bodyRef")),
        keys: (t.children ?? []).map((w) => w.getAttribute("key")),
      })),
  );

const planPicture = async (page) => page.locator(".plan-view canvas").first().screenshot();

const frontend = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const SIGNALS_PLAN_PATH = "/home/user/plans/signals.qzf";

/**
 * The plan text of a run of six straights at 1:87 with the block "b1" marked
 * out on the fourth and fifth, a signal on the second facing c0 → c1 that is
 * clear while b1 is free ("!b1"), and a barrier beside the third that stays up
 * while b1 is free, swinging in half a second: written by the plan writer.
 */
async function signalsPlanText() {
  const entry = `
    import { ElementRegistry } from "./document/elements/element_registry";
    import { registerElementTypes } from "./document/elements/element_types";
    import { registerTrackElementTypes } from "./track/register";
    import { registerParametricTypes } from "./objects/types/register_types";
    import { ModuleRegistry } from "./track/library/module_registry";
    import { PlanModel } from "./document/plan/plan_model";
    import { PlanDocument, writePlanDocument } from "./document/plan/plan_document";
    import { encodeUtf8Document } from "./document/syntax/layout_writer";
    import { joinFreeEnds } from "./track/placed/joining";
    import { TrackPlan } from "./track/testing/shipped_library";
    import { TrackAnnotation } from "./track/drawing/track_annotation";
    import { Pose } from "./platform/core/pose";
    import { Vec3 } from "./platform/core/vec3";
    import { setAnchor } from "./objects/trackside/track_anchoring";

    export async function planText(readAsset) {
      const registry = new ElementRegistry();
      registerElementTypes(registry);
      registerTrackElementTypes(registry);
      registerParametricTypes(registry);
      const modules = new ModuleRegistry({ fetchAsset: async (path) => readAsset(path) }, registry);
      await modules.start();
      await modules.whenLoaded("Quillmore H0");
      const track = new TrackPlan(modules);
      let last = track.place("Quillmore H0", "${STRAIGHT}");
      for (let i = 1; i < 6; i++) last = track.attach("Quillmore H0", "${STRAIGHT}", last, "c1");
      joinFreeEnds(track.pieces, track.pieces, { amongThemselves: true });
      const model = new PlanModel({ data: new Map([["modules", modules]]) });
      model.add(track.pieces);
      const find = (id) => model.find(id);
      const markers = [["3", "c0,c1,10"], ["4", "c1,c0,10"]].map(([index, address], i) => {
        const marker = new TrackAnnotation();
        marker.id = String(900 + i);
        marker.kind = "block";
        marker.ensureDefaults();
        marker.parameters.set("regionId", "s", "b1");
        marker.setAnchor(track.pieces[Number(index)].id, address);
        return marker;
      });
      const signal = registry.create("ParamSignal");
      signal.id = "910";
      signal.parameters.set("clearWhen", "s", "!b1");
      setAnchor(signal, track.pieces[1].id, { from: "c0", to: "c1", distance: 100, centre: false });
      const barrier = registry.create("ParamBarrier");
      barrier.id = "911";
      barrier.parameters.set("openWhen", "s", "!b1");
      barrier.parameters.set("swingSeconds", "f", 0.5);
      const beside = track.pieces[2].resolveAddress("c0,c1,115");
      barrier.setPoseParts(new Pose(beside.position.add(new Vec3(0, 0, 1).cross(beside.direction).scale(-40)), beside.direction));
      model.add([...markers, signal, barrier]);
      for (const marker of markers) marker.follow(find);
      signal.follow(find);
      return new TextDecoder().decode(encodeUtf8Document(writePlanDocument(new PlanDocument(model))));
    }`;
  const bundle = await bundleScript({ contents: entry, resolveDir: frontend }, { format: "esm", platform: "node" });
  const folder = mkdtempSync(join(tmpdir(), "signals-plan-"));
  const file = join(folder, "plan.mjs");
  writeFileSync(file, bundle);
  try {
    const module = await import(pathToFileURL(file).href);
    return await module.planText((path) => new Uint8Array(readFileSync(join(frontend, "assets", path))));
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

/** The signals' and barriers' state texts by element id. */
const tracksideStates = (page) =>
  page.evaluate(() =>
    Object.fromEntries(window.quarn.frame.editor.model.allElements().filter((e) => e.type === "ParamSignal" || e.type === "ParamBarrier").map((e) => [e.id, e.stateText()])),
  );

export const tests = [
  {
    name: "a signal from Insert > Railway > Add Signal… lands on laid track and flips from its context menu, two poles get a wire; a train put into block b1 turns the plan's signal to stop and lowers its barrier",
    async run(page, baseUrl) {
      const errors = await startWithHost(page, baseUrl, { [SIGNALS_PLAN_PATH]: await signalsPlanText() });
      await page.evaluate((path) => window.__fakeShell.dialogAnswers.open.push(path), SIGNALS_PLAN_PATH);
      await page.click(".toolbar-load");
      await page.waitForFunction(() => window.__quarn_state().fileName === "signals.qzf");
      await page.waitForTimeout(200);
      assert.deepEqual(await tracksideStates(page), { 910: "clear", 911: "up" });

      // The wheel zooms in on the run of straights.
      const laid = await pieces(page);
      assert.equal(laid.length, 6);
      await page.mouse.move(laid[3].connectors[0].x, laid[3].connectors[0].y);
      for (let i = 0; i < 20; i++) await page.mouse.wheel(0, -100);
      await page.waitForTimeout(200);

      // Insert > Railway > Add Signal… in the native menu: the new signal hangs at the pointer and is dropped beside the middle of the sixth straight.
      const run = await pieces(page);
      const [a, b] = run[5].connectors;
      const middle = { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 };
      await page.mouse.move(middle.x + 60, middle.y + 60);
      await page.evaluate(() => window.__fakeShell.clickMenu("add-signal"));
      await page.mouse.move(middle.x + 20, middle.y + 20, { steps: 4 });
      await page.mouse.move(middle.x, middle.y + 1, { steps: 4 });
      await page.mouse.click(middle.x, middle.y + 1);
      await page.waitForTimeout(100);
      const placed = await page.evaluate(() => {
        const signals = window.quarn.frame.editor.model.allElements().filter((e) => e.type === "ParamSignal" && e.id !== "910");
        return signals.map((s) => ({ anchor: s.parameters.get("track_anchor", "linkedPose")?.elementId, state: s.stateText() }));
      });
      assert.deepEqual(placed, [{ anchor: run[5].id, state: "clear" }], "the new signal is anchored on the straight under the pointer");

      // Its context menu turns it to face the other way: the anchor's connectors swap.
      const symbol = await page.evaluate(() => {
        const { editor, view } = window.quarn.frame;
        const signal = editor.model.allElements().find((e) => e.type === "ParamSignal" && e.id !== "910");
        const disc = signal.worldTransform(true).multiply(signal.toPlan()).applyToPoint({ x: 3500 + 640, y: 0, z: 0 });
        const rect = view.pointer.canvas.getBoundingClientRect();
        const screen = editor.worldToScreen(disc);
        return { x: rect.left + screen.x, y: rect.top + (view.pointer.canvas.height - screen.y), address: signal.parameters.get("track_anchor", "linkedPose").linkId };
      });
      await page.mouse.click(symbol.x, symbol.y, { button: "right" });
      await page.click('.popup-menu [data-id="flip-signal"]');
      const flipped = await page.evaluate(() => window.quarn.frame.editor.model.allElements().find((e) => e.type === "ParamSignal" && e.id !== "910").parameters.get("track_anchor", "linkedPose").linkId);
      const [from, to, s] = symbol.address.split(",");
      assert.equal(flipped, `${to},${from},${(230 - Number(s)).toFixed(3)}`);

      // Two catenary poles from Insert > Railway > Add Pole… dropped on the first and third straights: a wire spans between them.
      for (const index of [0, 2]) {
        const [e, f] = run[index].connectors;
        const at = { x: (e.x + f.x) / 2, y: (e.y + f.y) / 2 };
        await page.mouse.move(at.x + 60, at.y - 60);
        await page.evaluate(() => window.__fakeShell.clickMenu("add-pole"));
        await page.locator('.vukla-dialog button[data-result="OK"]').click();
        await page.mouse.move(at.x + 20, at.y - 20, { steps: 4 });
        await page.mouse.move(at.x, at.y - 1, { steps: 4 });
        await page.mouse.click(at.x, at.y - 1);
        await page.waitForTimeout(100);
      }
      const poles = await page.evaluate(() => {
        const { editor } = window.quarn.frame;
        const anchored = editor.model.allElements().filter((e) => e.type === "PropPole").map((e) => e.parameters.get("track_anchor", "linkedPose")?.elementId);
        const wires = editor.scene.layer("wires").objects.flatMap((group) => group.buffers).reduce((n, mesh) => n + mesh.lineCount, 0);
        return { anchored, wires };
      });
      assert.deepEqual(poles.anchored, [run[0].id, run[2].id]);
      assert.ok(poles.wires > 1, `the contact wire, messenger and droppers are drawn (${poles.wires} lines)`);

      // A train put on the fourth straight occupies b1: the signal ahead of it goes to stop, the barrier comes down.
      const before = await planPicture(page);
      const [c, d] = run[3].connectors;
      await page.mouse.click((c.x + d.x) / 2, (c.y + d.y) / 2);
      await page.keyboard.press("p");
      assert.equal((await trainElements(page)).length, 1);
      await page.waitForFunction(() => window.quarn.frame.editor.model.find("911").stateText() === "down");
      await page.waitForTimeout(700);
      assert.deepEqual(await tracksideStates(page), { 910: "stop", 911: "down", [await page.evaluate(() => window.quarn.frame.editor.model.allElements().find((e) => e.type === "ParamSignal" && e.id !== "910").id)]: "clear" });
      assert.equal(await page.evaluate(() => window.quarn.frame.editor.model.find("911").stateText(false)), "1.0000");
      assert.ok(!before.equals(await planPicture(page)), "the plan picture shows the change");
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "a train put on a straight of an oval laid from the quick-pick bar starts with G, moves in the plan picture, stops with G and is ridden",
    async run(page, baseUrl) {
      const errors = await startWithHost(page, baseUrl);
      await layOval(page);
      const straight = (await pieces(page)).find((p) => p.rail === STRAIGHT);
      const [a, b] = straight.connectors;
      await page.mouse.click((a.x + b.x) / 2, (a.y + b.y) / 2);
      await page.keyboard.press("p");
      const [placed] = await trainElements(page);
      assert.deepEqual([placed.instance, placed.speed, placed.wagons], [straight.id, "0", ["quarn.tankLocomotive", "quarn.coach", "quarn.coach"]]);
      await page.waitForTimeout(100);
      const standing = await planPicture(page);
      await page.keyboard.press("g");
      assert.notEqual((await trainElements(page))[0].speed, "0", "the start is stored");
      await page.waitForTimeout(700);
      const running = await planPicture(page);
      await page.waitForTimeout(700);
      const later = await planPicture(page);
      assert.ok(!standing.equals(running) && !running.equals(later), "the train moves in the plan picture");
      await page.keyboard.press("g");
      const stopped = (await trainElements(page))[0];
      assert.equal(stopped.speed, "0");
      assert.notEqual(stopped.into + stopped.instance, placed.into + placed.instance, "the stop stores where the head stands");
      await page.waitForTimeout(100);
      const still = await planPicture(page);
      await page.waitForTimeout(300);
      assert.ok(still.equals(await planPicture(page)), "a stopped train stands still");
      await page.click('[class~="cockpit-button"]');
      await page.waitForTimeout(200);
      const view = await page.evaluate(() => ({ kind: window.quarn.frame.editor.kind, eye: window.quarn.frame.editor.camera.cameraPose().position }));
      assert.equal(view.kind, "3d_camera");
      const head = (await page.evaluate(() => window.quarn.frame.editor.model.elements.find((e) => e.type === "Trains").children[0].getAttribute("pos"))).split(",").map(Number);
      const distance = Math.hypot(view.eye.x - head[0], view.eye.y - head[1]);
      assert.ok(distance < 150, `the cab camera rides the train (${distance} from its head)`);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "a standing train clicked at a coupling in the 3-D view uncouples there into two Trains, and Ctrl+Z joins them again",
    async run(page, baseUrl) {
      const errors = await startWithHost(page, baseUrl);
      await layOval(page);
      const straight = (await pieces(page)).find((p) => p.rail === STRAIGHT);
      const [a, b] = straight.connectors;
      await page.mouse.click((a.x + b.x) / 2, (a.y + b.y) / 2);
      await page.keyboard.press("p");
      assert.deepEqual((await trainElements(page)).map((t) => t.keys), [["w1", "w2", "w3"]]);
      await page.click('[class~="3d-button"]');
      await page.waitForTimeout(300);
      // The screen point of the second vehicle's rear quarter, on its roof.
      const at = await page.evaluate(() => {
        const { editor, view } = window.quarn.frame;
        const vehicle = window.quarn.trains.trains[0].vehicles[1];
        const { position, direction, up } = vehicle.pose;
        const point = position.addScaled(direction, -0.3 * vehicle.length).addScaled(up, vehicle.body.height);
        const rect = view.pointer.canvas.getBoundingClientRect();
        const scale = rect.width / view.pointer.canvas.width;
        const screen = editor.worldToScreen(point);
        return { x: rect.left + screen.x * scale, y: rect.top + (view.pointer.canvas.height - screen.y) * scale };
      });
      await page.mouse.click(at.x, at.y);
      await page.waitForFunction(() => window.quarn.frame.editor.model.elements.find((e) => e.type === "Trains").children.length === 2);
      assert.deepEqual((await trainElements(page)).map((t) => [t.name, t.keys]), [["Train 1", ["w1", "w2"]], ["Train 1 1", ["w3"]]]);
      await page.keyboard.press("Control+z");
      await page.waitForFunction(() => window.quarn.frame.editor.model.elements.find((e) => e.type === "Trains").children.length === 1);
      assert.deepEqual((await trainElements(page)).map((t) => t.keys), [["w1", "w2", "w3"]]);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "the example plan of two trains opened with Load: the moving one reaches the standing one slowly and they couple into one Train",
    async run(page, baseUrl) {
      const path = "/home/user/plans/trains_meeting.qzf";
      const plan = readFileSync(new URL("../assets/examples/trains_meeting.qzf", import.meta.url), "utf8");
      const errors = await startWithHost(page, baseUrl, { [path]: plan });
      await page.evaluate((p) => window.__fakeShell.dialogAnswers.open.push(p), path);
      await page.click(".toolbar-load");
      await page.waitForFunction(() => document.title.includes("trains_meeting"));
      assert.deepEqual((await trainElements(page)).map((t) => [t.name, t.speed]), [["Goods", "0"], ["Local", "0.05"]]);
      await page.waitForFunction(() => window.quarn.frame.editor.model.elements.find((e) => e.type === "Trains").children.length === 1, undefined, { timeout: 20000 });
      const [coupled] = await trainElements(page);
      assert.deepEqual([coupled.name, coupled.keys], ["Goods", ["w1", "w2", "w3", "w4", "w5"]]);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "the example plan of signals on an oval opened with Load: Local waits at the signal while Goods is in b1 with the barrier down, goes on when b1 is free, and the two couple",
    async run(page, baseUrl) {
      const path = "/home/user/plans/signals_oval.qzf";
      const plan = readFileSync(new URL("../assets/examples/signals_oval.qzf", import.meta.url), "utf8");
      const errors = await startWithHost(page, baseUrl, { [path]: plan });
      await page.evaluate((p) => window.__fakeShell.dialogAnswers.open.push(p), path);
      await page.click(".toolbar-load");
      await page.waitForFunction(() => document.title.includes("signals_oval"));
      assert.deepEqual((await trainElements(page)).map((t) => [t.name, t.speed]), [["Goods", "0.08"], ["Local", "0.17"]]);
      const running = () => page.evaluate(() => window.quarn.trains.trains.map((t) => ({ name: t.name, speed: t.speed, applied: t.appliedSpeed, head: t.headPlace()?.elementId })));
      // Local comes round the east curves and stands before the signal on the first north straight while Goods is still in b1.
      await page.waitForFunction(() => window.quarn.trains.trains.some((t) => t.name === "Local" && t.speed > 0 && t.appliedSpeed === 0), undefined, { timeout: 20000 });
      const waiting = (await running()).find((t) => t.name === "Local");
      assert.equal(waiting.head, "12", `Local stands on the signal's straight (${JSON.stringify(waiting)})`);
      assert.deepEqual(await tracksideStates(page), { 910: "stop", 911: "down" });
      const goodsHead = () => page.evaluate(() => window.quarn.trains.trains.find((t) => t.name === "Goods").followers[0].position.pose.position.x);
      const goodsBefore = await goodsHead();
      await page.waitForFunction((before) => window.quarn.trains.trains.find((t) => t.name === "Goods").followers[0].position.pose.position.x < before, goodsBefore);
      assert.ok((await goodsHead()) < goodsBefore, "Goods runs on westwards meanwhile");
      assert.equal((await running()).find((t) => t.name === "Local").applied, 0, "Local still waits");
      // Goods leaves b1: the signal clears and Local goes on.
      await page.waitForFunction(() => window.quarn.frame.editor.model.find("910").stateText() === "clear", undefined, { timeout: 20000 });
      await page.waitForFunction(() => window.quarn.trains.trains.find((t) => t.name === "Local")?.appliedSpeed > 0.1);
      // Local catches Goods up slowly: one Train of six vehicles.
      await page.waitForFunction(() => window.quarn.frame.editor.model.elements.find((e) => e.type === "Trains").children.length === 1, undefined, { timeout: 20000 });
      const [coupled] = await trainElements(page);
      assert.deepEqual([coupled.name, coupled.keys], ["Goods", ["w1", "w2", "w3", "w4", "w5", "w6"]]);
      assert.equal(await page.evaluate(() => window.quarn.trains.trains[0].isDerailed()), false);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "curves from the quick-pick bar join, an oval with two turnouts is laid, saved and opened again unchanged",
    async run(page, baseUrl) {
      const errors = await startWithHost(page, baseUrl, { "/home/user/plans/notes.txt": "" });
      assert.equal((await probe(page)).elementCount, 1, "an empty plan holds only its properties");
      await layOval(page);
      const laid = await pieces(page);
      assert.equal(laid.length, 16);
      const free = freeConnectors(laid);
      assert.deepEqual(free.map((c) => c.rail), [TURNOUT, TURNOUT], "only the turnouts' branches are free");

      await page.evaluate((path) => window.__fakeShell.dialogAnswers.save.push(path), PLAN_PATH);
      await page.click(".toolbar-save");
      await page.waitForFunction(() => window.__quarn_state().modified === false && window.__quarn_state().fileName === "oval.qzf");
      const saved = await probe(page);
      const text = await page.evaluate((p) => new TextDecoder().decode(window.__fakeShell.files.files.get(p)), PLAN_PATH);
      assert.match(text, /<Plan version="5"/);
      assert.deepEqual(errors, []);
      await page.close();

      const second = await page.context().newPage();
      const secondErrors = await startWithHost(second, baseUrl, { [PLAN_PATH]: text });
      await second.evaluate((path) => window.__fakeShell.dialogAnswers.open.push(path), PLAN_PATH);
      await second.evaluate(() => window.quarn.files.openPlan());
      const reopened = await probe(second);
      assert.deepEqual([reopened.fileName, reopened.stateHash, reopened.types.RefExt], ["oval.qzf", saved.stateHash, 16]);
      const again = await pieces(second);
      assert.deepEqual(freeConnectors(again).map((c) => c.rail), [TURNOUT, TURNOUT]);

      await second.click('[class~="3d-button"]');
      await second.waitForTimeout(300);
      const view = await second.evaluate(() => ({ kind: window.quarn.frame.editor.kind, renderer: window.quarn.frame.viewer.renderer.rendererName, errors: document.querySelectorAll(".toast-error").length }));
      assert.deepEqual(view, { kind: "3d_quarn", renderer: "WebGlRenderer", errors: 0 });
      assert.equal(await second.getAttribute('[class~="3d-button"]', "class"), "view-mode-button 3d-button selected");
      assert.deepEqual(secondErrors, []);
    },
  },
  {
    name: "twenty drags from the quick-pick bar place twenty pieces, fast single moves and a wait before moving included",
    async run(page, baseUrl) {
      const errors = await startWithHost(page, baseUrl);
      const canvas = await page.locator(".plan-view canvas").first().boundingBox();
      const rails = await page.$$eval(".quick-pick-cell", (cells) => cells.slice(0, 5).map((c) => c.dataset.rail));
      for (let i = 0; i < 20; i++) {
        const box = await page.locator(`.quick-pick-cell[data-rail="${rails[i % 5]}"]`).boundingBox();
        await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
        await page.mouse.down();
        if (i % 7 === 3) await page.waitForTimeout(900);
        await page.mouse.move(canvas.x + 80 + (i % 5) * 150, canvas.y + 80 + Math.floor(i / 5) * 120, { steps: i % 3 === 0 ? 1 : 6 });
        await page.mouse.up();
        assert.equal((await pieces(page)).length, i + 1, `drag ${i + 1} placed its piece`);
      }
      assert.equal(await page.locator(".popup-menu-entry").count(), 0, "no context menu opened");
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "the wheel zooms the plan about the pointer: the piece under it stays, the piece grows on screen",
    async run(page, baseUrl) {
      const errors = await startWithHost(page, baseUrl);
      const canvas = await page.locator(".plan-view canvas").first().boundingBox();
      await dragFromQuickPick(page, STRAIGHT, { x: canvas.x + canvas.width / 2, y: canvas.y + canvas.height / 2 });
      const ends = async () => (await pieces(page))[0].connectors;
      const [a, b] = await ends();
      const length = Math.hypot(b.x - a.x, b.y - a.y);
      await page.mouse.move(a.x, a.y);
      await page.mouse.wheel(0, -100);
      await page.waitForTimeout(200);
      const [a2, b2] = await ends();
      assert.ok(Math.hypot(a2.x - a.x, a2.y - a.y) < 1, `the end under the pointer stays (${JSON.stringify([a, a2])})`);
      assert.ok(Math.abs(Math.hypot(b2.x - a2.x, b2.y - a2.y) / length - 1.1) < 0.01, "one notch zooms by 1.1");
      await page.waitForTimeout(200);
      await page.mouse.wheel(0, 200);
      await page.waitForTimeout(200);
      const [a3, b3] = await ends();
      assert.ok(Math.hypot(b3.x - a3.x, b3.y - a3.y) < length, "the wheel the other way zooms out");
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "in 3-D a drag turns the view and the wheel moves it, the plan unchanged; an edit shows at once",
    async run(page, baseUrl) {
      const errors = await startWithHost(page, baseUrl);
      const canvas = await page.locator(".plan-view canvas").first().boundingBox();
      await dragFromQuickPick(page, CURVE, { x: canvas.x + canvas.width / 2, y: canvas.y + canvas.height / 2 });
      await dragFromQuickPick(page, STRAIGHT, { x: canvas.x + canvas.width / 4, y: canvas.y + canvas.height / 4 });
      await page.click('[class~="3d-button"]');
      await page.waitForTimeout(300);
      const plan = (await probe(page)).stateHash;
      const framed = await planPicture(page);
      await page.mouse.move(canvas.x + 60, canvas.y + canvas.height - 60);
      await page.mouse.down();
      await page.mouse.move(canvas.x + 260, canvas.y + canvas.height - 100, { steps: 8 });
      await page.mouse.up();
      await page.waitForTimeout(200);
      const turned = await planPicture(page);
      assert.notDeepEqual(turned, framed, "the drag turned the view");
      await page.mouse.wheel(0, 600);
      await page.waitForTimeout(200);
      const away = await planPicture(page);
      assert.notDeepEqual(away, turned, "the wheel moved the view");
      assert.equal((await probe(page)).stateHash, plan, "navigation leaves the plan as it was");
      await page.keyboard.press("Delete");
      await page.waitForTimeout(200);
      assert.equal((await pieces(page)).length, 1);
      assert.notDeepEqual(await planPicture(page), away, "the deleted piece is gone from the 3-D view");
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "opening random bytes named plan.qzf or a .qln file keeps the plan and its unsaved changes and says why",
    async run(page, baseUrl) {
      const noise = Array.from({ length: 300 }, (_, i) => String.fromCharCode((i * 7919 + 13) % 251)).join("");
      const errors = await startWithHost(page, baseUrl, { "/home/user/plan.qzf": noise, "/home/user/old.qln": "QLN3" + noise });
      const canvas = await page.locator(".plan-view canvas").first().boundingBox();
      await dragFromQuickPick(page, STRAIGHT, { x: canvas.x + canvas.width / 2, y: canvas.y + canvas.height / 2 });
      const before = await probe(page);
      assert.deepEqual([before.modified, before.types.RefExt], [true, 1]);
      for (const [path, reason] of [
        ["/home/user/plan.qzf", /plan\.qzf: The file is no plan document/],
        ["/home/user/old.qln", /old\.qln: unsupported format/],
      ]) {
        await page.evaluate((p) => window.__fakeShell.dialogAnswers.open.push(p), path);
        await page.click(".toolbar-load");
        await page.click('.vukla-modal [data-result="NO"]');
        const toast = page.locator(".toast-error").last();
        await toast.waitFor();
        assert.match(await toast.textContent(), reason);
        const after = await probe(page);
        assert.deepEqual([after.stateHash, after.modified, after.fileName], [before.stateHash, true, before.fileName], `${path} left the plan as it was`);
      }
      assert.equal((await pieces(page)).length, 1);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "F1 opens the manual's index in the help window, a dialog's ? its own page; C starts drawing a circle; a quick-pick click starts laying track; the compass button drops a compass whose north handle turns north, taken back by Ctrl+Z",
    async run(page, baseUrl) {
      const errors = await startWithHost(page, baseUrl);
      const canvas = await page.locator(".plan-view canvas").first().boundingBox();
      await page.mouse.click(canvas.x + 200, canvas.y + 200);
      await page.keyboard.press("F1");
      await page.waitForFunction(() => window.__fakeShell.commandsCalled("open_help_window").length === 1);
      const [help] = await page.evaluate(() => window.__fakeShell.commandsCalled("open_help_window").map((c) => c.args));
      // The manual opens in the page's language: English here, or the default "de" when the translation
      // files missed their 1.2 s at start on a loaded machine (the page then shows its English fallback texts).
      const language = await page.evaluate(() => document.documentElement.lang);
      assert.ok(["en", "de"].includes(language), `page language ${language}`);
      assert.deepEqual([help.url, help.label], [`doc/${language}/index.html`, "help-manual"]);
      // A dialog's "?" opens its own manual page in the help window.
      await page.keyboard.press("Control+Comma");
      await page.click(".vukla-dialog-header-icon");
      await page.waitForFunction(() => window.__fakeShell.commandsCalled("open_help_window").length === 2);
      const dialogHelp = await page.evaluate(() => window.__fakeShell.commandsCalled("open_help_window")[1].args);
      assert.deepEqual([dialogHelp.url, dialogHelp.label], [`doc/${language}/settings-dialog.html`, "help-manual"]);
      await page.keyboard.press("Escape");
      await page.waitForSelector(".vukla-dialog", { state: "detached" });
      await page.mouse.click(canvas.x + 200, canvas.y + 200);
      await page.keyboard.press("c");
      assert.equal((await probe(page)).mode, "circle");
      await page.keyboard.press("Escape");
      assert.equal((await probe(page)).mode, "navigation");
      await page.click(`.quick-pick-cell[data-rail="${CURVE}"]`);
      assert.equal((await probe(page)).mode, "inserting_rails");
      await page.mouse.move(canvas.x + canvas.width / 2, canvas.y + canvas.height / 2, { steps: 4 });
      for (let i = 0; i < 3; i++) {
        await page.mouse.down();
        await page.mouse.up();
      }
      const laid = await pieces(page);
      assert.equal(laid.length, 3, "three clicks laid three curves");
      assert.equal(laid.flatMap((p) => p.connectors).filter((c) => c.joined !== undefined).length, 4, "joined end to end");
      await page.keyboard.press("Escape");
      await page.click(".vertical-left-toolbar .add-compass");
      const drop = { x: canvas.x + canvas.width * 0.25, y: canvas.y + canvas.height * 0.7 };
      await page.mouse.move(drop.x, drop.y, { steps: 4 });
      await page.mouse.down();
      await page.mouse.up();
      const compasses = () =>
        page.evaluate(() => {
          const { editor, view } = window.quarn.frame;
          const rect = view.pointer.canvas.getBoundingClientRect();
          return editor.model.elements
            .filter((e) => e.type === "Compass")
            .map((compass) => {
              const screen = editor.worldToScreen(editor.kinds.bounds(compass).center());
              return { x: rect.left + screen.x, y: rect.top + (view.pointer.canvas.height - screen.y) };
            });
        });
      const [dropped] = await compasses();
      assert.ok(dropped !== undefined && Math.hypot(dropped.x - drop.x, dropped.y - drop.y) < 60, `the compass button dropped a compass at the pointer (${JSON.stringify([dropped, drop])})`);
      // Insert > Scenery > Add compass… in the native menu: a second one.
      await page.evaluate(() => window.__fakeShell.clickMenu("add-compass"));
      await page.mouse.move(drop.x + 150, drop.y, { steps: 4 });
      await page.mouse.down();
      await page.mouse.up();
      assert.equal((await compasses()).length, 2, "Insert > Scenery > Add compass… dropped another");
      await page.keyboard.press("Escape");
      // A second click on a compass opens its editor; its handle, dragged to the right of the rose, turns north to 90°.
      const north = () => page.evaluate(() => Number(window.quarn.frame.editor.model.context.getPlanProperty("northAngle") ?? 0));
      const handle = () =>
        page.evaluate(() => {
          const { editor, view } = window.quarn.frame;
          const rect = view.pointer.canvas.getBoundingClientRect();
          const compass = editor.model.elements.find((e) => e.type === "Compass");
          const at = (p) => {
            const screen = editor.worldToScreen(compass.worldTransform(true).applyToPoint({ x: p.x, y: p.y, z: 0 }));
            return { x: rect.left + screen.x, y: rect.top + (view.pointer.canvas.height - screen.y) };
          };
          return { handle: at(compass.handlePosition()), centre: at(compass.roseCentre()) };
        });
      const northBefore = await north();
      const { handle: grip, centre } = await handle();
      await page.mouse.click(centre.x, centre.y);
      await page.waitForTimeout(600);
      await page.mouse.click(centre.x, centre.y);
      await page.waitForFunction(() => window.__quarn_state().mode === "compass-editor");
      const reach = Math.hypot(grip.x - centre.x, grip.y - centre.y);
      await page.mouse.move(grip.x, grip.y);
      await page.mouse.down();
      await page.mouse.move(centre.x + reach, centre.y, { steps: 8 });
      await page.mouse.up();
      assert.ok(Math.abs((await north()) - 90) < 1, `the north handle turned north to 90° (${await north()})`);
      const turned = await handle();
      assert.ok(Math.hypot(turned.handle.x - centre.x - reach, turned.handle.y - centre.y) < 3, "the handle follows the needle");
      await page.keyboard.press("Escape");
      await page.keyboard.press("Control+z");
      assert.equal(await north(), northBefore, "Ctrl+Z turns north back");
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "clicks lay twelve curves into a closed circle, grown on from the far end; switching the docking and target connector lays the circle backwards; the type keys choose the piece laid next",
    async run(page, baseUrl) {
      const errors = await startWithHost(page, baseUrl);
      const canvas = await page.locator(".plan-view canvas").first().boundingBox();
      await page.mouse.move(canvas.x + canvas.width / 2, canvas.y + canvas.height / 2);
      for (let i = 0; i < 8; i++) {
        await page.mouse.wheel(0, 100);
        await page.waitForTimeout(30);
      }
      await page.click(`.quick-pick-cell[data-rail="${CURVE}"]`);
      const click = async () => {
        await page.mouse.down();
        await page.mouse.up();
      };
      await page.mouse.move(canvas.x + canvas.width * 0.3, canvas.y + canvas.height * 0.7, { steps: 4 });
      for (let i = 0; i < 12; i++) await click();
      const forward = await pieces(page);
      assert.equal(forward.length, 12);
      assert.deepEqual(freeConnectors(forward), [], "the twelfth curve closed the circle");
      await page.mouse.move(canvas.x + canvas.width * 0.75, canvas.y + canvas.height * 0.3, { steps: 4 });
      await click();
      await page.keyboard.press("s");
      await page.keyboard.press("a");
      for (let i = 0; i < 11; i++) await click();
      const both = await pieces(page);
      assert.equal(both.length, 24);
      assert.deepEqual(freeConnectors(both), [], "the circle laid backwards closed too");
      const [first, second] = both.slice(12);
      assert.equal(second.connectors.find((c) => c.name === "c1").joined, first.id, "backwards: the next curve's end meets the first curve's start");

      // The type keys: 1 chooses the bar's first straight, w the next one of that kind, q the one before, 2 the curve last used.
      const straights = await page.$$eval(".quick-pick-cell[data-rail]", (cells) => cells.map((c) => c.dataset.rail).filter((rail) => rail.includes("Straight")));
      assert.ok(straights.length >= 2, straights.join(", "));
      await page.mouse.move(canvas.x + canvas.width * 0.5, canvas.y + canvas.height * 0.9, { steps: 4 });
      await page.keyboard.press("1");
      await page.keyboard.press("w");
      await click();
      await page.keyboard.press("q");
      await click();
      await page.keyboard.press("2");
      await click();
      assert.deepEqual((await pieces(page)).slice(24).map((p) => p.rail), [straights[1], straights[0], CURVE]);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "R turns the selected piece by 15° with Shift+Right, T moves it by arrow steps, by its anchor field and along its own axes, the chooser's buttons enter both modes; L puts it on a new layer and on none",
    async run(page, baseUrl) {
      const errors = await startWithHost(page, baseUrl);
      const canvas = await page.locator(".plan-view canvas").first().boundingBox();
      await dragFromQuickPick(page, STRAIGHT, { x: canvas.x + canvas.width / 2, y: canvas.y + canvas.height / 2 });
      const pose = () =>
        page.evaluate(() => {
          const piece = window.quarn.frame.editor.model.elements.find((e) => e.type === "RefExt");
          const [a, b] = [...piece.connectorPoses()].map(([, p]) => p.position);
          return { mid: { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 }, heading: (Math.atan2(b.y - a.y, b.x - a.x) * 180) / Math.PI };
        });
      const [a, b] = (await pieces(page))[0].connectors;
      await page.mouse.click((a.x + b.x) / 2, (a.y + b.y) / 2);
      const start = await pose();
      await page.keyboard.press("r");
      assert.equal((await probe(page)).mode, "rotation");
      await page.keyboard.press("Shift+ArrowRight");
      await page.keyboard.press("ArrowRight");
      const turned = await pose();
      assert.ok(Math.abs(turned.heading - start.heading - 16) < 1e-6, `turned by 16° (${start.heading} -> ${turned.heading})`);
      assert.ok(Math.hypot(turned.mid.x - start.mid.x, turned.mid.y - start.mid.y) < 1e-6, "about the centre of the selection");
      await page.keyboard.press("Escape");
      await page.keyboard.press("t");
      assert.equal((await probe(page)).mode, "translate");
      await page.keyboard.press("ArrowRight");
      await page.keyboard.press("Shift+ArrowUp");
      const moved = await pose();
      assert.ok(Math.abs(moved.mid.x - turned.mid.x - 1) < 1e-6 && Math.abs(moved.mid.y - turned.mid.y - 10) < 1e-6, `moved by (1, 10) (${JSON.stringify([turned.mid, moved.mid])})`);
      assert.ok(Math.abs(moved.heading - turned.heading) < 1e-6);
      const anchorX = Number(await page.inputValue(".translate-anchor-x"));
      assert.match(await page.textContent(".vector-input:has(.translate-delta-x)"), /Δx.*Δy.*Δz/, "the delta fields are labelled as deltas");
      await page.fill(".translate-anchor-x", String(anchorX + 100));
      await page.fill(".translate-delta-y", "5");
      await page.click('.transform-mode-button:text-is("Apply")');
      const anchored = await pose();
      assert.ok(Math.abs(anchored.mid.x - moved.mid.x - 100) < 1e-6 && Math.abs(anchored.mid.y - moved.mid.y - 5) < 1e-6, "the anchor field and the delta moved the piece by (100, 5) in one step");
      assert.ok(Math.abs(Number(await page.inputValue(".translate-anchor-x")) - anchorX - 100) < 1e-3, "the field shows the anchor where it went");
      assert.equal(await page.inputValue(".translate-delta-y"), "0.000", "the delta goes back to zero");
      // The anchor point selector: a click on the box centre, then the keys step to the box's left and right sides.
      const selector = await page.locator(".translate-anchor-selector").boundingBox();
      await page.mouse.click(selector.x + selector.width / 2, selector.y + selector.height / 2);
      await page.keyboard.press("ArrowLeft");
      const leftX = Number(await page.inputValue(".translate-anchor-x"));
      await page.keyboard.press("ArrowRight");
      await page.keyboard.press("ArrowRight");
      const rightX = Number(await page.inputValue(".translate-anchor-x"));
      assert.ok(rightX - leftX > 1 && Math.abs((leftX + rightX) / 2 - anchorX - 100) < 1e-3, `the box's sides lie about its centre (${leftX}, ${rightX})`);
      const kept = await pose();
      assert.ok(Math.abs(kept.mid.x - anchored.mid.x) < 1e-9 && Math.abs(kept.mid.y - anchored.mid.y) < 1e-9, "keys on the selector move the anchor, not the piece");
      await page.keyboard.press("ArrowLeft");
      // Apply with nothing changed moves nothing and takes the focus (and the arrow keys) from the selector.
      await page.click('.transform-mode-button:text-is("Apply")');
      await page.selectOption(".translate-axes", "own");
      await page.keyboard.press("Shift+ArrowRight");
      const along = await pose();
      const heading = (anchored.heading * Math.PI) / 180;
      assert.ok(Math.hypot(along.mid.x - anchored.mid.x - 10 * Math.cos(heading), along.mid.y - anchored.mid.y - 10 * Math.sin(heading)) < 1e-6, "moved 10 along the piece's own x axis");
      await page.keyboard.press("Escape");
      for (const [title, mode] of [["Rotate", "rotation"], ["Translate", "translate"]]) {
        await page.click(`.mode-chooser-button[title="${title}"]`);
        assert.equal((await probe(page)).mode, mode);
        await page.keyboard.press("Escape");
      }
      await page.keyboard.press("Control+z");
      await page.keyboard.press("Control+z");
      assert.ok(Math.abs((await pose()).mid.x - moved.mid.x) < 1e-6, "the own-axis step and the anchor move are one undo step each");
      await page.keyboard.press("Control+z");
      assert.ok(Math.abs((await pose()).mid.y - turned.mid.y) < 1e-6, "each step is one undo step");
      const layer = () => page.evaluate(() => window.quarn.frame.editor.model.elements.find((e) => e.type === "RefExt").layer ?? null);
      const before = await layer();
      const [c, d] = (await pieces(page))[0].connectors;
      await page.mouse.click((c.x + d.x) / 2, (c.y + d.y) / 2);
      await page.keyboard.press("l");
      await page.click(".set-layer-dialog .add-layer");
      await page.fill(".prompt-input", "Scenery");
      await page.keyboard.press("Enter");
      const added = await page.inputValue(".layer-choice");
      assert.ok(added !== "" && added !== before, `the new layer is chosen (${added})`);
      assert.match(await page.textContent(".layer-choice"), /Scenery/);
      await page.click('.vukla-modal [data-result="OK"]');
      assert.equal(await layer(), added);
      await page.keyboard.press("l");
      await page.selectOption(".layer-choice", "");
      await page.click('.vukla-modal [data-result="OK"]');
      assert.equal(await layer(), null);
      await page.keyboard.press("Control+z");
      assert.equal(await layer(), added, "setting the layer is one undo step");
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "Edit > Mirror horizontally and vertically turn the selected left turnout into its right twin, each in one undo step; Set name… offers the rail's name, never an internal one",
    async run(page, baseUrl) {
      // The page's own menu bar: in the plain browser (the desktop window has its native menu).
      const errors = await startPage(page, baseUrl);
      await page.waitForSelector(".quick-pick-cell");
      const canvas = await page.locator(".plan-view canvas").first().boundingBox();
      await dragFromQuickPick(page, TURNOUT, { x: canvas.x + canvas.width / 2, y: canvas.y + canvas.height / 2 });
      const [turnout] = await pieces(page);
      const [a, b] = turnout.connectors;
      const ends = (piece) => piece.connectors.map((c) => [Math.round(c.x), Math.round(c.y)]).sort((p, q) => p[0] - q[0] || p[1] - q[1]);
      for (const id of ["mirrorHorizontal", "mirrorVertical"]) {
        await page.mouse.click((2 * a.x + b.x) / 3, (2 * a.y + b.y) / 3);
        await page.click('.menu-bar-item[data-menu-id="edit"]');
        await page.click(`.popup-menu [data-id="${id}"]`);
        const [mirrored] = await pieces(page);
        assert.equal(mirrored.rail, "QH 2402 Turnout right 15°", `${id} put the twin in`);
        assert.notDeepEqual(ends(mirrored), ends(turnout), `${id} moved the diverging end`);
        await page.keyboard.press("Control+z");
        const [back] = await pieces(page);
        assert.deepEqual([back.rail, ends(back)], [TURNOUT, ends(turnout)], `Ctrl+Z took ${id} back`);
      }
      // The context menu holds the selection's entries: the piece is selected first.
      await page.mouse.click((2 * a.x + b.x) / 3, (2 * a.y + b.y) / 3);
      await page.mouse.click((2 * a.x + b.x) / 3, (2 * a.y + b.y) / 3, { button: "right" });
      await page.click('.popup-menu [data-id="set-name-context-menu"]');
      const dialog = page.locator(".vukla-modal").last();
      await dialog.locator(".prompt-input").waitFor();
      assert.equal(await dialog.locator(".prompt-input").getAttribute("placeholder"), TURNOUT);
      assert.doesNotMatch(await dialog.textContent(), /RefExt/);
      await page.fill(".prompt-input", "Yard entry");
      await page.keyboard.press("Enter");
      await page.waitForFunction(() => window.quarn.frame.editor.model.elements.find((e) => e.type === "RefExt")?.label === "Yard entry");
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "a double press on the ruler lays a guideline; a click on its marker opens the popup: exact offset, colour and delete",
    async run(page, baseUrl) {
      const errors = await startWithHost(page, baseUrl);
      const ruler = await page.locator(".ruler-horizontal").boundingBox();
      const guidelines = () =>
        page.evaluate(() => window.quarn.frame.editor.model.elements.filter((e) => e.type === "Guideline").map((e) => [e.getAttribute("offset"), e.getAttribute("color"), e.getAttribute("horizontal")]));
      const x = ruler.x + 300;
      const y = ruler.y + ruler.height * 0.75;
      await page.mouse.click(x, y);
      await page.mouse.move(x, y);
      await page.mouse.down();
      await page.mouse.move(x, y + 150, { steps: 5 });
      await page.mouse.up();
      const [laid] = await guidelines();
      assert.deepEqual([laid?.[1], laid?.[2]], ["ff0000", "false"], "a red guideline across the ruler");
      const openPopup = async () => {
        const offset = Number((await guidelines())[0][0]);
        const at = await page.evaluate((offset) => {
          const { editor } = window.quarn.frame;
          return editor.worldToScreen({ x: offset, y: 0, z: 0 }).x;
        }, offset);
        const canvas = await page.locator(".plan-view canvas").first().boundingBox();
        await page.mouse.click(canvas.x + at, y);
        await page.waitForSelector(".guideline-popup");
      };
      await openPopup();
      assert.notEqual(await page.$eval(".guideline-popup", (e) => getComputedStyle(e).backgroundColor), "rgba(0, 0, 0, 0)");
      await page.fill(".guideline-offset", "123.5");
      await page.keyboard.press("Enter");
      assert.equal(await page.locator(".guideline-popup").count(), 0);
      assert.equal((await guidelines())[0][0], "123.5");
      await openPopup();
      await page.fill(".guideline-color", "#0000ff");
      assert.deepEqual((await guidelines())[0].slice(0, 2), ["123.5", "0000ff"]);
      await openPopup();
      await page.click(".guideline-delete");
      assert.deepEqual(await guidelines(), []);
      await page.keyboard.press("Control+z");
      assert.equal((await guidelines()).length, 1, "the delete is one undo step");
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "the quick-pick search narrows the bar, Enter makes the first match the insert template, and a search without match empties it",
    async run(page, baseUrl) {
      await startWithHost(page, baseUrl);
      await page.fill(".track-search", "R360");
      const shown = await page.$$eval(".quick-pick-cell", (cells) => cells.map((c) => c.dataset.rail));
      assert.deepEqual(shown, ["QH 2302 Curve R1 15°", "QH 2301 Curve R1 30°", "QH 2411 Curved turnout left", "QH 2412 Curved turnout right"]);
      await page.press(".track-search", "Enter");
      assert.equal(await page.inputValue(".track-search"), "");
      assert.deepEqual(await page.evaluate(() => window.quarn.frame.insertTemplate()), { moduleName: "Quillmore H0", railName: "QH 2302 Curve R1 15°" });
      await page.fill(".track-search", "no such piece");
      assert.equal(await page.locator(".quick-pick-cell").count(), 0);
      await page.press(".track-search", "Enter");
      assert.equal(await page.inputValue(".track-search"), "no such piece");
      await page.press(".track-search", "Escape");
      assert.ok((await page.locator(".quick-pick-cell").count()) > 10);
    },
  },
  {
    name: "the window width hides the panels at 340 px and brings them back at 1000 px; the left handle steps through its states",
    async run(page, baseUrl) {
      await startWithHost(page, baseUrl);
      const shown = () =>
        page.evaluate(() => ({
          left: !document.querySelector(".left-tool-panel").hidden,
          tools: !document.querySelector(".left-tools").hidden,
          right: !document.querySelector(".right-tool-panel").hidden,
        }));
      await page.setViewportSize({ width: 340, height: 700 });
      await page.waitForFunction(() => document.querySelector(".left-tool-panel").hidden);
      assert.deepEqual(await shown(), { left: false, tools: false, right: false });
      await page.setViewportSize({ width: 1000, height: 700 });
      await page.waitForFunction(() => !document.querySelector(".left-tool-panel").hidden);
      assert.deepEqual(await shown(), { left: true, tools: true, right: true });
      const hints = [];
      for (let i = 0; i < 4; i++) {
        hints.push(await page.getAttribute(".expand-handle.right", "title"));
        await page.click(".expand-handle.right");
      }
      assert.deepEqual(hints, ["Collapse to small toolbar", "Hide toolbar", "Show small toolbar", "Show big toolbar"]);
      assert.deepEqual(await shown(), { left: true, tools: true, right: true });
    },
  },
  {
    name: "a group holding a chassis, right-clicked in the plan and the 3-D view, is saved to my vehicles under a typed name and listed in the train tab as text",
    async run(page, baseUrl) {
      const path = "/home/user/plans/coach.qzf";
      const plan =
        '<?xml version="1.0" encoding="UTF-8"?><Plan version="5"><Group id="10" label="My coach"><SolidPrimitive id="2" kind="box"><parameters>' +
        '<f id="sizeX" value="14000"/><f id="sizeY" value="2800"/><f id="sizeZ" value="3000"/></parameters></SolidPrimitive>' +
        '<Chassis id="3" kind="chassis"><parameters><f id="length" value="14000"/></parameters></Chassis></Group></Plan>';
      const errors = await startWithHost(page, baseUrl, { [path]: plan });
      await page.evaluate((p) => window.__fakeShell.dialogAnswers.open.push(p), path);
      await page.click(".toolbar-load");
      await page.waitForFunction(() => document.title.includes("coach"));
      assert.equal(await page.locator(".train-tab").isHidden(), true, "no vehicles of the user's yet");
      const group = () => screenPointOf(page, "10");
      // The plan opens in the 3-D view: the vehicle clicked, then right-clicked.
      let at = await group();
      await page.mouse.click(at.x, at.y);
      await page.mouse.click(at.x, at.y, { button: "right" });
      await page.click('.popup-menu [data-id="save-vehicle"]');
      const input = page.locator(".vukla-dialog input.prompt-input");
      assert.equal(await input.inputValue(), "My coach", "the group's label is proposed");
      const ok = page.locator('.vukla-dialog button[data-result="OK"]');
      for (const refused of ["   ", "quarn.coach"]) {
        await input.fill("");
        await page.keyboard.type(refused);
        assert.equal(await ok.isDisabled(), true, `"${refused}" is refused`);
      }
      await input.fill("");
      await page.keyboard.type("  Red <b>coach</b> ");
      await ok.click();
      await page.locator(".vehicle-list-entry").first().waitFor();
      const listed = await page.evaluate(() => [...document.querySelectorAll(".train-repository-list .vehicle-list-entry")].map((e) => [e.textContent, e.children.length]));
      assert.deepEqual(listed, [["Red <b>coach</b>", 0]], "the trimmed name is listed as text");
      assert.equal(await page.evaluate(() => window.quarn.frame.editor.model.find("3").getAttribute("vehicle")), "Red <b>coach</b>");
      // Renamed, the group differs from the saved vehicle: the menu offers updating it, its name shown as text.
      await page.mouse.click(at.x, at.y, { button: "right" });
      await page.click('.popup-menu [data-id="rename-context-menu"]');
      await input.fill("Renamed coach");
      await ok.click();
      await page.mouse.click(at.x, at.y, { button: "right" });
      const update = page.locator('.popup-menu [data-id="update-vehicle"]');
      assert.equal((await update.textContent()).trim(), 'Update "Red <b>coach</b>"');
      assert.equal(await update.locator("b").count(), 0, "the name is no markup");
      await update.click();
      await page.waitForTimeout(200);
      // In the plan view the saved, unchanged vehicle offers saving a copy under a proposed new name.
      await page.click('[class~="2d-button"]');
      await page.waitForTimeout(300);
      at = await group();
      // Still selected: a second left click on it would open the parts editor of the group.
      await page.mouse.click(at.x, at.y, { button: "right" });
      const titles = await page.locator(".popup-menu [data-id]").evaluateAll((entries) => entries.map((e) => e.getAttribute("data-id")));
      assert.ok(titles.includes("save-vehicle-as-new") && !titles.includes("update-vehicle") && !titles.includes("save-vehicle"), titles.join(","));
      await page.click('.popup-menu [data-id="save-vehicle-as-new"]');
      assert.equal(await input.inputValue(), "Red <b>coach</b> 2");
      await ok.click();
      await page.waitForFunction(() => document.querySelectorAll(".vehicle-list-entry").length === 2);
      assert.deepEqual(await page.locator(".vehicle-list-entry").allTextContents(), ["Red <b>coach</b>", "Red <b>coach</b> 2"]);
      assert.deepEqual(errors, []);
    },
  },
];
