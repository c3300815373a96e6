// @vitest-environment happy-dom
// The angle dimension editor driven by the pointer: the arm ends, the vertex
// and the label move a working copy written in one undo step when the mode
// ends; the label follows the pointer only along the bisector, within the
// offset's range; a vertex dragged onto an arm end leaves finite numbers; an
// unchanged edit leaves no step; each dimension kind opens its own editor.
import { describe, expect, it } from "vitest";
import { Vec3 } from "../../platform/core/vec3";
import { DimensionLine } from "../../document/drawing/dimension_line";
import { elementBuilder, planRegistry } from "../../document/plan/testing/plan_fixtures";
import { EditorDriver } from "../testing/editor_driver";
import { AngleDimensionEditor, createAngleDimensionEditor, labelOffsetThrough, labelPoint } from "./angle_dimension_editor";
import { createLengthDimensionEditor } from "./length_dimension_editor";

const build = elementBuilder(planRegistry());
const SQRT_HALF = Math.SQRT1_2;

function withAngle(kind = "angle"): { d: EditorDriver; dimension: DimensionLine } {
  const d = new EditorDriver();
  d.add([build({ _type: "DimensionLine", id: "7", kind, posA: "200,0,0", posB: "0,200,0", posM: "0,0,0" })]);
  return { d, dimension: d.model.find("7") as DimensionLine };
}

const stored = (d: EditorDriver) => d.model.find("7") as DimensionLine;
const bisector = (distance: number) => new Vec3(distance * SQRT_HALF, distance * SQRT_HALF, 0);

describe("angle dimension editor", () => {
  it.each([
    { grip: "a", from: new Vec3(200, 0, 0), to: new Vec3(300, 0, 0), read: (e: DimensionLine) => [e.posA.x, e.posA.y], want: [300, 0] },
    { grip: "b", from: new Vec3(0, 200, 0), to: new Vec3(-100, 200, 0), read: (e: DimensionLine) => [e.posB.x, e.posB.y], want: [-100, 200] },
    { grip: "m", from: new Vec3(0, 0, 0), to: new Vec3(-50, -20, 0), read: (e: DimensionLine) => [e.posM!.x, e.posM!.y], want: [-50, -20] },
  ])("the $grip handle moves its point in a copy written in one undo step", ({ from, to, read, want }) => {
    const { d, dimension } = withAngle();
    const before = read(dimension);
    d.editor.enterMode(new AngleDimensionEditor(d.editor, dimension));
    d.drag(from, to);
    expect(read(stored(d))).toEqual(before);
    d.editor.leaveMode();
    read(stored(d)).forEach((value, i) => expect(value).toBeCloseTo(want[i]!));
    d.editor.undo();
    expect(read(stored(d))).toEqual(before);
    expect(d.model.canUndo()).toBe(false);
  });

  it("the label handle sets the offset by the pointer's distance along the bisector, within ±10000", () => {
    const { d, dimension } = withAngle();
    const start = labelPoint(dimension);
    expect(start.x).toBeCloseTo(start.y);
    const base = Math.hypot(start.x, start.y);
    // Sideways from the bisector changes nothing; along it the offset is the distance moved.
    expect(labelOffsetThrough(dimension, start.add(new Vec3(40, -40, 0)))).toBeCloseTo(0);
    expect(labelOffsetThrough(dimension, bisector(base + 30))).toBeCloseTo(30);
    expect(labelOffsetThrough(dimension, bisector(1e6))).toBe(10_000);
    expect(labelOffsetThrough(dimension, bisector(-1e6))).toBe(-10_000);
    d.editor.enterMode(new AngleDimensionEditor(d.editor, dimension));
    d.drag(start, bisector(base + 30).add(new Vec3(5, -5, 0)));
    d.editor.leaveMode();
    expect(stored(d).style().labelOffset).toBeCloseTo(30);
    const moved = labelPoint(stored(d));
    expect(Math.hypot(moved.x, moved.y)).toBeCloseTo(base + 30);
  });

  it("a vertex dragged onto an arm end writes finite points and a finite label", () => {
    const { d, dimension } = withAngle();
    d.editor.enterMode(new AngleDimensionEditor(d.editor, dimension));
    d.drag(new Vec3(0, 0, 0), new Vec3(200, 0, 0));
    d.editor.leaveMode();
    const edited = stored(d);
    const label = labelPoint(edited);
    expect([edited.posM!.x, edited.posM!.y]).toEqual([200, 0]);
    expect(Number.isFinite(label.x) && Number.isFinite(label.y)).toBe(true);
    expect(Number.isFinite(labelOffsetThrough(edited, new Vec3(300, 300, 0)))).toBe(true);
    expect(edited.layout().layout.lines.flat().every((p) => Number.isFinite(p.x) && Number.isFinite(p.y))).toBe(true);
  });

  it("an edit that changes nothing leaves no undo step", () => {
    const { d, dimension } = withAngle();
    d.editor.enterMode(new AngleDimensionEditor(d.editor, dimension));
    d.editor.leaveMode();
    expect(d.model.canUndo()).toBe(false);
  });

  it.each([
    { kind: "angle", angle: true, length: false },
    { kind: "length", angle: false, length: true },
  ])("a $kind dimension opens only its own editor", ({ kind, angle, length }) => {
    const { d, dimension } = withAngle(kind);
    expect(createAngleDimensionEditor(d.editor, dimension) !== undefined).toBe(angle);
    expect(createLengthDimensionEditor(d.editor, dimension) !== undefined).toBe(length);
  });
});
