import { afterEach, describe, expect, it, vi } from "vitest";
import { deadEnd, oval, place, run, trainOf, turnout } from "../testing/track_fixtures";
import { joinFreeEnds } from "../../track/placed/joining";
import { H0, loadedH0, STRAIGHT } from "../../track/testing/h0_fixture";
import { TrackPlan } from "../../track/testing/shipped_library";
import { brakingSpeed } from "./speed_rules";
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import type { Rail } from "../../track/model/rail";

afterEach(() => vi.restoreAllMocks());

const TRAIN = ["quarn.tankLocomotive", "quarn.coach", "quarn.freightWagon"];

function linksHold(train: ReturnType<typeof trainOf>): boolean {
  const f = train.followers;
  return train.links.every((link, i) => {
    const d = f[i]!.position.pose.position.distance(f[i + 1]!.position.pose.position);
    return d >= link.min - 1 && d <= link.max + 1;
  });
}

describe("running on laid track", () => {
  it("runs once round an oval with the clock and comes back to where it started, the chain intact", async () => {
    const { plan, pieces } = await oval();
    const train = trainOf(plan, TRAIN);
    expect(train.rerail(place(pieces[1]!, 200))).toBe(true);
    const start = train.followers[0]!.position.pose.position;
    const circumference = 4 * 230 + 2 * Math.PI * 360;
    train.speed = 0.5;
    run(train, Math.round(circumference / 0.5 / 20));
    expect(train.isDerailed()).toBe(false);
    expect(linksHold(train)).toBe(true);
    expect(train.followers[0]!.position.pose.position.distance(start)).toBeLessThan(2);
  });

  it("runs backwards round the oval as well", async () => {
    const { plan, pieces } = await oval();
    const train = trainOf(plan, TRAIN);
    train.rerail(place(pieces[1]!, 200));
    train.speed = -0.5;
    run(train, 200);
    expect(train.isDerailed()).toBe(false);
    expect(linksHold(train)).toBe(true);
    expect(train.movingForward()).toBe(false);
  });

  it("follows the turnout's setting: s0 onto branch c1, s1 onto branch c2", async () => {
    for (const [setting, branch] of [["s0", "c1"], ["s1", "c2"]] as const) {
      const fixture = await turnout();
      fixture.turnout.settingName = setting;
      const train = trainOf(fixture.plan, ["quarn.freightWagon"]);
      train.rerail(place(fixture.lead, 150));
      train.speed = 0.3;
      run(train, 70);
      expect(train.isDerailed()).toBe(false);
      expect(train.followers[0]!.position.path?.elementId).toBe(fixture.branches.get(branch)!.id);
    }
  });

  it("takes the new branch when the turnout is switched after the way beyond it was first looked up", async () => {
    const fixture = await turnout();
    fixture.turnout.settingName = "s0";
    const train = trainOf(fixture.plan, ["quarn.freightWagon"]);
    train.rerail(place(fixture.lead, 150));
    train.speed = 0.3;
    run(train, 5);
    fixture.turnout.settingName = "s1";
    train.trackChanged = true;
    run(train, 65);
    expect(train.isDerailed()).toBe(false);
    expect(train.followers[0]!.position.path?.elementId).toBe(fixture.branches.get("c2")!.id);
  });

  it("runs off an open end, goes straight on and derails; the first vehicle stops", async () => {
    const { plan, pieces } = await deadEnd(2);
    const train = trainOf(plan, ["quarn.freightWagon", "quarn.freightWagon"]);
    train.rerail(place(pieces[1]!, 180));
    train.speed = 0.2;
    run(train, 100);
    expect(train.vehicles[0]!.derailed).toBe(true);
    expect(train.speed).toBe(0);
    const end = pieces[1]!.connectorPose("c1")!.position;
    expect(train.followers[0]!.position.pose.position.x).toBeGreaterThan(end.x);
    run(train, 40);
    expect(train.vehicles[0]!.fallProgress).toBe(1);
  });

  it("runs off a turnout set against it from the other branch, goes straight on and derails; set for it, passes", async () => {
    for (const [setting, derails] of [["s0", true], ["s1", false]] as const) {
      const fixture = await turnout();
      // The shipped turnout lets trains trail through from either branch; this copy's s0 opens no way in from c2.
      const rail = fixture.turnout.sourceRail()!.clone() as Rail;
      rail.settings.get("s0")!.delete("c2");
      fixture.turnout.setModifiedRail(rail);
      fixture.turnout.settingName = setting;
      const train = trainOf(fixture.plan, ["quarn.freightWagon"]);
      // On the straight beyond branch c2, heading back into the turnout.
      train.rerail(place(fixture.branches.get("c2")!, 150, "c1", "c0"));
      train.speed = 0.3;
      run(train, 70);
      expect(train.isDerailed(), setting).toBe(derails);
      if (!derails) expect(train.followers[0]!.position.path?.elementId).toBe(fixture.lead.id);
    }
  });

  it.each([
    ["running", 0.1],
    ["standing", 0],
  ])("derails whole in the step its chain tears, %s: the track under its rear moved away", async (_state, speed) => {
    const { plan, pieces } = await deadEnd(3);
    const train = trainOf(plan, ["quarn.freightWagon", "quarn.freightWagon"]);
    train.rerail(place(pieces[1]!, 60));
    expect(train.followers.some((f) => f.position.path?.elementId === pieces[0]!.id)).toBe(true);
    // The first piece, under the rear wagon, comes loose and jumps 200 aside: its axles re-read their paths there.
    pieces[0]!.connections.delete("c1");
    pieces[1]!.connections.delete("c0");
    const pose = pieces[0]!.pose;
    pieces[0]!.setPoseParts(new Pose(pose.position.add(new Vec3(0, 200, 0)), pose.direction, pose.up));
    train.trackChanged = true;
    train.speed = speed;
    train.step(20);
    expect(train.vehicles.map((vehicle) => vehicle.derailed)).toEqual([true, true]);
    expect(train.followers.every((follower) => follower.position.path === undefined)).toBe(true);
  });

  it("derails when the piece under its rear is dragged aside in small steps over a joint still linked, and stays on when the whole track moves alike", async () => {
    for (const [moved, derails] of [["rear piece", true], ["whole track", false]] as const) {
      const { plan, pieces } = await deadEnd(3);
      const train = trainOf(plan, ["quarn.freightWagon", "quarn.freightWagon"]);
      train.rerail(place(pieces[1]!, 60));
      const carried = moved === "rear piece" ? [pieces[0]!] : pieces;
      // Frames of 10 aside each while the drag goes on: relaxed in between, the chain must not slide over the joint onto the piece that stayed.
      for (let frame = 0; frame < 10; frame++) {
        for (const piece of carried) {
          const pose = piece.pose;
          piece.setPoseParts(new Pose(pose.position.add(new Vec3(0, 10, 0)), pose.direction, pose.up));
        }
        train.trackChanged = true;
        train.step(20);
      }
      expect(train.isDerailed(), moved).toBe(derails);
    }
  });

  it.each([
    ["running", 0.1],
    ["standing", 0],
  ])("derails the axles over a deleted piece, %s; running on, the first vehicle derails through both bogies and stops", async (state, speed) => {
    const { plan, pieces } = await deadEnd(3);
    const train = trainOf(plan, ["quarn.freightWagon", "quarn.freightWagon"]);
    train.rerail(place(pieces[2]!, 10));
    const front = train.vehicles[0]!.front;
    expect([front.first.position.path?.elementId, train.vehicles[0]!.rear.first.position.path?.elementId]).toEqual([pieces[2]!.id, pieces[1]!.id]);
    plan.remove(pieces[2]!);
    train.trackChanged = true;
    train.speed = speed;
    train.step(20);
    expect(front.hasDerailedAxle()).toBe(true);
    expect(front.hasAxleOnTrack()).toBe(false);
    expect(train.vehicles[0]!.rear.hasAxleOnTrack()).toBe(true);
    if (state === "standing") return;
    run(train, 100);
    expect(train.vehicles[0]!.derailed).toBe(true);
    expect(train.speed).toBe(0);
    expect(train.crashFire).toBeDefined();
  });

  it("does not pass a turntable whose bridge does not line up with its track, and derails", async () => {
    const { modules } = await loadedH0();
    const plan = new TrackPlan(modules);
    const table = plan.place(H0, "QH 2950 Turntable 24 tracks");
    const inbound = plan.attach(H0, STRAIGHT, table, "c0", "c1");
    joinFreeEnds(plan.pieces, plan.pieces, { amongThemselves: true });
    table.settingName = "s1";
    const train = trainOf(plan, ["quarn.freightWagon"]);
    train.rerail(place(inbound, 150, "c0", "c1"));
    train.speed = 0.2;
    run(train, 60);
    expect(train.isDerailed()).toBe(true);
    table.settingName = "s0";
    table.currentBridgeAngle = undefined;
    const aligned = trainOf(plan, ["quarn.freightWagon"]);
    aligned.rerail(place(inbound, 150, "c0", "c1"));
    aligned.speed = 0.2;
    run(aligned, 60);
    expect(aligned.isDerailed()).toBe(false);
    expect(aligned.followers[0]!.position.path?.elementId).toBe(table.id);
  });

  it("tells the next facing switch ahead as it runs, turns and passes it", async () => {
    const fixture = await turnout();
    const train = trainOf(fixture.plan, ["quarn.tankLocomotive"]);
    train.rerail(place(fixture.lead, 200));
    const seen: (string | undefined)[] = [];
    const look = (speed: number, frames: number) => {
      train.speed = speed;
      run(train, frames);
      seen.push(train.nextSwitch?.pieceId);
    };
    look(0.05, 5);
    look(-0.05, 5);
    look(0.05, 5);
    // On through the switch onto a branch, which ends open.
    look(0.3, 60);
    expect(seen).toEqual([fixture.turnout.id, undefined, fixture.turnout.id, undefined]);
    expect([...fixture.branches.values()].map((branch) => branch.id)).toContain(train.headPlace()?.elementId);
  });

  it("takes a negative or overlong frame interval as 0 and 200 ms", async () => {
    const { plan, pieces } = await oval();
    const train = trainOf(plan, ["quarn.coach"]);
    train.rerail(place(pieces[0]!, 10));
    train.speed = 0.1;
    train.setThrottle(-1);
    train.step(-500);
    expect(train.speed).toBe(0.1);
    const before = train.followers[0]!.position.s;
    train.setThrottle(0);
    train.step(1e9);
    expect(train.followers[0]!.position.s - before).toBeCloseTo(20, 5);
  });

  it("keeps its last direction at speed 0", async () => {
    const { plan, pieces } = await oval();
    const train = trainOf(plan, ["quarn.coach"]);
    train.rerail(place(pieces[0]!, 100));
    train.speed = -0.1;
    train.step(20);
    train.speed = 0;
    train.step(20);
    expect(train.lastDirection).toBe(-1);
    expect(train.leadingFollower()).toBe(train.followers[train.followers.length - 1]);
  });

  it("turns around on the stretch it occupies", async () => {
    const { plan, pieces } = await oval();
    const train = trainOf(plan, TRAIN);
    train.rerail(place(pieces[1]!, 200));
    const rearPoint = train.followers[train.followers.length - 1]!.position.pose.position;
    const firstKey = train.vehicles[0]!.wagonKey;
    expect(train.turnAround()).toBe(true);
    expect(train.vehicles[train.vehicles.length - 1]!.wagonKey).toBe(firstKey);
    expect(train.followers[0]!.position.pose.position.distance(rearPoint)).toBeLessThan(1);
    expect(linksHold(train)).toBe(true);
    // Standing, it stays at speed 0 (not −0) facing the other way.
    expect([Object.is(train.speed, 0), train.lastDirection]).toEqual([true, -1]);
  });

  it("gives the follow camera the cab eye 3900 up, facing back, a framing box of the vehicles within 40,000 of the front, and behind a wreck a view of its middle", async () => {
    const { plan, pieces } = await deadEnd(6);
    const train = trainOf(plan, ["quarn.tankLocomotive", "quarn.coach", "quarn.coach", "quarn.coach", "quarn.freightWagon"]);
    train.rerail(place(pieces[5]!, 200));
    const [loco, coach] = train.vehicles as [(typeof train.vehicles)[0], (typeof train.vehicles)[0]];
    const eye = train.viewpoint();
    expect(Vec3.from(eye.position).distance(loco.pose.position.addScaled(loco.pose.up, 3900 / train.prototypeFactor))).toBeLessThan(1e-9);
    expect(Vec3.from(eye.direction).distance(loco.pose.direction.negate())).toBeLessThan(1e-12);
    // 40,000 prototype mm reach into the second coach: the locomotive and two coaches are framed, the widest and tallest of them.
    const box = train.framingBox()!;
    const covered = loco.length + 2 * coach.length;
    expect(box.halfLength).toBeCloseTo(covered / 2, 9);
    expect([box.halfWidth, box.halfHeight]).toEqual([Math.max(loco.body.width, coach.body.width) / 2, Math.max(loco.body.height, coach.body.height) / 2]);
    expect(box.center.distance(loco.endPoint("front").addScaled(loco.pose.direction, -covered / 2).add(new Vec3(0, 0, box.halfHeight)))).toBeLessThan(1e-9);
    // Run off the end of the line: the view stands behind and above the middle, looking at it.
    train.speed = 0.3;
    run(train, 150);
    expect(train.isDerailed()).toBe(true);
    const back = Math.max(400, train.totalLength()) * 0.5;
    const wreck = train.viewpoint();
    const middle = train.middle();
    const at = Vec3.from(wreck.position);
    expect(at.distance(middle.addScaled(train.pose.direction, -back).add(new Vec3(0, 0, back * 0.55)))).toBeLessThan(1e-9);
    expect(Vec3.from(wreck.direction).distance(at.sub(middle.add(new Vec3(0, 0, 30))).normalize())).toBeLessThan(1e-12);
  });

  it("counts a train without vehicles as gauge 16.5 and steps it without effect", async () => {
    const { plan } = await oval();
    const train = trainOf(plan, []);
    train.speed = 0.2;
    train.step(20);
    expect(train.gauge).toBe(16.5);
    expect(train.prototypeFactor).toBeCloseTo(86.97, 2);
  });

  it("brakes for a red signal 100 ahead from sqrt(2 · 0.000625 · 80)", () => {
    expect(brakingSpeed(100 - 20, 0)).toBeCloseTo(0.316, 3);
  });
});

it("a train of 16 coaches and wagons runs the oval without derailing", async () => {
  const { plan, pieces } = await oval();
  const train = trainOf(plan, Array(8).fill(null).flatMap(() => ["quarn.coach", "quarn.freightWagon"]));
  train.rerail(place(pieces[1]!, 200));
  train.speed = 0.3;
  for (let i = 0; i < 600; i++) {
    train.step(16.7);
    if (train.isDerailed()) break;
  }
  expect(train.isDerailed()).toBe(false);
});
