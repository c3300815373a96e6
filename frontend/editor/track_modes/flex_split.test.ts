// @vitest-environment happy-dom
// Splitting flex track: the halves of a straight, an arc and a Bezier meet at
// half the length, the outer joins stay, the halves join each other, and the
// split is one undo step; pieces that are not one flex segment are refused.
import { describe, expect, it } from "vitest";
import { Vec3 } from "../../platform/core/vec3";
import { BezSeg, CSeg, LSeg } from "../../track/model/track_segments";
import { asBezierRail, replacementRail, singleSegment } from "../../track/placed/flex_geometry";
import { RefExt } from "../../track/placed/ref_ext";
import { at, H0, STRAIGHT, trackDriver } from "../testing/track_fixture";
import { EditorFlexSplitter, halveSegment, splitRails } from "./flex_split";

const FLEX = "QH 2901 Flexible track 690 mm";

describe("halving a segment", () => {
  it.each([
    ["a straight", () => Object.assign(new LSeg(), { len: 300 })],
    ["an arc", () => Object.assign(new CSeg(), { rad: 360, arc: Math.PI / 2 })],
    ["a Bezier", () => Object.assign(new BezSeg(), { controls: [new Vec3(0, 0, 0), new Vec3(100, 0, 0), new Vec3(200, 150, 0), new Vec3(200, 300, 0)] })],
  ])("cuts %s into two halves of equal length that meet", (_, make) => {
    const segment = make();
    const [a, b] = halveSegment(segment);
    expect(a.length()).toBeCloseTo(segment.length() / 2, 0);
    expect(b.length()).toBeCloseTo(segment.length() / 2, 0);
    expect(a.ends().end.distance(b.ends().start)).toBeLessThan(1e-6);
    expect(a.ends().start.distance(segment.ends().start)).toBeLessThan(1e-9);
    expect(b.ends().end.distance(segment.ends().end)).toBeLessThan(1e-6);
  });
});

describe("splitting flex track", () => {
  it("replaces a joined flex straight by two halves in one undo step", async () => {
    const d = await trackDriver();
    const flex = d.place(H0, FLEX, at(0, 0), "f");
    const left = d.place(H0, STRAIGHT, at(-230, 0), "l");
    const right = d.place(H0, STRAIGHT, at(690, 0), "r");
    d.model.link([
      { a: { eid: flex.id, lid: "c0" }, b: { eid: left.id, lid: "c1" } },
      { a: { eid: flex.id, lid: "c1" }, b: { eid: right.id, lid: "c0" } },
    ]);
    const before = d.model.elements.length;
    const splitter = new EditorFlexSplitter(d.editor);
    expect(splitter.canSplit(flex)).toBe(true);
    expect(splitter.split(flex)).toBe(true);
    expect(d.model.elements.length).toBe(before + 1);
    const first = d.model.find("f") as RefExt;
    const second = d.model.elements.find((e) => e instanceof RefExt && e.id !== "f" && e.id !== "l" && e.id !== "r") as RefExt;
    expect(singleSegment(first.modifiedRail)!.length()).toBeCloseTo(345, 6);
    expect(singleSegment(second.modifiedRail)!.length()).toBeCloseTo(345, 6);
    expect(first.connectorPose("c1")!.position.distance(new Vec3(345, 0, 0))).toBeLessThan(1e-6);
    expect(first.connections.get("c0")).toBe("l");
    expect(first.connections.get("c1")).toBe(second.id);
    expect(second.connections.get("c0")).toBe("f");
    expect(second.connections.get("c1")).toBe("r");
    expect((d.model.find("r") as RefExt).connections.get("c0")).toBe(second.id);
    expect(d.model.undo()).toBe(true);
    expect(d.model.elements.length).toBe(before);
    expect((d.model.find("f") as RefExt).modifiedRail).toBe(undefined);
    expect((d.model.find("r") as RefExt).connections.get("c0")).toBe("f");
  });

  it.each([
    ["a curve", (piece: RefExt) => replacementRail(piece, { kind: "curve", radius: 360, angle: -Math.PI / 2 })],
    ["a Bezier", (piece: RefExt) => asBezierRail(piece)],
  ])("splits a flex piece reshaped to %s where the halves meet", async (_, reshape) => {
    const d = await trackDriver();
    const piece = d.place(H0, FLEX, at(0, 0), "f");
    piece.setModifiedRail(reshape(piece));
    const rails = splitRails(piece)!;
    const whole = singleSegment(piece.modifiedRail)!.length();
    expect(singleSegment(rails.first)!.length() + singleSegment(rails.second)!.length()).toBeCloseTo(whole, 0);
    const inner = rails.startName === "c0" ? "c1" : "c0";
    const a = rails.first.connectors.get(inner)!.pose;
    const b = rails.second.connectors.get(rails.startName)!.pose;
    expect(a.position.distance(b.position)).toBeLessThan(1e-6);
    expect(a.direction.dot(b.direction)).toBeCloseTo(-1, 6);
    for (const name of ["c0", "c1"]) {
      const kept = (name === rails.startName ? rails.first : rails.second).connectors.get(name)!.pose;
      expect(kept.position.distance(piece.modifiedRail!.connectors.get(name)!.pose.position)).toBeLessThan(1e-6);
    }
  });

  it("is not offered for a piece that is not flex track", async () => {
    const d = await trackDriver();
    expect(new EditorFlexSplitter(d.editor).canSplit(d.place(H0, STRAIGHT))).toBe(false);
  });
});
