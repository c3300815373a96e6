import { describe, expect, it } from "vitest";
import { createElementContext } from "../../document/elements/element_context";
import type { PositionedElement } from "../../document/elements/positioned_element";
import { boxMesh } from "../../render/mesh/box_builder";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { RenderGroup, type RenderObject } from "../../render/scene/render_object";
import { ParametricObject } from "../../objects/framework/parametric_object";
import { SolidEvaluator } from "../../objects/solids/solid_evaluator";
import { SolidPrimitive } from "../../objects/solids/solid_primitive";
import { SolidRef } from "../../objects/solids/solid_ref";
import { ElementKinds } from "../core/element_kinds";
import { registerParametricKinds } from "./parametric_kind";
import { TEST_CUTTER } from "../../objects/solids/testing/test_cutter";


/** A box holding `child`, a cutter beside it, the kinds over an evaluator whose jobs answer when the test says so, and the scene's rule for keeping drawings. */
function setUp(child: (cutter: ParametricObject) => PositionedElement) {
  const answers: ((mesh: TriMesh) => void)[] = [];
  const evaluator = new SolidEvaluator({
    jobs: { submit: () => new Promise((resolve) => answers.push(resolve)) },
    clock: { now: () => 0, frameLoopRunning: () => false, nextFrame: () => {} },
    report: () => {},
  });
  const kinds = new ElementKinds();
  registerParametricKinds(kinds, evaluator);
  const context = createElementContext({ scale: 1, findElement: (id) => (id === "cutter" ? cutter : undefined) });
  const cutter = new ParametricObject(TEST_CUTTER);
  cutter.id = "cutter";
  const box = new SolidPrimitive();
  box.id = "box";
  box.kind = "box";
  const guest = child(cutter);
  box.addChildren([guest]);
  for (const e of [cutter, box, guest]) e.context = context;
  const draw = () => kinds.of(box).drawing(box, "normal")!;
  return { answers, cutter, box, draw };
}

/** The scene keeps a drawing across rebuilds only when it is a group. */
const kept = (drawing: RenderObject) => drawing instanceof RenderGroup;

describe("a primitive host's drawing", () => {
  it("its draft while the cut is pending is not kept, its carved mesh is", async () => {
    const { answers, draw } = setUp((cutter) => cutter);
    expect(kept(draw())).toBe(false);
    expect(answers.length).toBe(1);
    answers[0]!(boxMesh({ x: 0, y: 0, z: 0 }, 5, 5, 5));
    await Promise.resolve();
    expect(kept(draw())).toBe(true);
  });

  it("cut through a reference, is never kept, and is asked again with the reference's target edited", async () => {
    const { answers, cutter, draw } = setUp(() => {
      const ref = new SolidRef();
      ref.id = "r";
      ref.target = "cutter";
      return ref;
    });
    draw();
    answers[0]!(boxMesh({ x: 0, y: 0, z: 0 }, 5, 5, 5));
    await Promise.resolve();
    const carved = draw();
    // Asked again at the same key, the buffers are the ones made before.
    expect([kept(carved), draw().meshes()[0] === carved.meshes()[0]]).toEqual([false, true]);
    cutter.view().setFloat("size", 20);
    expect(draw().meshes()).not.toEqual(carved.meshes());
    expect(answers.length).toBe(2);
  });
});
