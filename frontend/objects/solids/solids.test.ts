import { describe, expect, it, vi } from "vitest";
import { createElementContext } from "../../document/elements/element_context";
import { ElementRegistry } from "../../document/elements/element_registry";
import { poseMatrix, scaleMatrix } from "../../document/elements/pose_matrix";
import type { DocumentNode } from "../../document/syntax/document_node";
import { Mat4 } from "../../platform/core/mat4";
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import { writeMeshAttributes } from "../../render/mesh/mesh_text";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { unitCube } from "../../mesh/testing/solids";
import type { PositionedElement } from "../../document/elements/positioned_element";
import { CsgNode } from "./csg_node";
import { PRIMITIVE_KINDS, type PrimitiveKind } from "./primitive_kinds";
import { registerSolidTypes } from "./register_solids";
import { SolidPrimitive } from "./solid_primitive";
import { TriangleMesh } from "./triangle_mesh";
import { SolidRef } from "./solid_ref";
import { SolidEvaluator } from "./solid_evaluator";
import { MeshOpCounters } from "../../mesh/client/mesh_op_counters";
import type { SolidJobs, SolidServices } from "./solid_source";

/** The signed volume and whether every edge is shared by exactly two triangles running opposite ways. */
export function closedVolume(mesh: TriMesh): { volume: number; closed: boolean } {
  let volume = 0;
  const edges = new Map<string, number>();
  for (let t = 0; t < mesh.triangleCount; t++) {
    const [a, b, c] = [mesh.triangles[t * 3]!, mesh.triangles[t * 3 + 1]!, mesh.triangles[t * 3 + 2]!];
    const [p, q, r] = [mesh.position(a), mesh.position(b), mesh.position(c)];
    volume += p.dot(q.cross(r)) / 6;
    for (const [u, v] of [[a, b], [b, c], [c, a]] as const) edges.set(`${u},${v}`, (edges.get(`${u},${v}`) ?? 0) + 1);
  }
  const closed = [...edges].every(([key, count]) => {
    const [u, v] = key.split(",");
    return count === 1 && edges.get(`${v},${u}`) === 1;
  });
  return { volume, closed };
}

function primitive(kind: string, parameters: Record<string, number> = {}, scale = 1): SolidPrimitive {
  const element = new SolidPrimitive();
  element.context = createElementContext({ scale });
  element.kind = kind;
  for (const [name, value] of Object.entries(parameters)) element.parameters.set(name, name.includes("egments") ? "i" : "f", value);
  return element;
}

