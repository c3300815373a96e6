// @vitest-environment happy-dom
// The editing controls: the joystick's value (dead zone, rim, direction) and
// its release; the Arrange panel's four steps over a table of selections,
// each one undo step, and its buttons disabled without a selection.
import { describe, expect, it } from "vitest";
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import { EditorDriver } from "../testing/editor_driver";
import { testBox, TestBoxKind } from "../testing/box_kind";
import { ElementKinds } from "../core/element_kinds";
import { Joystick, joystickValue } from "./joystick";
import { ArrangePanel, arrangeSelection, type ArrangeStep } from "./arrange_panel";

describe("the joystick", () => {
  it.each<[string, Vec2, [number, number]]>([
    ["at 10 % of the radius", new Vec2(6.6, 0), [0, 0]],
    ["just inside the dead zone", new Vec2(0, -0.179 * 66), [0, 0]],
    ["at the rim, up", new Vec2(0, -66), [0, 1]],
    ["at the rim, to the right", new Vec2(66, 0), [1, 0]],
    ["beyond the rim, diagonally", new Vec2(100, 100), [Math.SQRT1_2, -Math.SQRT1_2]],
    ["half way out, to the left", new Vec2(-33, 0), [-(0.5 - 0.18) / 0.82, 0]],
  ])("%s reports %j", (_name, offset, [x, y]) => {
    const value = joystickValue(offset, 66);
    expect(value.x).toBeCloseTo(x, 12);
    expect(value.y).toBeCloseTo(y, 12);
    expect(Math.hypot(value.x, value.y)).toBeLessThanOrEqual(1 + 1e-12);
  });

  it("reports each changed value while pressed and (0, 0) on release", () => {
    const values: [number, number][] = [];
    const stick = new Joystick({ size: 20, changed: (v) => values.push([v.x, v.y]) });
    // At least 40 pixels; happy-dom lays nothing out, so the drag is read against a 40-pixel box at the origin.
    expect(stick.element.style.width).toBe("40px");
    stick.element.getBoundingClientRect = () => ({ left: 0, top: 0, width: 40, height: 40, right: 40, bottom: 40, x: 0, y: 0, toJSON: () => ({}) });
    const pointer = (type: string, x: number, y: number) => stick.element.dispatchEvent(new PointerEvent(type, { clientX: x, clientY: y, button: 0, pointerId: 1 }));
    pointer("pointerdown", 20, 21);
    pointer("pointermove", 40, 20);
    pointer("pointermove", 40, 20);
    pointer("pointerup", 40, 20);
    expect(values).toEqual([[1, 0], [0, 0]]);
  });
});

function driver(): EditorDriver {
  const d = new EditorDriver({ kinds: new ElementKinds().register(new TestBoxKind()), container: document.createElement("div") });
  d.add(["a", "b", "c", "d"].map((id, i) => testBox({ id, at: new Vec3(100 * i, 0, 0), size: new Vec3(50, 50, 5) })));
  d.view(new Vec3(150, 0, 0), 1);
  return d;
}

describe("the Arrange panel", () => {
  it.each<[ArrangeStep, string[], string]>([
    ["raise-to-top", ["b"], "acdb"],
    ["raise-to-top", ["a", "c"], "bdac"],
    ["raise", ["b"], "acbd"],
    ["raise", ["c", "d"], "abcd"],
    ["raise", ["a", "c"], "badc"],
    ["lower", ["c"], "acbd"],
    ["lower", ["a", "b"], "abcd"],
    ["lower-to-bottom", ["b", "d"], "bdac"],
    ["lower-to-bottom", ["a"], "abcd"],
  ])("%s with %j selected gives %s in one undo step", (step, selected, order) => {
    const d = driver();
    d.editor.select(selected.map((id) => d.model.find(id)!), true);
    arrangeSelection(d.editor, step);
    const ids = () => d.model.elements.map((e) => e.id).join("");
    expect(ids()).toBe(order);
    expect(d.editor.selectedElements().map((e) => e.id).sort()).toEqual([...selected].sort());
    d.editor.undo();
    expect(ids()).toBe("abcd");
  });

  it("disables its buttons while nothing is selected", () => {
    const d = driver();
    const panel = new ArrangePanel(d.editor);
    const disabled = () => [...panel.element.querySelectorAll("button")].map((b) => b.disabled);
    expect([[...panel.element.querySelectorAll("button")].map((b) => b.textContent), disabled()]).toEqual([["Raise to top", "Raise", "Lower", "Lower to bottom"], [true, true, true, true]]);
    d.editor.select([d.model.find("a")!], true);
    expect(disabled()).toEqual([false, false, false, false]);
  });
});
