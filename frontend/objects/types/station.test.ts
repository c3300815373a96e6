import { beforeAll, describe, expect, it } from "vitest";
import { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import type { MeshOpClient } from "../../mesh/client/mesh_op_client";
import { finalMesh, meshClient } from "../paths/testing/path_objects";
import { acceptedAsManifold } from "../testing/manifold_oracle";
import { HandleEditor } from "../framework/handle_editor";
import { typedElement, type Values } from "./testing/typed_element";
import { STATION, stationLayoutOf } from "./station";
import { chimneys, stationParts } from "./station_body";
import { bayCentres, doorBays } from "./station_layout";

const station = (kind: string, values: Values = {}) => typedElement(STATION, values, kind);

let client: MeshOpClient;

beforeAll(async () => {
  client = await meshClient();
});

describe("stations", () => {
  it("a halt has no wings and no tower; a town tower of 12000 on an 8000 depth is 8000 square and a storey plus the roof above the block", () => {
    const halt = stationLayoutOf(station("halt").view());
    expect([halt.blocks.length, halt.tower]).toEqual([1, undefined]);
    const town = stationLayoutOf(station("town", { towerSize: 12000, depth: 8000, towerHeight: 4000 }).view());
    expect(town.tower!.size).toBe(8000);
    expect(town.tower!.height).toBe(2 * 3600 + 3500 + 3600);
    expect(town.tower!.height).toBeGreaterThanOrEqual(14300);
    expect(stationLayoutOf(station("country").view()).blocks.length).toBe(3);
  });

  it("5 bays and 2 doors take bays 1-2 towards the start and 2-3 towards the end; the mirror keeps their places and their hinge side", () => {
    const values = { length: 16000, bayWidth: 3200 };
    expect(bayCentres(16000, 3200)).toHaveLength(5);
    expect(doorBays(stationLayoutOf(station("halt", values).view()))).toEqual([1, 2]);
    expect(doorBays(stationLayoutOf(station("halt", { ...values, doorsTowards: "end" }).view()))).toEqual([2, 3]);
    const element = station("halt", values);
    const leaves = (view = element.view()) =>
      stationParts(stationLayoutOf(view))
        .filter((mesh) => mesh.bounds().size().y === 80)
        .map((mesh) => [Math.round(mesh.bounds().lower.x), Math.round(mesh.bounds().upper.x)]);
    const before = leaves();
    const correction = STATION.mirrorFix!(element.view())!;
    expect(element.view().choice("doorsTowards")).toBe("end");
    // Reflected, the right-hinged leaves of "end" cover the places of the left-hinged ones of "start".
    const after = leaves().map(([a, b]) => [correction.applyToPoint(new Vec3(b!, 0, 0)).x, correction.applyToPoint(new Vec3(a!, 0, 0)).x].map(Math.round));
    expect(after.sort()).toEqual(before.sort());
  });

  it("a flat roof has no chimneys, no roof-height handle and no gable walls", () => {
    const flat = station("country", { roofStyle: "flat" });
    expect(chimneys(stationLayoutOf(flat.view()))).toEqual([]);
    expect(flat.isParameterShown("roofHeight")).toBe(false);
    const heights = (element: ReturnType<typeof station>) => {
      const editor = new HandleEditor(Mat4.identity(), STATION.handles!(element.view()), element.view());
      return editor.handles.map((handle) => editor.localPosition(handle).z);
    };
    expect(heights(station("country"))).toContain(7200 + 3500);
    expect(heights(flat)).not.toContain(7200 + 3500);
    // A gabled country station has a gable at each end of the main block and at the outer end of each wing; flat has none.
    const gables = (values: Values) => stationParts(stationLayoutOf(station("country", values).view())).filter((mesh) => mesh.vertexCount === 5 * 2 + 5 * 4).length;
    expect(gables({ roofStyle: "gable", chimneys: 0 })).toBe(4);
    expect(gables({ roofStyle: "flat" })).toBe(0);
    expect(chimneys(stationLayoutOf(station("country").view()))).toHaveLength(2);
  });

  it.each<[string, string, Values, string[], string[]]>([
    ["a country station", "country", {}, ["wingLength", "roofHeight", "canopyDepth", "windowWidth", "doorsTowards"], ["towerSize", "towerClocks"]],
    ["a halt without canopy, windows or doors under a flat roof", "halt", { canopy: false, windows: false, doorCount: 0, roofStyle: "flat" }, [], ["wingLength", "wingStoreys", "towerHeight", "roofHeight", "canopyHeight", "canopyMaterial", "windowHeight", "doorsTowards"]],
    ["a town station", "town", {}, ["towerSize", "towerHeight", "towerClocks"], []],
  ])("%s shows what applies", (_name, kind, values, shown, hidden) => {
    const element = station(kind, values);
    for (const parameter of shown) expect([parameter, element.isParameterShown(parameter)]).toEqual([parameter, true]);
    for (const parameter of hidden) expect([parameter, element.isParameterShown(parameter)]).toEqual([parameter, false]);
  });

  it("the handles set length, depth, storey height, roof height, wing length and depth, tower height and canopy depth", () => {
    const view = station("town").view();
    const editor = new HandleEditor(Mat4.identity(), STATION.handles!(view), view);
    expect(editor.handles).toHaveLength(8);
    const [length, depth, storey, roof, wingLength, wingDepth, tower, canopy] = editor.handles;
    editor.drag(length!, new Vec3(10000, 5000, 0));
    editor.drag(depth!, new Vec3(0, 12000, 0));
    editor.drag(storey!, new Vec3(10000, 0, 8000));
    editor.drag(roof!, new Vec3(0, 6000, 8000 + 4000));
    editor.drag(wingLength!, new Vec3(10000 + 6000, 4000, 0));
    editor.drag(wingDepth!, new Vec3(13000, 7000, 0));
    editor.drag(tower!, new Vec3(0, 9750, 25000));
    editor.drag(canopy!, new Vec3(0, -4000, 3300));
    expect(["length", "depth", "storeyHeight", "roofHeight", "wingLength", "wingDepth", "towerHeight", "canopyDepth"].map((name) => view.float(name))).toEqual([20000, 12000, 4000, 4000, 6000, 7000, 25000, 4000]);
    expect(STATION.handles!(station("halt", { canopy: false }).view())).toHaveLength(4);
  });

  it("windows stay 1400 under the storey height, wings no deeper than the main block, and non-finite values keep the mesh finite", () => {
    const layout = stationLayoutOf(station("country", { storeyHeight: 2400, windowHeight: 4000, wingDepth: 40000, depth: 6000 }).view());
    expect(layout.windowHeight).toBe(1000);
    expect(layout.blocks[1]!.depth).toBe(6000);
    const mesh = station("town", { length: Number.NaN, towerHeight: Number.POSITIVE_INFINITY }).mesh();
    for (let i = 0; i < mesh.vertexCount; i++) expect(Number.isFinite(mesh.position(i).length())).toBe(true);
  });

  it("the plan shows each block's wall ring, the tower's square and the canopy outline", () => {
    // Three blocks of four bands, the tower, the canopy's four bands.
    expect(station("town").planShapes()).toHaveLength(3 * 4 + 1 + 4);
    expect(station("halt", { canopy: false }).planShapes()).toHaveLength(4);
  });
});

describe("station unions", () => {
  it.each<[string, string, Values]>([
    ["a town station at defaults", "town", {}],
    ["a country station at defaults", "country", {}],
    ["a halt with a gable roof, doors towards the end", "halt", { roofStyle: "gable", doorsTowards: "end" }],
    ["a flat-roofed country station without plinth or canopy (its doors from the ground)", "country", { roofStyle: "flat", plinthHeight: 0, canopy: false }],
    ["a three-storey town station without windows or clocks", "town", { storeys: 3, windows: false, towerClocks: false, wingStoreys: 2 }],
  ])("%s unites to a manifold-watertight body that manifold-3d accepts", async (_name, kind, values) => {
    const mesh = await finalMesh(station(kind, values));
    const report = await client.classify(mesh);
    expect(report.watertightClass).toBe("manifold-watertight");
    expect(report.volume).toBeGreaterThan(0);
    expect(await acceptedAsManifold(mesh)).toBe(true);
  }, 120000);
});
