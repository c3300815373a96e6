// @vitest-environment happy-dom
// The length dimension editor driven by the pointer: the end handle and the
// offset handle move a working copy written in one undo step when the mode
// ends (the offset never below zero), and switching the side swaps the ends
// with their links; two clicks place a new one, a click back on the start
// places none.
import { describe, expect, it } from "vitest";
import { Vec3 } from "../../platform/core/vec3";
import { DimensionLine } from "../../document/drawing/dimension_line";
import { elementBuilder, planRegistry } from "../../document/plan/testing/plan_fixtures";
import { EditorDriver } from "../testing/editor_driver";
import { elementRegistry } from "../../document/elements/element_registry";
import { registerElementTypes } from "../../document/elements/element_types";
import { registerPlanTypes } from "../../document/plan/plan_types";
import { extensionThrough, LengthDimensionEditor, offsetPoint, switchDimensionSide } from "./length_dimension_editor";
import { LengthDimensionMode } from "./length_dimension_mode";

// The page registers the plan's types at start-up; the placing mode creates its element from that table.
registerElementTypes(elementRegistry);
registerPlanTypes(elementRegistry);

const build = elementBuilder(planRegistry());

function withDimension(): { d: EditorDriver; dimension: DimensionLine } {
  const d = new EditorDriver();
  d.add([build({ _type: "DimensionLine", id: "7", kind: "length", posA: "0,0,0", posB: "100,0,0" })]);
  return { d, dimension: d.model.find("7") as DimensionLine };
}

describe("length dimension editor", () => {
  it("the end and offset handles edit a copy written in one undo step", () => {
    const { d, dimension } = withDimension();
    expect(offsetPoint(dimension)).toEqual(new Vec3(50, 12, 0));
    d.editor.enterMode(new LengthDimensionEditor(d.editor, dimension));
    d.drag(new Vec3(100, 0, 0), new Vec3(140, 0, 0));
    d.drag(new Vec3(70, 12, 0), new Vec3(70, 50, 0));
    expect((d.model.find("7") as DimensionLine).posB.x).toBe(100);
    d.editor.leaveMode();
    const edited = d.model.find("7") as DimensionLine;
    expect(edited.posB.x).toBeCloseTo(140);
    expect(edited.style().extensionLength).toBeCloseTo(48);
    d.editor.undo();
    expect((d.model.find("7") as DimensionLine).posB.x).toBe(100);
    expect(extensionThrough(dimension, new Vec3(50, -40, 0))).toBe(0);
  });

  it("switching the side swaps the ends and their links", () => {
    const { dimension } = withDimension();
    dimension.connect("a", { eid: "1", lid: "c0" });
    switchDimensionSide(dimension);
    expect([dimension.posA.x, dimension.posB.x]).toEqual([100, 0]);
    expect([dimension.linkRefs.get("a")?.target, dimension.linkRefs.get("b")?.target]).toEqual([undefined, { eid: "1", lid: "c0" }]);
    expect(offsetPoint(dimension).y).toBeCloseTo(-12);
  });

  it("two clicks place a length dimension between them; two clicks on one point place none", () => {
    const d = new EditorDriver();
    d.editor.enterMode(new LengthDimensionMode(d.editor));
    d.click(new Vec3(10, 20, 0)).click(new Vec3(110, 20, 0));
    expect(d.editor.mode).toBeUndefined();
    const placed = d.model.elements.find((e) => e instanceof DimensionLine) as DimensionLine;
    expect([placed.measureType(), placed.posA.x, placed.posB.x, placed.posB.y]).toEqual(["length", 10, 110, 20]);
    const none = new EditorDriver();
    none.editor.enterMode(new LengthDimensionMode(none.editor));
    none.click(new Vec3(10, 20, 0)).click(new Vec3(10, 20, 0));
    expect(none.model.elements).toHaveLength(0);
  });
});
