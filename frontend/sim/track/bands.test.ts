import { describe, expect, it } from "vitest";
import { TrackAnnotation } from "../../track/drawing/track_annotation";
import type { PlanElement } from "../../document/elements/plan_element";
import { deadEnd, oval, place, run, trainOf, turnout } from "../testing/track_fixtures";
import { bandIntervals, bands, BandTrack } from "./bands";
import { lookAhead } from "./look_ahead";
import { routeKey, sortedPosition } from "./route_keys";
import { pathOn, reversedPath } from "./track_paths";
import { handleLength } from "../../track/placed/route_handle";
import { modelSpeed, TrackSide } from "./track_side";
import { TrainManager } from "../trains/train_manager";
import type { RefExt } from "../../track/placed/ref_ext";
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";

let nextId = 100;
function marker(kind: "speedLimit" | "block", pieceId: string, address: string, extra: Record<string, number | boolean> = {}): TrackAnnotation {
  const annotation = new TrackAnnotation();
  annotation.id = String(nextId++);
  annotation.kind = kind;
  annotation.ensureDefaults();
  for (const [name, value] of Object.entries(extra)) annotation.parameters.set(name, typeof value === "boolean" ? "b" : "f", value as never);
  annotation.setAnchor(pieceId, address);
  return annotation;
}

function finder(base: (id: string) => PlanElement | undefined, markers: TrackAnnotation[]) {
  return (id: string) => markers.find((m) => m.id === id) ?? base(id);
}

describe("route keys", () => {
  it("names piece 12 with connectors b, a as 12|a~b and mirrors positions of a route whose first connector sorts last", () => {
    expect(routeKey("12", "b", "a")).toBe("12|a~b");
    expect(routeKey("12", "a", "b")).toBe("12|a~b");
    expect(sortedPosition("b", "a", 30, 100)).toBe(70);
    expect(sortedPosition("a", "b", 30, 100)).toBe(30);
  });
});

