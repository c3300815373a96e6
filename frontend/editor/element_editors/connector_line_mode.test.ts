// @vitest-environment happy-dom
// Placing a connector line by two clicks: its points are the clicks, an end
// clicked on another element's point links to it through a new slot there,
// so the line follows when that element moves; line, slot and link are one
// undo step; two clicks on one point place none.
import { describe, expect, it } from "vitest";
import { Vec3 } from "../../platform/core/vec3";
import { ConnectorLine } from "../../document/drawing/path_element";
import { PolygonElement } from "../../document/drawing/polygon_element";
import { elementRegistry } from "../../document/elements/element_registry";
import { registerElementTypes } from "../../document/elements/element_types";
import { elementBuilder, planRegistry } from "../../document/plan/testing/plan_fixtures";
import { registerPlanTypes } from "../../document/plan/plan_types";
import { EditorDriver } from "../testing/editor_driver";
import { ConnectorLineMode } from "./connector_line_mode";

// The page registers the plan's types at start-up; the placing mode creates its element from that table.
registerElementTypes(elementRegistry);
registerPlanTypes(elementRegistry);

const build = elementBuilder(planRegistry());
const placedLines = (d: EditorDriver) => d.model.elements.filter((e): e is ConnectorLine => e instanceof ConnectorLine);

describe("connector line tool", () => {
  it("two clicks beside any element place one line with free ends, one undo step", () => {
    const from = new Vec3(10, 20, 0);
    const to = new Vec3(110, 60, 0);
    const d = new EditorDriver();
    d.editor.enterMode(new ConnectorLineMode(d.editor));
    d.click(from).click(to);
    expect(d.editor.mode).toBeUndefined();
    const [line, ...others] = placedLines(d);
    expect(others).toHaveLength(0);
    const points = line!.points();
    expect([points[0]!.x, points[0]!.y, points.at(-1)!.x, points.at(-1)!.y]).toEqual([from.x, from.y, to.x, to.y]);
    expect(line!.linkRefs.get("a")?.target).toBeUndefined();
    expect(line!.linkRefs.get("b")?.target).toBeUndefined();
    d.editor.undo();
    expect(placedLines(d)).toHaveLength(0);
  });

  it("a start clicked on a polygon's point links there through a new slot: the line follows the polygon, and one undo takes line, slot and link", () => {
    const d = new EditorDriver();
    d.add([build({ _type: "Polygon", id: "9", closed: "true", _items: ["0,0,0", "-50,0,0", "-50,-50,0"].map((pos) => ({ _type: "P", pos })) })]);
    const polygon = d.model.find("9") as PolygonElement;
    d.editor.enterMode(new ConnectorLineMode(d.editor));
    d.click(new Vec3(0, 0, 0)).click(new Vec3(110, 60, 0));
    const [line] = placedLines(d);
    const slot = line!.linkRefs.get("a")?.target;
    expect(slot?.eid).toBe("9");
    expect(line!.points()[0]).toEqual(new Vec3(0, 0, 0));
    d.editor.select([polygon], false);
    d.drag(new Vec3(-40, -10, 0), new Vec3(-20, 20, 0));
    expect([line!.points()[0]!.x, line!.points()[0]!.y]).toEqual([20, 30]);
    d.editor.undo();
    d.editor.undo();
    expect(placedLines(d)).toHaveLength(0);
    expect((d.model.find("9") as PolygonElement).slots.size).toBe(0);
  });

  it("two clicks on one point place none", () => {
    const d = new EditorDriver();
    d.editor.enterMode(new ConnectorLineMode(d.editor));
    d.click(new Vec3(10, 20, 0)).click(new Vec3(10, 20, 0));
    expect(d.model.elements).toHaveLength(0);
  });
});
