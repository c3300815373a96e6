// @vitest-environment happy-dom
// What the STL, 3MF and glTF exports take: mesh elements inside groups,
// placed by their poses, and the computed bodies of solids (a boolean node
// standing for its operands, a building's united and hollowed body), awaited
// under "Computing geometry…"; the written STL and 3MF are read back by
// three's loaders.
import { STLLoader } from "three/examples/jsm/loaders/STLLoader.js";
import { ThreeMFLoader } from "three/examples/jsm/loaders/3MFLoader.js";
import type { BufferGeometry } from "three";
import { describe, expect, it } from "vitest";
import { createElementContext } from "../../document/elements/element_context";
import { ElementRegistry } from "../../document/elements/element_registry";
import { registerElementTypes } from "../../document/elements/element_types";
import type { PositionedElement } from "../../document/elements/positioned_element";
import { ElementKinds } from "../../editor/core/element_kinds";
import { registerSolidKinds } from "../../editor/kinds/solid_kinds";
import { meshClient } from "../../objects/paths/testing/path_objects";
import { CsgNode } from "../../objects/solids/csg_node";
import { registerSolidTypes } from "../../objects/solids/register_solids";
import { SolidEvaluator } from "../../objects/solids/solid_evaluator";
import { SolidPrimitive } from "../../objects/solids/solid_primitive";
import { BUILDING } from "../../objects/types/building";
import { typedElement } from "../../objects/types/testing/typed_element";
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { DEFAULT_3MF_OPTIONS, writeThreeMf } from "../formats/mesh/threemf_write";
import { coloredTetrahedron } from "../formats/mesh/testing/fixtures";
import { sceneSummary } from "../formats/mesh/testing/three_oracle";
import { meshNode } from "../import/import_elements";
import { awaitComputedBodies, exportedElements, mergedMesh, solidBodyWait, worldMeshes } from "./export_meshes";
import { gltfNodesOf } from "./gltf_scene";
import { repairAllForPrinting } from "./print_repair";
import { stlBytes } from "./stl_export";

function solidKinds(): ElementKinds {
  const kinds = new ElementKinds();
  registerSolidKinds(kinds, undefined);
  return kinds;
}

/** The signed volume of the triangles a loader produced (three corners each, unindexed). */
function loadedVolume(geometry: BufferGeometry): number {
  const p = geometry.getAttribute("position");
  let volume = 0;
  for (let i = 0; i + 2 < p.count; i += 3) {
    const [a, b, c] = [0, 1, 2].map((k) => new Vec3(p.getX(i + k), p.getY(i + k), p.getZ(i + k)));
    volume += a!.dot(b!.cross(c!)) / 6;
  }
  return volume;
}

function meshVolume(mesh: TriMesh): number {
  let volume = 0;
  for (let t = 0; t < mesh.triangleCount; t++) {
    const [a, b, c] = [0, 1, 2].map((k) => mesh.position(mesh.triangles[3 * t + k]!));
    volume += a!.dot(b!.cross(c!)) / 6;
  }
  return volume;
}

function box(x: number): SolidPrimitive {
  const element = new SolidPrimitive();
  element.context = createElementContext({ scale: 1 });
  element.id = `box${x}`;
  element.kind = "box";
  element.setPoseParts(new Pose(new Vec3(x, 0, 0)));
  return element;
}

describe("the meshes of an export", () => {
  it("collects mesh elements inside groups, placed by their poses, and leaves out what is not shown", () => {
    const registry = new ElementRegistry();
    registerElementTypes(registry);
    registerSolidTypes(registry);
    const hidden = { ...meshNode(coloredTetrahedron()), id: "hidden", pos: "0,-500,0" };
    const group = registry.build({ _type: "Group", pos: "100,0,0", _items: [{ ...meshNode(coloredTetrahedron()), pos: "0,50,0" }, hidden, { _type: "Polygon" }] }, false, undefined);
    const meshes = worldMeshes(exportedElements([group], solidKinds(), (e) => e.id !== "hidden"));
    const mesh = mergedMesh(meshes);
    expect([meshes.length, mesh.triangleCount]).toEqual([1, 4]);
    expect([mesh.bounds().lower.x, mesh.bounds().lower.y, mesh.bounds().upper.z]).toEqual([100, 50, 10]);
  });

  it("writes a boolean node's union (not its operands) and a building's final body into STL and 3MF, once computed", async () => {
    const client = await meshClient();
    const evaluator = new SolidEvaluator({
      jobs: { submit: (_owner, _key, operation, operands) => client.boolean(operation, operands) },
      clock: { now: () => 0, frameLoopRunning: () => false, nextFrame: () => {} },
      report: (_c, error) => console.error(error),
    });
    // Two 1 m boxes overlapping by half: 1.5 m³ united.
    const union = new CsgNode();
    union.id = "union";
    union.setAttribute("operation", "union");
    union.addChildren([box(0), box(500)]);
    // Eaves over the walls: the body is a union of parts, hollowed, through the mesh library.
    const building = typedElement(BUILDING, { overhangX: 300, overhangY: 300 });
    building.setPoseParts(new Pose(new Vec3(20000, 0, 0)));
    const elements: PositionedElement[] = [union, building];
    expect([union.status, building.status]).toEqual(["preview", "preview"]);

    const exported = exportedElements(elements, solidKinds(), () => true);
    const waited = awaitComputedBodies(exported, solidBodyWait({ request: (solid, kind) => evaluator.request(solid, kind) }), "Export STL");
    expect(document.querySelector(".export-computing")?.textContent).toBe("Computing geometry…");
    expect(await waited).toBe(true);
    expect([union.status, building.status]).toEqual(["complete", "complete"]);
    expect(document.querySelector(".export-computing")).toBeNull();

    const body = building.mesh();
    const triangles = union.result().mesh.triangleCount + body.triangleCount;
    const volume = 1.5e9 + meshVolume(body);
    const objects = worldMeshes(exported);
    expect(objects.map((o) => o.mesh.triangleCount)).toEqual([union.result().mesh.triangleCount, body.triangleCount]);

    const stl = stlBytes(mergedMesh(objects), 0, false);
    const loaded = new STLLoader().parse(stl.slice().buffer);
    expect(loaded.getAttribute("position").count / 3).toBe(triangles);
    expect(loadedVolume(loaded) / volume).toBeCloseTo(1, 5);

    const repaired = await repairAllForPrinting(objects, () => false);
    const threeMf = await writeThreeMf(repaired!.objects, DEFAULT_3MF_OPTIONS);
    const scene = new ThreeMFLoader().parse(threeMf.slice().buffer);
    expect(sceneSummary(scene).triangles).toBe(triangles);

    // The glTF nodes: the union's node holds its body and no operand nodes.
    const nodes = gltfNodesOf(exported);
    expect(nodes.map((n) => [n.name, n.mesh?.triangleCount, n.children?.length])).toEqual([
      ["union", union.result().mesh.triangleCount, 0],
      [building.id, body.triangleCount, 0],
    ]);
  });
});
