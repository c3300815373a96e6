import { describe, expect, it } from "vitest";
import { Pose } from "../../platform/core/pose";
import { touchedIds, type ChangeRecord } from "./change_record";
import { PositionedElement } from "../elements/positioned_element";

function placed(id: string): PositionedElement {
  const element = new PositionedElement();
  element.id = id;
  return element;
}

describe("touchedIds", () => {
  const group = placed("g");
  group.addChildren([placed("g1")]);
  it.each<[string, ChangeRecord, string[] | undefined]>([
    ["an added group with its child", { t: "add", elements: [group], index: undefined }, ["g", "g1"]],
    ["children added to a parent", { t: "addChildren", parent: "p", elements: [placed("c")], index: 0 }, ["c", "p"]],
    ["a link between two pieces", { t: "link", links: [{ a: { eid: "a", lid: "c0" }, b: { eid: "b", lid: "c1" } }], types: [] }, ["a", "b"]],
    ["poses set", { t: "repose", poses: new Map([["r", new Pose()]]), types: [] }, ["r"]],
    ["an attribute set", { t: "setAttribute", entries: new Map([["s", { name: "x", value: "1" }]]), types: [] }, ["s"]],
    ["a group of a delete and a move", { t: "changeGroup", entries: [{ t: "delete", ids: ["d"], types: [] }, { t: "move", ids: ["m"], parent: "", index: undefined, frame: "", poses: new Map(), types: [] }] }, ["d", "m"]],
    ["a whole state", { t: "saveState", elements: [] }, undefined],
    ["a group holding a reset", { t: "changeGroup", entries: [{ t: "delete", ids: ["d"], types: [] }, { t: "unknown", types: [] }] }, undefined],
  ])("%s", (_, record, ids) => {
    const touched = touchedIds(record);
    expect(touched === undefined ? undefined : [...touched].sort()).toEqual(ids);
  });
});
