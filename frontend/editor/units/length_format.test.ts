// Dimension labels in the user's length unit, following a change of the setting.
import { describe, expect, it } from "vitest";
import type { DimensionLine } from "../../document/drawing/dimension_line";
import { readDocumentText } from "../../document/syntax/layout_reader";
import { ElementRegistry } from "../../document/elements/element_registry";
import { registerElementTypes } from "../../document/elements/element_types";
import { EditorDriver } from "../testing/editor_driver";
import { followLengthUnit } from "./length_format";

describe("lengths shown by plan elements", () => {
  it("a length dimension's label is in the user's unit and follows a change of it", () => {
    const d = new EditorDriver();
    d.settings.setSingleSelect("defaultLengthUnit", "cm");
    followLengthUnit(d.editor, d.settings);
    const registry = new ElementRegistry();
    registerElementTypes(registry);
    const dimension = registry.build(readDocumentText('<DimensionLine id="7" kind="length" posA="0,0,0" posB="254,0,0"/>')!, false, d.model.context) as DimensionLine;
    d.model.add([dimension]);
    const label = () => (d.model.find("7") as DimensionLine).layout().layout.label.text;
    expect(label()).toBe("25.40cm");
    d.editor.rebuildScene();
    const drawn = () => dimension.caches.drawing2d ?? dimension.caches.drawing3d;
    const before = drawn();
    expect(before).toBeDefined();
    d.settings.setSingleSelect("defaultLengthUnit", "in");
    d.settings.notifyListeners();
    expect(label()).toBe("10in");
    // The drawing kept from before shows the old unit: it is drawn anew.
    expect(drawn()).not.toBe(before);
  });
});
