// @vitest-environment happy-dom
// "Convert to path" for library shapes: one path per part of the symbol, in
// the shape's place and box (flips applied), with the part's colours; the
// shapes replaced in one undo step, inside their group when they are in one;
// pictures are not offered.
import { describe, expect, it } from "vitest";
import type { PathElement } from "../../document/drawing/path_element";
import type { ShapeElement } from "../../document/drawing/shape_element";
import { elementRegistry } from "../../document/elements/element_registry";
import { registerElementTypes } from "../../document/elements/element_types";
import { registerPlanTypes } from "../../document/plan/plan_types";
import { elementBuilder, planRegistry } from "../../document/plan/testing/plan_fixtures";
import { parsePathData } from "../../track/geometry/svg_path_data";
import { EditorDriver } from "../testing/editor_driver";
import { convertSelectedShapesToPaths, shapeConversionEntries } from "./shape_conversions";

const build = elementBuilder(planRegistry());
// The page registers the plan's types at start-up; the conversion creates its paths from that table.
registerElementTypes(elementRegistry);
registerPlanTypes(elementRegistry);

function box(path: PathElement): [number, number, number, number] {
  const points = parsePathData(path.pathData).subPaths.flatMap((sub) => sub.samplePoints(false));
  const xs = points.map((p) => p.x);
  const ys = points.map((p) => p.y);
  return [Math.min(...xs), Math.min(...ys), Math.max(...xs), Math.max(...ys)].map((v) => Math.round(v * 1000) / 1000) as [number, number, number, number];
}

describe("convert shapes to paths", () => {
  it("a warning sign becomes its parts as paths in the shape's box and place, in one undo step", () => {
    const d = new EditorDriver();
    d.add([build({ _type: "Shape", id: "3", ref: "ch/traffic-signs/warning", width: "120", height: "100", pos: "500,40,0" }), build({ _type: "Image2d", id: "4" })]);
    const shape = d.model.find("3") as ShapeElement;
    const parts = shape.outlineParts()!;
    d.editor.select([shape], true);
    expect(shapeConversionEntries(d.editor).map((entry) => entry.title)).toEqual(["Convert to path"]);
    expect(convertSelectedShapesToPaths(d.editor)).toBe(true);
    d.expectNoElement("3");
    const paths = d.editor.selectedElements() as PathElement[];
    expect(paths).toHaveLength(parts.length);
    const boxes = paths.map(box);
    expect(Math.min(...boxes.map((b) => b[0]))).toBeCloseTo(0);
    expect(Math.max(...boxes.map((b) => b[2]))).toBeCloseTo(120);
    expect(Math.max(...boxes.map((b) => b[3]))).toBeCloseTo(100);
    expect(paths.every((path) => path.position.x === 500 && path.position.y === 40)).toBe(true);
    expect(paths.map((path) => path.lineColor)).toEqual(parts.map((part) => part.line));
    d.editor.undo();
    expect(d.model.find("3")).toBeDefined();
    expect(d.model.find(paths[0]!.id)).toBeUndefined();
  });

  it("a shape inside a group becomes paths in its place in the group, in the group's frame", () => {
    const d = new EditorDriver();
    d.add([build({ _type: "Group", id: "1", pos: "1000,0,0", _items: [{ _type: "Polygon", id: "2" }, { _type: "Shape", id: "3", ref: "ch/traffic-signs/warning", width: "120", height: "100", pos: "500,40,0" }, { _type: "Polygon", id: "4" }] })]);
    const group = d.model.find("1")!;
    d.editor.enterEditContainer(group);
    d.editor.select([d.model.find("3")!], true);
    expect(convertSelectedShapesToPaths(d.editor)).toBe(true);
    const paths = d.editor.selectedElements() as PathElement[];
    expect(d.model.elements.map((e) => e.id)).toEqual(["1"]);
    expect(group.children!.map((e) => e.id)).toEqual(["2", ...paths.map((path) => path.id), "4"]);
    expect(paths.every((path) => path.position.x === 500)).toBe(true);
  });

  it("a flipped shape's paths are flipped too", () => {
    const d = new EditorDriver();
    d.add([build({ _type: "Shape", id: "3", ref: "simple-animal/capybara", width: "100", height: "50" }), build({ _type: "Shape", id: "5", ref: "simple-animal/capybara", width: "100", height: "50", flip: "x" })]);
    const [plain, flipped] = ["3", "5"].map((id) => (d.model.find(id) as ShapeElement).outlineParts()![0]!.loops[0]!.points[0]!);
    expect(flipped!.x).toBeCloseTo(100 - plain!.x);
    expect(flipped!.y).toBeCloseTo(plain!.y);
  });

  it("pictures and unknown symbols are not converted", () => {
    const d = new EditorDriver();
    d.add([build({ _type: "Shape", id: "3", ref: "img:photo" }), build({ _type: "Shape", id: "6", ref: "no-such-symbol" })]);
    d.editor.select([d.model.find("3")!], true);
    expect(shapeConversionEntries(d.editor)).toEqual([]);
    d.editor.select([d.model.find("6")!], true);
    expect(convertSelectedShapesToPaths(d.editor)).toBe(false);
    expect(d.model.find("6")).toBeDefined();
  });
});
