import { beforeAll, describe, expect, it } from "vitest";
import type { MeshOpClient } from "../../mesh/client/mesh_op_client";
import { finalMesh, meshClient } from "../paths/testing/path_objects";
import { typedElement, type Values } from "./testing/typed_element";
import { bracketHeights, LADDER, rungHeights } from "./ladder";

const ladder = (values: Values = {}) => typedElement(LADDER, values);

let client: MeshOpClient;

beforeAll(async () => {
  client = await meshClient();
});

describe("ladders", () => {
  it.each<[string, Values]>([
    ["at defaults", {}],
    ["with tread rungs", { rungs: "tread" }],
    ["with a safety cage and extended stiles", { cage: true, extension: 1000 }],
    ["flat on the wall", { standoff: 0 }],
  ])("a ladder %s is manifold-watertight with positive volume", async (_name, values) => {
    const report = await client.classify(await finalMesh(ladder(values)));
    expect(report.watertightClass).toBe("manifold-watertight");
    expect(report.volume).toBeGreaterThan(0);
  });

  it.each<[string, number, number, number, number[]]>([
    ["rungs from 280 every 280 up to 1200", 280, 280, 1200, [280, 560, 840, 1120]],
    ["a rung at the foot and one at the top", 0, 600, 600, [0, 600]],
  ])("%s", (_name, first, pitch, height, heights) => {
    expect(rungHeights(first, pitch, height)).toEqual(heights);
  });

  it("brackets spread from half a pitch above the foot to as far below the top, no further apart than the spacing", () => {
    expect(bracketHeights(280, 3000, 1500)).toEqual([140, 1500, 2860]);
    bracketHeights(280, 3000, 1000).forEach((z, i) => expect(z).toBeCloseTo(140 + (2720 * i) / 3, 9));
    expect(bracketHeights(280, 3000, 1000)).toHaveLength(4);
    expect(bracketHeights(600, 400, 1500)).toEqual([200, 200]);
  });

  it("the shipped parameter names are read: a ladder of the stored values is as tall as height plus extension", () => {
    const mesh = LADDER.buildParts(ladder({ height: 2000, width: 400, rungPitch: 250, firstRung: 250, standoff: 100, stileWidth: 50, stileDepth: 10, rungDiameter: 20, extension: 500, treadDepth: 120, rungs: "tread" }).view());
    const tops = mesh.map((part) => part.bounds().upper.z);
    expect(Math.max(...tops)).toBe(2500);
    expect(mesh.map((part) => part.bounds().lower.x)).toContain(-200);
  });
});
