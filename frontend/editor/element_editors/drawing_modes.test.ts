// @vitest-environment happy-dom
// The drawing modes driven by the pointer: a polyline of clicks ended by a
// double click on its last point (the point not added twice), a line of one
// click left as no polygon, a rectangle dragged as a box, and a path whose
// dragged point makes cubics.
import { describe, expect, it } from "vitest";
import { Vec3 } from "../../platform/core/vec3";
import { PathElement } from "../../document/drawing/path_element";
import { PolygonElement } from "../../document/drawing/polygon_element";
import { elementRegistry } from "../../document/elements/element_registry";
import { registerElementTypes } from "../../document/elements/element_types";
import { registerPlanTypes } from "../../document/plan/plan_types";
import { parsePathData } from "../../track/geometry/svg_path_data";
import { EditorDriver } from "../testing/editor_driver";
import { PolylineMode } from "./polyline_mode";
import { RectangleMode } from "./rectangle_mode";
import { StartPathMode } from "./start_path_mode";

// The page registers the plan's types at start-up; the modes create their elements from that table.
registerElementTypes(elementRegistry);
registerPlanTypes(elementRegistry);

const at = (x: number, y: number) => new Vec3(x, y, 0);

describe("drawing modes", () => {
  it("a polyline ends on a double click at its last point, without doubling it; one point adds nothing", () => {
    const d = new EditorDriver();
    d.editor.enterMode(new PolylineMode(d.editor));
    d.click(at(0, 0)).click(at(100, 0)).click(at(100, 100), { quick: true }).click(at(100, 100));
    expect(d.editor.mode).toBeUndefined();
    const polygon = d.model.elements.find((e) => e instanceof PolygonElement) as PolygonElement;
    expect(polygon.points.map((p) => [p.x, p.y])).toEqual([[0, 0], [100, 0], [100, 100]]);
    const single = new EditorDriver();
    single.editor.enterMode(new PolylineMode(single.editor));
    single.click(at(0, 0));
    single.editor.leaveMode();
    expect(single.model.elements).toHaveLength(0);
  });

  it("a rectangle is the dragged box; a path's dragged point makes the segments beside it cubic", () => {
    const d = new EditorDriver();
    d.editor.enterMode(new RectangleMode(d.editor));
    d.drag(at(10, 10), at(60, 40), { holding: { shift: true } });
    const box = d.model.elements.find((e) => e instanceof PathElement) as PathElement;
    expect(parsePathData(box.pathData).bbox()).toMatchObject({ lower: { x: 10, y: 10 }, upper: { x: 60, y: 40 } });
    const p = new EditorDriver();
    p.editor.enterMode(new StartPathMode(p.editor));
    p.click(at(0, 0)).drag(at(100, 0), at(100, 50), { holding: { shift: true } }).click(at(200, 0), { quick: true }).click(at(200, 0));
    const path = p.model.elements.find((e) => e instanceof PathElement) as PathElement;
    expect(parsePathData(path.pathData).subPaths[0]!.segments.map((s) => s.kind)).toEqual(["cubic", "cubic"]);
  });
});
