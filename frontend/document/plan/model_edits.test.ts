import { afterEach, describe, expect, it, vi } from "vitest";
import { PositionedElement } from "../elements/positioned_element";
import type { RefElement } from "../elements/ref_element";
import type { DocumentNode } from "../syntax/document_node";
import { arrangeElements } from "./model_tree";
import { PlanModel } from "./plan_model";
import { elementBuilder, modelText, placed, planRegistry } from "./testing/plan_fixtures";

const build = elementBuilder(planRegistry());

afterEach(() => vi.restoreAllMocks());

function planWith(...nodes: DocumentNode[]): PlanModel {
  const model = new PlanModel();
  model.add(nodes.map(build));
  model.resetHistory(true);
  return model;
}

const ids = (model: PlanModel) => model.elements.map((e) => e.id);

describe("ids", () => {
  it("skips ids in use", () => {
    const model = planWith(placed("Polygon", "1"), placed("Polygon", "2"), placed("Polygon", "4"));
    expect([model.newId(), model.newId(), model.newId()]).toEqual(["3", "5", "6"]);
  });

  it("stays inside the id block and asks for the next one, then continues outside", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const model = new PlanModel();
    const blocks = [{ start: 200, end: 202 }];
    model.setIdBlock({ start: 100, end: 102 }, () => blocks.shift());
    expect([model.newId(), model.newId(), model.newId(), model.newId(), model.newId()]).toEqual(["100", "101", "200", "201", "202"]);
    expect(warn).toHaveBeenCalledWith("Model: out of element ids, continuing outside the block");
  });

  it("renumbers a pasted element that clashes and lets the link to it follow", () => {
    const model = planWith(placed("Polygon", "7"));
    const pasted = [
      build(placed("Polygon", "7")),
      build({ ...placed("Polygon", "8"), _items: [{ _type: "LinkRef", id: "L0", toElementId: "7", toLinkId: "s", linkType: "soft" }] }),
    ];
    model.renumber(pasted);
    expect(pasted.map((e) => e.id)).toEqual(["1", "8"]);
    expect((pasted[1] as PositionedElement).linkRefs.get("L0")!.target).toEqual({ eid: "1", lid: "s" });
  });

  it("renumbers a pasted target and lets the reference to it follow", () => {
    const model = planWith(placed("Polygon", "7"));
    const pasted = [build(placed("Polygon", "7")), build({ ...placed("Ref", "9"), target: "7" }), build({ ...placed("Ref", "10"), target: "3" })];
    model.renumber(pasted);
    expect(pasted.map((e) => e.id)).toEqual(["1", "9", "10"]);
    expect(pasted.slice(1).map((e) => (e as RefElement).target)).toEqual(["1", "3"]);
  });

  it("keeps linked elements' ids and renumbers an unlinked one that shares an id with them", () => {
    const model = new PlanModel();
    const batch = [
      build(placed("Polygon", "5")),
      build({ ...placed("Polygon", "5"), _items: [{ _type: "ProviderSlot", id: "s", linkId: "s", linkType: "soft" }] }),
      build({ _type: "Group", id: "", _items: [placed("Polygon", "6")] }),
    ];
    model.renumber(batch);
    expect(batch.flatMap((e) => [...e.walk()].map((x) => x.id)).filter((id) => id !== "s")).toEqual(["1", "5", "2", "6"]);
  });

  it("renumbers ids outside this window's block", () => {
    const model = new PlanModel();
    model.setIdBlock({ start: 50, end: 60 });
    const batch = [build(placed("Polygon", "3")), build(placed("Polygon", "55"))];
    model.renumber(batch);
    expect(batch.map((e) => e.id)).toEqual(["50", "55"]);
  });

  it("logs a trace when asked to renumber elements of the plan", () => {
    const trace = vi.spyOn(console, "trace").mockImplementation(() => {});
    const model = planWith(placed("Polygon", "1"));
    model.renumber([model.find("1")!]);
    expect(trace).toHaveBeenCalledWith("renumber run on in-plan elements");
  });
});

describe("deleting", () => {
  const building = { _type: "PropBuilding", id: "1", pos: "5,5,0" };
  const ref = (id: string) => ({ _type: "Ref", id, target: "1" });

  it("moves an element that references still show into Lib, and deletes it with its last reference", () => {
    const model = planWith(building, ref("2"), ref("3"));
    const removed: string[][] = [];
    model.onRemovedElements((elements) => removed.push(elements.map((e) => e.id)));
    model.delete([model.find("1")!]);
    expect(ids(model)).toEqual(["2", "3", "Lib"]);
    expect(model.find("1")!.parent?.id).toBe("Lib");
    model.delete([model.find("2")!]);
    expect(model.find("1")).toBeDefined();
    model.delete([model.find("3")!]);
    expect([model.find("1"), removed]).toEqual([undefined, [["2"], ["3", "1"]]]);
    const emptyLib = modelText(model);
    model.undo();
    model.undo();
    model.undo();
    expect(ids(model)).toEqual(["1", "2", "3"]);
    model.redo();
    model.redo();
    model.redo();
    expect(modelText(model)).toBe(emptyLib);
  });

  it("removes hard links to the outside with the deletion in one step, and leaves soft ones dangling", () => {
    const linkRef = (to: string, type: string) => ({ _type: "LinkRef", id: `L${to}`, toElementId: to, toLinkId: "s", linkType: type });
    const model = planWith(
      { ...placed("Polygon", "1"), _items: [linkRef("2", "hard"), linkRef("3", "soft")] },
      { ...placed("Polygon", "2"), _items: [{ _type: "LinkRef", id: "s", toElementId: "1", toLinkId: "L2", linkType: "hard" }] },
      placed("Polygon", "3"),
    );
    const before = modelText(model);
    model.delete([model.find("2")!]);
    const first = model.find("1") as PositionedElement;
    expect([...first.linkRefs.keys()]).toEqual(["L3"]);
    model.delete([model.find("3")!]);
    expect(first.linkRefs.get("L3")!.target).toEqual({ eid: "3", lid: "s" });
    model.undo();
    model.undo();
    expect(modelText(model)).toBe(before);
  });
});

describe("arranging", () => {
  it.each([
    [2, ["c"], "a c b"],
    [2, ["b", "c"], "b c a"],
    [1, ["a"], "b a c"],
    [1, ["a", "b"], "c a b"],
    [3, ["c", "a"], "a c b"],
    [0, ["a", "b"], "c a b"],
  ])("mode %d with %j listed gives %s", (mode, listed, expected) => {
    expect(arrangeElements(["a", "b", "c"], new Set(listed), mode).join(" ")).toBe(expected);
  });

  it("reorders only top-level elements of the plan", () => {
    const model = planWith({ _type: "Group", id: "1", _items: [placed("Polygon", "2")] }, placed("Polygon", "3"));
    model.arrange([model.find("2")!, model.find("3")!], 3);
    expect(ids(model)).toEqual(["3", "1"]);
  });
});
