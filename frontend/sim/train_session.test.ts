import { describe, expect, it, vi } from "vitest";
import { Ray } from "../platform/core/geometry3";
import { Vec3 } from "../platform/core/vec3";
import { PlanElement } from "../document/elements/plan_element";
import { addTrain } from "../document/plan/trains_container";
import { readDocumentText } from "../document/syntax/layout_reader";
import { UserVehicles } from "./vehicles/user_vehicles";
import { lampPlaces } from "./vehicles/chassis";
import { lampColour } from "./trains/joints_and_lamps";
import { shippedVehicle } from "./vehicles/vehicle_definitions";
import { PlanModel } from "../document/plan/plan_model";
import { joinFreeEnds } from "../track/placed/joining";
import { RefExt } from "../track/placed/ref_ext";
import { H0, loadedH0, STRAIGHT } from "../track/testing/h0_fixture";
import { TrackPlan } from "../track/testing/shipped_library";
import { TrainSession } from "./train_session";
import { TrackAnnotation } from "../track/drawing/track_annotation";
import { TrackSide } from "./track/track_side";
import { pathOn } from "./track/track_paths";
import { definitionRegistry, rollingStockBytes } from "./testing/rolling_stock";
import { readRollingStock } from "./vehicles/rolling_stock";
import type { VehicleDefinition } from "./vehicles/vehicle_definitions";
import type { RunningTrain } from "./trains/running_train";
import { turnout } from "./testing/track_fixtures";
import { readPlanDocumentForTest, writeModel } from "./testing/plan_round_trip";
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";

async function planWithOval(): Promise<{ model: PlanModel; pieces: RefExt[] }> {
  const { modules, curve30 } = await loadedH0();
  const layout = new TrackPlan(modules);
  let last = layout.place(H0, STRAIGHT);
  for (const rail of [STRAIGHT, ...Array(6).fill(curve30), STRAIGHT, STRAIGHT, ...Array(6).fill(curve30)] as string[]) last = layout.attach(H0, rail, last, "c1");
  joinFreeEnds(layout.pieces, layout.pieces, { amongThemselves: true });
  const model = new PlanModel({ data: new Map([["modules", modules]]) });
  model.add(layout.pieces);
  return { model, pieces: model.elements.filter((e): e is RefExt => e instanceof RefExt) };
}

