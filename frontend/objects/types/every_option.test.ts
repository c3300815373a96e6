import { beforeAll, describe, expect, it } from "vitest";
import type { MeshOpClient } from "../../mesh/client/mesh_op_client";
import type { ParametricType } from "../framework/parametric_type";
import { finalMesh, meshClient } from "../paths/testing/path_objects";
import { POLE } from "../trackside/pole";
import { AWNING } from "./awning";
import { BALCONY } from "./balcony";
import { BLINDS } from "./blinds";
import { BUILDING } from "./building";
import { CANOPY } from "./canopy";
import { DOORS } from "./doors";
import { LADDER } from "./ladder";
import { PLATFORM } from "./platform";
import { SEATS } from "./seats";
import { STAIRS } from "./stairs";
import { typedElement } from "./testing/typed_element";
import { TREE } from "./tree";
import { WINDOWS } from "./windows";

const TYPES: readonly ParametricType[] = [AWNING, BALCONY, BLINDS, CANOPY, PLATFORM, LADDER, SEATS, STAIRS, DOORS, WINDOWS, BUILDING, TREE, POLE];

/** The billboard tree is two crossed textured panels, drawn as they are: no closed body to classify. */
const OPEN_KINDS = new Set(["PropTree/billboard_tree"]);

/** Each kind of each type at defaults, then with each option of each of its choices set alone. */
function cases(): [string, ParametricType, string, Record<string, string>][] {
  const out: [string, ParametricType, string, Record<string, string>][] = [];
  for (const type of TYPES) {
    for (const kind of type.kinds) {
      if (OPEN_KINDS.has(`${type.typeName}/${kind.id}`)) continue;
      out.push([`${type.typeName} ${kind.id} at defaults`, type, kind.id, {}]);
      for (const declaration of kind.declarations) {
        if (declaration.type !== "enum") continue;
        for (const option of declaration.options ?? []) {
          if (option === declaration.defaultValue) continue;
          out.push([`${type.typeName} ${kind.id} with ${declaration.name} ${option}`, type, kind.id, { [declaration.name]: option }]);
        }
      }
    }
  }
  return out;
}

let client: MeshOpClient;

beforeAll(async () => {
  client = await meshClient();
});

describe("building parts, openings, buildings, trees and masts", () => {
  it.each(cases())("%s unite to a manifold-watertight body of positive volume", async (_name, type, kind, values) => {
    const report = await client.classify(await finalMesh(typedElement(type, values, kind)));
    expect(report.watertightClass).toBe("manifold-watertight");
    expect(report.volume).toBeGreaterThan(0);
  });
});
