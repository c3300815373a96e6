import { describe, expect, it } from "vitest";
import { changedComposition, freeWagonKey, type CompositionChange } from "./composition";
import type { WagonEntry } from "../vehicles/train_documents";

const wagon = (key: string, definitionKey = "quarn.coach", reversed = false): WagonEntry => ({ key, definitionKey, reversed });
const train = [wagon("w1", "quarn.tankLocomotive"), wagon("w2"), wagon("w4")];
/** The keys of the plan: w3 belongs to another train. */
const taken = new Set(["w1", "w2", "w3", "w4"]);
const keys = (list: WagonEntry[] | undefined) => list?.map((w) => `${w.key}${w.reversed ? "~" : ""}`);

describe("changedComposition", () => {
  const cases: [CompositionChange, string[] | undefined][] = [
    [{ kind: "add", definitionKey: "quarn.freightWagon" }, ["w1", "w2", "w4", "w5"]],
    [{ kind: "add", definitionKey: "" }, undefined],
    [{ kind: "delete", index: 1 }, ["w1", "w4"]],
    [{ kind: "delete", index: 3 }, undefined],
    [{ kind: "duplicate", index: 0 }, ["w1", "w5", "w2", "w4"]],
    [{ kind: "forward", index: 2 }, ["w1", "w4", "w2"]],
    [{ kind: "forward", index: 0 }, undefined],
    [{ kind: "backward", index: 0 }, ["w2", "w1", "w4"]],
    [{ kind: "backward", index: 2 }, undefined],
    [{ kind: "turn", index: 1 }, ["w1", "w2~", "w4"]],
    [{ kind: "turn", index: -1 }, undefined],
  ];
  it.each(cases)("%j gives %j", (change, expected) => {
    expect(keys(changedComposition(train, change, taken))).toEqual(expected);
  });

  it("a duplicate keeps the definition and the turn; the only vehicle is never deleted", () => {
    const turned = [wagon("w1", "quarn.freightWagon", true)];
    expect(changedComposition(turned, { kind: "duplicate", index: 0 }, new Set(["w1"]))).toEqual([turned[0], wagon("w2", "quarn.freightWagon", true)]);
    expect(changedComposition(turned, { kind: "delete", index: 0 }, new Set(["w1"]))).toBeUndefined();
    expect(train.map((w) => w.key)).toEqual(["w1", "w2", "w4"]);
  });

  it("a new key is the first free one", () => {
    expect(freeWagonKey(new Set())).toBe("w1");
    expect(freeWagonKey(new Set(["w1", "w3"]))).toBe("w2");
  });
});
