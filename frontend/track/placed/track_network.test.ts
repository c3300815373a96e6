import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import { PlanElement } from "../../document/elements/plan_element";
import type { ModuleRegistry } from "../library/module_registry";
import { shippedRegistry, TrackPlan } from "../testing/shipped_library";
import { checkConnections } from "./connection_check";
import { ConnectionWatch } from "./connection_watch";
import { joinFreeEnds } from "./joining";
import { continueAlong, poseOnHandle, routeOutOf } from "./route_handle";
import { nextSetting, switchAheadOfTrain, switchPiece } from "./switching";
import { turnBridge } from "./turntable";

afterEach(() => vi.restoreAllMocks());

const H0 = "Quillmore H0";
const STRAIGHT = "QH 2230 Straight 230 mm";
const THREE_WAY = "QH 2421 Three-way turnout 15°";
const TURNTABLE = "QH 2950 Turntable 24 tracks";

let modules: ModuleRegistry;
beforeAll(async () => {
  modules = await shippedRegistry();
  await modules.whenLoaded(H0);
});

function joined(plan: TrackPlan): number {
  return joinFreeEnds(plan.pieces, plan.pieces, { amongThemselves: true }).length;
}

describe("joining free ends", () => {
  it.each([
    [2.9, 0.019, 1],
    [3, 0, 0],
    [0, 0.02, 0],
  ])("joins two straights whose ends are %s mm and %s rad apart: %s pairs", (offset, angle, pairs) => {
    const plan = new TrackPlan(modules);
    plan.place(H0, STRAIGHT);
    plan.place(H0, STRAIGHT, new Pose(new Vec3(230, offset, 0), new Vec3(Math.cos(angle), Math.sin(angle), 0)));
    expect(joined(plan)).toBe(pairs);
    if (pairs === 1) {
      expect(plan.pieces[0]!.connections.get("c1")).toBe("2");
      expect(plan.pieces[1]!.connections.get("c0")).toBe("1");
    }
  });

  it("joins new pieces to the plan first and among themselves only when allowed", () => {
    const plan = new TrackPlan(modules);
    const old = plan.place(H0, STRAIGHT);
    const first = plan.place(H0, STRAIGHT, new Pose(new Vec3(230, 0, 0)));
    const second = plan.place(H0, STRAIGHT, new Pose(new Vec3(460, 0, 0)));
    expect(joinFreeEnds(plan.pieces, [first, second], { amongThemselves: false })).toEqual([
      { a: { eid: "2", lid: "c0" }, b: { eid: "1", lid: "c1" } },
    ]);
    expect(old.connections.get("c1")).toBe("2");
    expect(joinFreeEnds(plan.pieces, [first, second], { amongThemselves: true })).toEqual([
      { a: { eid: "2", lid: "c1" }, b: { eid: "3", lid: "c0" } },
    ]);
  });
});

describe("switching", () => {
  it("cycles a three-way switch s0, s1, s2, s0 and routes out of the root by the setting", () => {
    const plan = new TrackPlan(modules);
    const piece = plan.place(H0, THREE_WAY);
    expect(nextSetting(piece)).toBe("s1");
    piece.settingName = "s0";
    expect([switchPiece(piece), switchPiece(piece), switchPiece(piece)]).toEqual(["s1", "s2", "s0"]);
    piece.settingName = "s2";
    expect(routeOutOf(piece, "c0")).toMatchObject({ entry: "c0", exit: "c3", backwards: false });
    expect(routeOutOf(piece, "c2")).toMatchObject({ entry: "c2", exit: "c0", backwards: true });
  });

  it("moves a 24-port turntable with only ports 0 and 12 joined from position 0 straight to position 12", () => {
    const plan = new TrackPlan(modules);
    const table = plan.place(H0, TURNTABLE);
    expect(table.turntable()!.ports).toHaveLength(24);
    table.connections.set("c0", "90");
    table.connections.set("c12", "91");
    table.settingName = "s0";
    expect(nextSetting(table)).toBe("s12");
    table.connections.delete("c12");
    table.connections.delete("c0");
    expect(nextSetting(table)).toBe("s1");
  });

  it("does not turn a turntable that a train straddles", () => {
    const plan = new TrackPlan(modules);
    const table = plan.place(H0, TURNTABLE);
    const warn = vi.fn();
    expect(switchAheadOfTrain(table, true, warn)).toBeUndefined();
    expect(warn).toHaveBeenCalledWith("A train is still half on the turntable.");
    expect(switchAheadOfTrain(table, false, warn)).toBe("s1");
  });

  it("turns the bridge at 18° a second along the shorter way, jumping on the first step", () => {
    const degree = Math.PI / 180;
    expect(turnBridge(undefined, 1, 100)).toBe(1);
    expect(turnBridge(0, 1, 0)).toBe(1);
    expect(turnBridge(0, 1, 1000)).toBeCloseTo(18 * degree);
    expect(turnBridge(0.9, 1, 1000)).toBe(1);
    expect(turnBridge(Math.PI - 0.1, -Math.PI + 0.1, 1000)).toBeCloseTo(-Math.PI + 0.1);
    expect(turnBridge(Math.PI - 0.2, -Math.PI + 0.2, 100)).toBeCloseTo(Math.PI - 0.2 + 1.8 * degree);
  });
});