describe("SolidPrimitive", () => {
  const edge = 1000;
  it.each([
    ["box", {}, 1e9],
    ["pyramid", {}, (2000 * 2000 * 1500) / 3],
    ["pyramid", { topSizeX: 2000, topSizeY: 2000 }, 2000 * 2000 * 1500],
    ["tetrahedron", {}, edge ** 3 / (6 * Math.SQRT2)],
    ["octahedron", {}, (Math.SQRT2 / 3) * edge ** 3],
    ["icosahedron", {}, ((5 * (3 + Math.sqrt(5))) / 12) * edge ** 3],
    ["dodecahedron", {}, ((15 + 7 * Math.sqrt(5)) / 4) * edge ** 3],
    ["cylinder", { segments: 128 }, Math.PI * 500 ** 2 * 1000],
    ["cone", { segments: 128 }, (Math.PI * 500 ** 2 * 1000) / 3],
    ["sphere", { segments: 128 }, (4 / 3) * Math.PI * 1000 ** 3],
    ["torus", { "r-segments": 128, "R-segments": 128 }, 2 * Math.PI ** 2 * 1000 * 250 ** 2],
  ] as [PrimitiveKind, Record<string, number>, number][])("%s %o is closed, faces outwards and has its volume", (kind, parameters, volume) => {
    const result = closedVolume(primitive(kind, parameters).mesh());
    expect(result.closed).toBe(true);
    expect(result.volume / volume).toBeGreaterThan(0.98);
    expect(result.volume / volume).toBeLessThan(1.0000001);
  });

  it("the egg is closed, and every kind has its default colour", () => {
    expect(closedVolume(primitive("egg").mesh()).closed).toBe(true);
    expect(primitive("cone").material().color).toEqual(PRIMITIVE_KINDS.cone.color);
  });

  it("reads an unknown kind as a sphere, clamps parameters to their ranges and scales by 1 / plan scale", () => {
    expect(primitive("blob").primitiveKind).toBe("sphere");
    const clamped = primitive("sphere", { radius: 1, segments: 1000 });
    expect([clamped.value("radius"), clamped.value("segments")]).toEqual([3, 128]);
    expect(primitive("torus", { r: 5000, radius: 1000 }).value("r")).toBe(990);
    const box = primitive("box", {}, 100).mesh().bounds();
    expect([box.size().x, box.lower.z, box.upper.z]).toEqual([10, 0, 10]);
  });

  it("reports its reach below the origin: a sphere its radius, a box none", () => {
    expect(primitive("sphere").reachBelowOrigin()).toBeCloseTo(1000);
    expect(primitive("box").reachBelowOrigin()).toBe(0);
  });

  it("mirrors by its rules: a tetrahedron not at all, the others into a proper pose", () => {
    const mirror = scaleMatrix(-1, 1, 1);
    expect(primitive("tetrahedron").transformedCopy(mirror)).toBeUndefined();
    for (const kind of ["box", "sphere", "pyramid", "icosahedron"]) {
      const copy = primitive(kind).transformedCopy(mirror) as SolidPrimitive;
      expect(copy).toBeDefined();
      expect(closedVolume(copy.mesh().transformed(poseMatrix(copy.pose))).volume).toBeGreaterThan(0);
    }
  });

  it("always writes its kind and reads back the same parameters", () => {
    const registry = new ElementRegistry();
    registerSolidTypes(registry);
    const node = primitive("cone", { radius: 300 }).toNode();
    expect(node["kind"]).toBe("cone");
    const back = registry.build(node, false, undefined) as SolidPrimitive;
    expect([back.primitiveKind, back.value("radius")]).toEqual(["cone", 300]);
  });
});

describe("TriangleMesh", () => {
  it('reads SolidMesh as a solid TriangleMesh and writes it back as TriangleMesh solid="true"', () => {
    const registry = new ElementRegistry();
    registerSolidTypes(registry);
    const node: DocumentNode = { _type: "SolidMesh", id: "m" };
    writeMeshAttributes(unitCube(), node);
    const element = registry.build(node, false, undefined) as TriangleMesh;
    expect([element instanceof TriangleMesh, element.solid, element.mesh.triangleCount]).toEqual([true, true, 12]);
    const written = element.toNode();
    expect([written._type, written["solid"], written["triangles"]]).toEqual(["TriangleMesh", "true", node["triangles"]]);
  });

  it("a transformed copy transforms the mesh itself", () => {
    const element = new TriangleMesh();
    element.mesh = unitCube();
    const copy = element.transformedCopy(scaleMatrix(2)) as TriangleMesh;
    expect(copy.mesh.bounds().upper.x).toBe(2);
  });
});

/** Jobs the test answers. */
class ManualJobs implements SolidJobs {
  readonly waiting: { operands: readonly (TriMesh | null)[]; resolve: (mesh: TriMesh | null) => void; reject: (e: unknown) => void }[] = [];
  submit(_owner: string, _key: string, _op: string, operands: readonly (TriMesh | null)[]): Promise<TriMesh | null> {
    return new Promise((resolve, reject) => this.waiting.push({ operands, resolve, reject }));
  }
  answerAll(): void {
    for (const job of this.waiting.splice(0)) job.resolve(unitCube(5));
  }
}

function csg(operation: string, ...operands: PositionedElement[]): CsgNode {
  const node = new CsgNode();
  node.id = "n";
  node.setAttribute("operation", operation);
  node.addChildren(operands);
  return node;
}