describe("bands", () => {
  it("closes a band between a marker and one facing back; the same way round leaves it open", async () => {
    const { plan, pieces } = await deadEnd(4);
    const [p1, , p3] = pieces as [typeof pieces[0], unknown, typeof pieces[0]];
    const start = marker("speedLimit", p1.id, "c0,c1,100");
    const back = marker("speedLimit", p3.id, "c1,c0,130");
    const closed = bands([start, back], "speedLimit", finder(plan.find, [start, back]));
    expect(closed).toHaveLength(1);
    expect(closed[0]!.closed).toBe(true);
    expect(closed[0]!.anchorIds).toEqual([start.id, back.id]);
    expect(closed[0]!.intervals.get(routeKey(p1.id, "c0", "c1"))).toEqual([{ min: 100, max: 230 }]);
    expect(closed[0]!.intervals.get(routeKey(p3.id, "c0", "c1"))).toEqual([{ min: 0, max: 100 }]);
    const same = marker("speedLimit", p3.id, "c0,c1,100");
    const open = bands([start, same], "speedLimit", finder(plan.find, [start, same]));
    expect(open.find((g) => g.anchorIds[0] === start.id)!.closed).toBe(false);
  });

  it("runs from a marker before a turnout into both branches, whatever its setting", async () => {
    const fixture = await turnout();
    const start = marker("speedLimit", fixture.lead.id, "c0,c1,100");
    const [group] = bands([start], "speedLimit", finder(fixture.plan.find, [start]));
    for (const branch of fixture.branches.values()) expect(group!.intervals.has(routeKey(branch.id, "c0", "c1"))).toBe(true);
    expect(group!.closed).toBe(false);
  });

  it("keeps the groups of a region whose markers stand and walks a moved marker's region again, as a fresh walk would", async () => {
    const { plan, pieces } = await deadEnd(5);
    const a = marker("speedLimit", pieces[0]!.id, "c0,c1,10");
    const b = marker("speedLimit", pieces[1]!.id, "c0,c1,10");
    b.parameters.set("regionId", "s", "other");
    const find = finder(plan.find, [a, b]);
    const track = new BandTrack(find);
    const first = bands([a, b], "speedLimit", find, track);
    b.setAnchor(pieces[2]!.id, "c0,c1,50");
    const second = bands([a, b], "speedLimit", find, track);
    expect(second[0]).toBe(first[0]);
    expect(second[1]).not.toBe(first[1]);
    expect(second).toEqual(bands([a, b], "speedLimit", find));
    expect(second[1]!.intervals.get(routeKey(pieces[2]!.id, "c0", "c1"))).toEqual([{ min: 50, max: 230 }]);
  });

  it("after an edit of the track walks again only the regions that went over the edited pieces, as a fresh walk would", async () => {
    const { plan, pieces } = await deadEnd(6);
    const near = marker("speedLimit", pieces[0]!.id, "c0,c1,10");
    const back = marker("speedLimit", pieces[1]!.id, "c1,c0,100");
    const far = marker("speedLimit", pieces[2]!.id, "c0,c1,10");
    far.parameters.set("regionId", "s", "far");
    const markers = [near, back, far];
    const find = finder(plan.find, markers);
    const track = new BandTrack(find);
    const first = bands(markers, "speedLimit", find, track);
    expect(first[1]!.intervals.has(routeKey(pieces[5]!.id, "c0", "c1"))).toBe(true);
    // The joint between the last two pieces taken apart.
    pieces[4]!.connections.set("c1", undefined);
    pieces[5]!.connections.set("c0", undefined);
    track.forget(new Set([pieces[4]!.id]));
    const second = bands(markers, "speedLimit", find, track);
    expect(second[0]).toBe(first[0]);
    expect(second[1]).not.toBe(first[1]);
    expect(second).toEqual(bands(markers, "speedLimit", find));
    expect(second[1]!.intervals.has(routeKey(pieces[5]!.id, "c0", "c1"))).toBe(false);
  });

  it.each([
    ["the joint between the last two pieces is taken apart", false, (pieces: RefExt[]) => (pieces[4]!.connections.set("c1", undefined), pieces[5]!.connections.set("c0", undefined))],
    ["the last piece becomes a longer track", false, (pieces: RefExt[]) => (pieces[5]!.railName = "QH 2901 Flexible track 690 mm")],
    ["the last piece is moved", false, (pieces: RefExt[]) => pieces[5]!.setPoseParts(new Pose(new Vec3(0, 500, 0)))],
    ["every piece is replaced by a copy, as an undo does", true, () => undefined],
  ])("after an edit of the track that names nothing, reads every piece again and walks again the regions over those that changed: %s", async (_what, copies, edit) => {
    const { plan, pieces } = await deadEnd(6);
    const near = marker("speedLimit", pieces[0]!.id, "c0,c1,10");
    const back = marker("speedLimit", pieces[1]!.id, "c1,c0,100");
    const far = marker("speedLimit", pieces[2]!.id, "c0,c1,10");
    far.parameters.set("regionId", "s", "far");
    const markers = [near, back, far];
    let current = (id: string) => plan.find(id);
    const find = finder((id) => current(id), markers);
    const track = new BandTrack(find);
    const first = bands(markers, "speedLimit", find, track);
    if (copies) {
      const byId = new Map(pieces.map((piece) => [piece.id, piece.clone()]));
      current = (id) => byId.get(id);
    } else edit(pieces);
    expect(track.recheck()).toBe(true);
    const second = bands(markers, "speedLimit", find, track);
    expect(second).toEqual(bands(markers, "speedLimit", find));
    expect(second[0]).toBe(first[0]);
    expect(second[1] === first[1]).toBe(copies);
  });

  it("after an edit of the track that names nothing and changed most pieces, is to be made anew", async () => {
    const { plan, pieces } = await deadEnd(4);
    const track = new BandTrack(plan.find);
    bands([marker("speedLimit", pieces[0]!.id, "c0,c1,10")], "speedLimit", plan.find, track);
    for (const piece of pieces.slice(0, 3)) piece.setPoseParts(new Pose(piece.position.add(new Vec3(0, 10, 0)), piece.direction, piece.up));
    expect(track.recheck()).toBe(false);
  });

  it("after the last two pieces went with a deleted group (named by the change, not they) walks the regions over them again", async () => {
    const { plan, pieces } = await deadEnd(6);
    const far = marker("speedLimit", pieces[2]!.id, "c0,c1,10");
    const gone = new Set([pieces[4]!.id, pieces[5]!.id]);
    let deleted = false;
    const find = (id: string) => (gone.has(id) && deleted ? undefined : finder(plan.find, [far])(id));
    const track = new BandTrack(find);
    bands([far], "speedLimit", find, track);
    deleted = true;
    pieces[3]!.connections.set("c1", undefined);
    track.forget(new Set(["group"]));
    const after = bands([far], "speedLimit", find, track);
    expect(after).toEqual(bands([far], "speedLimit", find));
    expect(after[0]!.intervals.has(routeKey(pieces[4]!.id, "c0", "c1"))).toBe(false);
  });

  it("goes once round a loop without branches, back to its marker's route, and again so after an edit of one piece of it", async () => {
    const { plan, pieces } = await oval();
    const start = marker("speedLimit", pieces[3]!.id, "c0,c1,20");
    const find = finder(plan.find, [start]);
    const track = new BandTrack(find);
    const expectRound = (groups: ReturnType<typeof bands>) => {
      expect(groups).toHaveLength(1);
      expect(groups[0]!.closed).toBe(true);
      expect(groups[0]!.intervals.size).toBe(pieces.length);
      expect(groups[0]!.intervals.get(routeKey(pieces[3]!.id, "c0", "c1"))).toEqual([{ min: 20, max: handleLength(pathOn(pieces[3], "c0", "c1")!) }]);
      expect(groups[0]!.intervals.get(routeKey(pieces[2]!.id, "c0", "c1"))).toEqual([{ min: 0, max: handleLength(pathOn(pieces[2], "c0", "c1")!) }]);
    };
    expectRound(bands([start], "speedLimit", find, track));
    track.forget(new Set([pieces[9]!.id]));
    const after = bands([start], "speedLimit", find, track);
    expectRound(after);
    expect(after).toEqual(bands([start], "speedLimit", find));
  });

  it("drops groups the pick gives nothing for", async () => {
    const { plan, pieces } = await deadEnd(2);
    const start = marker("speedLimit", pieces[0]!.id, "c0,c1,10");
    const groups = bands([start], "speedLimit", finder(plan.find, [start]));
    expect(bandIntervals(groups, () => undefined).isEmpty()).toBe(true);
    const carried = bandIntervals(groups, () => 7);
    const all = [...carried.keys()].flatMap((key) => carried.get(key));
    expect(all.length > 0 && all.every((i) => i.value === 7)).toBe(true);
  });
});

