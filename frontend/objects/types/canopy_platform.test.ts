import { beforeAll, describe, expect, it } from "vitest";
import type { MeshOpClient } from "../../mesh/client/mesh_op_client";
import { finalMesh, meshClient } from "../paths/testing/path_objects";
import type { ParametricType } from "../framework/parametric_type";
import { typedElement, type Values } from "./testing/typed_element";
import { CANOPY, canopyInput } from "./canopy";
import { pillarPositions } from "./canopy_builder";
import { PLATFORM, platformCanopy } from "./platform";

let client: MeshOpClient;

beforeAll(async () => {
  client = await meshClient();
});

describe("canopies and platforms", () => {
  it.each<[string, ParametricType, string, Values]>([
    ["a gable canopy on pillars", CANOPY, "free", {}],
    ["a mono canopy on two rows of pillars", CANOPY, "free", { roofStyle: "mono", pillarStyle: "double" }],
    ["a butterfly canopy without fascia", CANOPY, "free", { roofStyle: "butterfly", fascia: false }],
    ["a flat canopy 1000 long", CANOPY, "free", { roofStyle: "flat", length: 1000 }],
    ["a lean-to canopy", CANOPY, "lean_to", {}],
    ["a side platform with its gable canopy", PLATFORM, "side", { length: 20000, canopyLength: 12000 }],
    ["a side platform with a mono canopy on two rows", PLATFORM, "side", { length: 20000, canopyLength: 12000, canopyStyle: "mono", pillarStyle: "double" }],
    ["a side platform with a butterfly canopy", PLATFORM, "side", { length: 20000, canopyLength: 12000, canopyStyle: "butterfly" }],
    ["an island platform without canopy or ramps", PLATFORM, "island", { canopyStyle: "none", rampLength: 0 }],
  ])("%s unites to a manifold-watertight body of positive volume", async (_name, type, kind, values) => {
    const report = await client.classify(await finalMesh(typedElement(type, values, kind)));
    expect(report.watertightClass).toBe("manifold-watertight");
    expect(report.volume).toBeGreaterThan(0);
  });

  it.each<[string, number, number[]]>([
    ["a canopy 1000 long", 1000, [0, 1]],
    // The usable length is at least 1: a shorter canopy still gets its two pillars 500 in from its start, 1 apart.
    ["a canopy 600 long", 600, [200, 201]],
    ["a canopy 13000 long at a spacing of 6000", 13000, [-6000, 0, 6000]],
  ])("%s gets pillars at %j", (_name, length, xs) => {
    expect(pillarPositions(length, 6000)).toEqual(xs);
  });

  it("an island platform with a mono canopy gets a gable roof, centred; a side one keeps mono at its offset", () => {
    const island = platformCanopy(typedElement(PLATFORM, { canopyStyle: "mono" }, "island").view())!;
    expect([island.roof, island.y0]).toEqual(["gable", 0]);
    const side = platformCanopy(typedElement(PLATFORM, { canopyStyle: "mono", canopyOffset: 9000 }, "side").view())!;
    expect([side.roof, side.y0]).toEqual(["mono", 4000]);
  });

  it("a lean-to always has a mono roof, one pillar row 300 in from its free eave and a fascia only there", () => {
    const input = canopyInput(typedElement(CANOPY, { roofStyle: "gable", pillarStyle: "double" }, "lean_to").view());
    expect([input.roof, input.rows, input.y0, input.fascia]).toEqual(["mono", "front", -1800, [-1]]);
  });
});
