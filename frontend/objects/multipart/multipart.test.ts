import { describe, expect, it } from "vitest";
import type { PlanElement } from "../../document/elements/plan_element";
import type { PositionedElement } from "../../document/elements/positioned_element";
import { PlanModel } from "../../document/plan/plan_model";
import type { DocumentNode } from "../../document/syntax/document_node";
import { planRegistry } from "../../document/plan/testing/plan_fixtures";
import { registerSolidTypes } from "../solids/register_solids";
import { registerParametricTypes } from "../types/register_types";
import { ParametricObject } from "../framework/parametric_object";
import { PartEditSession } from "./part_edit_session";
import { canMovePart, duplicatePart, movePart, renamePart, simplifyChain, simplifyNode, takeOutPart } from "./part_operations";
import { hasSolidPart, partAt, partEntries, pathOf } from "./parts_tree";
import { partsOrthoSource } from "./parts_ortho";
import { Box3 } from "../../platform/core/box";
import { Vec3 } from "../../platform/core/vec3";

const registry = planRegistry();
registerSolidTypes(registry);
registerParametricTypes(registry);

function planWith(...nodes: DocumentNode[]): PlanModel {
  const model = new PlanModel();
  model.add(nodes.map((node) => registry.build(node, false, undefined)));
  model.resetHistory(true);
  return model;
}

const sphere = (id: string, x = 0, label = ""): DocumentNode => ({ _type: "SolidPrimitive", id, kind: "sphere", pos: `${x},0,0`, ...(label === "" ? {} : { label }) });
const csg = (id: string, operation: string, items: DocumentNode[], extra: Record<string, string> = {}): DocumentNode => ({ _type: "CsgNode", id, operation, pos: "0,0,0", ...extra, _items: items });
const find = (model: PlanModel, id: string) => model.find(id) as PositionedElement;
const childIds = (element: PlanElement | undefined) => (element?.children ?? []).map((child) => child.id);
const topIds = (model: PlanModel) => model.elements.map((element) => element.id);

describe("the parts tree", () => {
  it("lists the container as body, each part by its path, a group's own parts, and the role of each child of a boolean node", () => {
    const model = planWith(
      csg("1", "subtract", [sphere("2", 0, "Roof"), sphere("3"), { _type: "Group", id: "4", pos: "0,0,0", _items: [sphere("5")] }, { _type: "Polygon", id: "6", pos: "0,0,0" }]),
    );
    const entries = partEntries(find(model, "1"));
    expect(entries.map((entry) => [entry.id, entry.role])).toEqual([
      ["body", undefined],
      ["body/0", "add"],
      ["body/1", "subtract"],
      ["body/2", "none"],
      ["body/2/0", undefined],
      ["body/3", "none"],
    ]);
    expect(entries[1]!.name).toBe(`Roof (${find(model, "2").typeDisplayName()})`);
    expect(entries[2]!.name).toBe(find(model, "3").displayName());
    expect(partAt(find(model, "1"), [2, 0])?.id).toBe("5");
    expect(pathOf(find(model, "1"), find(model, "5"))).toEqual([2, 0]);
    expect(partAt(find(model, "1"), [7])).toBeUndefined();
  });

  it.each([
    ["union", ["add", "add"]],
    ["intersection", ["add", "intersect"]],
  ])("in a %s node the children are %j", (operation, roles) => {
    const model = planWith(csg("1", operation, [sphere("2"), sphere("3")]));
    expect(partEntries(find(model, "1")).slice(1).map((entry) => entry.role)).toEqual(roles);
  });

  it("offers the editor for a group with a solid part, not for one without", () => {
    const model = planWith({ _type: "Group", id: "1", pos: "0,0,0", _items: [sphere("2")] }, { _type: "Group", id: "3", pos: "0,0,0", _items: [{ _type: "Polygon", id: "4", pos: "0,0,0" }] });
    expect([hasSolidPart(find(model, "1")), hasSolidPart(find(model, "3")), hasSolidPart(find(model, "2"))]).toEqual([true, false, false]);
  });
});

