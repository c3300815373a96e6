import { describe, expect, it } from "vitest";
import { Vec3 } from "../../platform/core/vec3";
import { Polyline3d } from "../../track/geometry/polyline3d";
import { BOARD } from "./board";
import { arcPath, finalMesh, meshClient, pathObject, straightPath } from "./testing/path_objects";
import { TUNNEL } from "./tunnel";
import { EARTH, VCUT } from "./vcut";

async function classification(element: ReturnType<typeof pathObject>) {
  return (await meshClient()).classify(await finalMesh(element));
}

describe("ParamBoard", () => {
  it("sweeps its rectangle with the top at the vertical offset", () => {
    const element = pathObject(BOARD, [straightPath(10000, 500)], { verticalOffset: -100 });
    const box = element.mesh().bounds();
    expect([box.lower.z, box.upper.z, box.upper.y]).toEqual([-400, 400, 2000]);
  });

  it("unites two boards to a manifold-watertight body", async () => {
    const element = pathObject(BOARD, [straightPath(10000), arcPath(8000, 1.5, 30)]);
    expect((await classification(element)).watertightClass).toBe("manifold-watertight");
  });
});

describe("ParamTunnel", () => {
  it.each([
    ["arch", false],
    ["round", true],
    ["rect", false],
  ] as const)("an %s lining (closed bottom %s) is manifold-watertight", async (archShape, closedBottom) => {
    const element = pathObject(TUNNEL, [arcPath(30000, 1, 20)], { archShape, closedBottom });
    expect((await classification(element)).watertightClass).toBe("manifold-watertight");
  });

  it("subtracts nothing from a single path and the cavities of two crossing paths", () => {
    const single = pathObject(TUNNEL, [straightPath(20000)]);
    expect(TUNNEL.bodySubtrahends!(single.view(), 1)).toEqual([]);
    const crossing = Polyline3d.of([new Vec3(10000, -10000, 0), new Vec3(10000, 10000, 0)]);
    const two = pathObject(TUNNEL, [straightPath(20000), crossing]);
    expect(TUNNEL.bodySubtrahends!(two.view(), 1)).toHaveLength(2);
  });

  it("opens the junction of two crossing tunnels", async () => {
    const crossing = Polyline3d.of([new Vec3(10000, -10000, 0), new Vec3(10000, 10000, 0)]);
    const element = pathObject(TUNNEL, [straightPath(20000), crossing]);
    const report = await classification(element);
    expect(report.watertightClass).toBe("manifold-watertight");
    const linings = TUNNEL.buildParts(element.view(), 1);
    const client = await meshClient();
    const united = (await client.classify((await client.boolean("union", linings))!)).volume;
    expect(report.volume).toBeLessThan(united);
  });

  it("carves to the middle of the wall and draws portals only at free ends", () => {
    const element = pathObject(TUNNEL, [straightPath(20000), Polyline3d.of([new Vec3(20000, 0, 0), new Vec3(30000, 5000, 0)])]);
    const carve = TUNNEL.carveBodies!(element.view(), 1)[0]!.bounds();
    expect(carve.upper.y).toBeCloseTo(2500, 6);
    const portals = element.planShapes()!.filter((shape) => shape.open);
    expect(portals).toHaveLength(2);
  });

  it("mirrors its sideways offset", () => {
    const element = pathObject(TUNNEL, [straightPath(20000)], { offsetX: 300 });
    TUNNEL.mirrorFix!(element.view());
    expect(element.view().float("offsetX")).toBe(-300);
  });
});

describe("ParamVCut", () => {
  it("cuts nothing with depth 0", () => {
    const element = pathObject(VCUT, [straightPath(20000)], { height: 0 });
    expect(VCUT.carveBodies!(element.view(), 1)).toEqual([]);
  });

  it("builds no embankment and draws no outer strip when banking to a level above the whole path", () => {
    const element = pathObject(VCUT, [straightPath(20000, 1000)], { bankToLevel: true, bankLevel: 5000 });
    expect(VCUT.buildParts(element.view(), 1)).toEqual([]);
    expect(element.mesh().triangleCount).toBe(0);
    // Only the track bed strip remains.
    expect(element.planShapes()).toHaveLength(1);
  });

  it("banks down to the level and widens the cut by the slope", async () => {
    const element = pathObject(VCUT, [Polyline3d.of([new Vec3(0, 0, 0), new Vec3(20000, 0, 4000)])], { bankToLevel: true, bankLevel: -1000, slope: 0.5 });
    const report = await classification(element);
    expect(report.volume).toBeGreaterThan(0);
    const cut = VCUT.carveBodies!(element.view(), 1)[0]!.bounds();
    expect(cut.upper.y).toBeCloseTo(2250 + 3000 / 0.5, 6);
  });

  it("shows its cut body in translucent light blue without a parametric parent, and none inside one", () => {
    const element = pathObject(VCUT, [straightPath(20000)]);
    const [shown] = element.shownCarveBodies();
    expect(shown!.bounds()).toEqual(VCUT.carveBodies!(element.view(), 1)[0]!.bounds());
    expect(shown!.materials.entries.map((m) => [m.color, m.metalness, m.roughness])).toEqual([[{ r: 0.1, g: 0.8, b: 1, a: 0.25 }, 0, 0.2]]);
    const parent = pathObject(BOARD, [straightPath(20000)]);
    parent.addChildren([element]);
    expect(element.shownCarveBodies()).toEqual([]);
  });

  it("gives the embankment and track bed one plain earth colour", () => {
    const element = pathObject(VCUT, [straightPath(20000)]);
    const view = element.view();
    expect(view.material("bankMaterial").color).toEqual(EARTH.color);
    expect(view.material("trackbedMaterial").color).toEqual(EARTH.color);
  });
});
