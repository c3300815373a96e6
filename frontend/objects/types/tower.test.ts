import { beforeAll, describe, expect, it } from "vitest";
import { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import type { MeshOpClient } from "../../mesh/client/mesh_op_client";
import { finalMesh, meshClient } from "../paths/testing/path_objects";
import { acceptedAsManifold } from "../testing/manifold_oracle";
import { HandleEditor } from "../framework/handle_editor";
import { typedElement, type Values } from "./testing/typed_element";
import { dialCentreHeight } from "./building_kit";
import { TOWER, towerDoor, towerOf } from "./tower";

const tower = (values: Values = {}) => typedElement(TOWER, values);

let client: MeshOpClient;

beforeAll(async () => {
  client = await meshClient();
});

describe("towers", () => {
  it("dials stay within 0.35 of the smaller side, walls within a third of it, the door within 0.6 of the width and half the height", () => {
    const narrow = tower({ sizeX: 2000, sizeY: 1500, dialDiameter: 6000, wallThickness: 1500, doorWidth: 3000, height: 3000, doorHeight: 4000 });
    expect(towerOf(narrow.view()).dialRadius).toBeCloseTo(0.35 * 1500, 9);
    const door = towerDoor(narrow.view())!;
    expect([door.width, door.height, door.jamb, door.head]).toEqual([1200, 1500, 192, 240]);
    // The side walls (between front and back) are a third of 1500 thick.
    const sideWall = TOWER.buildParts(narrow.view())[2]!.bounds();
    expect(sideWall.upper.x - sideWall.lower.x).toBeCloseTo(500, 9);
    expect(towerOf(tower({ dials: false, hollow: false, roofStyle: "none" }).view())).toMatchObject({ dialRadius: 0, wallThickness: 0, overhang: 0 });
  });

  it("the dials sit 1.6 radii under the top on every face, the string course 400 under them", () => {
    const body = towerOf(tower().view());
    expect(dialCentreHeight(body)).toBe(16000 - 1.6 * 700);
    const parts = TOWER.buildParts(tower({ roofStyle: "none", door: false }).view()).map((mesh) => mesh.bounds());
    const course = parts[5]!;
    expect([course.lower.x, course.upper.x, course.lower.z, course.upper.z]).toEqual([-100, 4600, 14880 - 700 - 400, 14880 - 700 - 400 + 200]);
    const dials = parts.slice(6);
    expect(dials.map((box) => [Math.round(box.lower.x), Math.round(box.lower.y)])).toEqual([
      [1550, -60],
      [1550, 4450],
      [-60, 1550],
      [4450, 1550],
    ]);
  });

  it.each<[string, Values, string[], string[]]>([
    ["at defaults", {}, ["roofHeight", "dialDiameter", "doorWidth", "wallThickness"], []],
    ["without roof, dials, door, hollow", { roofStyle: "none", dials: false, door: false, hollow: false }, [], ["roofHeight", "roofOverhang", "roofMaterial", "dialDiameter", "dialMaterial", "doorMaterial", "doorHeight", "doorWidth", "wallThickness"]],
  ])("%s shows what applies", (_name, values, shown, hidden) => {
    const element = tower(values);
    for (const parameter of shown) expect([parameter, element.isParameterShown(parameter)]).toEqual([parameter, true]);
    for (const parameter of hidden) expect([parameter, element.isParameterShown(parameter)]).toEqual([parameter, false]);
  });

  it("the handles set the height (at least 3000) and the roof height (at least 200); the mirror keeps the tower on 0..sizeX", () => {
    const view = tower().view();
    const editor = new HandleEditor(Mat4.identity(), TOWER.handles!(view), view);
    const [height, roof] = editor.handles;
    editor.drag(height!, new Vec3(2250, 0, 1000));
    expect(view.float("height")).toBe(3000);
    editor.drag(roof!, new Vec3(2250, 2250, 3100));
    expect(view.float("roofHeight")).toBe(200);
    editor.drag(roof!, new Vec3(2250, 2250, 9000));
    expect(view.float("roofHeight")).toBe(6000);
    const mirror = TOWER.mirrorFix!(view)!;
    expect([mirror.applyToPoint(new Vec3(0, 0, 0)).x, mirror.applyToPoint(new Vec3(4500, 0, 0)).x]).toEqual([4500, 0]);
  });

  it("the plan shows the footprint and the door across the front face", () => {
    const shapes = tower({ sizeX: 6000 }).planShapes() ?? [];
    expect(shapes.map((shape) => shape.points.map((p) => [p.x, p.y]))).toEqual([
      [[0, 0], [6000, 0], [6000, 4500], [0, 4500]],
      [[2400, -150], [3600, -150], [3600, 150], [2400, 150]],
    ]);
    expect(tower({ door: false }).planShapes()).toHaveLength(1);
  });

  it("non-finite sizes keep the mesh finite", () => {
    const element = tower({ sizeX: Number.NaN, height: Number.POSITIVE_INFINITY, dialDiameter: Number.NaN });
    const body = towerOf(element.view());
    expect([body.sx, body.height, body.dialRadius].every(Number.isFinite)).toBe(true);
    const mesh = element.mesh();
    for (let i = 0; i < mesh.vertexCount; i++) expect(Number.isFinite(mesh.position(i).length())).toBe(true);
  });
});

describe("tower unions", () => {
  it.each<[string, Values]>([
    ["a hollow tower with spire, dials and door", {}],
    ["a solid tower under a parapet", { roofStyle: "flat", hollow: false }],
    ["a tower without roof, dials, string course or door", { roofStyle: "none", dials: false, stringCourse: false, door: false }],
    ["a spire without overhang on a narrow tower", { roofOverhang: 0, sizeX: 1500, sizeY: 3000 }],
  ])("%s unites to a manifold-watertight body that manifold-3d accepts", async (_name, values) => {
    const mesh = await finalMesh(tower(values));
    const report = await client.classify(mesh);
    expect(report.watertightClass).toBe("manifold-watertight");
    expect(report.volume).toBeGreaterThan(0);
    expect(await acceptedAsManifold(mesh)).toBe(true);
  }, 60000);
});
