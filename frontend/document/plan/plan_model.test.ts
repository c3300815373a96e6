import { afterEach, describe, expect, it, vi } from "vitest";
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import { PositionedElement } from "../elements/positioned_element";
import { LinkAnchor } from "../links/link_types";
import type { ChangeRecord } from "./change_record";
import { recordFromJson, type ChangeRecordJson } from "./change_json";
import { PlanModel } from "./plan_model";
import { elementBuilder, modelText, placed, planRegistry } from "./testing/plan_fixtures";

const registry = planRegistry();
const build = elementBuilder(registry);

afterEach(() => vi.restoreAllMocks());

function positioned(model: PlanModel, id: string): PositionedElement {
  const element = model.find(id);
  if (!(element instanceof PositionedElement)) throw new Error(`no positioned element ${id}`);
  return element;
}

function planWith(...nodes: Parameters<typeof build>[0][]): PlanModel {
  const model = new PlanModel();
  model.add(nodes.map(build));
  model.resetHistory(true);
  model.markSaved();
  return model;
}

/** One edit of every kind the model offers, applied to a plan that starts with a group and three shapes. */
const EDITS: [string, (model: PlanModel) => void][] = [
  ["add at an index", (m) => m.add([build(placed("Polygon", "10", 5, 5))], 1)],
  ["add children", (m) => m.addChildren("1", [build(placed("Polygon", "11", 1, 1))])],
  ["move into a group", (m) => m.move([positioned(m, "2")], m.find("1"), 0)],
  ["move back to the top level", (m) => m.move([positioned(m, "2")], undefined, 0)],
  ["set an attribute", (m) => m.setAttribute([m.find("3")!, m.find("4")!], "label", "renamed")],
  ["set poses", (m) => {
    const copy = positioned(m, "4").clone() as PositionedElement;
    copy.setPoseParts(new Pose(new Vec3(40, 41, 2), new Vec3(0, 1, 0)));
    m.setPoses([copy]);
  }],
  ["replace", (m) => m.replace("3", build(placed("Polygon", "", 300, 30, { label: "replaced" })))],
  ["link", (m) => m.link([{ a: { eid: "3", lid: "L0" }, b: { eid: "4", lid: "s" } }])],
  ["add a slot", (m) => void m.addSlot("4", new LinkAnchor({ position: new Vec3(41, 41, 0) }), "s2")],
  ["unlink", (m) => m.unlink([{ a: { eid: "3", lid: "L0" }, b: { eid: "4", lid: "s" } }])],
  ["arrange to the start", (m) => m.arrange([m.find("4")!], 3)],
  ["arrange one step back", (m) => m.arrange([m.find("10")!], 2)],
  ["arrange to the end", (m) => m.arrange([m.find("4")!], 0)],
  ["arrange one step on", (m) => m.arrange([m.find("2")!], 1)],
  ["a change group", (m) => m.inChangeGroup(() => {
    m.setAttribute([m.find("10")!], "label", "grouped");
    m.add([build(placed("Polygon", "12", 9, 9))]);
  })],
  ["delete with children", (m) => m.delete([m.find("1")!])],
  ["delete", (m) => m.delete([m.find("12")!])],
];