const services = (jobs: SolidJobs | undefined, settled = vi.fn()): SolidServices => ({ jobs, settled });
/** Lets every pending promise callback run. */
const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("CsgNode", () => {
  it("reads other operations as union, shows the first operand as draft, and the final answer for the current key", async () => {
    expect(csg("xor").operation).toBe("union");
    const jobs = new ManualJobs();
    const a = primitive("box");
    const b = primitive("sphere");
    b.setPoseParts(new Pose(new Vec3(500, 0, 0)));
    const node = csg("subtract", a, b);
    expect([node.status, node.shownMesh().triangleCount]).toEqual(["preview", a.mesh().triangleCount]);
    const settled = vi.fn();
    node.start("self", services(jobs, settled));
    expect([node.isBusy(), jobs.waiting[0]!.operands.length]).toEqual([true, 2]);
    expect(jobs.waiting[0]!.operands[1]!.bounds().lower.x).toBeCloseTo(-500);
    jobs.answerAll();
    await flush();
    expect([node.status, node.isReady(), settled.mock.calls.length, node.shownMesh().bounds().lower.x]).toEqual(["complete", true, 1, 5]);
    expect(node.resultKey()).toBe("1.subtract|0:1.1|1:1.1");
  });

  it.each([
    ["union", [[":csg:a", "union", 3]]],
    ["subtract", [[":csg:s", "union", 2], [":csg:sub", "subtract", 2]]],
    ["intersection", [[":csg:i0", "intersect", 2], [":csg:i1", "intersect", 2]]],
  ] as const)("%s of three operands runs as the solid combination's steps, each under the node's key", async (operation, steps) => {
    const submitted: [string, string, number][] = [];
    const jobs: SolidJobs = {
      submit: (owner, key, op, operands) => {
        submitted.push([key, op, operands.length]);
        expect(owner).toBe("n");
        return Promise.resolve(unitCube(submitted.length));
      },
    };
    const node = csg(operation, primitive("box"), primitive("sphere"), primitive("cylinder"));
    const settled = vi.fn();
    node.start("self", services(jobs, settled));
    await flush();
    expect(submitted).toEqual(steps);
    expect([node.status, settled.mock.calls.length]).toEqual(["complete", 1]);
  });

  it("an answer for an older key does not count; a failure leaves the draft and gives up for that key", async () => {
    const jobs = new ManualJobs();
    const a = primitive("box");
    const node = csg("union", a, primitive("box"));
    node.start("self", services(jobs));
    a.setPose(new Pose(new Vec3(1, 0, 0)));
    jobs.answerAll();
    await flush();
    expect(node.status).toBe("preview");
    node.start("self", services(jobs));
    jobs.waiting.splice(0)[0]!.reject(new Error("open mesh"));
    await flush();
    expect([node.isReady(), node.isBusy(), node.status]).toEqual([true, false, "preview"]);
  });

  it("an edit of a referenced operand's target makes the result stale", () => {
    const target = primitive("box");
    target.id = "box";
    const reference = new SolidRef();
    reference.id = "r";
    reference.target = "box";
    const node = csg("union", primitive("sphere"), reference);
    const context = createElementContext({ findElement: (id) => (id === "box" ? target : undefined) });
    for (const element of [target, ...node.walk()]) element.context = context;
    const before = node.resultKey();
    target.parameters.set("sizeX", "f", 3000);
    target.markModified(true);
    expect(node.resultKey()).not.toBe(before);
  });

  it("a stored MeshCache of a node with a referencing operand stays final once the reference's target resolves", () => {
    const registry = new ElementRegistry();
    registerSolidTypes(registry);
    const cache: DocumentNode = { _type: "MeshCache" };
    writeMeshAttributes(unitCube(7), cache);
    const target = primitive("box");
    target.id = "box";
    const node = registry.build({ _type: "CsgNode", id: "n", operation: "union", _items: [primitive("sphere").toNode(), { _type: "Ref", id: "r", target: "box" }, cache] }, false, undefined) as CsgNode;
    expect(node.operands()[1]).toBeInstanceOf(SolidRef);
    const context = createElementContext({ findElement: (id) => (id === "box" ? target : undefined) });
    for (const element of [target, ...node.walk()]) element.context = context;
    expect([node.status, node.shownMesh().bounds().lower.x]).toEqual(["complete", 7]);
    target.markModified(true);
    expect(node.status).toBe("preview");
  });

  it("with one operand shows that operand, with none nothing", () => {
    const one = csg("subtract", primitive("box"));
    one.start("self", services(undefined));
    expect([one.status, one.shownMesh().triangleCount]).toEqual(["complete", 12]);
    const none = csg("union");
    none.start("self", services(undefined));
    expect([none.isReady(), none.shownMesh().triangleCount]).toEqual([true, 0]);
  });

  it("a stored MeshCache opens as the final result without computing; a rigid copy keeps it, a scaled one starts as draft", () => {
    const registry = new ElementRegistry();
    registerSolidTypes(registry);
    const cache: DocumentNode = { _type: "MeshCache" };
    writeMeshAttributes(unitCube(7), cache);
    const node = registry.build({ _type: "CsgNode", id: "n", operation: "union", _items: [primitive("box").toNode(), primitive("sphere").toNode(), cache] }, false, undefined) as CsgNode;
    expect([node.status, node.isReady(), node.shownMesh().bounds().lower.x]).toEqual(["complete", true, 7]);
    expect((node.toNode()._items as DocumentNode[]).at(-1)!._type).toBe("MeshCache");
    expect((node.transformedCopy(Mat4.translation(3, 0, 0)) as CsgNode).status).toBe("complete");
    expect((node.transformedCopy(scaleMatrix(2)) as CsgNode).status).toBe("preview");
    // Evaluated, the opened node hands no job on.
    const submit = vi.fn(() => Promise.resolve(null));
    new SolidEvaluator({ jobs: { submit }, counters: new MeshOpCounters() }).request(node, "self");
    expect([submit.mock.calls.length, node.status]).toEqual([0, "complete"]);
  });
});

