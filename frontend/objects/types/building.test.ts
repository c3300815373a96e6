import { beforeAll, describe, expect, it } from "vitest";
import { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import type { MeshOpClient } from "../../mesh/client/mesh_op_client";
import { finalMesh, meshClient } from "../paths/testing/path_objects";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { newMaterialData } from "../../document/properties/material_value";
import { HandleEditor } from "../framework/handle_editor";
import type { ParameterView } from "../framework/parameter_view";
import { typedElement, type Values } from "./testing/typed_element";
import { BUILDING, buildingShape, MOST_FLOORS, recipeInterior, recipeParts, storeyBoundaries, storeySlabs } from "./building";
import { MAX_STOREYS, STAIRS, storeyRises } from "./stairs";

const building = (values: Values = {}) => typedElement(BUILDING, values);
const BUILDING_FRONT = { ...newMaterialData() };

let client: MeshOpClient;

beforeAll(async () => {
  client = await meshClient();
});

/** Volume, surface area and box of a closed mesh. */
function measures(mesh: TriMesh): number[] {
  const triangles = mesh.readTriangles();
  let volume = 0;
  let area = 0;
  for (let t = 0; t + 2 < triangles.length; t += 3) {
    const [a, b, c] = [mesh.position(triangles[t]!), mesh.position(triangles[t + 1]!), mesh.position(triangles[t + 2]!)];
    volume += a.dot(b.cross(c)) / 6;
    area += b.sub(a).cross(c.sub(a)).length() / 2;
  }
  const box = mesh.bounds();
  return [volume, area, box.lower.x, box.lower.y, box.lower.z, box.upper.x, box.upper.y, box.upper.z];
}

const CASES: [string, Values][] = [
  ["defaults (hollow gable)", {}],
  ["flat roof, solid", { roofKind: "flat", hollow: false }],
  ["roofHeight 0 with a gable roofKind", { roofHeight: 0 }],
  ["shed along y", { roofKind: "shed", ridgeAxis: "y" }],
  ["hipped roof", { ridgePercent: 0.4 }],
  ["pyramid on a square plan", { sizeX: 8000, ridgePercent: 0 }],
  ["three storeys under a gable", { sizeZ: 9000, floorCount: 3 }],
  ["storeys from floors", { sizeZ: 9000, floors: [3000, 2800] }],
];

describe("PropBuilding", () => {
  it.each<[string, Values]>([
    ...CASES,
    ["overhangs on a hipped roof", { ridgePercent: 0.5, overhangX: 500, overhangY: 400 }],
    ["legacy overhang on a flat hollow roof with storeys", { roofKind: "flat", overhang: 300, sizeZ: 7000, floorCount: 2 }],
    ["overhangs on a shed", { roofKind: "shed", overhangX: 300 }],
  ])("%s is a manifold-watertight body of positive volume", async (_name, values) => {
    const report = await client.classify(await finalMesh(building(values)));
    expect(report.watertightClass).toBe("manifold-watertight");
    expect(report.volume).toBeGreaterThan(0);
  });

  /** The recipe through the mesh operations: body and roof united, the interior subtracted, the storey slabs added. */
  async function recipe(view: ParameterView): Promise<TriMesh> {
    const shape = buildingShape(view);
    const united = await client.union(recipeParts(view, shape));
    const interior = recipeInterior(view, shape);
    const emptied = interior === undefined ? united : await client.subtract([united, interior]);
    const slabs = storeySlabs(view, shape);
    return (slabs.length === 0 ? emptied : await client.union([emptied, ...slabs]))!;
  }

  function expectEqualMeasures(mesh: TriMesh, expected: TriMesh): void {
    const want = measures(expected);
    const scale = Math.max(...want.map(Math.abs));
    measures(mesh).forEach((value, i) => expect(Math.abs(value - want[i]!) / scale).toBeLessThan(1e-9));
  }

  it("with overhangs and storeys, the united parts less the storey cavities equal the recipe", async () => {
    const element = building({ ridgePercent: 0.6, overhangX: 500, overhangY: 300, sizeZ: 9000, floorCount: 2 });
    expectEqualMeasures(await finalMesh(element), await recipe(element.view()));
  });

  it.each(CASES)("without overhangs, %s is built at once and equals its recipe run through the mesh operations", async (_name, values) => {
    const view = building(values).view();
    const parts = BUILDING.buildParts(view);
    expect([parts.length, BUILDING.bodySubtrahends!(view).length]).toEqual([1, 0]);
    expectEqualMeasures(parts[0]!, await recipe(view));
  });

  it("roofHeight 0 is flat whatever roofKind says; with overhangs it goes through the mesh operations", () => {
    expect(buildingShape(building({ roofHeight: 0, roofKind: "shed" }).view()).roofKind).toBe("flat");
    const overhanging = building({ roofHeight: 0, overhangX: 200 }).view();
    expect(BUILDING.buildParts(overhanging).length).toBeGreaterThan(1);
    expect(BUILDING.bodySubtrahends!(overhanging)).toHaveLength(1);
  });

  it("floors [3000, 2800] give slabs at 3000 and 5800, floorThickness thick below the boundary; floorCount is then ignored", () => {
    const view = building({ sizeZ: 9000, floors: [3000, 2800], floorCount: 5, overhangX: 100 }).view();
    expect(storeyBoundaries(view, 9000)).toEqual([3000, 5800]);
    const slabs = storeySlabs(view, buildingShape(view)).map((slab) => [slab.bounds().lower.z, slab.bounds().upper.z]);
    expect(slabs).toEqual([
      [2700, 3000],
      [5500, 5800],
    ]);
  });

  it.each([
    ["a building's floors", typedElement(BUILDING, { floors: Array.from({ length: MOST_FLOORS + 20 }, () => 100) }), 100, (view: ParameterView) => storeyBoundaries(view, 1e6).length, MOST_FLOORS],
    ["a stair's storeys", typedElement(STAIRS, { storeys: Array.from({ length: MAX_STOREYS + 20 }, () => 300) }, "switchback"), 300, (view: ParameterView) => storeyRises(view).length, MAX_STOREYS],
  ] as const)("%s are built up to their bound; the entries beyond it stay in the file", (_name, element, entry, builtCount, bound) => {
    expect(builtCount(element.view())).toBe(bound);
    element.ownMesh();
    const written = JSON.stringify(element.toNode()).split(`{"_type":"f","value":"${entry}"}`).length - 1;
    expect(written).toBe(bound + 20);
  });

  it("ridgePercent 1 is a plain gable, 0 on a square plan a pyramid with one apex point", () => {
    expect(buildingShape(building().view()).planes).toHaveLength(2);
    const pyramid = building({ sizeX: 8000, ridgePercent: 0 }).view();
    expect(buildingShape(pyramid).planes).toHaveLength(4);
    const ridge = BUILDING.linkPoints!(pyramid).filter((p) => p.name === "ridge");
    expect(ridge.map((p) => [p.id, p.position.x, p.position.y, p.position.z])).toEqual([["ridge_apex", 4000, 4000, 6000]]);
    expect(BUILDING.linkPoints!(building().view()).map((p) => p.id)).toEqual([
      "corner_bottom_bl",
      "corner_bottom_br",
      "corner_bottom_tr",
      "corner_bottom_tl",
      "mid_bottom_front",
      "mid_bottom_right",
      "mid_bottom_back",
      "mid_bottom_left",
      "ridge_start",
      "ridge_end",
      "ridge_mid",
    ]);
  });

  it("a building narrower than twice its wall thickness has no interior and carves nothing", () => {
    const view = building({ sizeX: 500 }).view();
    expect(BUILDING.carveBodies!(view)).toEqual([]);
    expect(BUILDING.carveBodies!(building().view())).toHaveLength(1);
    expect(BUILDING.carveBodies!(building({ hollow: false }).view())).toEqual([]);
  });

  it("an overhang handle first moves a legacy overhang into overhangX and overhangY; the ridge handle sets ridgePercent", () => {
    const view = building({ overhang: 400 }).view();
    const editor = new HandleEditor(Mat4.identity(), BUILDING.handles!(view), view);
    const [, overhangX, , roofHeight, ridge] = editor.handles;
    editor.drag(overhangX!, new Vec3(-700, 2000, 3000));
    expect([view.float("overhangX"), view.float("overhangY"), view.float("overhang")]).toEqual([700, 400, 0]);
    editor.drag(roofHeight!, new Vec3(5000, 4000, 7000));
    expect(view.float("roofHeight")).toBe(4000);
    editor.drag(ridge!, new Vec3(7500, 4000, 7000));
    expect(view.float("ridgePercent")).toBe(0.5);
  });

  it("lists its parameters by roof and storeys", () => {
    const names = (values: Values) => BUILDING.kinds[0]!.declarations.map((d) => d.name).filter((name) => BUILDING.isParameterShown!(name, building(values).view()));
    expect(names({ roofKind: "flat" })).not.toContain("roofHeight");
    expect(names({ roofKind: "shed" })).not.toContain("ridgePercent");
    expect(names({})).not.toContain("overhang");
    expect(names({})).not.toContain("floorHeight");
    expect(names({ floorCount: 2 })).toContain("floorHeight");
    expect(names({ floors: [3000], floorCount: 2 })).not.toContain("floorCount");
    expect(names({ hollow: false })).not.toContain("floors");
  });

  it("a mirrored building keeps its place; front and back change materials", () => {
    const original = building({ ridgePercent: 0.5, sizeY: 6000 });
    original.parameters.set("front", "material", { ...BUILDING_FRONT, texture: "brick" });
    const acrossMiddle = Mat4.fromRows([[1, 0, 0, 0], [0, -1, 0, 6000], [0, 0, 1, 0], [0, 0, 0, 1]]);
    const copy = original.transformedCopy(acrossMiddle) as ReturnType<typeof building>;
    const world = (e: ReturnType<typeof building>) => measures(e.ownMesh().transformed(e.worldTransform(true))).slice(2);
    world(copy).forEach((value, i) => expect(value).toBeCloseTo(world(original)[i]!, 6));
    expect([copy.parameters.get("back", "material")?.texture, copy.parameters.get("front", "material")]).toEqual(["brick", undefined]);
  });
});
