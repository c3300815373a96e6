import { beforeAll, describe, expect, it } from "vitest";
import type { MeshOpClient } from "../../mesh/client/mesh_op_client";
import { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { HandleEditor } from "../framework/handle_editor";
import { acceptedAsManifold } from "../testing/manifold_oracle";
import { meshClient } from "../paths/testing/path_objects";
import { typedElement, type Values } from "../types/testing/typed_element";
import { WIND_TURBINE as TURBINE } from "./wind_turbine";

let client: MeshOpClient;

beforeAll(async () => {
  client = await meshClient();
});

function allParts(kind: string, values: Values): TriMesh[] {
  const structure = TURBINE.buildMoving!(typedElement(TURBINE, values, kind).view());
  return [...structure.fixed, ...structure.moving.flatMap((part) => part.meshes)];
}

describe("WindTurbine", () => {
  it.each<[string, string, Values]>([
    ["a horizontal-axis turbine at defaults", "hawt", {}],
    ["a round-poled one with one blade", "hawt", { poleType: "round", rotorBlades: 1 }],
    ["a conical-poled one with eight blades", "hawt", { poleType: "conical", rotorBlades: 8 }],
    ["a vertical-axis turbine at defaults", "vawt", {}],
    ["a vertical-axis rotor above the pole", "vawt", { rotorBottomZ: 1000, rotorTopZ: 9000, rotorBlades: 2 }],
  ])("%s is built of closed parts of positive volume (tessel and manifold-3d)", async (_name, kind, values) => {
    for (const mesh of allParts(kind, values)) {
      const report = await client.classify(mesh);
      expect(report.watertightClass).toBe("manifold-watertight");
      expect(report.volume).toBeGreaterThan(0);
      expect(await acceptedAsManifold(mesh)).toBe(true);
    }
  });

  it.each(["hawt", "vawt"])("a %s rotor turns by 0.5 radians a second over 10 s of frames without rebuilding the parts", (kind) => {
    const element = typedElement(TURBINE, {}, kind);
    element.mesh();
    const builds = element.buildCount;
    for (let i = 0; i < 625; i++) {
      expect(element.advance(16)).toBe(true);
      element.mesh();
    }
    expect(element.openingFraction()).toBeCloseTo(5 % (2 * Math.PI), 9);
    expect(element.buildCount).toBe(builds);
    expect(element.advance(Number.NaN)).toBe(false);
  });

  it("the vertical rotor's handles keep its bottom below its top and within the height; the blade handle sets the blade length", () => {
    const view = typedElement(TURBINE, {}, "vawt").view();
    const editor = new HandleEditor(Mat4.identity(), TURBINE.kinds[1]!.handles!, view);
    const [, , radius, bottom, top] = editor.handles;
    editor.drag(bottom!, new Vec3(3000, 0, 25000));
    expect(view.float("rotorBottomZ")).toBeCloseTo(-0.2, 9);
    editor.drag(top!, new Vec3(3000, 0, 1e9));
    expect(view.float("rotorTopZ")).toBe(40000);
    editor.drag(radius!, new Vec3(3000, 4000, 0));
    expect(view.float("rotorRadius")).toBeCloseTo(5000, 9);
    const horizontal = typedElement(TURBINE, {}, "hawt").view();
    const blade = new HandleEditor(Mat4.identity(), TURBINE.kinds[0]!.handles!, horizontal);
    blade.drag(blade.handles[2]!, new Vec3(1000, 0, 19000 + 12000));
    expect(horizontal.float("rotorBladeLength")).toBe(12000);
  });
});
