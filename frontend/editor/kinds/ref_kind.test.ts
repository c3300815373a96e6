import { describe, expect, it } from "vitest";
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import { createElementContext } from "../../document/elements/element_context";
import type { PlanElement } from "../../document/elements/plan_element";
import { SolidPrimitive } from "../../objects/solids/solid_primitive";
import { SolidRef } from "../../objects/solids/solid_ref";
import { ElementKinds } from "../core/element_kinds";
import { registerRefKind } from "./ref_kind";
import { registerSolidKinds } from "./solid_kinds";

function setUp() {
  const box = new SolidPrimitive();
  box.id = "box";
  box.kind = "box";
  box.setPoseParts(new Pose(new Vec3(5000, 0, 0)));
  const ref = new SolidRef();
  ref.id = "r";
  ref.target = "box";
  ref.setPoseParts(new Pose(new Vec3(0, 2000, 0)));
  const byId = new Map<string, PlanElement>([[box.id, box], [ref.id, ref]]);
  const context = createElementContext({ findElement: (id) => byId.get(id) });
  box.context = ref.context = context;
  const kinds = new ElementKinds();
  registerSolidKinds(kinds, undefined);
  registerRefKind(kinds);
  return { box, ref, kinds };
}

describe("RefKind", () => {
  it("draws and measures the target at the reference's place, and follows an edit of the target", () => {
    const { box, ref, kinds } = setUp();
    expect(kinds.of(ref).drawing(ref, "normal")!.bounds().center()).toEqual(new Vec3(0, 2000, 500));
    expect(kinds.bounds(ref).size()).toEqual(new Vec3(1000, 1000, 1000));
    box.parameters.set("sizeX", "f", 3000);
    box.markModified(true);
    expect(kinds.of(ref).drawing(ref, "normal")!.bounds().size().x).toBe(3000);
    expect(kinds.bounds(ref).size().x).toBe(3000);
  });

  it("a carve-only reference and one without its target draw nothing", () => {
    const { ref, kinds } = setUp();
    ref.setAttribute("carveonly", "true");
    expect(kinds.of(ref).drawing(ref, "normal")).toBeUndefined();
    ref.carveOnly = false;
    ref.target = "gone";
    expect(kinds.of(ref).drawing(ref, "normal")).toBeUndefined();
  });
});
