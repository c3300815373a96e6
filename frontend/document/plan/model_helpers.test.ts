// The model helpers: tree order, new elements added inside a container in its
// frame, replacing elements in one change in their parent, and the elements of
// a layer at any depth.
import { describe, expect, it } from "vitest";
import { PositionedElement } from "../elements/positioned_element";
import type { DocumentNode } from "../syntax/document_node";
import { addInContainer, elementsOfLayer, inTreeOrder, replaceElements } from "./model_helpers";
import { PlanModel } from "./plan_model";
import { elementBuilder, placed, planRegistry } from "./testing/plan_fixtures";

const build = elementBuilder(planRegistry());

function planWith(...nodes: DocumentNode[]): PlanModel {
  const model = new PlanModel();
  model.add(nodes.map(build));
  model.resetHistory(true);
  return model;
}

const tree = (model: PlanModel) => model.elements.map((e) => (e.children === undefined ? e.id : `${e.id}[${e.children.map((c) => c.id).join(",")}]`)).join(" ");
const polygon = (id: string, x = 0, y = 0) => {
  const element = build(placed("Polygon", id, x, y));
  return element;
};

describe("model helpers", () => {
  it("orders elements as the tree holds them, depth first, then those not in the model", () => {
    const model = planWith({ _type: "Group", id: "1", _items: [placed("Polygon", "2")] }, placed("Polygon", "3"));
    const stray = polygon("9");
    const [g, p2, p3] = ["1", "2", "3"].map((id) => model.find(id)!);
    expect(inTreeOrder(model, [stray, p3!, p2!, g!]).map((e) => e.id)).toEqual(["1", "2", "3", "9"]);
  });

  it("adds new elements inside a container in its frame, and at top level as placed", () => {
    const model = planWith({ _type: "Group", id: "1", pos: "100,0,0", dir: "0,1,0", _items: [placed("Polygon", "2")] });
    const group = model.find("1")!;
    const inside = polygon("5", 100, 50);
    addInContainer(model, group, [inside]);
    expect(tree(model)).toBe("1[2,5]");
    const local = (inside as PositionedElement).pose.position;
    expect([local.x, local.y, local.z].map((v) => Math.round(v * 1e6) / 1e6)).toEqual([50, 0, 0]);
    const world = (model.find("5") as PositionedElement).worldTransform(true).applyToPoint(local.scale(0));
    expect([world.x, world.y].map((v) => Math.round(v * 1e6) / 1e6)).toEqual([100, 50]);
    addInContainer(model, undefined, [polygon("6", 7, 8)]);
    expect(tree(model)).toBe("1[2,5] 6");
    expect((model.find("6") as PositionedElement).pose.position.x).toBe(7);
  });

  it.each([
    ["inside a group, in the place of the first old one", ["4", "6"], "1 2[3,a,b,5] 7"],
    ["at top level, in the place of the first old one", ["7", "1"], "a b 2[3,4,5,6]"],
    ["of different parents, at the end of the top level", ["1", "4"], "2[3,5,6] 7 a b"],
  ])("replaces elements %s, and one undo brings them back", (_name, old, after) => {
    const model = planWith(placed("Polygon", "1"), { _type: "Group", id: "2", _items: ["3", "4", "5", "6"].map((id) => placed("Polygon", id)) }, placed("Polygon", "7"));
    const before = tree(model);
    const oldElements = old.map((id) => model.find(id)!);
    replaceElements(model, oldElements, [polygon("a"), polygon("b")]);
    expect(tree(model)).toBe(after);
    model.undo();
    expect(tree(model)).toBe(before);
  });

  it("finds the elements of a layer at any depth", () => {
    const model = planWith(placed("Polygon", "1", 0, 0, { layer: "rails" }), { _type: "Group", id: "2", layer: "other", _items: [placed("Polygon", "3", 0, 0, { layer: "rails" }), placed("Polygon", "4")] });
    expect(elementsOfLayer(model, "rails").map((e) => e.id)).toEqual(["1", "3"]);
    expect(elementsOfLayer(model, "none")).toEqual([]);
  });
});
