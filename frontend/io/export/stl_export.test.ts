// The meshes "Export STL" writes: mesh elements found in groups, in world space.
import { describe, expect, it } from "vitest";
import { ElementRegistry } from "../../document/elements/element_registry";
import { registerElementTypes } from "../../document/elements/element_types";
import { coloredTetrahedron } from "../formats/mesh/testing/fixtures";
import { meshNode } from "../import/import_elements";
import { worldMesh } from "./stl_export";

describe("the meshes of an STL export", () => {
  it("collects mesh elements inside groups, placed by their poses", () => {
    const registry = new ElementRegistry();
    registerElementTypes(registry);
    const group = registry.build({ _type: "Group", pos: "100,0,0", _items: [{ ...meshNode(coloredTetrahedron()), pos: "0,50,0" }, { _type: "Polygon" }] }, false, undefined);
    const mesh = worldMesh([group]);
    expect(mesh.triangleCount).toBe(4);
    expect([mesh.bounds().lower.x, mesh.bounds().lower.y, mesh.bounds().upper.z]).toEqual([100, 50, 10]);
  });
});
