// Older plans' generated buildings, trees and masts: the small plan of
// testdata/legacy_scenery.qzf (scale 1:160; two generated buildings, one with
// an unparsable texture repeat, one whose roof was edited after generating, a
// billboard tree and a pole) opens as parametric objects, and the version-4
// export writes them back as the same old elements; trees and masts of other
// kinds are exported as groups of their drawing's triangles.
import { readFileSync } from "node:fs";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ElementRegistry } from "../../document/elements/element_registry";
import { registerElementTypes } from "../../document/elements/element_types";
import type { PlanElement } from "../../document/elements/plan_element";
import { PositionedElement } from "../../document/elements/positioned_element";
import type { MaterialData } from "../../document/properties/material_value";
import { PlanDocument, readPlanDocument } from "../../document/plan/plan_document";
import { PlanModel } from "../../document/plan/plan_model";
import { registerPlanTypes } from "../../document/plan/plan_types";
import { encodeVersion4Document } from "../../document/plan/version4_export";
import { formatColor, formatVec2, formatVec3 } from "../../document/syntax/attribute_texts";
import { decodeWindows1252 } from "../../document/syntax/encodings";
import type { DocumentNode } from "../../document/syntax/document_node";
import { readDocumentText } from "../../document/syntax/layout_reader";
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import { ParametricObject } from "../framework/parametric_object";
import { creatorValues, simpleBuildingFaces } from "./legacy_building";
import { legacyObjectConversion, legacyObjectExport } from "./legacy_objects";
import { registerParametricTypes } from "./register_types";

const registry = new ElementRegistry();
registerElementTypes(registry);
registerPlanTypes(registry);
registerParametricTypes(registry);

const FIXTURE = readFileSync(new URL("./testdata/legacy_scenery.qzf", import.meta.url), "latin1");

beforeEach(() => vi.spyOn(console, "log").mockImplementation(() => {}));
afterEach(() => vi.restoreAllMocks());

function open(text: string): PlanDocument {
  const plan = new PlanDocument(new PlanModel(), { registry, fromLegacyElement: legacyObjectConversion(registry), toLegacyElement: legacyObjectExport(registry) });
  readPlanDocument(readDocumentText(text)!, plan);
  return plan;
}

const byId = (plan: PlanDocument, id: string) => plan.model.elements.find((element) => element.id === id)!;
const floats = (element: PlanElement, names: string[]) => Object.fromEntries(names.map((name) => [name, (element as ParametricObject).view().float(name)]));
const SIZES = ["sizeX", "sizeY", "sizeZ", "ridgePercent", "roofHeight"];

/** An old building as a generator wrote it: its faces for `generated`, and `CreatorInfo` with the attributes as given. */
function legacyBuilding(generated: Record<string, string>, written = generated): string {
  const info = registry.create("CreatorInfo", undefined);
  for (const [name, text] of Object.entries(generated)) info.setAttribute(name, text);
  const values = creatorValues(info);
  const tris = simpleBuildingFaces(values).map((face) => {
    const corners = ["a", "b", "c"].map((name, i) => `${name}="${formatVec3(face.corners[i]!, true)}"`).join(" ");
    const uvs = face.texture === "" ? "" : ` tex="${face.texture}" ` + ["auv", "buv", "cuv"].map((name, i) => `${name}="${formatVec2(face.uvs[i]!)}"`).join(" ");
    return `<Tri color="${formatColor(face.color, "translucent")}" ${corners}${uvs}/>`;
  });
  const attributes = Object.entries(written).map(([name, text]) => `${name}="${text}"`).join(" ");
  return `<Building name="9">${tris.join("")}<CreatorInfo ${attributes}/></Building>`;
}

