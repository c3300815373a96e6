import { describe, expect, it } from "vitest";
import { createElementContext } from "../../document/elements/element_context";
import type { PositionedElement } from "../../document/elements/positioned_element";
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import { boxMesh } from "../../render/mesh/box_builder";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { carveMeshInParent, carvingChildren, carvingKey, ParametricObject } from "../framework/parametric_object";
import type { ParametricType } from "../framework/parametric_type";
import { CsgNode } from "./csg_node";
import { SolidEvaluator } from "./solid_evaluator";
import { SolidPrimitive } from "./solid_primitive";
import { SolidRef } from "./solid_ref";
import type { SolidJobs } from "./solid_source";
import { TEST_CUTTER } from "./testing/test_cutter";


const HOST: ParametricType = {
  typeName: "TestHost",
  kinds: [{ id: "host", label: "Host", declarations: [] }],
  solid: true,
  buildParts: () => [boxMesh({ x: 0, y: 0, z: -50 }, 500, 500, 100)],
};

function reference(id: string, target: string, at = new Vec3(0, 0, 0)): SolidRef {
  const ref = new SolidRef();
  ref.id = id;
  ref.target = target;
  ref.setPoseParts(new Pose(at));
  return ref;
}

/**
 * A plan of a cutter standing apart at x = 1000, a primitive box host at
 * x = 100 holding the reference "r" at x = 5 (in the box), an unrelated
 * cutter, and the references `chain` lists (id and target) beside it.
 */
function plan(target: string, chain: [string, string][] = []) {
  const context = createElementContext({ scale: 1, findElement: (id) => byId.get(id) });
  const cutter = new ParametricObject(TEST_CUTTER);
  cutter.id = "cutter";
  cutter.setPoseParts(new Pose(new Vec3(1000, 0, 0)));
  const other = new ParametricObject(TEST_CUTTER);
  other.id = "other";
  const box = new SolidPrimitive();
  box.id = "box";
  box.kind = "box";
  box.setPoseParts(new Pose(new Vec3(100, 0, 0)));
  const ref = reference("r", target, new Vec3(5, 0, 0));
  box.addChildren([ref]);
  const elements: PositionedElement[] = [cutter, other, box, ref, ...chain.map(([id, to]) => reference(id, to, new Vec3(-300, 0, 0)))];
  const byId = new Map(elements.map((e) => [e.id, e]));
  for (const e of elements) e.context = context;
  return { cutter, other, box, ref };
}

const key = (host: PositionedElement) => carvingKey(host, carvingChildren(host));