describe("Ref of a solid", () => {
  function placedDocument() {
    const box = primitive("box");
    box.id = "box";
    box.setPoseParts(new Pose(new Vec3(5000, 0, 0)));
    const refs = [new SolidRef(), new SolidRef(), new SolidRef(), new SolidRef(), new SolidRef()];
    const [placed, carve, a, b, track] = refs;
    for (const [r, id, target] of [[placed, "r", "box"], [carve, "c", "box"], [a, "a", "b"], [b, "b", "a"], [track, "k", "box"]] as const) {
      r!.id = id;
      r!.target = target;
      r!.setPoseParts(new Pose(new Vec3(0, 100, 0)));
    }
    carve!.setAttribute("carveonly", "true");
    track!.setAttribute("track", "true");
    const byId = new Map<string, SolidPrimitive | SolidRef>([box, ...refs].map((e) => [e.id, e]));
    const context = createElementContext({ findElement: (id) => byId.get(id) });
    for (const e of byId.values()) e.context = context;
    return { box, placed: placed!, carve: carve!, a: a!, b: b!, track: track! };
  }

  it("answers with its target's mesh in its own frame; a carve-only one passes only carve requests", () => {
    const { box, placed, carve, track } = placedDocument();
    expect([placed.isSolid(), placed.isReady("composed"), placed.dependencies("composed")]).toEqual([true, true, [[box, "composed"]]]);
    expect(placed.result("composed")!.mesh).toBe(box.mesh());
    // The tracked reference shows the box where it is: 5000 to the right of and 100 below the reference.
    expect(track.result("composed")!.mesh.bounds().center()).toEqual(new Vec3(5000, -100, 500));
    expect([carve.isSolid(), carve.result("composed"), carve.dependencies("self"), carve.result("carve")?.mesh]).toEqual([false, undefined, [], box.mesh()]);
  });

  it("two references pointing at each other answer neutral values, and the evaluator reports the cycle once", () => {
    const { a } = placedDocument();
    expect([a.isSolid(), a.result("composed"), a.isBusy("self")]).toEqual([false, undefined, false]);
    const reports: string[] = [];
    const evaluator = new SolidEvaluator({ counters: new MeshOpCounters(), report: (_context, error) => reports.push((error as Error).message) });
    evaluator.request(a, "composed");
    expect(reports).toEqual(["dependency cycle at composed"]);
  });

  it("is an operand of a boolean node: its mesh is the target's, at the reference's pose", () => {
    const { placed } = placedDocument();
    const node = new CsgNode();
    node.addChildren([placed]);
    node.start("self", services(undefined));
    expect(node.shownMesh().bounds().center()).toEqual(new Vec3(0, 100, 500));
  });
});