describe("legacy buildings", () => {
  it.each([
    ["scale 87 when the plan names none", "", { l: "60", w: "40", h: "25", rl: "30", rh: "15" }, { sizeX: 5220, sizeY: 3480, sizeZ: 2175, ridgePercent: 0.5, roofHeight: 1305 }],
    ["scale 1:160 multiplies every size", '<PlanProperties><Scale defaultScale="1:160"/></PlanProperties>', { l: "10", w: "5", h: "4", rl: "10", rh: "2" }, { sizeX: 1600, sizeY: 800, sizeZ: 640, ridgePercent: 1, roofHeight: 320 }],
    ["a ridge longer than the building is clamped to 1", "", { l: "10", w: "5", h: "4", rl: "30", rh: "2" }, { sizeX: 870, sizeY: 435, sizeZ: 348, ridgePercent: 1, roofHeight: 174 }],
    ["roof height 0 is a flat top", "", { l: "10", w: "5", h: "4", rl: "0", rh: "0" }, { sizeX: 870, sizeY: 435, sizeZ: 348, ridgePercent: 0, roofHeight: 0 }],
    ["absent numbers read 100", "", {}, { sizeX: 8700, sizeY: 8700, sizeZ: 8700, ridgePercent: 1, roofHeight: 8700 }],
  ])("%s", (_name, properties, attributes, sizes) => {
    const plan = open(`<Plan version="4">${properties}${legacyBuilding(attributes)}</Plan>`);
    const building = byId(plan, "9");
    expect([building.type, (building as ParametricObject).kind]).toEqual(["PropBuilding", "simple_building"]);
    expect(floats(building, SIZES)).toEqual(sizes);
  });

  it("an unparsable number reads 100: faces generated for 100 convert, faces for another length stay as they are", () => {
    const matching = open(`<Plan version="4">${legacyBuilding({ l: "100", w: "20" }, { l: "wide", w: "20" })}</Plan>`);
    expect(floats(byId(matching, "9"), ["sizeX", "sizeY"])).toEqual({ sizeX: 8700, sizeY: 1740 });
    const kept = open(`<Plan version="4">${legacyBuilding({ l: "60", w: "20" }, { l: "wide", w: "20" })}</Plan>`);
    expect(byId(kept, "9").type).toBe("Building");
    expect(byId(kept, "9").children!.map((child) => child.type)).toEqual([...Array(14).fill("Tri"), "CreatorInfo"]);
  });

  it.each([
    ["without creator values", '<Building name="9"><Tri a="0,0,0" b="1,0,0" c="0,1,0"/></Building>'],
    ["of negative length", legacyBuilding({ l: "-60", w: "40", h: "25" })],
    ["of height 0", legacyBuilding({ l: "60", w: "40", h: "0" })],
  ])("a building %s stays as it is", (_name, building) => {
    const plan = open(`<Plan version="4">${building}</Plan>`);
    expect(byId(plan, "9").type).toBe("Building");
  });
});