describe("part operations", () => {
  it("moves a part up and down among its parent's parts, and not past the ends", () => {
    const model = planWith(csg("1", "union", [sphere("2"), sphere("3"), sphere("4")]));
    expect([canMovePart(find(model, "2"), -1), canMovePart(find(model, "4"), 1), canMovePart(find(model, "3"), -1)]).toEqual([false, false, true]);
    model.inChangeGroup(() => movePart(model, find(model, "2"), 1));
    expect(childIds(model.find("1"))).toEqual(["3", "2", "4"]);
    model.inChangeGroup(() => movePart(model, find(model, "4"), -1));
    expect(childIds(model.find("1"))).toEqual(["3", "4", "2"]);
    expect(movePart(model, find(model, "2"), 1)).toBe(false);
  });

  it("duplicating a part labelled Roof inserts a part labelled Roof copy after it, with its own id", () => {
    const model = planWith(csg("1", "union", [sphere("2", 0, "Roof"), sphere("3")]));
    const copy = model.inChangeGroup(() => duplicatePart(model, find(model, "2")))!;
    expect(childIds(model.find("1"))).toEqual(["2", copy.id, "3"]);
    expect([copy.label, copy.id !== "2"]).toEqual(["Roof copy", true]);
    const unlabelled = model.inChangeGroup(() => duplicatePart(model, find(model, "3")))!;
    expect(unlabelled.label).toBe("");
  });

  it("renames a part with the trimmed text", () => {
    const model = planWith(csg("1", "union", [sphere("2"), sphere("3")]));
    expect(renamePart(model, find(model, "2"), "  Dome  ")).toBe(true);
    expect(find(model, "2").label).toBe("Dome");
    expect(renamePart(model, find(model, "2"), "Dome")).toBe(false);
  });

  it("takes a part out to just after its parent, under the parent's frame; a parametric part gets polarity both", () => {
    const chimney = registry.build({ _type: "ParamChimney", id: "5", pos: "0,0,0", polarity: "add" }, false, undefined);
    expect(chimney).toBeInstanceOf(ParametricObject);
    const model = planWith(sphere("9", 5000), csg("1", "union", [sphere("2"), sphere("3")], { frame: "" }), sphere("8"));
    model.inChangeGroup(() => model.addChildren("1", [chimney]));
    model.inChangeGroup(() => takeOutPart(model, find(model, "5")));
    expect(topIds(model)).toEqual(["9", "1", "5", "8"]);
    expect((model.find("5") as ParametricObject).polarity).toBe("both");
    const inner = planWith({ _type: "Group", id: "1", pos: "100,0,0", _items: [csg("2", "union", [sphere("3", 10), sphere("4")], { frame: "span0" })] });
    inner.inChangeGroup(() => takeOutPart(inner, find(inner, "3")));
    expect(childIds(inner.find("1"))).toEqual(["2", "3"]);
    expect(find(inner, "3").frame).toBe("span0");
    expect(find(inner, "3").worldTransform(true).applyToPoint({ x: 0, y: 0, z: 0 } as never).x).toBeCloseTo(110, 9);
  });

  it("taking the last part out of a subtraction node leaves the node's single remaining child in its place", () => {
    const model = planWith(csg("1", "subtract", [sphere("2"), sphere("3")], { label: "Body" }), sphere("7"));
    const remaining = model.inChangeGroup(() => {
      takeOutPart(model, find(model, "3"));
      return simplifyChain(model, find(model, "1"), find(model, "1"));
    });
    expect(remaining?.id).toBe("2");
    expect(topIds(model)).toEqual(["2", "3", "7"]);
    // The child had no label, so it takes the node's.
    expect(find(model, "2").label).toBe("Body");
  });

  it.each([
    ["kept with two parts", [sphere("2"), sphere("3")], "kept", ["1"]],
    ["replaced by its one part, which keeps its own label", [sphere("2", 0, "Own")], "replaced", ["2"]],
    ["dropped when empty", [], "dropped", []],
  ] as const)("a boolean node is %s", (_case, items, outcome, tops) => {
    const model = planWith(csg("1", "union", [...items], { label: "Node" }));
    expect(model.inChangeGroup(() => simplifyNode(model, find(model, "1")))).toBe(outcome);
    expect(topIds(model)).toEqual(tops);
    if (outcome === "replaced") expect(find(model, "2").label).toBe("Own");
  });
});

