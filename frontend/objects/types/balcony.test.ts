import { beforeAll, describe, expect, it } from "vitest";
import type { MeshOpClient } from "../../mesh/client/mesh_op_client";
import { finalMesh, meshClient } from "../paths/testing/path_objects";
import { typedElement, type Values } from "./testing/typed_element";
import { BALCONY, barPositions } from "./balcony";

const balcony = (values: Values = {}) => typedElement(BALCONY, values);

let client: MeshOpClient;

beforeAll(async () => {
  client = await meshClient();
});

describe("balconies", () => {
  it.each<[string, Values]>([
    ["at defaults", {}],
    ["with balusters", { railingStyle: "balusters" }],
    ["with a panel railing", { railingStyle: "panel" }],
    ["with a glass railing", { railingStyle: "glass" }],
    ["without railings", { railingStyle: "none" }],
    ["on corbels", { supportStyle: "corbels" }],
    ["on posts", { supportStyle: "posts" }],
    ["without supports", { supportStyle: "none" }],
    ["only 2.5 bar thicknesses wide", { sizeX: 300, railingThickness: 120 }],
  ])("a balcony %s is manifold-watertight with positive volume", async (_name, values) => {
    const report = await client.classify(await finalMesh(balcony(values)));
    expect(report.watertightClass).toBe("manifold-watertight");
    expect(report.volume).toBeGreaterThan(0);
  });

  it.each<[string, number, number, number, number[]]>([
    ["a 3000 run of 40 bars, gap 110", 3000, 40, 110, [20]],
    // r is at most a third of the width, so a balcony 2.5 thicknesses wide still fits three bars: two stand.
    ["a run three thicknesses long", 300, 100, 110, [50, 250]],
    ["a run shorter than two thicknesses", 70, 40, 110, []],
    ["a long run of thin bars", 30000, 5, 20, [2.5]],
  ])("%s", (_name, L, r, gap, first) => {
    const positions = barPositions(L, r, gap);
    expect(positions.slice(0, first.length === 2 ? 2 : 1)).toEqual(first);
    if (positions.length > 0) expect(positions.at(-1)).toBeCloseTo(L - r / 2, 9);
    expect(positions.length).toBeLessThanOrEqual(120);
    if (L === 3000) expect(positions).toHaveLength(21);
    if (L === 30000) expect(positions).toHaveLength(120);
  });

  it("a balcony 2.5 bar thicknesses wide keeps its handrail and gets bars at the front", () => {
    // sizeX 300 with bar thickness 120: r = 100, so the front run is three thicknesses long.
    const parts = BALCONY.buildParts(balcony({ sizeX: 300, railingThickness: 120, railingLeft: false, railingRight: false, supportStyle: "none" }).view());
    // The slab, the handrail and two bars.
    expect(parts).toHaveLength(4);
    expect(parts[1]!.bounds().upper.z).toBe(1000);
  });

  it("mirroring swaps the side railings", () => {
    const element = balcony({ railingLeft: false });
    BALCONY.mirrorFix!(element.view());
    expect([element.view().bool("railingLeft"), element.view().bool("railingRight")]).toEqual([true, false]);
  });
});
