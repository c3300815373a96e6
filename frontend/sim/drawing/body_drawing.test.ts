import { describe, expect, it } from "vitest";
import type { DocumentNode } from "../../document/syntax/document_node";
import { boxMesh } from "../../render/mesh/box_builder";
import { writeMeshAttributes } from "../../render/mesh/mesh_text";
import { definitionRegistry } from "../testing/rolling_stock";
import { definitionFromNode } from "../vehicles/vehicle_files";
import { VehicleBodies } from "./body_drawing";

const registry = definitionRegistry;

/** A vehicle of a 100 × 30 × 40 box body standing 10 above a chassis placed at (5, 0, 10), drawn at `scale` (none: world units). */
function vehicle(scale?: number): DocumentNode {
  const body: DocumentNode = { _type: "TriangleMesh", pos: "0,0,20" };
  writeMeshAttributes(boxMesh({ x: 0, y: 0, z: 20 }, 100, 30, 40), body);
  const chassis: DocumentNode = { _type: "Chassis", pos: "5,0,10", _items: [{ _type: "parameters", _items: [{ _type: "f", id: "gauge", value: "1435" }] }] };
  return { _type: "RepObject", id: "Box van", label: "Box van", ...(scale === undefined ? {} : { scale: String(scale) }), _items: [{ _type: "Group", _items: [body, chassis] }] };
}

describe("vehicle bodies", () => {
  it("takes the meshes outside the chassis into the chassis frame, scaled by (scale or plan scale) × gauge ÷ chassis gauge, built once per gauge", () => {
    const definition = definitionFromNode(vehicle(87), registry())!;
    const own = definition.bodyMeshes!;
    expect(own.scale).toBe(87);
    const box = own.mesh.bounds();
    expect([box.lower.x, box.upper.x, box.lower.z, box.upper.z]).toEqual([-55, 45, 10, 50].map((v) => expect.closeTo(v, 6)));
    const bodies = new VehicleBodies();
    const h0 = bodies.body(definition, 16.5, 87)!;
    expect(bodies.body(definition, 16.5, 120)).toBe(h0);
    expect(bodies.body(definition, 9, 87)).not.toBe(h0);
    const sized = (object: typeof h0) => object.buffers.flatMap((b) => [...b.positions.subarray(0, 3 * b.vertexCount)].filter((_, i) => i % 3 === 0));
    const xs = sized(h0);
    expect(Math.max(...xs) - Math.min(...xs)).toBeCloseTo((100 * 87 * 16.5) / 1435, 3);
    // A body in world units takes the plan scale.
    const world = definitionFromNode(vehicle(), registry())!;
    const at120 = sized(bodies.body(world, 16.5, 120)!);
    expect(Math.max(...at120) - Math.min(...at120)).toBeCloseTo((100 * 120 * 16.5) / 1435, 3);
  });

  it("leaves a definition without meshes to the plain body", () => {
    const node = vehicle();
    const group = (node._items as DocumentNode[])[0]!;
    group._items = (group._items as DocumentNode[]).filter((item) => item._type === "Chassis");
    expect(definitionFromNode(node, registry())!.bodyMeshes).toBeUndefined();
  });
});