describe("continuation", () => {
  function pair(linkBack: boolean): TrackPlan {
    const plan = new TrackPlan(modules);
    const a = plan.place(H0, STRAIGHT);
    const b = plan.attach(H0, STRAIGHT, a, "c1");
    a.connections.set("c1", b.id);
    if (linkBack) b.connections.set("c0", a.id);
    return plan;
  }

  it("continues beyond a route's end on the joined piece, and backwards before its start", () => {
    const plan = pair(true);
    const [a, b] = plan.pieces as [typeof plan.pieces[0], typeof plan.pieces[0]];
    const start = routeOutOf(a, "c0")!;
    const ahead = continueAlong(start, 300, plan.find)!;
    expect([ahead.handle.elementId, ahead.distance, ahead.flipped]).toEqual([b.id, 70, false]);
    expect(poseOnHandle(ahead.handle, ahead.distance).position.distance(new Vec3(300, 0, 0))).toBeLessThan(1e-9);
    const back = continueAlong(routeOutOf(b, "c0")!, -50, plan.find)!;
    expect([back.handle.elementId, back.distance, back.flipped]).toEqual([a.id, 50, true]);
    expect(continueAlong(start, -1, plan.find)).toBeUndefined();
  });

  it("does not continue onto a neighbour that does not link back, and reports it", () => {
    const plan = pair(false);
    expect(continueAlong(routeOutOf(plan.pieces[0]!, "c0")!, 300, plan.find)).toBeUndefined();
    expect(checkConnections(plan.pieces, plan.find)).toEqual([{ pieceId: "1", connector: "c1", problem: "Not linked back " }]);
  });

  it("crosses a turntable only over its bridge where it stands", () => {
    const plan = new TrackPlan(modules);
    const table = plan.place(H0, TURNTABLE);
    const inbound = plan.attach(H0, STRAIGHT, table, "c0", "c1");
    const outbound = plan.attach(H0, STRAIGHT, table, "c12");
    expect(joined(plan)).toBe(2);
    table.settingName = "s0";
    const run = continueAlong(routeOutOf(inbound, "c0")!, 230 + 310 + 10, plan.find)!;
    expect(run.handle.elementId).toBe(outbound.id);
    expect(run.distance).toBeCloseTo(10);
    table.settingName = "s1";
    table.currentBridgeAngle = undefined;
    expect(continueAlong(routeOutOf(inbound, "c0")!, 240, plan.find)).toBeUndefined();
  });
});

describe("connection check", () => {
  it("reports broken joins and warns about joints whose heights disagree", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const plan = new TrackPlan(modules);
    const a = plan.place(H0, STRAIGHT);
    const b = plan.attach(H0, STRAIGHT, a, "c1");
    a.connections.set("c1", b.id);
    b.connections.set("c0", a.id);
    a.setHeightRecord("c1", { height: 2, grade: 0.01, cant: 0, cantRate: 0 });
    b.setHeightRecord("c0", { height: 2, grade: 0.01, cant: 0, cantRate: 0 });
    a.connections.set("c0", a.id);
    b.connections.set("c1", "404");
    const odd = new PlanElement();
    odd.id = "5";
    const find = (id: string) => (id === "5" ? odd : plan.find(id));
    const c = plan.place(H0, STRAIGHT);
    c.connections.set("c0", "5");
    expect(checkConnections(plan.pieces, find).map((p) => `${p.pieceId}:${p.connector} ${p.problem}`)).toEqual([
      "1:c0 Self reference",
      "2:c1 Linking to non-existent element",
      "3:c0 Linking to non-rail element",
    ]);
    expect(warn.mock.calls.map(([text]) => text)).toEqual(["profile mismatch at 1:c1 <-> 2:c0 — grade 0.01 vs 0.01"]);
  });

  it("reports each one-sided join and height mismatch once, and again after it was mended and broke again", () => {
    const plan = new TrackPlan(modules);
    const a = plan.place(H0, STRAIGHT);
    const b = plan.attach(H0, STRAIGHT, a, "c1");
    a.connections.set("c1", b.id);
    const seen: string[] = [];
    const watch = new ConnectionWatch({ allElements: () => plan.pieces, find: plan.find }, (text) => void seen.push(text));
    watch.planRead();
    expect(seen).toEqual(["Connection check: 1:c1 Not linked back (2)"]);
    expect(watch.check()).toEqual([]);
    b.connections.set("c0", a.id);
    a.setHeightRecord("c1", { height: 5, grade: 0, cant: 0, cantRate: 0 });
    expect(watch.check()).toEqual(["profile mismatch at 1:c1 <-> 2:c0 — height 5 vs 0"]);
    b.connections.set("c0", undefined);
    a.setHeightRecord("c1", { height: 0, grade: 0, cant: 0, cantRate: 0 });
    expect(watch.check()).toEqual(["Connection check: 1:c1 Not linked back (2)"]);
  });
});