describe("look-ahead", () => {
  it("ends on a loop when it comes back to a route it visited", async () => {
    const { plan, pieces } = await oval();
    const visited: string[] = [];
    const found = lookAhead(pathOn(pieces[0], "c0", "c1")!, 0, 1e9, plan.find, (visit) => void visited.push(visit.path.elementId));
    expect(found).toBeUndefined();
    expect(visited).toHaveLength(pieces.length);
  });
});

describe("speed limits on the way", () => {
  it("an automatic train entering a mandated band speeds up at 0.15 per second towards the mandated speed", async () => {
    const { plan, pieces } = await deadEnd(6);
    const start = marker("speedLimit", pieces[0]!.id, "c0,c1,1", { speedKmh: 40, mandatedSpeed: true });
    const find = finder(plan.find, [start]);
    const train = trainOf(plan, ["quarn.freightWagon"]);
    train.trackSide = new TrackSide(() => [start], find);
    train.rerail(place(pieces[1]!, 150));
    run(train, 25);
    expect(train.automaticSpeed).toBeCloseTo(0.075, 3);
    run(train, 50);
    expect(train.automaticSpeed).toBeCloseTo(modelSpeed(40, train.prototypeFactor), 6);
    expect(train.speed).toBe(0);
  });

  it("past the end of a mandated band an automatic train slows at 0.15 per second, the user's speed untouched", async () => {
    const { plan, pieces } = await deadEnd(6);
    const start = marker("speedLimit", pieces[0]!.id, "c0,c1,1", { speedKmh: 40, mandatedSpeed: true });
    const end = marker("speedLimit", pieces[2]!.id, "c1,c0,130");
    const find = finder(plan.find, [start, end]);
    const side = new TrackSide(() => [start, end], find);
    const train = trainOf(plan, ["quarn.freightWagon"]);
    train.trackSide = side;
    train.rerail(place(pieces[0]!, 150));
    const inBand = () => {
      const lead = train.followers[0]!.position;
      return lead.path !== undefined && side.speedLimitsHere(lead.path, lead.s).length > 0;
    };
    for (let frames = 0; inBand() && frames < 2000; frames++) train.step(20);
    expect(inBand()).toBe(false);
    const left = train.automaticSpeed;
    expect(left).toBeCloseTo(modelSpeed(40, train.prototypeFactor), 6);
    run(train, 10);
    expect(train.automaticSpeed).toBeCloseTo(left - 10 * 0.15 * 0.02, 9);
    run(train, 100);
    expect([train.automaticSpeed, train.speed]).toEqual([0, 0]);
  });

  it("answers from anywhere on a route once its way ahead is known: the near end ahead of a band, never an end behind", async () => {
    const { plan, pieces } = await oval();
    const slow = marker("speedLimit", pieces[3]!.id, "c0,c1,100", { speedKmh: 20 });
    const side = new TrackSide(() => [slow], finder(plan.find, [slow]));
    const own = pathOn(pieces[3], "c0", "c1")!;
    const length = handleLength(own);
    const ahead = (path: typeof own, s: number) => side.speedLimitAhead(path, s, Infinity, 87)?.distance;
    // Asked in this order the first answer lays the route's list, the others read it.
    expect(ahead(own, 50)).toBeCloseTo(50, 6);
    expect(ahead(own, 150)).toBeCloseTo(length - 150, 6);
    expect(ahead(own, 100)).toBeCloseTo(0, 6);
    const before = pathOn(pieces[2], "c0", "c1")!;
    expect(ahead(before, 200)).toBeCloseTo(handleLength(before) - 200 + 100, 6);
    // Facing the other way both its ends on this route lie behind: the band ahead begins on the next route, 50 on.
    expect(ahead(reversedPath(own), length - 50)).toBeCloseTo(50, 6);
  });

  it("a train slows for a slower band ahead and keeps within the limit inside it", async () => {
    const { plan, pieces } = await deadEnd(8);
    const limit = marker("speedLimit", pieces[5]!.id, "c0,c1,0", { speedKmh: 20 });
    const find = finder(plan.find, [limit]);
    const train = trainOf(plan, ["quarn.freightWagon"]);
    const side = new TrackSide(() => [limit], find);
    train.trackSide = side;
    train.rerail(place(pieces[1]!, 100));
    train.speed = 0.3;
    const path = train.followers[0]!.position;
    expect(side.speedLimitAhead(path.path!, path.s, Infinity, train.prototypeFactor)!.distance).toBeCloseTo(4 * 230 - 100, 3);
    let frames = 0;
    while (train.followers[0]!.position.path!.elementId !== pieces[5]!.id && frames++ < 1000) run(train, 1);
    expect(train.appliedSpeed).toBeLessThanOrEqual(modelSpeed(20, train.prototypeFactor) * 1.1);
    run(train, 20);
    expect(train.appliedSpeed).toBeCloseTo(modelSpeed(20, train.prototypeFactor), 6);
    expect(train.speed).toBe(0.3);
  });

  it("a train driven freely into a slower band keeps its speed and is reported over the limit once, beyond 5 % over it only", async () => {
    const { plan, pieces } = await deadEnd(8);
    const limit = marker("speedLimit", pieces[3]!.id, "c0,c1,0", { speedKmh: 20 });
    const find = finder(plan.find, [limit]);
    const side = new TrackSide(() => [limit], find);
    const reported = (speedFactor: number) => {
      const train = trainOf(plan, ["quarn.freightWagon"]);
      train.trackSide = side;
      train.driveMode = "free";
      train.rerail(place(pieces[1]!, 100));
      train.speed = modelSpeed(20, train.prototypeFactor) * speedFactor;
      const manager = new TrainManager();
      manager.trains = [train];
      const notices: string[] = [];
      manager.onNotice = (notice) => notices.push(notice);
      for (let frame = 0; frame < 1000 && train.followers[0]!.position.path?.elementId !== pieces[4]!.id; frame++) manager.step(20);
      expect(train.followers[0]!.position.path?.elementId, "ran into the band").toBe(pieces[4]!.id);
      expect(train.appliedSpeed).toBe(train.speed);
      return notices;
    };
    expect(reported(3)).toEqual(["over-speed"]);
    expect(reported(1.04)).toEqual([]);
  });
});
