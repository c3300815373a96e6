import { beforeAll, describe, expect, it } from "vitest";
import { Ray } from "../../platform/core/geometry3";
import { Vec3 } from "../../platform/core/vec3";
import type { MeshOpClient } from "../../mesh/client/mesh_op_client";
import { finalMesh, meshClient } from "../paths/testing/path_objects";
import { typedElement, type Values } from "./testing/typed_element";
import { BLINDS, slatTilt } from "./blinds";

const blinds = (values: Values = {}) => typedElement(BLINDS, values);

let client: MeshOpClient;

beforeAll(async () => {
  client = await meshClient();
});

describe("blinds", () => {
  it.each<[string, Values]>([
    ["at defaults", {}],
    ["half raised with closed slats", { raised: 0.5, slatsOpen: 0 }],
    ["without a head box", { headBoxHeight: 0 }],
  ])("blinds %s are manifold-watertight with positive volume", async (_name, values) => {
    const report = await client.classify(await finalMesh(blinds(values)));
    expect(report.watertightClass).toBe("manifold-watertight");
    expect(report.volume).toBeGreaterThan(0);
  });

  it("open slats lie flat, closed ones stand at 0.92 of a right angle", () => {
    expect(slatTilt(1)).toBe(0);
    expect(slatTilt(0)).toBeCloseTo(0.92 * (Math.PI / 2), 12);
    // A closed slat 47.5 deep (1140 free height over 24 slats) stands nearly upright.
    const slat = BLINDS.buildMoving!(blinds({ slatsOpen: 0 }).view()).moving[0]!.meshes[0]!.bounds();
    expect(slat.upper.z - slat.lower.z).toBeCloseTo(47.5 * Math.sin(0.92 * (Math.PI / 2)) + 2 * Math.cos(0.92 * (Math.PI / 2)), 6);
  });

  it("a click raises the blinds in about a second without rebuilding: the slats stack under the head box", () => {
    const element = blinds();
    element.mesh();
    const builds = element.buildCount;
    expect(element.click(new Ray(new Vec3(600, -5000, 600), new Vec3(0, 1, 0)))).toBe(true);
    let frames = 0;
    while (element.isAnimated() && frames < 1000) {
      element.advance(16);
      frames++;
    }
    expect(element.view().float("raised")).toBe(1);
    expect((frames * 16) / 1000).toBeGreaterThan(0.9);
    expect((frames * 16) / 1000).toBeLessThan(1.2);
    expect(element.mesh().bounds().lower.z).toBeGreaterThan(1100);
    expect(element.buildCount).toBe(builds);
    expect(element.click(new Ray(new Vec3(5000, -5000, 600), new Vec3(0, 1, 0)))).toBe(false);
  });
});
