import { describe, expect, it } from "vitest";
import { KeptParametricElement } from "../../document/elements/element_types";
import { ConditionState } from "../../document/links/conditions";
import { TrackAnnotation } from "../../track/drawing/track_annotation";
import type { PlanElement } from "../../document/elements/plan_element";
import { deadEnd, place, run, trainOf } from "../testing/track_fixtures";
import { TrainBlocks } from "../trains/train_blocks";
import { TrainManager } from "../trains/train_manager";
import { SIGNAL_TYPE, TRACK_ANCHOR } from "./signals";
import { TrackSide } from "./track_side";
import { pathOn } from "./track_paths";

let nextId = 500;
function signal(pieceId: string, address: string, clearWhen: string): KeptParametricElement {
  const element = new KeptParametricElement();
  element.type = SIGNAL_TYPE;
  element.id = String(nextId++);
  element.parameters.set(TRACK_ANCHOR, "linkedPose", { pose: undefined, elementId: pieceId, linkId: address });
  element.parameters.set("clearWhen", "s", clearWhen);
  return element;
}

function blockMarker(pieceId: string, address: string, region: string): TrackAnnotation {
  const marker = new TrackAnnotation();
  marker.id = String(nextId++);
  marker.kind = "block";
  marker.ensureDefaults();
  marker.parameters.set("regionId", "s", region);
  marker.setAnchor(pieceId, address);
  return marker;
}

describe("signals ahead", () => {
  it.each([
    ["c0,c1,100", "!b1", true],
    ["c1,c0,100", "!b1", false],
    ["c0,c1,100", "", false],
    ["c0,c1,100", "b1 &&", true],
    ["c0,c1", "!b1", false],
  ])("a signal anchored at %s with clearWhen %j is found ahead: %s", async (address, clearWhen, found) => {
    const { plan, pieces } = await deadEnd(3);
    const conditions = new ConditionState();
    conditions.set("blocks", { b1: true });
    const side = new TrackSide(() => [signal(pieces[2]!.id, address, clearWhen)], plan.find, (c) => conditions.evaluate(c));
    const ahead = side.signalAhead(pathOn(pieces[0], "c0", "c1")!, 30);
    expect(ahead !== undefined).toBe(found);
    if (found) expect(ahead!.distance).toBeCloseTo(2 * 230 + 100 - 30, 6);
  });

  it("stops a train before a signal whose block is occupied and lets it go on when the block is free", async () => {
    const { plan, pieces } = await deadEnd(8);
    const conditions = new ConditionState();
    const markers: PlanElement[] = [signal(pieces[3]!.id, "c0,c1,100", "!b1"), blockMarker(pieces[6]!.id, "c0,c1,10", "b1"), blockMarker(pieces[7]!.id, "c1,c0,10", "b1")];
    const find = (id: string) => markers.find((m) => m.id === id) ?? plan.find(id);
    const side = new TrackSide(() => markers, find, (c) => conditions.evaluate(c));
    const train = trainOf(plan, ["quarn.tankLocomotive"], "A");
    const other = trainOf(plan, ["quarn.freightWagon"], "B");
    train.trackSide = side;
    train.rerail(place(pieces[1]!, 100));
    other.rerail(place(pieces[6]!, 200));
    const blocks = new TrainBlocks(side, () => [train, other]);
    expect(blocks.blocks()).toEqual([{ name: "b1", occupied: true }]);
    conditions.set("blocks", new Map(blocks.blocks().map((b) => [b.name, b.occupied])));
    train.speed = 0.2;
    run(train, 200);
    const head = train.followers[0]!.position;
    expect(head.path!.elementId).toBe(pieces[3]!.id);
    expect(100 - head.s).toBeGreaterThan(15);
    expect(100 - head.s).toBeLessThan(40);
    expect(train.isDerailed()).toBe(false);
    other.rerail(place(pieces[2]!, 10, "c1", "c0"));
    conditions.set("blocks", new Map(new TrainBlocks(side, () => [other]).blocks().map((b) => [b.name, b.occupied])));
    run(train, 20);
    expect(train.followers[0]!.position.s).toBeGreaterThan(110);
  });

  it("lets a train in drive mode free run past a signal at danger and reports it once", async () => {
    const { plan, pieces } = await deadEnd(4);
    const conditions = new ConditionState();
    const side = new TrackSide(() => [signal(pieces[1]!.id, "c0,c1,100", "never")], plan.find, (c) => conditions.evaluate(c));
    const train = trainOf(plan, ["quarn.freightWagon"]);
    train.trackSide = side;
    train.driveMode = "free";
    train.rerail(place(pieces[0]!, 150));
    train.speed = 0.3;
    const manager = new TrainManager();
    manager.trains = [train];
    const notices: string[] = [];
    manager.onNotice = (notice) => notices.push(notice);
    for (let i = 0; i < 60; i++) manager.step(20);
    expect(train.followers[0]!.position.path!.elementId).toBe(pieces[2]!.id);
    expect(notices).toEqual(["signal-passed"]);
  });
});
