import { beforeAll, describe, expect, it } from "vitest";
import type { MeshOpClient } from "../../mesh/client/mesh_op_client";
import { finalMesh, meshClient } from "../paths/testing/path_objects";
import { acceptedAsManifold } from "../testing/manifold_oracle";
import { typedElement, type Values } from "./testing/typed_element";
import { WATER_TOWER, waterTowerInput } from "./water_tower";
import { bandHeights, hoopHeights, standLevels, waterTowerParts } from "./water_tower_body";

const tower = (kind: string, values: Values = {}) => typedElement(WATER_TOWER, values, kind);

let client: MeshOpClient;

beforeAll(async () => {
  client = await meshClient();
});

describe("water tower parts", () => {
  it("a riveted tank 5000 high has 4 bands, the last ending at the tank top", () => {
    const bands = bandHeights(5000);
    expect(bands).toHaveLength(4);
    expect(bands[0]).toBe(0);
    expect(bands[3]! + 60).toBe(5000);
  });

  it("a single timber hoop sits at 10 % of the tank height; more crowd towards the bottom", () => {
    expect(hoopHeights(1, 5000)).toEqual([500]);
    const hoops = hoopHeights(4, 5000);
    expect(hoops[0]).toBeCloseTo(400, 9);
    expect(hoops[3]).toBeCloseTo(4400, 9);
    expect(hoops[1]! - hoops[0]!).toBeLessThan(hoops[3]! - hoops[2]!);
    expect(hoopHeights(0, 5000)).toEqual([]);
  });

  it("steel legs of an 8000 stand top out at 7700 under the ring girder, with 3 bays of crossed bracing", () => {
    expect(standLevels(7700)).toBe(3);
    const braced = waterTowerParts(waterTowerInput(tower("steel_legs").view()));
    const unbraced = waterTowerParts(waterTowerInput(tower("steel_legs", { bracing: false }).view()));
    // Two crossed bars per bay and neighbouring pair of the four legs.
    expect(braced.length - unbraced.length).toBe(3 * 4 * 2);
    const girder = tower("steel_legs", { spout: false, roofStyle: "none" }).mesh().bounds();
    expect(girder.upper.z).toBe(8000 + 5000);
    const legs = waterTowerParts(waterTowerInput(tower("steel_legs", { spout: false }).view()));
    const tops = legs.map((mesh) => mesh.bounds()).filter((box) => box.lower.z > 7000 && box.lower.z < 8000);
    expect(tops.some((box) => box.lower.z === 7700 && box.upper.z === 8000)).toBe(true);
  });

  it("the shaft taper is held to 0.4 of its radius and non-finite values read as defaults", () => {
    const steep = waterTowerParts(waterTowerInput(tower("masonry_tower", { shaftTaper: 2000, shaftDiameter: 1000 }).view()));
    // Radius 500 at the foot, 2000 of taper held to 200: the shaft ends at radius 300 under the corbel (at 8000 - 1200).
    const shaft = steep[1]!;
    const top = Array.from({ length: shaft.vertexCount }, (_, i) => shaft.position(i)).filter((p) => Math.abs(p.z - 6800) < 1e-6);
    expect(Math.max(...top.map((p) => Math.hypot(p.x, p.y)))).toBeCloseTo(300, 6);
    const input = waterTowerInput(tower("masonry_tower", { tankDiameter: Number.POSITIVE_INFINITY, standHeight: Number.NaN }).view());
    expect(Number.isFinite(input.rt) && Number.isFinite(input.hs)).toBe(true);
    const mesh = tower("masonry_tower", { tankDiameter: Number.POSITIVE_INFINITY }).mesh();
    for (let i = 0; i < mesh.vertexCount; i++) expect(Number.isFinite(mesh.position(i).length())).toBe(true);
  });

  it.each<[string, Values, string[], string[]]>([
    ["a masonry tower with a riveted tank", {}, ["shaftDiameter", "doorMaterial", "tankMaterial", "roofHeight", "spoutLength"], ["legCount", "postWidth", "hoopCount", "windowCount", "glassMaterial"]],
    ["steel legs with staves and no spout", { tankStyle: "timber_staves", spout: false }, ["legCount", "bracing", "hoopCount", "staveMaterial"], ["shaftDiameter", "tankMaterial", "spoutLength", "pipeDiameter"]],
    ["a trestle with a windowless drum under a flat roof", { tankStyle: "masonry_drum", windowCount: 0, roofStyle: "flat" }, ["postWidth", "windowCount", "drumMaterial", "roofOverhang"], ["legWidth", "glassMaterial", "roofHeight"]],
    ["a trestle without a roof", { roofStyle: "none" }, ["postMaterial"], ["roofOverhang", "roofMaterial", "roofHeight"]],
  ])("%s shows what applies", (name, values, shown, hidden) => {
    const kind = name.startsWith("steel") ? "steel_legs" : name.includes("trestle") ? "timber_trestle" : "masonry_tower";
    const element = tower(kind, values);
    for (const parameter of shown) expect([parameter, element.isParameterShown(parameter)]).toEqual([parameter, true]);
    for (const parameter of hidden) expect([parameter, element.isParameterShown(parameter)]).toEqual([parameter, false]);
  });

  it("the plan shows the roof's circle, the tank's outline under an overhang and the spout", () => {
    const shapes = tower("masonry_tower").planShapes() ?? [];
    // The roof circle, 24 bands of the tank outline and the spout's bar.
    expect(shapes).toHaveLength(1 + 24 + 1);
    const spout = shapes[shapes.length - 1]!.points.map((p) => p.y);
    expect([Math.max(...spout), Math.min(...spout)]).toEqual([-2100, -2100 - 3500]);
    expect(tower("steel_legs", { roofStyle: "none", spout: false }).planShapes()).toHaveLength(1);
  });
});

describe("water tower unions", () => {
  it.each<[string, string, Values]>([
    ["a masonry tower with a riveted tank and cone", "masonry_tower", {}],
    ["a masonry tower with a windowed drum and dome", "masonry_tower", { tankStyle: "masonry_drum", roofStyle: "dome" }],
    ["steel legs with a riveted tank and pyramid", "steel_legs", { roofStyle: "pyramid" }],
    ["a timber trestle with a staved tank and flat roof", "timber_trestle", { tankStyle: "timber_staves", roofStyle: "flat" }],
  ])("%s unites to a manifold-watertight body that manifold-3d accepts", async (_name, kind, values) => {
    const mesh = await finalMesh(tower(kind, values));
    const report = await client.classify(mesh);
    expect(report.watertightClass).toBe("manifold-watertight");
    expect(report.volume).toBeGreaterThan(0);
    expect(await acceptedAsManifold(mesh)).toBe(true);
  }, 60000);
});
