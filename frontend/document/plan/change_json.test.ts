import { describe, expect, it } from "vitest";
import { Vec3 } from "../../platform/core/vec3";
import { PositionedElement } from "../elements/positioned_element";
import { LinkAnchor } from "../links/link_types";
import { recordFromJson, recordToJson, type ChangeRecordJson } from "./change_json";
import { PlanModel } from "./plan_model";
import { elementBuilder, placed, planRegistry } from "./testing/plan_fixtures";

const build = elementBuilder(planRegistry());

function journalOf(edit: (model: PlanModel) => void): ChangeRecordJson[] {
  const model = new PlanModel();
  model.add([build({ _type: "Group", id: "1" }), build(placed("Polygon", "2", 10, 20))]);
  const journal: ChangeRecordJson[] = [];
  model.onRecord((_, json) => journal.push(json()));
  edit(model);
  return journal;
}

describe("the JSON form", () => {
  it("writes elements as plan-form nodes, poses as pose texts and endpoints as {eid, lid}", () => {
    const [move, link, anchor] = journalOf((m) => {
      m.move([m.find("2")!], m.find("1"));
      m.link([{ a: { eid: "1", lid: "L0" }, b: { eid: "2", lid: "s" } }]);
      m.addSlot("1", new LinkAnchor({ position: new Vec3(1, 2, 3) }), "s");
    });
    expect(move).toEqual({ t: "move", ids: ["2"], parent: "1", frame: "", poses: { "2": "10,20,0;1,0,0;0,0,1" }, types: ["Polygon"] });
    expect(link).toEqual({ t: "link", links: [{ a: { eid: "1", lid: "L0" }, b: { eid: "2", lid: "s" } }], types: ["Group", "Polygon"] });
    expect(anchor).toEqual({ t: "addLinkAnchor", eid: "1", pose: "1,2,3;;", id: "s", types: ["Group"] });
  });

  it("reads back every kind to the same JSON form", () => {
    const journal = journalOf((m) => {
      m.add([build(placed("Polygon", "3"))], 0);
      m.addChildren("1", [build(placed("Polygon", "4"))]);
      m.setAttribute([m.find("2")!], "label", "x");
      m.setPoses([m.find("2")!.clone() as PositionedElement]);
      m.arrange([m.find("2")!], 3);
      m.replace("3", build(placed("Polygon", "", 7)));
      m.inChangeGroup(() => m.unlink([{ a: { eid: "1", lid: "L0" }, b: { eid: "2", lid: "s" } }]));
      m.delete([m.find("3")!]);
      m.resetHistory(false);
    });
    expect(journal.map((j) => j.t)).toEqual(["add", "addChildren", "setAttribute", "repose", "arrange", "modify", "changeGroup", "changeGroup", "saveState"]);
    for (const json of journal) expect(recordToJson(recordFromJson(JSON.parse(JSON.stringify(json)), build))).toEqual(json);
  });

  it("reads an unknown kind as a record that changes nothing", () => {
    expect(recordFromJson({ t: "teleport", ids: ["1"] }, build)).toEqual({ t: "unknown", types: [] });
  });

  it.each([
    [null, "Change record: not an object with a kind t"],
    [{ t: "delete", ids: "1" }, 'Change record "delete": ids is not a list of texts'],
    [{ t: "add", elements: [{ id: "1" }] }, 'Change record "add": elements is not a list of element nodes'],
    [{ t: "add", elements: [], index: 1.5 }, 'Change record "add": index is not a whole number'],
    [{ t: "move", ids: ["1"], poses: { "1": 4 } }, 'Change record "move": poses.1 is not a pose text'],
    [{ t: "link", links: [{ a: { eid: "1" }, b: { eid: "2", lid: "s" } }] }, 'Change record "link": links[0].a is not an endpoint {eid, lid}'],
    [{ t: "setAttribute", entries: { "1": { name: "label" } } }, 'Change record "setAttribute": entries.1 is not an entry {name, value}'],
    [{ t: "modify", element: { _type: "Group", pos: {} } }, 'Change record "modify": element attribute pos is not a text'],
    [{ t: "changeGroup", entries: [{ t: "arrange", ids: [] }] }, 'Change record "arrange": arrange is not a number'],
  ])("refuses %j with a text naming the field", (json, text) => {
    expect(() => recordFromJson(json, build)).toThrow(text);
  });
});
