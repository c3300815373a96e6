import { beforeAll, describe, expect, it } from "vitest";
import type { MeshOpClient } from "../../mesh/client/mesh_op_client";
import { finalMesh, meshClient } from "../paths/testing/path_objects";
import { typedElement, type Values } from "./testing/typed_element";
import { SEATS } from "./seats";

let client: MeshOpClient;

beforeAll(async () => {
  client = await meshClient();
});

describe("ParamSeats", () => {
  it.each<[string, Values]>([
    ["facing seats at defaults", {}],
    ["facing seats with tables", { tables: true }],
    ["one row of a single bay", { arrangement: "rows", bays: 1 }],
  ])("%s unite to a manifold-watertight body of positive volume", async (_name, values) => {
    const report = await client.classify(await finalMesh(typedElement(SEATS, values)));
    expect(report.watertightClass).toBe("manifold-watertight");
    expect(report.volume).toBeGreaterThan(0);
  });

  it("reads the shipped parameter names and draws one 500 long rectangle per seat", () => {
    const names = SEATS.kinds[0]!.declarations.map((d) => d.name);
    for (const name of ["bays", "pitch", "width", "backHeight", "material", "tables", "tableMaterial"]) expect(names).toContain(name);
    const shapes = SEATS.planShapes!(typedElement(SEATS, { bays: 2 }).view());
    expect(shapes.map((shape) => [shape.points[0]!.x, shape.points[1]!.x])).toEqual([
      [20, 520],
      [1280, 1780],
      [1820, 2320],
      [3080, 3580],
    ]);
  });
});