describe("the trains of a plan", () => {
  it("recomposes a train in one undo step: kept wagons keep their vehicles, a turned one runs reversed, the head stays put; duplicate keys change nothing", async () => {
    const { model, pieces } = await planWithOval();
    const session = new TrainSession(model);
    session.placeOn([pieces[1]!]);
    const running = session.trains[0]!;
    const [loco, coach] = running.vehicles;
    const head = running.headPlace();
    const wagons = (t: PlanElement) => (t.children ?? []).map((w) => `${w.getAttribute("key")}:${w.getAttribute("bodyRef")}${w.getAttribute("reversed") === "1" ? "~" : ""}`);
    const element = () => model.find(running.elementId!)!;
    const before = wagons(element());
    expect(session.recompose(running, [{ key: "w1", definitionKey: "quarn.tankLocomotive", reversed: false }, { key: "w1", definitionKey: "quarn.coach", reversed: false }])).toBe(false);
    const changed = [
      { key: "w2", definitionKey: "quarn.coach", reversed: true },
      { key: "w1", definitionKey: "quarn.tankLocomotive", reversed: false },
      { key: "w4", definitionKey: "quarn.freightWagon", reversed: false },
    ];
    expect(session.recompose(running, changed)).toBe(true);
    expect(running.vehicles[0]).toBe(coach);
    expect(running.vehicles[1]).toBe(loco);
    expect(running.vehicles.map((v) => v.reversed)).toEqual([true, false, false]);
    expect(running.headPlace()).toEqual(head);
    expect(running.isDerailed()).toBe(false);
    expect(wagons(element())).toEqual(["w2:quarn.coach~", "w1:quarn.tankLocomotive", "w4:quarn.freightWagon"]);
    model.undo();
    expect(wagons(model.elements.flatMap((e) => e.children ?? []).find((t) => t.type === "Train")!)).toEqual(before);
    expect(session.trains[0]!.vehicles.map((v) => v.wagonKey)).toEqual(["w1", "w2", "w3"]);
  });

  it("after a track edit, its undo and its redo the track-side lookups are those made from nothing", async () => {
    const { model, pieces } = await planWithOval();
    const markers = [
      ["speedLimit", pieces[1]!, "c0,c1,20", "fast"],
      ["speedLimit", pieces[10]!, "c1,c0,40", "fast"],
      ["block", pieces[4]!, "c0,c1,10", "b1"],
      ["block", pieces[14]!, "c0,c1,10", "b2"],
    ].map(([kind, piece, address, region]) => {
      const marker = new TrackAnnotation();
      marker.kind = kind as string;
      marker.ensureDefaults();
      marker.parameters.set("regionId", "s", region as string);
      marker.setAnchor((piece as RefExt).id, address as string);
      return marker;
    });
    model.add(markers);
    const session = new TrainSession(model);
    const lookups = (side: TrackSide) => ({
      blocks: side.blocks().map((block) => [block.name, [...block.intervals].sort((a, b) => a[0].localeCompare(b[0]))]),
      limits: model.elements.flatMap((piece) =>
        piece instanceof RefExt ? piece.placedRoutes().flatMap((route) => [5, route.polyline.length / 2].map((s) => side.speedLimitsHere(pathOn(piece, route.from, route.to)!, s).map((limit) => limit.kmh))) : [],
      ),
    });
    const fresh = () => lookups(new TrackSide(() => model.allElements(), (id) => model.find(id)));
    const start = lookups(session.trackSide);
    expect(start).toEqual(fresh());
    model.delete([pieces[7]!]);
    const cut = lookups(session.trackSide);
    expect(cut).toEqual(fresh());
    expect(cut).not.toEqual(start);
    model.undo();
    expect(lookups(session.trackSide)).toEqual(start);
    model.redo();
    expect(lookups(session.trackSide)).toEqual(cut);
    expect(cut).toEqual(fresh());
  });

  it("tells the follow camera the tunnel a placed train stands in, sized at the plan's scale, and the size a marker's edit gives it", async () => {
    const { model, pieces } = await planWithOval();
    model.properties().set("scale", "f", 160);
    const markers = [
      [pieces[1]!, "c0,c1,20"],
      [pieces[2]!, "c1,c0,0"],
    ].map(([piece, address]) => {
      const marker = new TrackAnnotation();
      marker.kind = "tunnel";
      marker.ensureDefaults();
      for (const [name, value] of Object.entries({ innerWidth: 4500, wallThickness: 500, height: 6000 })) marker.parameters.set(name, "f", value);
      marker.setAnchor((piece as RefExt).id, address as string);
      return marker;
    });
    model.add(markers);
    const session = new TrainSession(model);
    const train = session.placeOn([pieces[1]!]) as RunningTrain;
    const tunnel = train.tunnel()!;
    expect(tunnel.size).toBeCloseTo(6500 / 160, 9);
    expect(tunnel.exit.position.distance(pieces[2]!.connectorPose("c1")!.position)).toBeLessThan(1e-6);
    const higher = markers[0]!.clone() as TrackAnnotation;
    higher.parameters.set("height", "f", 9000);
    model.replace(markers[0]!.id, higher);
    expect(train.tunnel()!.size).toBeCloseTo(9500 / 160, 9);
  });

  it("puts a train on a selected piece as one undo step, starts it, and loses it again on undo", async () => {
    const { model, pieces } = await planWithOval();
    const session = new TrainSession(model);
    expect(session.placeOn([])).toBe("no-track-selected");
    const train = session.placeOn([pieces[1]!]);
    expect(typeof train).toBe("object");
    expect(session.trains).toHaveLength(1);
    const running = session.trains[0]!;
    expect(running.vehicles.map((v) => v.definitionKey)).toEqual(["quarn.tankLocomotive", "quarn.coach", "quarn.coach"]);
    expect(running.placed).toBe(true);
    session.startOrStop();
    expect(running.speed).toBeCloseTo(60 / 3.6 / (1435 / 16.5), 6);
    const start = running.followers[0]!.position.pose.position;
    for (let i = 0; i < 50; i++) session.step(20);
    expect(running.followers[0]!.position.pose.position.distance(start)).toBeGreaterThan(150);
    session.startOrStop();
    expect(running.speed).toBe(0);
    model.undo();
    model.undo();
    model.undo();
    expect(session.trains).toHaveLength(0);
  });

  it("keeps wagon order, keys, turn flags and the head's place through saving and reopening", async () => {
    const { model, pieces } = await planWithOval();
    const session = new TrainSession(model);
    session.placeOn([pieces[3]!]);
    session.placeOn([pieces[12]!]);
    const errors = vi.spyOn(console, "error").mockImplementation(() => undefined);
    session.turnAround();
    session.turnAround();
    session.turnAround();
    // Stored back three times: every wagon keeps its id, none is renamed as a duplicate.
    expect(errors.mock.calls).toEqual([]);
    errors.mockRestore();
    const wagonIds = model.allElements().filter((e) => e.type === "Wagon").map((e) => e.id);
    expect(wagonIds.every((id) => id !== "") && new Set(wagonIds).size === wagonIds.length).toBe(true);
    const before = session.trains.map((t) => ({ name: t.name, keys: t.vehicles.map((v) => `${v.wagonKey}${v.reversed ? "~" : ""}`), head: t.headPlace() }));
    const reopened = readPlanDocumentForTest(writeModel(model), model);
    const again = new TrainSession(reopened);
    const after = again.trains.map((t) => ({ name: t.name, keys: t.vehicles.map((v) => `${v.wagonKey}${v.reversed ? "~" : ""}`), head: t.headPlace() }));
    expect(after.map((t) => t.keys)).toEqual(before.map((t) => t.keys));
    expect(after[1]!.keys[0]).toMatch(/~$/);
    expect(after.map((t) => [t.name, t.head?.elementId, t.head?.from, t.head?.to])).toEqual(before.map((t) => [t.name, t.head?.elementId, t.head?.from, t.head?.to]));
    after.forEach((t, i) => expect(t.head!.distance).toBeCloseTo(before[i]!.head!.distance, 3));
  });

  it("uncouples a standing train where a click from above hits a coupling end, as one undo step; not at the train's ends, nor while it moves", async () => {
    const { model, pieces } = await planWithOval();
    const session = new TrainSession(model);
    session.placeOn([pieces[1]!]);
    const train = session.trains[0]!;
    const downOnto = (vehicle: number, along: number) => {
      const { position, direction } = train.vehicles[vehicle]!.pose;
      return new Ray(position.addScaled(direction, along * train.vehicles[vehicle]!.length).add(new Vec3(0, 0, 500)), new Vec3(0, 0, -1));
    };
    const elements = () => model.elements.find((e) => e.type === "Trains")!.children!.map((t) => [t.getAttribute("trainName"), (t.children ?? []).map((w) => w.getAttribute("key"))]);
    expect(session.uncoupleAt(downOnto(0, 0.4))).toBe(false);
    expect(session.uncoupleAt(downOnto(2, -0.4))).toBe(false);
    train.speed = 0.1;
    expect(session.uncoupleAt(downOnto(1, -0.3))).toBe(false);
    train.speed = 0;
    expect(session.uncoupleAt(downOnto(1, -0.3))).toBe(true);
    expect(elements()).toEqual([["Train 1", ["w1", "w2"]], ["Train 1 1", ["w3"]]]);
    expect(session.trains.map((t) => t.vehicles.length)).toEqual([2, 1]);
    const rear = session.trains[1]!;
    expect(rear.isDerailed()).toBe(false);
    expect(rear.vehicles[0]!.pose.position.distance(train.vehicles[1]!.pose.position)).toBeLessThan(train.vehicles[1]!.length + 5);
    model.undo();
    expect(elements()).toEqual([["Train 1", ["w1", "w2", "w3"]]]);
  });

  it("puts a derailed train back at its start on the track, and turns a derailed train round there, each one undo step", async () => {
    const { model, pieces } = await planWithOval();
    const session = new TrainSession(model);
    const train = session.placeOn([pieces[3]!]) as RunningTrain;
    session.startOrStop();
    const start = train.headPlace()!;
    for (let i = 0; i < 20; i++) session.step(20);
    train.derailCompletely();
    expect([train.isDerailed(), train.headPlace()]).toEqual([true, undefined]);
    const steps = () => model.history.length;
    let before = steps();
    expect(session.respawn()).toBe(train);
    expect([train.isDerailed(), train.speed, steps()]).toEqual([false, 0, before + 1]);
    expect(train.headPlace()!.elementId).toBe(start.elementId);
    expect(train.headPlace()!.distance).toBeCloseTo(start.distance, 6);
    // Derailed again, turned round: on the track at its start, facing the other way.
    train.derailCompletely();
    before = steps();
    expect(session.turnAround()).toBe(train);
    expect([train.isDerailed(), train.speed, steps()]).toEqual([false, 0, before + 1]);
    const head = train.headPlace()!;
    expect([head.from, head.to]).not.toEqual([start.from, start.to]);
    // Without a train there is nothing to put back.
    expect(new TrainSession(new PlanModel()).respawn()).toBe("no-train");
  });

  it("puts a train of a vehicle on the track piece nearest to a point; none without track", async () => {
    const { model, pieces } = await planWithOval();
    const session = new TrainSession(model);
    const target = pieces[9]!;
    const near = target.worldTransform(true).applyToPoint(new Vec3(1, 2, 0));
    const train = session.placeNear(near, ["quarn.freightWagon"]) as RunningTrain;
    expect([train.headPlace()?.elementId, train.vehicles.map((v) => v.definitionKey)]).toEqual([target.id, ["quarn.freightWagon"]]);
    expect(new TrainSession(new PlanModel()).placeNear(near, ["quarn.coach"])).toBe("no-track");
  });

  it("switches the next switch ahead of the train as one undo step", async () => {
    const fixture = await turnout();
    const model = new PlanModel({ data: fixture.plan.context.data });
    model.add(fixture.pieces);
    const session = new TrainSession(model);
    session.placeOn([model.find(fixture.lead.id)!]);
    expect(session.trains[0]!.nextSwitch?.pieceId).toBe(fixture.turnout.id);
    const piece = model.find(fixture.turnout.id) as RefExt;
    const before = piece.settingName ?? "s0";
    session.switchAhead(() => undefined);
    expect(piece.settingName).not.toBe(before);
    model.undo();
    expect((model.find(fixture.turnout.id) as RefExt).settingName ?? "s0").toBe(before);
  });

  it("couples the two trains of the example plan when the moving one reaches the standing one, stores one Train, and moves the cab camera to it", async () => {
    const { model } = await planWithOval();
    const bytes = new Uint8Array(readFileSync(fileURLToPath(new URL("../assets/examples/trains_meeting.qzf", import.meta.url))));
    const example = readPlanDocumentForTest(bytes, model);
    const container = example.elements.find((e) => e.type === "Trains")!;
    const local = container.children!.find((t) => t.getAttribute("trainName") === "Local")!;
    container.setAttribute("cameraElement", local.id);
    container.setAttribute("cameraCar", "1");
    const session = new TrainSession(example);
    expect(session.trains.map((t) => [t.name, t.speed])).toEqual([["Goods", 0], ["Local", 0.05]]);
    for (let i = 0; i < 300 && session.trains.length > 1; i++) session.step(20);
    expect(session.trains).toHaveLength(1);
    const [train] = session.trains;
    expect(train!.isDerailed()).toBe(false);
    // The lamps of the locomotive now in the middle are dark; it is joined to the wagon ahead.
    const middle = train!.vehicles[3]!;
    expect(new Set(lampPlaces(middle.definition.chassis).map((p) => lampColour(middle, p)))).toEqual(new Set(["dark"]));
    expect(middle.frontJoint).toBeDefined();
    const stored = example.elements.find((e) => e.type === "Trains")!.children!;
    expect(stored.map((t) => [t.getAttribute("trainName"), (t.children ?? []).map((w) => w.getAttribute("key"))])).toEqual([["Goods", ["w1", "w2", "w3", "w4", "w5"]]]);
    // The cab camera rode the absorbed train and follows to the surviving one.
    const trains = example.elements.find((e) => e.type === "Trains")!;
    expect([trains.getAttribute("cameraElement"), trains.getAttribute("cameraCar")]).toEqual([stored[0]!.id, "-1"]);
  });

  it("runs a wagon naming a user vehicle as a placeholder until the user's vehicles are loaded, then as that vehicle", async () => {
    const { model, pieces } = await planWithOval();
    const vehicles = new UserVehicles(null);
    const session = new TrainSession(model, (key) => shippedVehicle(key) ?? vehicles.definition(key));
    const train = new PlanElement();
    train.type = "Train";
    for (const [name, value] of [["instance", pieces[1]!.id], ["from", "c0"], ["to", "c1"], ["into", "100"], ["speed", "0"]] as const) train.setAttribute(name, value);
    const wagon = new PlanElement();
    wagon.type = "Wagon";
    wagon.setAttribute("key", "k1");
    wagon.setAttribute("bodyRef", "Long one");
    train.children = [wagon];
    addTrain(model, train);
    expect(session.trains[0]!.vehicles.map((v) => [v.placeholder, v.wagonKey])).toEqual([[true, "k1"]]);
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    vehicles.onChange(() => session.definitionsChanged());
    await vehicles.save(readDocumentText('<RepObject id="Long one"><Chassis><parameters><f id="length" value="28700"/></parameters></Chassis></RepObject>')!);
    const [vehicle] = session.trains[0]!.vehicles;
    expect([vehicle!.placeholder, vehicle!.wagonKey, vehicle!.length]).toEqual([false, "k1", 28700 * (16.5 / 1435)]);
    expect(session.trains[0]!.followers[0]!.position.path?.elementId).toBe(pieces[1]!.id);
  });

  it("rebuilds the shipped vehicles of standing trains from their library once it is loaded, where they stand", async () => {
    const { model, pieces } = await planWithOval();
    let library = new Map<string, VehicleDefinition>();
    const session = new TrainSession(model, (key) => library.get(key) ?? shippedVehicle(key));
    const train = session.placeOn([pieces[3]!]) as RunningTrain;
    const head = train.headPlace()!;
    expect(train.vehicles.every((v) => v.definition.bodyMeshes === undefined)).toBe(true);
    library = readRollingStock(rollingStockBytes(), definitionRegistry());
    session.definitionsChanged();
    const [again] = session.trains;
    expect(again!.vehicles.map((v) => [v.wagonKey, v.definition === library.get(v.definitionKey)])).toEqual(train.vehicles.map((v) => [v.wagonKey, true]));
    expect(again!.headPlace()!.distance).toBeCloseTo(head.distance, 6);
    // Nothing changed since: nothing is rebuilt.
    const vehicles = again!.vehicles;
    session.definitionsChanged();
    expect(session.trains[0]!.vehicles.every((v, i) => v === vehicles[i])).toBe(true);
  });
});
