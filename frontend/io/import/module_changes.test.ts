// What "Module Changes" lists when a known library comes again.
import { describe, expect, it } from "vitest";
import { moduleChanges, moduleChangesText } from "./module_changes";

describe("module changes", () => {
  it.each([
    [["G1", "G2", "W1"], ["G1", "W1", "K30"], "Added elements:\n+ K30\nRemoved elements:\n- G2"],
    [["G1"], ["G1", "G2"], "Added elements:\n+ G2"],
    [["G1", "G2"], ["G2"], "Removed elements:\n- G1"],
    [["G1"], ["G1"], ""],
  ])("compares %j with %j", (before, after, text) => {
    expect(moduleChangesText(moduleChanges(before, after))).toBe(text);
  });
});
