import { describe, expect, it } from "vitest";
import { ConditionState, evaluateCondition } from "./conditions";

describe("conditions", () => {
  const state = new ConditionState();
  state.set("test", { a: true, b: false, c: false, TRUE: false });

  it.each([
    ["a & !(b | c)", true],
    ["a & b | !c", true],
    ["!a | b", false],
    ["", true],
    ["   ", true],
    ["true", true],
    ["false | a", true],
    ["TRUE", false],
    ["never set", false],
    ["a &", false],
    ["(a", false],
    ["a)", false],
    ["a b", false],
    ["& a", false],
    ["()", false],
    ["!!a", true],
  ])("%j is %s", (condition, value) => {
    expect(evaluateCondition(condition, state)).toBe(value);
  });
});

describe("ConditionState", () => {
  it("a source's names it no longer sets turn false; observers of changed names wake once", () => {
    const state = new ConditionState();
    const wakes: string[] = [];
    state.observe(["x"], () => wakes.push("x"));
    state.observe(["y"], () => wakes.push("y"));
    state.observe(["z"], () => wakes.push("z"));
    const removeAll = state.observe(undefined, () => wakes.push("all"));
    state.set("switches", { x: true });
    state.set("switches", { y: true });
    expect([state.value("x"), state.value("y")]).toEqual([false, true]);
    expect(wakes).toEqual(["x", "all", "x", "y", "all"]);
    expect(state.version).toBe(2);
    removeAll();
    state.set("switches", { y: true });
    expect(state.version).toBe(2);
    state.set("blocks", new Map([["y", false]]));
    expect(wakes.slice(5)).toEqual(["y"]);
  });

  it("a name set by another source stays when the first source drops it", () => {
    const state = new ConditionState();
    state.set("a", { s: true });
    state.set("b", { s: true });
    state.set("a", {});
    expect(state.value("s")).toBe(false);
    expect(state.evaluate("!s")).toBe(true);
  });
});
