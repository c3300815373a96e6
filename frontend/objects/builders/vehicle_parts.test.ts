import { describe, expect, it } from "vitest";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { classifyMesh } from "./testing/classify";
import { axlePositions, buffer, centreCoupler, couplingRods, frameTop, gangwayPieces, headLamp, pantograph, screwCoupling, vehicleFrame, wheelset } from "./vehicle_parts";

const extent = (m: TriMesh) => {
  const b = m.bounds();
  return [b.lower.x, b.upper.x, b.lower.y, b.upper.y, b.lower.z, b.upper.z].map((v) => Math.round(v * 1e6) / 1e6);
};

describe("railway vehicle parts", () => {
  it("a wheelset: treads of radius r outside the gauge, flanges of 1.07 r, the axle at height r", async () => {
    const mesh = wheelset(500, 1435);
    const tread = Math.max(0.2, 0.22 * 500);
    expect(extent(mesh)).toEqual([-535, 535, -717.5 - tread - 0.05 * 500, 717.5 + tread + 0.05 * 500, -35, 1035].map((v) => expect.closeTo(v, 1)));
    const simple = wheelset(500, 1435, { simple: true });
    expect(extent(simple)[4]).toBeCloseTo(0, 6);
    expect(simple.triangleCount).toBeLessThan(mesh.triangleCount / 2);
    expect((await classifyMesh(wheelset(500, 1435, { spoked: true }))).volume).toBeGreaterThan(0);
  });

  it.each([
    { count: 1, wheelbase: 3000, expected: [0] },
    { count: 2.4, wheelbase: 3000, expected: [-1500, 1500] },
    { count: 3, wheelbase: 3000, expected: [-1500, 0, 1500] },
    { count: 0, wheelbase: 3000, expected: [0] },
  ])("$count axles over a wheelbase of $wheelbase", ({ count, wheelbase, expected }) => {
    expect(axlePositions(count, wheelbase)).toEqual(expected);
  });

  it("frames end at their top height, filled up to a larger frame height; none is empty", () => {
    expect(frameTop("coach", 400)).toBeCloseTo(820, 9);
    for (const style of ["plain", "coach", "freight", "loco"] as const) expect(extent(vehicleFrame(style, 400, 1435, 2500))[5]).toBeCloseTo(frameTop(style, 400), 6);
    expect(extent(vehicleFrame("plain", 400, 1435, 2500, 1000))[5]).toBe(1000);
    expect(vehicleFrame("none", 400, 1435, 2500).isEmpty()).toBe(true);
  });

  it("coupling rods run outside the wheels, one rod per level run", () => {
    const rods = couplingRods(600, 1435, [
      { x: -2000, z: 800 },
      { x: 0, z: 800 },
      { x: 2000, z: 800 },
    ]);
    expect(extent(rods)[1]).toBeCloseTo(2000 + 0.25 * 600, 6);
    expect(rods.triangleCount).toBe(2 * (12 + 3 * (4 * 12 + 4 * 8)));
  });

  it("buffers, lamps and couplers have the given sizes", () => {
    expect(extent(buffer(200))).toEqual([0, 280, -200, 200, -200, 200].map((v) => expect.closeTo(v, 6)));
    expect(extent(headLamp(100, true))[1]).toBeCloseTo(105, 6);
    expect(headLamp(100, true).materials.entries.some((m) => m.emission > 0)).toBe(true);
    expect(headLamp(100, false).materials.entries.every((m) => m.emission === 0)).toBe(true);
    expect(extent(screwCoupling(1000))).toEqual([-60, 300, -500, 500, 500, 1500]);
    expect(extent(centreCoupler(1000)).slice(0, 2)).toEqual([-320, 0]);
  });

  it("a pantograph reaches its contact height; a bellows gangway gets max(2, round(length / (2.2 fold))) ranges", () => {
    for (const style of ["single", "diamond"] as const) expect(extent(pantograph(style, 4000, 5500, 1000))[5]).toBeCloseTo(5500, 6);
    const pieces = gangwayPieces("bellows", 600, 50, { width: 800, height: 1900 });
    expect(pieces.map((p) => [p.from, p.to])).toEqual([[-150, 0], ...Array.from({ length: 5 }, (_, i) => [i * 120, (i + 1) * 120]), [-150, 600]]);
    expect(gangwayPieces("rubber", 600, 50, { width: 800, height: 1900 })).toHaveLength(5);
  });
});
