import { describe, expect, it } from "vitest";
import { Vec3 } from "../../platform/core/vec3";
import { classifyMesh } from "../builders/testing/classify";
import { doorLeaf, evenlySpacedWindows, leafPose, wallFrame, wallWithOpenings } from "./building_kit";

describe("the building kit", () => {
  it.each([
    ["a row of 6 windows", evenlySpacedWindows(24000, 4000, 1200, 1800, 1800)],
    ["two storeys of 3 windows", [...evenlySpacedWindows(12000, 4000, 1200, 900, 1500), ...evenlySpacedWindows(12000, 4000, 1200, 3900, 1500)]],
    ["a gate from the ground", [{ x0: 1000, x1: 5400, bottom: 0, top: 5000, door: true }]],
  ])("a wall with %s is closed and holds exactly its openings' volume less", async (_name, openings) => {
    const length = Math.max(...openings.map((o) => o.x1)) + 600;
    // Without a glass material the wall gets no panes: every mesh is wall.
    const walls = wallWithOpenings(0, length, 6000, 400, undefined as never, openings);
    let volume = 0;
    for (const wall of walls) {
      const report = await classifyMesh(wall);
      expect(report.watertightClass).toBe("manifold-watertight");
      volume += report.volume;
    }
    // An opening from the ground keeps a 1 high sill: its edge on the outline moves 1 inward.
    const holes = openings.reduce((sum, o) => sum + (o.x1 - o.x0) * (o.top - Math.max(o.bottom, 1)), 0);
    expect(volume).toBeCloseTo((length * 6000 - holes) * 400, 0);
  });

  it("a wall frame has the wall on the left of A -> B; both leaves of a pair swing out towards -y", () => {
    const frame = wallFrame({ x: 10, y: 0 }, { x: 10, y: 5 });
    expect(frame.applyToPoint(new Vec3(2, 1, 3))).toEqual(new Vec3(9, 2, 3));
    for (const [side, hinge, far] of [["left", 0, 1000], ["right", 2000, 1000]] as const) {
      const leaf = doorLeaf(1000, 2000, 100, side, undefined as never).transformed(leafPose(hinge, 400, 100, 1, side)).bounds();
      expect(leaf.lower.y).toBeCloseTo(200 - 1000, 6);
      expect(Math.abs((side === "left" ? leaf.upper.x : leaf.lower.x) - hinge)).toBeLessThan(far / 10);
    }
  });
});
