// @vitest-environment happy-dom
// Layer changes as steps of the plan's history: hiding, adding and deleting
// a layer each undo in one step (deleting also takes its elements back onto
// it), the last layer cannot be deleted, and the window offers no deletion
// then; "Set Layer" moves the selection in one step.
import { describe, expect, it } from "vitest";
import { PositionedElement } from "../../document/elements/positioned_element";
import { newLayer } from "../../document/plan/layers";
import { elementBuilder, placed, planRegistry } from "../../document/plan/testing/plan_fixtures";
import { EditorDriver } from "../testing/editor_driver";
import { LayerEdits } from "./layer_edits";
import { setLayerOf } from "./layer_picker";
import { deleteLayer, layersTable, updateLayer } from "./layers_tool";

const build = elementBuilder(planRegistry());

function setUp() {
  const d = new EditorDriver();
  d.layers.add(newLayer("0"));
  d.layers.add(newLayer("1"));
  d.add([build(placed("Path", "a", 0, 0, { kind: "path", path: "M0 0 L10 0", layer: "1" }))]);
  return { d, edits: new LayerEdits(d.editor, d.layers) };
}

const layerOf = (d: EditorDriver, id: string) => (d.model.find(id) as PositionedElement).layer;

describe("layer edits", () => {
  it("each change is one undo step, and redo does it again", () => {
    const { d, edits } = setUp();
    updateLayer(edits, "1", (layer) => (layer.visible = false));
    expect(d.layers.get("1")!.visible).toBe(false);
    expect(d.model.isModified()).toBe(true);
    d.editor.undo();
    expect(d.layers.get("1")!.visible).toBe(true);
    d.editor.redo();
    expect(d.layers.get("1")!.visible).toBe(false);
    updateLayer(edits, "1", (layer) => (layer.visible = false));
    d.editor.undo();
    expect(d.layers.get("1")!.visible).toBe(true);
  });

  it("deleting a layer takes its elements to no layer in the same step; the last layer stays", () => {
    const { d, edits } = setUp();
    expect(deleteLayer(d.editor, edits, "1")).toBe(true);
    expect(d.layers.layers.map((l) => l.name)).toEqual(["0"]);
    expect(layerOf(d, "a")).toBeUndefined();
    expect(deleteLayer(d.editor, edits, "0")).toBe(false);
    expect(layersTable(d.editor, edits).querySelector(".delete-layer")).toBeNull();
    d.editor.undo();
    expect(d.layers.layers.map((l) => l.name)).toEqual(["0", "1"]);
    expect(layerOf(d, "a")).toBe("1");
    expect(layersTable(d.editor, edits).querySelectorAll(".delete-layer")).toHaveLength(2);
  });

  it("Set Layer moves the elements in one step", () => {
    const { d } = setUp();
    setLayerOf(d.editor, [d.model.find("a") as PositionedElement], "0");
    expect(layerOf(d, "a")).toBe("0");
    d.editor.undo();
    expect(layerOf(d, "a")).toBe("1");
  });
});
