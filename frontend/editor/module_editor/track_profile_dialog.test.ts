import { describe, expect, it } from "vitest";
import { defaultTrackProfile } from "../../track/model/track_profile";
import { crossSection } from "./track_profile_dialog";

describe("track profile cross-section", () => {
  const values = { ...defaultTrackProfile({ scale: 87, gauge: 16.5, bedding: 30, roadbed: false }), railHeadWidth: 1, railWidth: 2, ballastHeight: 4, sleeperHeight: 1 };
  const centre = (points: [number, number][]) => points.reduce((sum, [x]) => sum + x, 0) / points.length;

  it("stacks ballast, sleeper and rails from the ground, the rails centred at ± (gauge / 2 + head width / 2)", () => {
    const shapes = crossSection(values, 16.5);
    expect(shapes.map((shape) => shape.part)).toEqual(["ballast", "sleeper", "rail", "rail"]);
    const [ballast, sleeper, left, right] = shapes;
    expect(Math.min(...ballast!.points.map(([, y]) => y))).toBe(0);
    expect(Math.min(...sleeper!.points.map(([, y]) => y))).toBe(4);
    expect([centre(left!.points), centre(right!.points)]).toEqual([-8.75, 8.75]);
    expect(Math.min(...right!.points.map(([, y]) => y))).toBe(5);
  });

  it("adds the centre conductor only when there is one", () => {
    expect(crossSection({ ...values, centerConductor: "studs" }, 16.5).map((shape) => shape.part)).toContain("conductor");
  });
});
