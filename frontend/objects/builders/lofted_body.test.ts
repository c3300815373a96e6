import { describe, expect, it } from "vitest";
import { Vec2 } from "../../platform/core/vec2";
import { signedArea } from "../../track/geometry/polygon_set";
import { classifyMesh } from "./testing/classify";
import { loftedBody } from "./lofted_body";
import { roundedSectionOutline } from "./rounded_section";
import { refineStations, stationPoint, type Station } from "./stations";

const station = (x: number, fields: Partial<Station> = {}): Station => ({ x, halfWidth: 1, floor: 0, roof: 1, tilt: 0, yaw: 0, twist: 0, ...fields });

describe("rounded section", () => {
  it("bottomRound 1 and topRound 1 with shoulders 0 and 1 is a full round shape from bottom to top", () => {
    const outline = roundedSectionOutline({ bottomRound: 1, topRound: 1, segments: 16 });
    // The conic of weight sqrt(1/2) is an exact quarter ellipse: every point on the ellipse of half axes 1 and 0.5 about (0, 0.5).
    expect(outline.every((p) => Math.abs(p.x * p.x + ((p.y - 0.5) / 0.5) ** 2 - 1) < 1e-12)).toBe(true);
    expect([Math.min(...outline.map((p) => p.y)), Math.max(...outline.map((p) => p.y)), signedArea(outline) > 0]).toEqual([0, 1, true]);
  });

  it("the default section is the unit box with its four corners only", () => {
    expect(roundedSectionOutline()).toEqual([new Vec2(1, 0), new Vec2(1, 1), new Vec2(-1, 1), new Vec2(-1, 0)]);
  });

  it("a narrower top gives a straight slant from the high shoulder", () => {
    const outline = roundedSectionOutline({ topWidth: 0.5, highShoulder: 0.6 });
    expect(outline).toEqual([new Vec2(1, 0), new Vec2(1, 0.6), new Vec2(0.5, 1), new Vec2(-0.5, 1), new Vec2(-1, 0.6), new Vec2(-1, 0)]);
  });
});

describe("stations", () => {
  it("two consecutive stations whose twist differs by 25 degrees get two extra stations between them", () => {
    const refined = refineStations([station(10, { twist: 25 }), station(0)]);
    expect(refined.map((s) => s.x)).toEqual([0, expect.closeTo(10 / 3, 12), expect.closeTo(20 / 3, 12), 10]);
    expect(refineStations([station(0), station(1, { yaw: 10 })])).toHaveLength(2);
  });

  it("maps a profile point and turns it about the station's centre", () => {
    expect(stationPoint(station(5, { halfWidth: 2, floor: 1, roof: 3 }), new Vec2(1, 1))).toEqual(expect.objectContaining({ x: 5, y: 2, z: 3 }));
    const twisted = stationPoint(station(0, { twist: 90, floor: 0, roof: 2 }), new Vec2(1, 0.5));
    expect([twisted.x, twisted.y, twisted.z].map((v) => Math.round(v * 1e9) / 1e9)).toEqual([0, 0, 2]);
  });
});

describe("lofted body", () => {
  it("a box section through two stations is a closed box of its volume with sharp edges", async () => {
    const { mesh, selfIntersects } = loftedBody([{ outer: roundedSectionOutline() }], [station(0, { halfWidth: 2, roof: 3 }), station(4, { halfWidth: 2, roof: 3 })]);
    const report = await classifyMesh(mesh);
    expect([report.watertightClass, selfIntersects]).toEqual(["manifold-watertight", false]);
    expect(report.volume).toBeCloseTo(4 * 4 * 3, 9);
    expect(mesh.vertices!.every((v) => [v.normal!.x, v.normal!.y, v.normal!.z].filter((c) => Math.abs(c) > 1e-12).length === 1)).toBe(true);
  });

  it("a rounded body through twisted stations is closed", async () => {
    const { mesh, selfIntersects } = loftedBody([{ outer: roundedSectionOutline({ bottomRound: 0.5, topRound: 1 }) }], [station(0), station(3, { twist: 30, halfWidth: 0.8 }), station(6, { roof: 1.5 })]);
    const report = await classifyMesh(mesh);
    expect([report.watertightClass, report.selfIntersectionCount, selfIntersects]).toEqual(["manifold-watertight", 0, false]);
  });

  it("a station behind an earlier station's plane makes the body self-intersect", () => {
    const { selfIntersects } = loftedBody([{ outer: roundedSectionOutline() }], [station(0), station(2, { yaw: 80 }), station(2.1, { yaw: 170 })]);
    expect(selfIntersects).toBe(true);
  });
});
