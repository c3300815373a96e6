// @vitest-environment happy-dom
// Circular segments: the edits of the cseg editor as a table, committing on
// leaving (and nothing without a change), and the circle tool's press and drag.
import { describe, expect, it } from "vitest";
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import { CSeg } from "../../track/model/track_segments";
import { EditorDriver } from "../testing/editor_driver";
import { createCircleTool } from "./circle_tool";
import { createCSegEditor } from "./cseg_editor";
import { arcCentre, arcPoint, dragEnd, dragRadius, dragStart, moveCentre, turnAboutStart, type ArcShape } from "./cseg_geometry";

const quarter: ArcShape = { pose: new Pose(new Vec3(0, 0, 0), new Vec3(1, 0, 0)), radius: 100, angle: Math.PI / 2 };
const end = (arc: ArcShape) => arcPoint(arc, arc.angle);

describe("circular segment edits", () => {
  it.each([
    ["dragging the end to 180°", dragEnd(quarter, new Vec3(0, 200, 0)), { centre: [0, 100], radius: 100, degrees: 180, start: [0, 0], end: [0, 200] }],
    ["dragging the start back by 90°", dragStart(quarter, new Vec3(-100, 100, 0)), { centre: [0, 100], radius: 100, degrees: 180, start: [-100, 100], end: [100, 100] }],
    ["dragging the radius to 50", dragRadius(quarter, new Vec3(0, 50, 0)), { centre: [0, 100], radius: 50, degrees: 90, start: [0, 50], end: [50, 100] }],
    ["turning about the start by 90°", turnAboutStart(quarter, Math.PI / 2), { centre: [-100, 0], radius: 100, degrees: 90, start: [0, 0], end: [-100, 100] }],
    ["moving the centre", moveCentre(quarter, new Vec3(10, 110, 0)), { centre: [10, 110], radius: 100, degrees: 90, start: [10, 10], end: [110, 110] }],
  ])("%s", (_, arc, expected) => {
    const near = (p: Vec3, [x, y]: number[]) => expect(p.distance(new Vec3(x, y, 0))).toBeLessThan(1e-9);
    near(arcCentre(arc), expected.centre);
    expect(arc.radius).toBeCloseTo(expected.radius, 9);
    expect((arc.angle * 180) / Math.PI).toBeCloseTo(expected.degrees, 9);
    near(arc.pose.position, expected.start);
    near(end(arc), expected.end);
  });
});

function arcElement(d: EditorDriver): CSeg {
  const seg = new CSeg();
  seg.id = "arc";
  seg.rad = 100;
  seg.arc = Math.PI / 2;
  d.add([seg]);
  return d.model.find("arc") as CSeg;
}

describe("cseg editor", () => {
  it("commits the edit on leaving as one step and nothing without a change", () => {
    const d = new EditorDriver();
    const seg = arcElement(d);
    const idle = createCSegEditor({ editor: d.editor }, seg)!;
    d.editor.enterMode(idle);
    d.editor.leaveMode();
    expect(d.model.canUndo()).toBe(false);
    const mode = createCSegEditor({ editor: d.editor }, d.model.find("arc") as CSeg)!;
    d.editor.enterMode(mode);
    mode.apply(dragEnd(mode.arc, new Vec3(0, 200, 0)));
    d.editor.leaveMode();
    expect((d.model.find("arc") as CSeg).arc).toBeCloseTo(Math.PI, 9);
    d.model.undo();
    expect((d.model.find("arc") as CSeg).arc).toBeCloseTo(Math.PI / 2, 9);
  });
});

describe("circle tool", () => {
  it("adds a full circle in the stroke colour after a press and drag", () => {
    const d = new EditorDriver();
    const red = { r: 1, g: 0, b: 0, a: 1 };
    d.editor.enterMode(createCircleTool({ editor: d.editor, strokeColor: () => red }));
    d.drag(new Vec3(50, 50, 0), new Vec3(80, 90, 0));
    d.expectMode(undefined);
    const circle = d.model.allElements().find((e): e is CSeg => e instanceof CSeg)!;
    expect(circle.rad).toBeCloseTo(50, 6);
    expect(circle.arc).toBeCloseTo(2 * Math.PI, 9);
    expect(circle.lineColor).toEqual(red);
    expect(arcCentre({ pose: circle.pose, radius: circle.rad, angle: circle.arc }).distance(new Vec3(50, 50, 0))).toBeLessThan(1e-6);
  });

  it("adds nothing for a click without a drag", () => {
    const d = new EditorDriver();
    const tool = createCircleTool({ editor: d.editor });
    d.editor.enterMode(tool);
    d.click(new Vec3(50, 50, 0));
    d.editor.leaveMode();
    expect(d.model.allElements().length).toBe(0);
  });
});
