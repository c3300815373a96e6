// @vitest-environment happy-dom
// Placing a connector line by two clicks: its points are the clicks, an end
// clicked beside another element's point snaps onto it, the line is one
// undo step, and two clicks on one point place none.
import { describe, expect, it } from "vitest";
import { Vec3 } from "../../platform/core/vec3";
import { ConnectorLine } from "../../document/drawing/path_element";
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
  it.each([
    { case: "free ends", from: new Vec3(10, 20, 0), start: new Vec3(10, 20, 0) },
    { case: "the start beside a polygon's point", from: new Vec3(0.5, 0.5, 0), start: new Vec3(0, 0, 0) },
  ])("two clicks place one line ($case), one undo step", ({ from, start }) => {
    const to = new Vec3(110, 60, 0);
    const d = new EditorDriver();
    d.add([build({ _type: "Polygon", id: "9", closed: "true", _children: [0, 1, 2].map((i) => ({ _type: "P", pos: ["0,0,0", "-50,0,0", "-50,-50,0"][i] })) })]);
    d.editor.enterMode(new ConnectorLineMode(d.editor));
    d.click(from).click(to);
    expect(d.editor.mode).toBeUndefined();
    const [line, ...others] = placedLines(d);
    expect(others).toHaveLength(0);
    const points = line!.points();
    expect([points[0]!.x, points[0]!.y, points.at(-1)!.x, points.at(-1)!.y]).toEqual([start.x, start.y, to.x, to.y]);
    expect(line!.linkRefs.get("b")?.target).toBeUndefined();
    d.editor.undo();
    expect(placedLines(d)).toHaveLength(0);
  });

  it("two clicks on one point place none", () => {
    const d = new EditorDriver();
    d.editor.enterMode(new ConnectorLineMode(d.editor));
    d.click(new Vec3(10, 20, 0)).click(new Vec3(10, 20, 0));
    expect(d.model.elements).toHaveLength(0);
  });
});
