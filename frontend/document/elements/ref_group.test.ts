import { describe, expect, it } from "vitest";
import { Mat4 } from "../../platform/core/mat4";
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import { LinkAnchor } from "../links/link_types";
import { createElementContext } from "./element_context";
import { ElementRegistry } from "./element_registry";
import { elementTypeTable } from "./element_types";
import { GroupElement, LAYER_SHOWN_DATA } from "./group_element";
import type { PlanElement } from "./plan_element";
import { linearDeterminant, scaleMatrix } from "./pose_matrix";
import { PositionedElement } from "./positioned_element";
import { RefElement } from "./ref_element";

/** A positioned element that offers one anchor at its origin. */
class Post extends PositionedElement {
  override type = "Post";
  override anchors(): LinkAnchor[] {
    return [new LinkAnchor({ position: this.worldTransform(true).applyToPoint(new Vec3()), hint: "post", sourceElement: this })];
  }
}

/** A post that cannot be mirrored. */
class HandedPost extends Post {
  protected override applyLocalTransform(local: Mat4): boolean {
    return linearDeterminant(local) > 0;
  }
}

function documentOf(...elements: PlanElement[]) {
  const byId = new Map<string, PlanElement>();
  const context = createElementContext({ findElement: (id) => byId.get(id) });
  for (const element of elements) for (const e of element.walk()) {
    byId.set(e.id, e);
    e.context = context;
  }
  return context;
}

function post(id: string, at: Vec3): Post {
  const element = new Post();
  element.id = id;
  element.setPoseParts(new Pose(at));
  return element;
}

function ref(id: string, target: string, at: Vec3, attributes: Record<string, string> = {}): RefElement {
  const element = new RefElement();
  element.id = id;
  element.target = target;
  element.setPoseParts(new Pose(at));
  for (const [name, text] of Object.entries(attributes)) element.setAttribute(name, text);
  return element;
}

describe("Ref", () => {
  it("reads and writes target, track and carveonly, and its target follows an id remap", () => {
    const registry = new ElementRegistry();
    for (const { type, factory } of elementTypeTable()) registry.register(type, factory);
    const read = registry.build({ _type: "Ref", id: "r", target: "t", carveonly: "true" }, false, undefined) as RefElement;
    expect([read instanceof RefElement, read.target, read.track, read.carveOnly]).toEqual([true, "t", false, true]);
    expect(read.toNode()).toMatchObject({ target: "t", carveonly: "true" });
    expect(read.toNode()).not.toHaveProperty("track");
    read.remapIds(new Map([["t", "t2"]]));
    expect(read.getAttribute("target")).toBe("t2");
  });

  it("places the target at the reference; with track the target stays where it is", () => {
    const target = post("t", new Vec3(100, 0, 0));
    const placed = ref("r", "t", new Vec3(0, 50, 0));
    const tracked = ref("k", "t", new Vec3(0, 50, 0), { track: "true" });
    documentOf(target, placed, tracked);
    expect(placed.anchors().map((a) => [a.position, a.sourceElement?.id])).toEqual([[new Vec3(0, 50, 0), "r"]]);
    expect(tracked.anchors()[0]!.position).toEqual(new Vec3(100, 0, 0));
    expect(ref("c", "t", new Vec3(), { carveonly: "true" }).anchors()).toEqual([]);
  });

  it("references pointing at each other answer neutral values, and the chain ends at the repeated id", () => {
    const a = ref("a", "b", new Vec3(1, 0, 0));
    const b = ref("b", "a", new Vec3(2, 0, 0));
    const c = ref("c", "a", new Vec3());
    const end = ref("e", "p", new Vec3());
    const target = post("p", new Vec3());
    documentOf(a, b, c, end, target);
    expect([a.anchors(), c.anchors(), a.finalTarget(), c.finalTarget()]).toEqual([[], [], undefined, undefined]);
    expect(ref("f", "e", new Vec3()).finalTarget()).toBeUndefined();
    documentOf(a, b, c, end, target, ref("f", "e", new Vec3()));
    expect(end.finalTarget()).toBe(target);
    expect(ref("missing", "nowhere", new Vec3()).anchors()).toEqual([]);
  });

  it("answers its revision with its target's along the chain; references in a loop end", () => {
    const target = post("p", new Vec3());
    const near = ref("n", "p", new Vec3());
    const far = ref("f", "n", new Vec3());
    const [a, b] = [ref("a", "b", new Vec3()), ref("b", "a", new Vec3())];
    documentOf(target, near, far, a, b);
    expect([near.shownRevision(), far.shownRevision(), a.shownRevision()]).toEqual(["1>1", "1>1>1", "1>1>1"]);
    target.markModified(true);
    expect([near.shownRevision(), far.shownRevision()]).toEqual(["1>2", "1>1>2"]);
  });

  it("a mirrored reference takes the pose of the target's mirrored copy; scaling copies and targets that cannot mirror refuse", () => {
    const target = post("t", new Vec3(500, 0, 0));
    const r = ref("r", "t", new Vec3(10, 20, 0));
    documentOf(target, r);
    const mirrored = r.transformedCopy(scaleMatrix(-1, 1, 1)) as RefElement;
    expect([mirrored instanceof RefElement, mirrored.position.x, mirrored.position.y, mirrored.target]).toEqual([true, -10, 20, "t"]);
    expect(mirrored.pose.direction.cross(mirrored.pose.up).z).toBeCloseTo(0);
    expect(r.transformedCopy(scaleMatrix(2))).toBeUndefined();
    expect((r.transformedCopy(Mat4.translation(5, 0, 0)) as RefElement).position).toEqual(new Vec3(15, 20, 0));
    const handed = new HandedPost();
    handed.id = "h";
    const toHanded = ref("rh", "h", new Vec3());
    documentOf(handed, toHanded);
    expect(toHanded.transformedCopy(scaleMatrix(-1, 1, 1))).toBeUndefined();
  });
});

describe("Group", () => {
  it("offers the anchors of its children on shown layers only", () => {
    const group = new GroupElement();
    group.id = "g";
    const [shown, hidden, plain] = [post("a", new Vec3(1, 0, 0)), post("b", new Vec3(2, 0, 0)), post("c", new Vec3(3, 0, 0))];
    shown.layer = "rails";
    hidden.layer = "scenery";
    group.addChildren([shown, hidden, plain]);
    const context = documentOf(group);
    expect(group.anchors().map((a) => a.position.x)).toEqual([1, 2, 3]);
    context.data.set(LAYER_SHOWN_DATA, (layer: string) => layer !== "scenery");
    expect(group.anchors().map((a) => a.position.x)).toEqual([1, 3]);
  });

  it("always has a children list (an empty one is not written), offers its children's anchors, and a mirrored copy maps every child", () => {
    const group = new GroupElement();
    expect([group.children, group.toNode()._items]).toEqual([[], undefined]);
    group.id = "g";
    group.setPoseParts(new Pose(new Vec3(100, 0, 0)));
    group.addChildren([post("a", new Vec3(10, 0, 0)), post("b", new Vec3(0, 10, 0))]);
    expect(group.anchors().map((a) => a.position)).toEqual([new Vec3(110, 0, 0), new Vec3(100, 10, 0)]);
    const mirrored = group.transformedCopy(scaleMatrix(-1, 1, 1)) as GroupElement;
    expect(mirrored.anchors().map((a) => a.position)).toEqual([new Vec3(-110, 0, 0), new Vec3(-100, 10, 0)]);
  });
});