describe("undo and redo", () => {
  it("walks back and forth through a table of edits to byte-identical documents", () => {
    const model = planWith(
      { _type: "Group", id: "1", _items: [placed("Polygon", "5", 2, 2)] },
      placed("Polygon", "2", 10, 0),
      placed("Polygon", "3", 20, 0),
      placed("Polygon", "4", 30, 0, {}),
    );
    const texts = [modelText(model)];
    for (const [, edit] of EDITS) {
      edit(model);
      texts.push(modelText(model));
    }
    expect(new Set(texts).size).toBe(texts.length);
    for (let i = texts.length - 2; i >= 0; i--) {
      expect(model.undo()).toBe(true);
      expect(modelText(model), `after undoing "${EDITS[i]![0]}"`).toBe(texts[i]);
    }
    expect(model.canUndo()).toBe(false);
    for (let i = 1; i < texts.length; i++) {
      expect(model.redo()).toBe(true);
      expect(modelText(model), `after redoing "${EDITS[i - 1]![0]}"`).toBe(texts[i]);
    }
    expect(model.canRedo()).toBe(false);
  });

  it("restores the nearest snapshot and replays the records after it", () => {
    const model = planWith(placed("Polygon", "1"));
    for (let i = 1; i <= 45; i++) model.setAttribute([model.find("1")!], "label", `v${i}`);
    expect(model.snapshots.map((s) => s.index)).toEqual([20, 40]);
    const announced: ChangeRecord[] = [];
    model.onChange((move, record) => move && announced.push(record));
    model.undo();
    const group = announced[0];
    if (group?.t !== "changeGroup") throw new Error("undo announces a change group");
    expect(group.entries[0]).toBe(model.snapshots.find((s) => s.index === 40)!.state);
    expect(group.entries.slice(1, 5)).toEqual(model.history.slice(41, 45));
    expect(group.entries[5]).toBe(model.history[45]);
    expect(model.find("1")!.getAttribute("label")).toBe("v44");
  });

  it("undoes a long history replaying more than 20 records only once per 80 steps", () => {
    const model = planWith(placed("Polygon", "1"));
    for (let i = 1; i <= 200; i++) model.setAttribute([model.find("1")!], "label", `v${i}`);
    const replayed: number[] = [];
    model.onChange((move, record) => move && record.t === "changeGroup" && replayed.push(record.entries.length - 2));
    while (model.undo()) expect(model.snapshots.length).toBeLessThanOrEqual(4);
    expect(replayed.length).toBe(200);
    expect(replayed.filter((n) => n > 20).length).toBeLessThanOrEqual(3);
    expect(model.find("1")!.getAttribute("label")).toBe("");
  });

  it("is not available right after loading", () => {
    const model = planWith(placed("Polygon", "1"));
    expect([model.canUndo(), model.undo(), model.isModified()]).toEqual([false, false, false]);
  });

  it("undoes a change group in one step and tells the undo listeners", () => {
    const model = planWith(placed("Polygon", "1"));
    const before = modelText(model);
    const told: string[] = [];
    model.onUndoRedo((what) => told.push(what));
    model.beginChangeGroup();
    model.setAttribute([model.find("1")!], "label", "a");
    model.inChangeGroup(() => model.add([build(placed("Polygon", "2"))]));
    expect(model.isModified()).toBe(true);
    model.endChangeGroup();
    expect(model.history.length).toBe(2);
    model.undo();
    expect(modelText(model)).toBe(before);
    model.redo();
    expect(told).toEqual(["undo", "redo"]);
  });

  it("discards an open group back to the last recorded state", () => {
    const model = planWith(placed("Polygon", "1"));
    const before = modelText(model);
    model.beginChangeGroup();
    model.setAttribute([model.find("1")!], "label", "dropped");
    model.beginChangeGroup();
    expect(() => model.discardChangeGroup()).toThrow("not in an outermost change group");
    model.endChangeGroup();
    model.discardChangeGroup();
    expect([modelText(model), model.history.length, model.isModified()]).toEqual([before, 1, false]);
  });

  it("shows a change made in a silent update without recording it", () => {
    const model = planWith(placed("Polygon", "1"));
    const shown: boolean[] = [];
    model.onChange((move) => shown.push(move));
    model.beginSilentUpdate();
    model.setAttribute([model.find("1")!], "label", "quiet");
    model.endSilentUpdate();
    expect([shown, model.canUndo(), model.isModified(), model.find("1")!.getAttribute("label")]).toEqual([[false], false, false, "quiet"]);
  });

  it("tracks the saved state through undo, redo and a new branch", () => {
    const model = planWith(placed("Polygon", "1"));
    model.setAttribute([model.find("1")!], "label", "a");
    model.markSaved();
    model.undo();
    expect(model.isModified()).toBe(true);
    model.redo();
    expect(model.isModified()).toBe(false);
    model.undo();
    model.setAttribute([model.find("1")!], "label", "b");
    expect(model.savedIndex).toBe(-1);
  });

  it("refuses undo and redo while blocked or inside an open group", () => {
    const model = planWith(placed("Polygon", "1"));
    model.setAttribute([model.find("1")!], "label", "a");
    model.historyBlocked = true;
    expect(model.canUndo()).toBe(false);
    model.historyBlocked = false;
    model.beginChangeGroup();
    expect(model.undo()).toBe(false);
    model.endChangeGroup();
    expect(model.undo()).toBe(true);
  });

  it.each([
    ["ending a group", (m: PlanModel) => m.endChangeGroup(), "not in change group"],
    ["ending a silent update", (m: PlanModel) => m.endSilentUpdate(), "not in silent update"],
    ["discarding without a group", (m: PlanModel) => m.discardChangeGroup(), "not in an outermost change group"],
  ])("fails %s that was not begun", (_, action, text) => {
    expect(() => action(new PlanModel())).toThrow(text);
  });
});