describe("the editor's own history", () => {
  it("takes back and repeats its steps one by one, and on closing makes all of them one change of the plan", () => {
    const model = planWith(csg("1", "union", [sphere("2", 0, "Roof"), sphere("3")]));
    const before = JSON.stringify(model.elements.map((e) => e.toNode(false)));
    const session = new PartEditSession(model);
    model.inChangeGroup(() => duplicatePart(model, find(model, "2")));
    model.inChangeGroup(() => movePart(model, find(model, "3"), -1));
    model.inChangeGroup(() => renamePart(model, find(model, "3"), "Wall"));
    expect(session.undo()).toBe(true);
    expect(find(model, "3").label).toBe("");
    expect(session.redo()).toBe(true);
    expect(find(model, "3").label).toBe("Wall");
    expect(session.undo()).toBe(true);
    const edited = JSON.stringify(model.elements.map((e) => e.toNode(false)));
    session.close(true);
    expect(JSON.stringify(model.elements.map((e) => e.toNode(false)))).toBe(edited);
    expect(model.canRedo()).toBe(false);
    // One undo step takes the whole edit back.
    expect(model.undo()).toBe(true);
    expect(JSON.stringify(model.elements.map((e) => e.toNode(false)))).toBe(before);
    expect(model.canUndo()).toBe(false);
    // Steps made after closing are not the session's.
    model.redo();
    model.inChangeGroup(() => renamePart(model, find(model, "2"), "Top"));
    expect(session.canUndo()).toBe(false);
  });

  it("does not take back steps from before it opened", () => {
    const model = planWith(csg("1", "union", [sphere("2"), sphere("3")]));
    model.inChangeGroup(() => renamePart(model, find(model, "2"), "Earlier"));
    const session = new PartEditSession(model);
    expect([session.undo(), session.dirty]).toEqual([false, false]);
    expect(find(model, "2").label).toBe("Earlier");
    session.close(true);
  });
});

describe("the ortho views of the parts", () => {
  it("draw a loft part as its wireframe outline and a sphere as its box, the current part stronger", () => {
    const model = planWith(csg("1", "union", [sphere("2"), { _type: "ParamLoft", id: "3", pos: "20000,0,0" }]));
    const loft = find(model, "3") as ParametricObject;
    const source = partsOrthoSource({
      model,
      container: () => find(model, "1"),
      currentPath: () => [0],
      // A unit box about each part's origin stands in for the drawing's bounds.
      worldBounds: (part) => Box3.of([part.position.sub(new Vec3(1, 1, 1)), part.position.add(new Vec3(1, 1, 1))]),
      choose: () => {},
      moved: () => {},
    });
    const lines = source.lines("top");
    const wireframe = loft.wireframe()!;
    expect(lines).toHaveLength(1 + wireframe.length);
    // The current part (the sphere) is drawn last, as its box, in the stronger look.
    expect(lines.at(-1)).toMatchObject({ closed: true, strong: true, width: 2.2, alpha: 0.95 });
    expect(lines.at(-1)!.points.map((p) => [p.x, p.y])).toEqual([[-1, -1], [1, -1], [1, 1], [-1, 1]]);
    const loftLines = lines.slice(0, -1);
    expect(loftLines.every((line) => line.alpha === 0.5 && line.width === 1 && line.strong === false)).toBe(true);
    const xs = loftLines.flatMap((line) => line.points.map((p) => p.x));
    // The default loft reaches 4500 mm either side of its origin, placed at x = 20000 in the container.
    expect([Math.min(...xs), Math.max(...xs)]).toEqual([15500, 24500]);
  });
});
