import { beforeAll, describe, expect, it } from "vitest";
import type { MeshOpClient } from "../../mesh/client/mesh_op_client";
import { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import { HandleEditor } from "../framework/handle_editor";
import { acceptedAsManifold } from "../testing/manifold_oracle";
import { finalMesh, meshClient } from "../paths/testing/path_objects";
import { typedElement, type Values } from "../types/testing/typed_element";
import { WATER_TREATMENT_BASIN as BASIN } from "./water_treatment_basin";

let client: MeshOpClient;

beforeAll(async () => {
  client = await meshClient();
});

describe("WaterTreatmentBasin", () => {
  it.each<[string, string, Values]>([
    ["a round basin at defaults", "round_basin", {}],
    ["a round basin with column, bridge and rake", "round_basin", { addCentralColumn: true, addBridge: true, addRake: true, segments: 16 }],
    ["a full round basin", "round_basin", { waterLevel: 1 }],
    ["a box basin at defaults", "box_basin", {}],
    ["an empty box basin with a rake", "box_basin", { waterLevel: 0, addRake: true }],
  ])("%s unites to a closed body of positive volume (tessel and manifold-3d)", async (_name, kind, values) => {
    const mesh = await finalMesh(typedElement(BASIN, values, kind));
    const report = await client.classify(mesh);
    expect(report.watertightClass).toBe("manifold-watertight");
    expect(report.volume).toBeGreaterThan(0);
    expect(await acceptedAsManifold(mesh)).toBe(true);
  });

  it("a round rake turns by 0.5 x speed radians a second and a box rake runs to and fro between the walls, without rebuilding the parts", () => {
    const round = typedElement(BASIN, { addRake: true, deviceSpeed: 2 }, "round_basin");
    round.mesh();
    const builds = round.buildCount;
    expect(round.advance(500)).toBe(true);
    expect(round.openingFraction()).toBeCloseTo(0.5, 9);
    round.mesh();
    expect(round.buildCount).toBe(builds);
    // Free run: 10000 - 2 x 500 - 2 x 5 - 600 = 8390 mm, 0.1 x speed 1 of it a second.
    const box = typedElement(BASIN, { addRake: true, deviceSpeed: 1 }, "box_basin");
    box.advance(5000);
    expect(box.openingFraction()).toBeCloseTo(4195, 6);
    // Past the far end by 0.2 of the run: reflected back to 0.8 of it.
    box.advance(7000);
    expect(box.openingFraction()).toBeCloseTo(8390 - 0.2 * 8390, 6);
    box.advance(10000);
    // Back from 0.8 of the run by a whole run: reflected at the start wall to 0.2 of it.
    expect(box.openingFraction()).toBeCloseTo(0.2 * 8390, 6);
  });

  it.each<[string, string, Values, boolean]>([
    ["a round basin without rake", "round_basin", {}, false],
    ["a round basin with a rake", "round_basin", { addRake: true }, true],
    ["a rake standing still", "round_basin", { addRake: true, deviceSpeed: 0 }, false],
    ["a box basin with a rake", "box_basin", { addRake: true }, true],
  ])("%s animates: %s", (_name, kind, values, animated) => {
    const element = typedElement(BASIN, values, kind);
    expect(element.isAnimated()).toBe(animated);
    expect(element.advance(100)).toBe(animated);
  });

  it("the round basin's handles clamp height, wall and floor; the carve is the outer volume; a box basin with a rake cannot be mirrored", () => {
    const view = typedElement(BASIN, {}, "round_basin").view();
    const editor = new HandleEditor(Mat4.identity(), BASIN.kinds[0]!.handles!, view);
    const [height, wall, floor] = editor.handles;
    editor.drag(height!, new Vec3(0, 10000, 10));
    expect(view.float("sizeZ")).toBe(500);
    editor.drag(wall!, new Vec3(9000, 0, 500));
    expect(view.float("wallThickness")).toBe(1000);
    editor.drag(floor!, new Vec3(0, -10000, 1e9));
    expect(view.float("bottomThickness")).toBe(500);
    const carve = (kind: string) => BASIN.carveBodies!(typedElement(BASIN, {}, kind).view())[0]!.bounds().upper;
    expect([carve("round_basin").x, carve("round_basin").z]).toEqual([expect.closeTo(9750, 6), expect.closeTo(5000, 6)]);
    expect([carve("box_basin").x, carve("box_basin").y, carve("box_basin").z]).toEqual([10000, 10000, 5000]);
    expect(BASIN.mirrorFix!(typedElement(BASIN, { addRake: true }, "box_basin").view())).toBeUndefined();
    expect(BASIN.mirrorFix!(typedElement(BASIN, {}, "box_basin").view())!.applyToPoint({ x: 0, y: 0, z: 0 }).x).toBe(10000);
  });
});
