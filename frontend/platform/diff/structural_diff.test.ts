import { describe, expect, it } from "vitest";
import { editDistance, likeness, structuralDiff, type TreeNode } from "./structural_diff";

const node = (tag: string, attributes: Record<string, string> = {}, children: TreeNode[] = []): TreeNode => ({ tag, attributes: Object.entries(attributes), children });

describe("likeness", () => {
  it.each([
    ["same tag, nothing else", node("A"), node("A"), 10],
    ["other tag", node("A"), node("B"), 0],
    ["equal attribute", node("A", { x: "1" }), node("A", { x: "1" }), 13],
    // |(3,4) − (0,0)| = 5 over the longer length 5: nothing left of the 2 points.
    ["number lists far apart", node("A", { pos: "3,4" }), node("A", { pos: "0,0" }), 10],
    // distance 0.5 over length 5: 2 × 0.9.
    ["number lists close", node("A", { pos: "3,4" }), node("A", { pos: "3,4.5" }), 10 + 2 * (1 - 0.5 / Math.hypot(3, 4.5))],
    // one edit in four characters: 1 × 0.75.
    ["texts one edit apart", node("A", { n: "abcd" }), node("A", { n: "abXd" }), 10.75],
    ["an attribute only one side has", node("A", { x: "1" }), node("A", { y: "1" }), 10],
    ["half the best child score", node("A", {}, [node("C", { x: "1" })]), node("A", {}, [node("C", { x: "1" }), node("D")]), 10 + 13 / 2],
  ])("%s", (_, a, b, expected) => {
    expect(likeness(a, b)).toBeCloseTo(expected, 9);
  });

  it("edit distance", () => {
    expect([editDistance("kitten", "sitting"), editDistance("", "abc"), editDistance("same", "same")]).toEqual([3, 3, 0]);
  });
});

describe("structural diff", () => {
  it("matches children by likeness, not by place, and marks attributes and unmatched old children", () => {
    const old = node("Rail", { name: "W" }, [node("Connector", { name: "c0", pos: "0,0,0" }), node("Connector", { name: "c1", pos: "100,0,0" }), node("Setting", { name: "s0" })]);
    const next = node("Rail", { name: "W", kind: "switch" }, [node("Connector", { name: "c1", pos: "100,0,1" }), node("Connector", { name: "c0", pos: "0,0,0" }), node("Track")]);
    const diff = structuralDiff(next, old);
    expect(diff.attributes).toEqual([
      { name: "name", value: "W", state: "same" },
      { name: "kind", value: "switch", state: "added" },
    ]);
    const [c1, c0, track, setting] = diff.children;
    expect(c1!.attributes.find((a) => a.name === "pos")).toEqual({ name: "pos", value: "100,0,1", state: "changed", was: "100,0,0" });
    expect(c0!.attributes.every((a) => a.state === "same")).toBe(true);
    // "Track" shares nothing with the one old child left ("Setting") and so is new.
    expect(track).toMatchObject({ tag: "Track", added: true });
    expect(setting).toMatchObject({ tag: "Setting", removed: true, attributes: [{ name: "name", value: "s0", state: "removed" }] });
  });

  it("an old child is used once and a changed tag is reported", () => {
    const diff = structuralDiff(node("M", {}, [node("B", { id: "1" }), node("B", { id: "1" })]), node("M", {}, [node("A", { id: "1" })]));
    expect(diff.children.map((child) => [child.tag, child.oldTag, child.added ?? false])).toEqual([
      ["B", "A", false],
      ["B", undefined, true],
    ]);
  });
});
