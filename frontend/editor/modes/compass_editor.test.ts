// @vitest-environment happy-dom
// The compass editor as a user drives it: a second click on the compass opens
// it, dragging its handle sets the plan's north angle in one undo step.
import { describe, expect, it } from "vitest";
import { Vec3 } from "../../platform/core/vec3";
import { ElementRegistry } from "../../document/elements/element_registry";
import { registerElementTypes } from "../../document/elements/element_types";
import { readDocumentText } from "../../document/syntax/layout_reader";
import { EditorDriver } from "../testing/editor_driver";
import { createCompassEditor, northAngleTowards } from "./compass_editor";

describe("compass editor", () => {
  it.each([
    [0, 10, 0],
    [10, 0, 90],
    [0, -10, 180],
    [-10, 0, 270],
  ])("a point at (%d, %d) from the centre is north angle %d", (x, y, north) => {
    expect(northAngleTowards(new Vec3(), new Vec3(x, y, 0))).toBeCloseTo(north, 9);
  });

  it("dragging the handle sets the plan's north angle in one step", () => {
    const d = new EditorDriver();
    const registry = new ElementRegistry();
    registerElementTypes(registry);
    d.model.add([registry.build(readDocumentText('<Compass id="c" kind="compass" pos="0,0,0"/>')!, false, d.model.context)!]);
    d.model.resetHistory(true);
    d.editor.registerSingleElementEditor((element) => createCompassEditor(d.editor, element));
    d.view(new Vec3(10, 10, 0), 10);
    d.click(new Vec3(10, 12, 0));
    d.click(new Vec3(10, 12, 0));
    d.expectMode("compass-editor");
    d.drag(new Vec3(10, 17.2, 0), new Vec3(25, 10, 0));
    expect(Number(d.model.context.getPlanProperty("northAngle"))).toBeCloseTo(90, 6);
    d.model.undo();
    expect(Number(d.model.context.getPlanProperty("northAngle") ?? 0)).toBe(0);
  });
});
