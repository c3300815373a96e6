// @vitest-environment happy-dom
import { describe, expect, it } from "vitest";
import { Vec3 } from "../../platform/core/vec3";
import { PositionedElement } from "../../document/elements/positioned_element";
import { EditorDriver } from "../testing/editor_driver";
import { testBox, TestBoxKind } from "../testing/box_kind";
import { bannerText } from "./edit_container";
import { ElementKinds } from "./element_kinds";

function driver(): EditorDriver {
  const container = document.createElement("div");
  const d = new EditorDriver({ kinds: new ElementKinds().register(new TestBoxKind()), container });
  d.add([
    testBox({ id: "a", at: new Vec3(0, 0, 0), size: new Vec3(50, 50, 5) }),
    testBox({ id: "b", at: new Vec3(100, 0, 0), size: new Vec3(50, 50, 5) }),
    testBox({ id: "c", at: new Vec3(200, 0, 0), size: new Vec3(50, 50, 5) }),
  ]);
  d.view(new Vec3(100, 0, 0), 1);
  return d;
}

const world = (d: EditorDriver, id: string) => (d.model.find(id) as PositionedElement).worldTransform(true).applyToPoint(new Vec3());

describe("groups and edit containers", () => {
  it("groups the selection in one undo step, keeping everything in place, and ungroups it again", () => {
    const d = driver();
    d.click(new Vec3(10, 10, 0)).click(new Vec3(110, 10, 0), { ctrl: true });
    d.keyDown("g", { ctrl: true });
    const group = d.editor.selection.single()!;
    expect([group.type, group.children?.map((c) => c.id)]).toEqual(["Group", ["a", "b"]]);
    expect([world(d, "a"), world(d, "b")]).toEqual([new Vec3(0, 0, 0), new Vec3(100, 0, 0)]);
    d.keyDown("G", { ctrl: true, shift: true });
    d.expectSelection(["a", "b"]).expectNoElement(group.id);
    expect(d.model.find("a")?.parent).toBeUndefined();
    d.keyDown("z", { ctrl: true });
    d.keyDown("z", { ctrl: true });
    expect(d.model.elements.map((e) => e.id)).toEqual(["a", "b", "c"]);
  });

  it("enters a group with i, shows the banner, and leaves with o or Escape selecting the group", () => {
    const d = driver();
    d.click(new Vec3(10, 10, 0)).click(new Vec3(110, 10, 0), { ctrl: true });
    d.keyDown("g", { ctrl: true });
    const group = d.editor.selection.single()!;
    d.keyDown("i");
    expect(d.editor.containers.bannerElement?.textContent).toBe(bannerText(1));
    expect(bannerText(1)).toBe("Editing inside another element — Esc or click here to leave");
    expect(bannerText(2)).toBe("Editing inside another element (2) — Esc or click here to leave");
    d.click(new Vec3(110, 10, 0)).expectSelection(["b"]);
    d.keyDown("o");
    d.expectSelection([group.id]);
    expect(d.editor.containers.current()).toBeUndefined();
    d.keyDown("i");
    d.keyDown("Escape", { code: "Escape" });
    expect(d.editor.containers.current()).toBeUndefined();
  });

  it("takes elements out of the container into its parent", () => {
    const d = driver();
    d.click(new Vec3(10, 10, 0)).click(new Vec3(110, 10, 0), { ctrl: true });
    d.keyDown("g", { ctrl: true });
    d.keyDown("i");
    d.click(new Vec3(110, 10, 0));
    d.keyDown("O", { shift: true });
    expect(d.model.find("b")?.parent).toBeUndefined();
    expect(world(d, "b")).toEqual(new Vec3(100, 0, 0));
    d.expectSelection(["b"]);
  });

  it.each([
    ["riders of two different moving elements (two parents)", ["rider-a", "rider-b"]],
    ["riders of one element on different moving parts (two frames)", ["rider-a", "span-rider"]],
  ])("refuses to group %s, and the plan stays as it was", (_case, ids) => {
    const d = driver();
    // a and b carry moving parts, so the selection keeps their riders instead of lifting them to a and b.
    d.editor.kinds.of(d.model.find("a")!).hasMovingPartFrame = (e) => e.id === "a" || e.id === "b";
    const rider = (id: string, x: number, frame = "") => {
      const box = testBox({ id, at: new Vec3(x, 10, 5), size: new Vec3(10, 10, 10) });
      box.frame = frame;
      return box;
    };
    d.model.inChangeGroup(() => {
      d.model.addChildren("a", [rider("rider-a", 10), rider("span-rider", 30, "span0")]);
      d.model.addChildren("b", [rider("rider-b", 110)]);
    });
    const before = d.model.elements.map((e) => [e.id, e.children?.map((c) => c.id)]);
    d.editor.select(ids.map((id) => d.model.find(id)!), true);
    d.expectSelection(ids);
    d.keyDown("g", { ctrl: true });
    expect(d.ui.notices).toEqual([["warning", "Only elements on the same moving part, or none, can be grouped"]]);
    expect(d.model.elements.map((e) => [e.id, e.children?.map((c) => c.id)])).toEqual(before);
    d.expectSelection(ids);
  });

  it("refuses to group elements of different moving parts", () => {
    const d = driver();
    d.editor.kinds.of(d.model.find("a")!).hasMovingPartFrame = (e) => e.id === "a";
    d.model.inChangeGroup(() => d.model.addChildren("a", [testBox({ id: "rider", at: new Vec3(10, 10, 5), size: new Vec3(10, 10, 10) })]));
    d.editor.select([d.model.find("rider")!, d.model.find("b")!], true);
    d.expectSelection(["rider", "b"]);
    d.keyDown("g", { ctrl: true });
    expect(d.ui.notices).toEqual([["warning", "Only elements on the same moving part, or none, can be grouped"]]);
    expect(d.model.find("rider")?.parent?.id).toBe("a");
  });

  it("duplicates the selection into a new-element drag and renumbers the copies", () => {
    const d = driver();
    d.click(new Vec3(10, 10, 0));
    d.pointerMove(new Vec3(60, 120, 0));
    d.keyDown("d", { ctrl: true });
    d.expectState("dragging_elements");
    d.pointerMove(new Vec3(60, 200, 0), { shift: true });
    d.pointerUp(new Vec3(60, 200, 0), { shift: true });
    const copy = d.model.elements.find((e) => !["a", "b", "c"].includes(e.id))!;
    expect(world(d, copy.id)).toEqual(new Vec3(0, 80, 0));
    expect(world(d, "a")).toEqual(new Vec3(0, 0, 0));
    d.expectSelection([copy.id]);
  });

  it("duplicates a selection picked from the last element to the first in the elements' drawing order", () => {
    const d = driver();
    d.click(new Vec3(210, 10, 0)).click(new Vec3(10, 10, 0), { ctrl: true });
    d.pointerMove(new Vec3(60, 120, 0));
    d.keyDown("d", { ctrl: true });
    d.pointerMove(new Vec3(60, 200, 0), { shift: true });
    d.pointerUp(new Vec3(60, 200, 0), { shift: true });
    const copies = d.model.elements.slice(3);
    expect(copies.map((copy) => world(d, copy.id).x)).toEqual([0, 200]);
  });

  it("groups elements of one parent where the last of them stood, in their order", () => {
    const d = driver();
    d.editor.select([d.model.find("b")!, d.model.find("a")!], true);
    d.keyDown("g", { ctrl: true });
    const group = d.editor.selection.single()!;
    // The group stands where the last member was, in the members' order.
    expect(d.model.elements.map((e) => e.id)).toEqual([group.id, "c"]);
    expect(group.children?.map((c) => c.id)).toEqual(["a", "b"]);
  });

  it("ungrouping keeps a child's own layer, gives a child without one the group's, and puts the children where the group was", () => {
    const d = driver();
    d.click(new Vec3(10, 10, 0)).click(new Vec3(110, 10, 0), { ctrl: true });
    d.keyDown("g", { ctrl: true });
    const group = d.editor.selection.single()!;
    d.model.inChangeGroup(() => {
      d.model.setAttribute([group], "layer", "walls");
      d.model.setAttribute([d.model.find("b")!], "layer", "roofs");
    });
    d.model.inChangeGroup(() => d.model.move([d.model.find("c")!], undefined, 0));
    d.editor.select([d.model.find(group.id)!], true);
    d.keyDown("G", { ctrl: true, shift: true });
    expect(d.model.elements.map((e) => e.id)).toEqual(["c", "a", "b"]);
    expect([(d.model.find("a") as PositionedElement).layer, (d.model.find("b") as PositionedElement).layer]).toEqual(["walls", "roofs"]);
    expect([world(d, "a"), world(d, "b")]).toEqual([new Vec3(0, 0, 0), new Vec3(100, 0, 0)]);
  });

  it("takes elements out to just after their container, in their order", () => {
    const d = driver();
    d.click(new Vec3(10, 10, 0)).click(new Vec3(110, 10, 0), { ctrl: true });
    d.keyDown("g", { ctrl: true });
    const group = d.editor.selection.single()!;
    d.model.inChangeGroup(() => d.model.move([d.model.find("c")!], undefined));
    d.keyDown("i");
    d.editor.select([d.model.find("b")!, d.model.find("a")!], true);
    d.keyDown("O", { shift: true });
    expect(d.model.elements.map((e) => e.id)).toEqual([group.id, "a", "b", "c"]);
  });
});
