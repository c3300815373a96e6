import { beforeAll, describe, expect, it } from "vitest";
import { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import type { MeshOpClient } from "../../mesh/client/mesh_op_client";
import { finalMesh, meshClient } from "../paths/testing/path_objects";
import { acceptedAsManifold } from "../testing/manifold_oracle";
import { HandleEditor } from "../framework/handle_editor";
import { typedElement, type Values } from "./testing/typed_element";
import { TRAIN_HALL, trainHallOf } from "./train_hall";
import { columnLines, hasEndScreens, ribPositions, sectionHeight, trainHallParts } from "./train_hall_body";

const hall = (kind: string, values: Values = {}) => typedElement(TRAIN_HALL, values, kind);
/** The parts' materials named by the role they play in the hall. */
function materialsOf(values: Values, kind = "arch"): string[] {
  const input = trainHallOf(hall(kind, values).view());
  const roles = Object.entries(input.materials);
  return trainHallParts(input).map((mesh) => roles.find(([, material]) => mesh.materials.indexOf(material) >= 0)?.[0] ?? "?");
}

let client: MeshOpClient;

beforeAll(async () => {
  client = await meshClient();
});

describe("train halls", () => {
  it("glazing 0 puts no glass in the roof, 1 makes the whole roof glass, 0.5 a glass band over the middle", () => {
    const open = { endStyle: "open", sideStyle: "columns" };
    const glass = (values: Values) => materialsOf({ ...open, ...values }).filter((name) => name === "glass").length;
    expect(glass({ glazingShare: 0 })).toBe(0);
    expect(glass({ glazingShare: 1 })).toBe(1);
    expect(materialsOf({ ...open, glazingShare: 1 })).not.toContain("roof");
    expect(glass({ glazingShare: 0.5 })).toBe(1);
    expect(materialsOf({ ...open, glazingShare: 0.5 }).filter((name) => name === "roof")).toHaveLength(2);
  });

  it("a portal within 100 of the roof's underside gives no end screen; open ends none, glazed_back one per span", () => {
    const view = hall("arch").view();
    const underside = sectionHeight(trainHallOf(view), 0, 150);
    expect(underside).toBe(9000 + 15000 - 150);
    expect(hasEndScreens(trainHallOf(hall("arch", { portalHeight: underside - 99 }).view()))).toBe(false);
    expect(hasEndScreens(trainHallOf(hall("arch", { portalHeight: underside - 101 }).view()))).toBe(true);
    // The glass parts less the roof's glass band.
    const screens = (values: Values) => materialsOf({ sideStyle: "columns", ...values }).filter((name) => name === "glass").length - (values.spans === 3 ? 3 : 1);
    expect([screens({}), screens({ endStyle: "glazed_back" }), screens({ endStyle: "open" }), screens({ spans: 3 })]).toEqual([2, 1, 0, 6]);
  });

  it("columns sides put girders and columns on the outer span lines too, walls only on the inner ones", () => {
    expect(columnLines(trainHallOf(hall("arch", { spans: 3, sideStyle: "columns" }).view()))).toEqual([-54000, -18000, 18000, 54000]);
    expect(columnLines(trainHallOf(hall("arch", { spans: 3 }).view()))).toEqual([-18000, 18000]);
    expect(columnLines(trainHallOf(hall("arch").view()))).toEqual([]);
  });

  it("ribs: round(L / spacing) + 1 of them within a margin of half a spacing; the plan marks every column", () => {
    const ribs = ribPositions(trainHallOf(hall("arch").view()));
    expect(ribs).toHaveLength(21);
    expect([ribs[0], ribs.at(-1)]).toEqual([-57000, 57000]);
    // One span of four outline bands and 21 columns on each of the two outer lines.
    expect(hall("gable", { sideStyle: "columns" }).planShapes()).toHaveLength(4 + 2 * 21);
  });

  it.each<[string, string, Values, string[], string[]]>([
    ["an arched hall with walls", "arch", {}, ["portalHeight", "windows", "wallMaterial", "sillHeight", "facets"], []],
    ["a gabled hall on columns with open ends", "gable", { sideStyle: "columns", endStyle: "open" }, [], ["portalHeight", "windows", "wallMaterial", "windowWidth", "sillHeight", "facets"]],
  ])("%s shows what applies", (_name, kind, values, shown, hidden) => {
    const element = hall(kind, values);
    for (const parameter of shown) expect([parameter, element.isParameterShown(parameter)]).toEqual([parameter, true]);
    for (const parameter of hidden) expect([parameter, element.isParameterShown(parameter)]).toEqual([parameter, false]);
  });

  it("the handles set length, span width, springing height, rise and portal height", () => {
    const view = hall("arch", { spans: 2 }).view();
    const editor = new HandleEditor(Mat4.identity(), TRAIN_HALL.handles!(view), view);
    const [length, span, springing, rise, portal] = editor.handles;
    editor.drag(length!, new Vec3(50000, 0, 0));
    editor.drag(span!, new Vec3(0, 40000, 9000));
    editor.drag(springing!, new Vec3(50000, 40000, 10000));
    editor.drag(rise!, new Vec3(0, 0, 22000));
    editor.drag(portal!, new Vec3(50000, 0, 8000));
    expect(["length", "spanWidth", "eavesHeight", "rise", "portalHeight"].map((name) => view.float(name))).toEqual([100000, 40000, 10000, 12000, 8000]);
    expect(TRAIN_HALL.handles!(hall("arch", { endStyle: "open" }).view())).toHaveLength(4);
  });

  it("side windows stay 500 under the springing; non-finite values keep the mesh finite", () => {
    expect(trainHallOf(hall("arch", { eavesHeight: 5000, sillHeight: 2500, windowHeight: 12000 }).view()).windows!.height).toBe(2000);
    const mesh = hall("arch", { length: Number.NaN, rise: Number.POSITIVE_INFINITY }).mesh();
    for (let i = 0; i < mesh.vertexCount; i++) expect(Number.isFinite(mesh.position(i).length())).toBe(true);
  });
});

describe("train hall unions", () => {
  it.each<[string, string, Values]>([
    ["an arched hall at defaults", "arch", { length: 30000 }],
    ["a gabled hall on columns, glazed at the back", "gable", { length: 30000, sideStyle: "columns", endStyle: "glazed_back", spans: 2 }],
    ["three arched spans meeting at their valleys, glazed both ends", "arch", { length: 24000, spans: 3, spanWidth: 20000 }],
    ["an arched hall with a portal under the springing and an all-glass roof", "arch", { length: 24000, portalHeight: 5000, glazingShare: 1 }],
    ["a gabled hall with open ends, no glass and blank walls", "gable", { length: 20000, endStyle: "open", glazingShare: 0, windows: false }],
  ])("%s unites to a manifold-watertight body that manifold-3d accepts", async (_name, kind, values) => {
    const mesh = await finalMesh(hall(kind, values));
    const report = await client.classify(mesh);
    expect(report.watertightClass).toBe("manifold-watertight");
    expect(report.volume).toBeGreaterThan(0);
    expect(await acceptedAsManifold(mesh)).toBe(true);
  }, 120000);
});
