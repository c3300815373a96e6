import { afterEach, describe, expect, it, vi } from "vitest";
import { deadEnd, place, trainOf } from "../testing/track_fixtures";
import { TrainManager } from "./train_manager";

afterEach(() => vi.restoreAllMocks());

/** Two trains on a long straight: A runs forward towards B; B stands facing A with its front or its rear. */
async function pair(bFacesWithFront: boolean) {
  const { plan, pieces } = await deadEnd(8);
  const a = trainOf(plan, ["quarn.freightWagon"], "A");
  const b = trainOf(plan, ["quarn.freightWagon", "quarn.freightWagon"], "B");
  a.rerail(place(pieces[3]!, 100));
  // B's near end stands `distance` beyond A's front end: its front when it faces A, else its rear.
  const gapTo = (distance: number) => {
    const route = bFacesWithFront ? (["c1", "c0"] as const) : (["c0", "c1"] as const);
    const piece = pieces[bFacesWithFront ? 3 : 4]!;
    let at = bFacesWithFront ? 50 : 200;
    for (let i = 0; i < 3; i++) {
      b.rerail(place(piece, at, ...route));
      const near = bFacesWithFront ? b.vehicles[0]!.endPoint("front") : b.vehicles[b.vehicles.length - 1]!.endPoint("rear");
      const gap = near.distance(a.vehicles[0]!.endPoint("front"));
      at += bFacesWithFront ? gap - distance : distance - gap;
    }
  };
  return { a, b, gapTo };
}

describe("trains meeting", () => {
  it.each([
    [0.05, "coupled"],
    [0.2, "collision"],
    [0.004, "none"],
  ])("closing at %s: %s", async (speed, result) => {
    const log = vi.spyOn(console, "log").mockImplementation(() => undefined);
    const { a, b, gapTo } = await pair(false);
    gapTo(1);
    a.speed = speed;
    const manager = new TrainManager();
    manager.trains = [a, b];
    expect(manager.checkPair(a, b)).toBe(result);
    if (result === "collision") {
      expect(log).toHaveBeenCalledWith("Collision between A and B");
      expect([a.isDerailed(), b.isDerailed(), a.speed, b.speed]).toEqual([true, true, 0, 0]);
    }
    if (result === "coupled") expect([a.vehicles.length, b.vehicles.length]).toEqual([0, 3]);
  });

  it("turns the second train end for end when the two meet front to front, then couples", async () => {
    const { a, b, gapTo } = await pair(true);
    gapTo(1);
    const keys = b.vehicles.map((v) => v.wagonKey);
    a.speed = 0.05;
    const manager = new TrainManager();
    manager.trains = [a, b];
    expect(manager.checkPair(a, b)).toBe("coupled");
    // B turned round has its front end facing away from A; A's front faced B's rear, so A runs on behind B.
    expect(b.vehicles.map((v) => v.wagonKey)).toEqual([...keys.reverse(), "A0"]);
    expect(b.vehicles.slice(0, 2).every((v) => v.reversed)).toBe(true);
  });

  it.each([
    [30, true],
    [40, false],
  ])("couples a train placed %i from another one's end: %s", async (gap, coupled) => {
    const { a, b, gapTo } = await pair(false);
    gapTo(gap);
    const manager = new TrainManager();
    manager.trains = [a, b];
    const told: string[] = [];
    manager.onCoupled = (survivor, absorbed) => told.push(`${survivor.name}+${absorbed.name}`);
    expect(manager.coupleAfterPlacing(a)).toBe(coupled);
    expect(manager.trains.map((t) => t.vehicles.length)).toEqual(coupled ? [3] : [1, 2]);
    if (!coupled) return;
    expect(told).toEqual(["B+A"]);
    // Rerailed: the links of the joined train hold again.
    const f = b.followers;
    const d = f[1]!.position.pose.position.distance(f[2]!.position.pose.position);
    expect(d).toBeLessThanOrEqual(b.links[1]!.max + 0.6);
  });

  it("stops only the train whose step fails", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const { a, b, gapTo } = await pair(false);
    gapTo(500);
    a.speed = 0.1;
    b.speed = 0.1;
    a.step = () => {
      throw new Error("broken");
    };
    const manager = new TrainManager();
    manager.trains = [a, b];
    manager.step(20);
    expect([a.speed, b.speed]).toEqual([0, 0.1]);
    expect(error.mock.calls[0]![0]).toBe("train step failed:");
  });
});