describe("records and listeners", () => {
  it("gives every committed record with its JSON form, which replays to the same plan in another model", () => {
    const model = new PlanModel();
    const journal: ChangeRecordJson[] = [];
    model.onRecord((_, json) => journal.push(json()));
    model.add([build({ _type: "Group", id: "1", _items: [placed("Polygon", "5", 2, 2)] }), build(placed("Polygon", "2", 10)), build(placed("Polygon", "3", 20)), build(placed("Polygon", "4", 30))]);
    for (const [, edit] of EDITS) edit(model);
    const replica = new PlanModel();
    for (const json of journal) replica.applyRecord(recordFromJson(JSON.parse(JSON.stringify(json)), build));
    expect(modelText(replica)).toBe(modelText(model));
  });

  it("reset empties the model, tells the reset and removal listeners and announces the old types", () => {
    const model = planWith(placed("Polygon", "1"), placed("Group", "2"));
    const events: string[] = [];
    model.onReset(() => events.push("reset"));
    model.onRemovedElements((elements) => events.push(`removed ${elements.map((e) => e.id).join(",")}`));
    model.onChange((_, record) => events.push(record.t === "unknown" ? `types ${record.types.join(",")}` : record.t));
    model.reset();
    expect(events).toEqual(["reset", "removed 1,2", "saveState", "types Polygon,Group"]);
    expect([model.elements.length, model.newId(), model.history.length]).toEqual([0, "1", 1]);
  });
});

describe("failures", () => {
  it("commits add-children to an unknown parent without changing anything", () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const model = planWith(placed("Polygon", "1"));
    model.addChildren("9", [build(placed("Polygon", "2"))]);
    expect(error).toHaveBeenCalledWith("addChildElements: parent not in model", "9");
    expect([model.find("2"), model.history.length]).toEqual([undefined, 2]);
  });

  it("moves nothing into an unknown parent", () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const model = planWith(placed("Polygon", "1"));
    const ghost = build(placed("Group", "9"));
    model.move([model.find("1")!], ghost);
    expect(error).toHaveBeenCalledWith("moveElements: parent not in model", "9");
    expect(model.elements[0]!.id).toBe("1");
  });

  it("records no slot for an unknown element or a link id in use", () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const model = planWith(placed("Polygon", "1"));
    const anchor = new LinkAnchor({ position: new Vec3() });
    expect(model.addSlot("7", anchor, "s")).toBe(false);
    expect(error).toHaveBeenCalledWith("Link anchor element does not exist", "7");
    model.addSlot("1", anchor, "s");
    expect(() => model.addSlot("1", anchor, "s")).toThrow("trying to add a link with the existing ids");
    expect(model.history.length).toBe(2);
  });

  it("renames an element added with an id in use, with both errors", () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const model = planWith(placed("Polygon", "1"));
    model.add([build(placed("Polygon", "1"))]);
    expect(model.elements.map((e) => e.id)).toEqual(["1", "2"]);
    expect(error.mock.calls).toEqual([["Element 1 renamed to 2."], ["Duplicate or illegal element IDs! 1"]]);
  });
});

describe("moving", () => {
  it("keeps an element's place in the world when it enters a turned and shifted group", () => {
    const model = planWith(
      placed("Group", "1", 100, 50, { dir: "0,1,0" }),
      placed("Polygon", "2", 130, 70),
    );
    const before = positioned(model, "2").worldTransform();
    model.move([model.find("2")!], model.find("1"));
    const element = positioned(model, "2");
    expect(element.parent?.id).toBe("1");
    expect(element.position.x).toBeCloseTo(20);
    expect(element.position.y).toBeCloseTo(-30);
    expect([...element.worldTransform().m].map((v, i) => v - before.m[i]!).every((d) => Math.abs(d) < 1e-9)).toBe(true);
  });

  it("skips a move that would put a group inside itself", () => {
    const model = planWith({ _type: "Group", id: "1", _items: [placed("Group", "2")] });
    model.move([model.find("1")!], model.find("2"));
    expect(model.elements.map((e) => e.id)).toEqual(["1"]);
  });
});