describe("the small legacy scenery plan", () => {
  it("opens as buildings, a tree and a mast at its scale; the edited building keeps its triangles", () => {
    const plan = open(FIXTURE);
    expect(["11", "12", "13", "14", "15"].map((id) => byId(plan, id).type)).toEqual(["PropBuilding", "PropBuilding", "Building", "PropTree", "PropPole"]);
    const house = byId(plan, "11") as ParametricObject;
    expect(floats(house, SIZES)).toEqual({ sizeX: 9600, sizeY: 6400, sizeZ: 4000, ridgePercent: 0.5, roofHeight: 2400 });
    expect([house.layer, house.pose.position.x, house.pose.position.y, house.view().bool("hollow")]).toEqual(["town", 1600, 3200, false]);
    const material = (name: string) => house.parameters.get(name, "material") as MaterialData;
    expect([material("front").texture, material("back").texture, formatColor(material("front").color), formatColor(material("roof").color)]).toEqual(["brick", undefined, "e6cc99ff", "99331aff"]);
    // Its texture repeat does not parse and reads 100, which is what its faces were made with.
    expect(floats(byId(plan, "12"), SIZES)).toEqual({ sizeX: 4800, sizeY: 3200, sizeZ: 1600, ridgePercent: 1, roofHeight: 800 });
    expect(byId(plan, "13").children).toHaveLength(15);
    expect(floats(byId(plan, "14"), ["height", "radius"])).toEqual({ height: 1600, radius: 480 });
    expect(floats(byId(plan, "15"), ["height", "boomLength"])).toEqual({ height: 8000, boomLength: 3200 });
  });

  it("exports as version 4 with the same old elements, and reads back equal", () => {
    const plan = open(FIXTURE);
    const exported = decodeWindows1252(encodeVersion4Document(plan).bytes);
    const building = (text: string, id: string) => text.slice(text.indexOf(`<Building name="${id}"`), text.indexOf("</Building>", text.indexOf(`<Building name="${id}"`)));
    expect(building(exported, "11").replace(/\s+/g, " ")).toBe(building(FIXTURE, "11").replace(/\s+/g, " "));
    expect(exported).toMatch(/<BillboardTree name="14"[^>]* fillcolor="2f7f2f" tex="oak" seg="4" r="3" h="10"\/>/);
    expect(exported).toContain(FIXTURE.match(/<Pole [^>]*>/)![0]);
    const again = open(exported);
    for (const id of ["11", "12", "14", "15"]) {
      const [before, after] = [byId(plan, id), byId(again, id)] as ParametricObject[];
      expect([after!.type, after!.kind, (after as PositionedElement).layer]).toEqual([before!.type, before!.kind, (before as PositionedElement).layer]);
      const names = before!.view().declarations.filter((declaration) => declaration.type === "f").map((declaration) => declaration.name);
      expect(floats(after!, names)).toEqual(floats(before!, names));
    }
    expect(byId(again, "13").children).toHaveLength(15);
  });

  it("exports a building whose ridge runs along y turned by 90°: the same ground, walls, textures and ridge", () => {
    const plan = open(FIXTURE);
    const house = byId(plan, "11") as ParametricObject;
    house.view().setChoice("ridgeAxis", "y");
    house.view().setMaterial("right", { ...house.view().material("right"), texture: "stone" });
    house.setPoseParts(new Pose(new Vec3(1600, 3200, 0), new Vec3(Math.cos(0.5), Math.sin(0.5), 0), new Vec3(0, 0, 1)));
    const again = byId(open(decodeWindows1252(encodeVersion4Document(plan).bytes)), "11") as ParametricObject;
    expect(floats(again, SIZES)).toEqual({ sizeX: 6400, sizeY: 9600, sizeZ: 4000, ridgePercent: 0.5, roofHeight: 2400 });
    expect(again.view().choice("ridgeAxis")).toBe("x");
    // The ground corners and the ridge's ends (a quarter of the 6400 along the ridge in from each end) in the plan.
    const inPlan = (element: ParametricObject, points: [number, number, number][]) =>
      points.map((p) => element.worldTransform().applyToPoint(new Vec3(...p))).map((p) => [p.x, p.y, p.z].map((v) => Math.round(v * 1e6) / 1e6).join(",")).sort();
    expect(inPlan(again, [[0, 0, 0], [6400, 0, 0], [6400, 9600, 0], [0, 9600, 0], [1600, 4800, 6400], [4800, 4800, 6400]])).toEqual(
      inPlan(house, [[0, 0, 0], [9600, 0, 0], [9600, 6400, 0], [0, 6400, 0], [4800, 1600, 6400], [4800, 4800, 6400]]),
    );
    // The old front wall is the building's right wall, the old left wall its front.
    const texture = (element: ParametricObject, side: string) => element.view().material(side).texture;
    expect(["front", "back", "left", "right"].map((side) => texture(again, side))).toEqual(["stone", undefined, "brick", undefined]);
  });
});

describe("the version-4 export of trees and masts of other kinds", () => {
  it.each([
    ["a bubble tree", '<PropTree id="3" layer="park" kind="bubble_tree" pos="100,200,0"/>'],
    ["a lattice mast", '<PropPole id="3" layer="park" kind="lattice_pole" pos="100,200,0"/>'],
  ])("%s becomes a group with one coloured triangle per triangle of its drawing", (_name, element) => {
    const plan = open(`<Plan version="5">${element}</Plan>`);
    const object = byId(plan, "3") as ParametricObject;
    const mesh = object.mesh();
    const root = readDocumentText(decodeWindows1252(encodeVersion4Document(plan).bytes))!;
    const group = (root._items as DocumentNode[]).find((node) => node["name"] === "3")!;
    expect([group._type, group["layer"], group["pos"]]).toEqual(["Group", "park", "100,0,200"]);
    const tris = group._items as DocumentNode[];
    expect(tris.length).toBe(mesh.triangleCount);
    expect(tris.length).toBeGreaterThan(0);
    const first = mesh.readTriangles()[0]!;
    expect([tris[0]!._type, tris[0]!["a"], tris[0]!["color"]]).toEqual(["Tri", formatVec3(mesh.position(first), true), formatColor(mesh.materials.get(mesh.triangleMaterial(0))!.color, "translucent")]);
  });
});