describe("carving through a reference", () => {
  it.each<[string, string, [string, string][], (p: ReturnType<typeof plan>) => void, boolean]>([
    ["target edited", "cutter", [], ({ cutter }) => cutter.view().setFloat("size", 20), true],
    ["unrelated element edited", "cutter", [], ({ other }) => other.view().setFloat("size", 20), false],
    ["nothing edited", "cutter", [], () => {}, false],
    ["chain of two, its end edited", "r2", [["r2", "cutter"]], ({ cutter }) => cutter.view().setFloat("size", 20), true],
    ["reference moved", "cutter", [], ({ ref }) => (ref.setPoseParts(new Pose(new Vec3(7, 0, 0))), ref.markModified(true)), true],
  ])("%s: the carved mesh's key changes: %s", (_name, target, chain, edit, changes) => {
    const document = plan(target, chain);
    expect(carvingChildren(document.box)).toEqual([document.ref]);
    const before = key(document.box);
    edit(document);
    expect(key(document.box) !== before).toBe(changes);
  });

  it("a cycle of references cuts nothing and its key ends", () => {
    const { box, ref } = plan("r2", [["r2", "r"]]);
    expect([carvingChildren(box), key(box), ref.shownRevision()]).toEqual([[], "", "1>1>1"]);
  });

  it("cuts the cutter's carve body where the reference shows it; a reference showing its target where it is cuts there", () => {
    const { box, ref, cutter } = plan("cutter");
    new SolidEvaluator({ report: () => {} }).request(cutter, "carve");
    const bounds = (mesh: TriMesh | undefined) => [mesh!.bounds().lower.x, mesh!.bounds().upper.x];
    // The reference stands at x = 5 in the box; the carve body is 10 wide about its origin.
    expect(bounds(carveMeshInParent(ref))).toEqual([0, 10]);
    ref.setAttribute("track", "true");
    // Shown where it is: the cutter at x = 1000 in the world, x = 900 in the box.
    expect(bounds(carveMeshInParent(ref))).toEqual([895, 905]);
    cutter.polarity = "add";
    expect(carvingChildren(box)).toEqual([]);
  });

  it("a parametric host asks the cutter at the chain's end for its carve and subtracts it at the reference", () => {
    const submitted: { operation: string; operands: readonly (TriMesh | null)[] }[] = [];
    const jobs: SolidJobs = { submit: (_owner, _key, operation, operands) => (submitted.push({ operation, operands }), new Promise(() => {})) };
    const { cutter } = plan("cutter");
    const host = new ParametricObject(HOST);
    host.id = "host";
    host.context = cutter.context;
    const ref = reference("h", "cutter", new Vec3(-20, 0, 0));
    ref.context = cutter.context;
    host.addChildren([ref]);
    expect(host.dependencies("self")).toEqual([[cutter, "carve"]]);
    const evaluator = new SolidEvaluator({ jobs, clock: { now: () => 0, frameLoopRunning: () => false, nextFrame: () => {} }, report: () => {} });
    evaluator.request(host, "self");
    expect(submitted.map((s) => [s.operation, s.operands.length])).toEqual([["subtract", 2]]);
    expect(submitted[0]!.operands[1]!.bounds().lower.x).toBe(-25);
    const before = host.meshKey();
    cutter.view().setFloat("size", 30);
    expect(host.meshKey()).not.toBe(before);
  });

  it.each<[string, (p: ReturnType<typeof plan> & { inset: ParametricObject }) => void, boolean]>([
    ["the cutter its reference shows edited", ({ cutter }) => cutter.view().setFloat("size", 20), true],
    ["a carving child of the host edited", ({ inset }) => inset.view().setFloat("size", 20), true],
    ["an unrelated element edited", ({ other }) => other.view().setFloat("size", 20), false],
    ["nothing edited", () => {}, false],
  ])("a reference to a carved host: its shown revision changes when %s: %s", (_name, edit, changes) => {
    const document = plan("cutter", [["rb", "box"]]);
    const inset = new ParametricObject(TEST_CUTTER);
    inset.id = "inset";
    inset.context = document.box.context;
    document.box.addChildren([inset]);
    const shown = document.box.context!.findElement("rb") as SolidRef;
    const node = new CsgNode();
    node.addChildren([shown]);
    const [before, keyBefore] = [shown.shownRevision(), node.resultKey()];
    edit({ ...document, inset });
    expect([shown.shownRevision() !== before, node.resultKey() !== keyBefore]).toEqual([changes, changes]);
  });
});

describe("a carved primitive host as a solid", () => {
  /** Jobs that record each submit and answer when the test says so. */
  function heldJobs() {
    const submitted: { owner: string; operation: string; operands: readonly (TriMesh | null)[]; answer: (mesh: TriMesh) => void }[] = [];
    const jobs: SolidJobs = { submit: (owner, _key, operation, operands) => new Promise((answer) => submitted.push({ owner, operation, operands, answer })) };
    const evaluator = new SolidEvaluator({ jobs, clock: { now: () => 0, frameLoopRunning: () => false, nextFrame: () => {} }, report: () => {} });
    return { submitted, evaluator };
  }

  it("a boolean over a reference to the carved box waits for the cut and combines the carved mesh", async () => {
    const { box } = plan("cutter");
    const { submitted, evaluator } = heldJobs();
    const shown = reference("rb", "box", new Vec3(0, 2000, 0));
    shown.context = box.context;
    const ball = new SolidPrimitive();
    ball.id = "ball";
    ball.context = box.context;
    const node = new CsgNode();
    node.addChildren([shown, ball]);
    evaluator.request(node, "self");
    // Only the host's cut runs: the boolean waits for it.
    expect(submitted.map((s) => [s.owner, s.operation])).toEqual([["box", "subtract"]]);
    expect(box.result("self").final).toBe(false);
    const carved = boxMesh({ x: 0, y: 0, z: 0 }, 3, 3, 3);
    submitted[0]!.answer(carved);
    await new Promise((done) => setTimeout(done, 0));
    expect([box.result("self").mesh, box.result("self").final, box.carvedMesh()]).toEqual([carved, true, carved]);
    expect(submitted.map((s) => [s.owner, s.operation])).toEqual([["box", "subtract"], ["", "union"]]);
    // The union's first operand is the carved mesh at the reference's pose.
    expect(submitted[1]!.operands[0]!.bounds().center()).toEqual(carved.bounds().center().add(new Vec3(0, 2000, 0)));
  });

  it("without carving children its result is its mesh, final at once, and nothing is submitted", () => {
    const box = new SolidPrimitive();
    box.kind = "box";
    const { submitted, evaluator } = heldJobs();
    evaluator.request(box, "self");
    expect([box.isReady("self"), box.result("self").mesh, box.result("self").final, submitted.length]).toEqual([true, box.mesh(), true, 0]);
  });
});
