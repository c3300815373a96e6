import { afterEach, describe, expect, it, vi } from "vitest";
import { ElementRegistry } from "../elements/element_registry";
import { registerElementTypes } from "../elements/element_types";
import { PlanElement } from "../elements/plan_element";
import type { DocumentNode } from "../syntax/document_node";
import { ConditionState } from "./conditions";
import { switchButtonState, switchSignals, updateConditionSources, type TrackBlockSource, type TrackBlockState } from "./condition_sources";

afterEach(() => vi.restoreAllMocks());

const registry = new ElementRegistry();
registerElementTypes(registry);

/** A switch button with the given stored parameters (none stored = the defaults). */
function button(id: string, parameters: { condition?: string; on?: boolean } = {}, type = "ActionButton"): PlanElement {
  const values: DocumentNode[] = [];
  if (parameters.condition !== undefined) values.push({ _type: "s", id: "condition", value: parameters.condition });
  if (parameters.on !== undefined) values.push({ _type: "b", id: "on", value: String(parameters.on) });
  const items = values.length > 0 ? [{ _type: "parameters", _items: values }] : [];
  return registry.build({ _type: type, id, pos: "0,0,0", _items: items }, false, undefined);
}

function blocks(list: TrackBlockState[]): TrackBlockSource & { list: TrackBlockState[] } {
  return {
    list,
    blocks() {
      return this.list;
    },
  };
}

describe("switch signals", () => {
  it("reads a button's stored condition and state, with the defaults \"switch\" and off", () => {
    expect(switchButtonState(button("1"))).toEqual({ condition: "switch", on: false });
    expect(switchButtonState(button("2", { condition: "gate", on: true }))).toEqual({ condition: "gate", on: true });
    expect(switchButtonState(button("3", { on: true }, "Lamp"))).toBeUndefined();
  });

  it("makes one signal per condition text, on when any of its buttons is on, and skips empty conditions", () => {
    const signals = switchSignals([
      button("1", { condition: "gate", on: false }),
      button("2", { condition: "gate", on: true }),
      button("3", { condition: " yard ", on: false }),
      button("4", { condition: "", on: true }),
      button("5", { condition: "   ", on: true }),
      button("6", { on: true }),
      button("7", { condition: "lamp", on: true }, "Lamp"),
    ]);
    expect([...signals]).toEqual([
      ["gate", true],
      ["yard", false],
      ["switch", true],
    ]);
  });

  it("takes the state a button type reports itself (a momentary button while pressed)", () => {
    const pressed = Object.assign(button("1", { condition: "horn" }), { switchButtonState: () => ({ condition: "horn", on: true }) });
    expect([...switchSignals([pressed])]).toEqual([["horn", true]]);
  });
});

describe("conditions over switches and blocks", () => {
  const state = new ConditionState();
  updateConditionSources(
    state,
    [button("1", { condition: "gate", on: true }), button("2", { condition: "yard", on: false }), button("3", { on: true })],
    blocks([
      { name: "block1", occupied: true },
      { name: "block2", occupied: false },
      { name: "block2", occupied: false },
      { name: "bay1", occupied: false },
      { name: "bay1", occupied: true },
    ]),
  );

  it.each([
    ["gate", true],
    ["yard", false],
    ["switch", true],
    ["block1", true],
    ["block2", false],
    ["bay1", true],
    ["!block2 & gate", true],
    ["block1 & !(yard | block2)", true],
    ["yard | block2", false],
    ["gate & bay1 & switch", true],
    ["unknown", false],
    ["!unknown", true],
    ["", true],
    ["gate &", false],
    ["(gate | block1", false],
    ["gate block1", false],
    ["Gate", false],
  ])("%j is %s", (condition, value) => {
    expect(state.evaluate(condition)).toBe(value);
  });
});

describe("updating the sources", () => {
  it("turns a block off when the train leaves and wakes only its observers", () => {
    const state = new ConditionState();
    const track = blocks([
      { name: "a", occupied: true },
      { name: "b", occupied: false },
    ]);
    const gate = button("1", { condition: "gate", on: true });
    updateConditionSources(state, [gate], track);
    const wakes: string[] = [];
    state.observe(["a"], () => wakes.push("a"));
    state.observe(["gate"], () => wakes.push("gate"));
    track.list = [{ name: "b", occupied: true }];
    updateConditionSources(state, [gate], track);
    expect([state.value("a"), state.value("b"), state.value("gate")]).toEqual([false, true, true]);
    expect(wakes).toEqual(["a"]);
  });

  it("drops the signal of a deleted button", () => {
    const state = new ConditionState();
    updateConditionSources(state, [button("1", { condition: "gate", on: true })], blocks([]));
    updateConditionSources(state, [], blocks([]));
    expect(state.value("gate")).toBe(false);
  });

  it("logs a failing block source, keeps its signals and still updates the switches", () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const state = new ConditionState();
    updateConditionSources(state, [button("1", { condition: "gate", on: false })], blocks([{ name: "a", occupied: true }]));
    const failing: TrackBlockSource = {
      blocks: () => {
        throw new Error("route missing");
      },
    };
    updateConditionSources(state, [button("1", { condition: "gate", on: true })], failing);
    expect(error).toHaveBeenCalledWith("Could not update block conditions", expect.any(Error));
    expect([state.value("a"), state.value("gate")]).toEqual([true, true]);
  });

  it("without a block source leaves the block signals alone", () => {
    const state = new ConditionState();
    updateConditionSources(state, [], blocks([{ name: "a", occupied: true }]));
    updateConditionSources(state, []);
    expect(state.value("a")).toBe(true);
  });
});
