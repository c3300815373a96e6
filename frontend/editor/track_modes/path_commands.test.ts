// @vitest-environment happy-dom
// The region commands on drawn paths: booleans of the first selected path with
// the others (in the plan's coordinates, whatever the paths' poses), the
// "keep B" variants, "Split", "Stroke to path" and "Combine Paths"; each one
// undo step, and a selection that is not paths changes nothing.
import { describe, expect, it } from "vitest";
import { PathElement } from "../../document/drawing/path_element";
import { elementBuilder, placed, planRegistry } from "../../document/plan/testing/plan_fixtures";
import { pathArea } from "../../track/testing/region_oracle";
import { parsePathData } from "../../track/geometry/svg_path_data";
import { EditorDriver } from "../testing/editor_driver";
import { combineSelectedPaths, pathBooleanCommand, pathMenuEntries, runPathBoolean, splitIntoFragments, strokeSelectedToPaths } from "./path_commands";

const build = elementBuilder(planRegistry());
const square = (id: string, x: number, y: number, extra: Record<string, string> = {}) => build(placed("Path", id, x, y, { kind: "path", path: "M0 0 L10 0 L10 10 L0 10 Z", ...extra })) as PathElement;

function driver(...paths: PathElement[]): EditorDriver {
  const d = new EditorDriver();
  d.add(paths);
  d.editor.select(paths.map((p) => d.model.find(p.id)!), true);
  return d;
}

const areaOf = (d: EditorDriver, id: string) => pathArea(parsePathData((d.model.find(id) as PathElement).pathData));

describe("path booleans from the editor", () => {
  it.each([
    ["subtract", false, 75, ["a"]],
    ["union", false, 175, ["a"]],
    ["intersect", false, 25, ["a"]],
    ["subtract", true, 75, ["a", "b"]],
  ] as const)("%s (keep %s) gives area %s and leaves %s", (command, keep, area, left) => {
    const d = driver(square("a", 0, 0), square("b", 5, 5));
    expect(runPathBoolean(d.editor, command, keep)).toBe(true);
    expect(areaOf(d, "a")).toBeCloseTo(area, 9);
    expect(d.model.elements.filter((e) => e instanceof PathElement).map((e) => e.id)).toEqual(left);
    expect(d.model.undo()).toBe(true);
    expect(areaOf(d, "a")).toBeCloseTo(100, 9);
    expect(d.model.find("b")).toBeDefined();
  });

  it("works in the plan's coordinates: a rotated operand", () => {
    const d = driver(square("a", 0, 0), square("b", 10, 0, { dir: "0,1,0" }));
    runPathBoolean(d.editor, "union", false);
    // b turned about its origin (10, 0) covers x 0..10, y 0..10: the same square as a.
    expect(areaOf(d, "a")).toBeCloseTo(100, 6);
  });

  it("the keys act only on a selection of paths", () => {
    const d = driver(square("a", 0, 0), square("b", 5, 5));
    expect(pathBooleanCommand(d.editor, "csg_union_keep")).toBe(true);
    expect(d.model.find("b")).toBeDefined();
    expect(areaOf(d, "a")).toBeCloseTo(175, 9);
    d.editor.select([d.model.find("a")!], true);
    expect(pathBooleanCommand(d.editor, "csg_union")).toBe(false);
  });

  it("offers the entries by the selection", () => {
    const two = driver(square("a", 0, 0), square("b", 5, 5));
    expect(pathMenuEntries(two.editor).map((e) => e.title)).toEqual([
      "Combine Paths", "Subtract", "Subtract (keep B)", "Union", "Union (keep B)", "Intersect", "Intersect (keep B)", "Split", "Stroke to path",
    ]);
    const one = driver(square("a", 0, 0));
    expect(pathMenuEntries(one.editor).map((e) => e.title)).toEqual(["Stroke to path"]);
  });

  it("Split makes one path per fragment", () => {
    const d = driver(square("a", 0, 0), square("b", 5, 5));
    expect(splitIntoFragments(d.editor)).toBe(true);
    expect(d.model.elements.filter((e) => e instanceof PathElement).length).toBe(4);
  });

  it("Stroke to path adds the outline of a wide line as a filled path", () => {
    const line = build(placed("Path", "l", 0, 0, { kind: "path", path: "M0 0 L10 0 L10 10", width: "2" })) as PathElement;
    const d = driver(line);
    expect(strokeSelectedToPaths(d.editor)).toBe(true);
    const added = d.model.elements.find((e) => e instanceof PathElement && e.id !== "l") as PathElement;
    expect(pathArea(parsePathData(added.pathData))).toBeCloseTo(40, 6);
  });

  it("Stroke to path of a hairline says so and adds nothing", () => {
    const d = driver(square("a", 0, 0));
    expect(strokeSelectedToPaths(d.editor)).toBe(false);
    expect(d.ui.notices.at(-1)?.[1]).toBe("The selected paths have no line width to outline");
  });

  it("Combine Paths moves the sub-paths into the first path", () => {
    const d = driver(square("a", 0, 0), square("b", 20, 0));
    expect(combineSelectedPaths(d.editor)).toBe(true);
    expect(parsePathData((d.model.find("a") as PathElement).pathData).subPaths.length).toBe(2);
    expect(d.model.find("b")).toBeUndefined();
  });
});
