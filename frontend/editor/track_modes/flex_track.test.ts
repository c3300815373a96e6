// @vitest-environment happy-dom
// Flex track: trimming a straight flex piece with the flex straight editor,
// the geometry of "Edit as Bezier" and of replacing a piece's segment, the
// Bezier editor's end snapping, and that each edit is one undo step.
import { describe, expect, it } from "vitest";
import { Vec3 } from "../../platform/core/vec3";
import { BezSeg, CSeg, LSeg } from "../../track/model/track_segments";
import { arcControlLength, asBezierRail, elevatedToCubic, replacementRail, singleSegment, trimmedStraight } from "../../track/placed/flex_geometry";
import type { RefExt } from "../../track/placed/ref_ext";
import { joinBothWays } from "../../track/testing/h0_fixture";
import { at, H0, STRAIGHT, trackDriver } from "../testing/track_fixture";
import { FlexBezierEditor } from "./flex_bezier_editor";
import { flexMenuEntries, replaceWith, reshapePiece } from "./flex_menu";
import { createFlexStraightEditor } from "./flex_straight_editor";

const FLEX = "QH 2901 Flexible track 690 mm";
const near = (a: Vec3 | undefined, b: Vec3) => a !== undefined && a.distance(b) < 1e-6;

describe("flex straight editor", () => {
  it("trims a 300 straight from the start to 299.5 only as far as 299", async () => {
    const d = await trackDriver();
    const piece = d.place(H0, FLEX, at(0, 0), "f");
    piece.setModifiedRail(trimmedStraight(piece.libraryRail()!, 0, 300));
    const mode = createFlexStraightEditor({ editor: d.editor }, piece)!;
    d.editor.enterMode(mode);
    mode.moveEnd("start", 299.5);
    expect([mode.start, mode.end]).toEqual([299, 300]);
    d.editor.leaveMode();
    const trimmed = d.model.find("f") as RefExt;
    const segment = singleSegment(trimmed.modifiedRail) as LSeg;
    expect(segment.len).toBeCloseTo(1, 9);
    expect(near(trimmed.connectorPose("c0")?.position, new Vec3(299, 0, 0))).toBe(true);
    expect(near(trimmed.connectorPose("c1")?.position, new Vec3(300, 0, 0))).toBe(true);
    expect(d.model.undo()).toBe(true);
    expect((d.model.find("f") as RefExt).modifiedRail).toBe(undefined);
  });

  it("cuts the join of a moved end and keeps the other", async () => {
    const d = await trackDriver();
    const flex = d.place(H0, FLEX, at(0, 0), "f");
    const left = d.place(H0, STRAIGHT, at(-230, 0), "l");
    const right = d.place(H0, STRAIGHT, at(690, 0), "r");
    flex.connections.set("c0", "l").set("c1", "r");
    left.connections.set("c1", "f");
    right.connections.set("c0", "f");
    const mode = createFlexStraightEditor({ editor: d.editor }, flex)!;
    d.editor.enterMode(mode);
    mode.moveEnd("end", 500);
    d.editor.leaveMode();
    d.expectElement("f", { connections: { c0: "l" } });
    d.expectElement("r", { connections: {} });
  });

  it("is not offered for a curve", async () => {
    const d = await trackDriver();
    expect(createFlexStraightEditor({ editor: d.editor }, d.place(H0, STRAIGHT))).toBeUndefined();
  });
});

describe("reshaping geometry", () => {
  it("approximates an arc by a cubic with control length 4/3 r tan(α/4)", () => {
    expect(arcControlLength(360, Math.PI / 2)).toBeCloseTo((4 / 3) * 360 * Math.tan(Math.PI / 8), 12);
  });

  it("raises a quadratic to a cubic without changing its ends", () => {
    const cubic = elevatedToCubic([new Vec3(0, 0, 0), new Vec3(30, 30, 0), new Vec3(60, 0, 0)]);
    const expected = [[0, 0], [20, 20], [40, 20], [60, 0]];
    cubic.forEach((p, i) => expect(p.distance(new Vec3(expected[i]![0], expected[i]![1], 0))).toBeLessThan(1e-9));
    expect(cubic.length).toBe(4);
  });

  it.each([
    ["a straight", { kind: "straight" as const, length: 200 }, new Vec3(200, 0, 0), new Vec3(1, 0, 0)],
    ["a left curve", { kind: "curve" as const, radius: 360, angle: Math.PI / 2 }, new Vec3(360, 360, 0), new Vec3(0, 1, 0)],
    ["a right curve", { kind: "curve" as const, radius: 360, angle: -Math.PI / 2 }, new Vec3(360, -360, 0), new Vec3(0, -1, 0)],
  ])("replacing with %s starts at c0", async (_, shape, end, direction) => {
    const d = await trackDriver();
    const piece = d.place(H0, FLEX, at(0, 0));
    const rail = replacementRail(piece, shape)!;
    const c1 = rail.connectors.get("c1")!;
    expect(c1.position.distance(end)).toBeLessThan(1e-6);
    expect(c1.direction.distance(direction)).toBeLessThan(1e-9);
    piece.setModifiedRail(rail);
    const route = piece.placedRoutes()[0]!.polyline;
    expect(route.points[route.points.length - 1]!.distance(end)).toBeLessThan(1e-6);
    expect(route.length).toBeCloseTo(shape.kind === "straight" ? 200 : 360 * (Math.PI / 2), 1);
    expect(singleSegment(rail) instanceof (shape.kind === "straight" ? LSeg : CSeg)).toBe(true);
  });

  it("ends a replacement at c1 when only c1 is joined, keeping the joins", async () => {
    const d = await trackDriver();
    const piece = d.place(H0, FLEX, at(0, 0), "f");
    const other = d.place(H0, STRAIGHT, at(690, 0), "o");
    joinBothWays(piece, "c1", other, "c0");
    expect(replaceWith(d.editor, piece, { kind: "straight", length: 100 })).toBe(true);
    const replaced = d.model.find("f") as RefExt;
    expect(near(replaced.connectorPose("c1")?.position, new Vec3(690, 0, 0))).toBe(true);
    expect(near(replaced.connectorPose("c0")?.position, new Vec3(590, 0, 0))).toBe(true);
    d.expectElement("f", { connections: { c1: "o" } });
  });

  it("turns a curve into a Bezier through the same ends", async () => {
    const d = await trackDriver();
    const piece = d.place(H0, FLEX, at(0, 0));
    piece.setModifiedRail(replacementRail(piece, { kind: "curve", radius: 360, angle: Math.PI / 2 }));
    const bezier = asBezierRail(piece)!;
    const segment = singleSegment(bezier) as BezSeg;
    expect(segment.controls.length).toBe(4);
    const k = arcControlLength(360, Math.PI / 2);
    expect(segment.controls[1]!.distance(new Vec3(k, 0, 0))).toBeLessThan(1e-6);
    expect(segment.controls[2]!.distance(new Vec3(360, 360 - k, 0))).toBeLessThan(1e-6);
    expect([...bezier.paths.map((p) => [p.id, p.from, p.to])]).toEqual([["p0", "c0", "c1"]]);
  });
});

describe("flex Bezier editor", () => {
  it("snaps a dragged end to another piece's connector and takes its direction", async () => {
    const d = await trackDriver();
    const piece = d.place(H0, FLEX, at(0, 0), "f");
    d.place(H0, STRAIGHT, at(500, 200, Math.PI / 2), "s");
    reshapePiece(d.editor, piece, asBezierRail(piece));
    const mode = new FlexBezierEditor({ editor: d.editor }, d.model.find("f") as RefExt);
    d.editor.enterMode(mode);
    mode.moveEnd(3, new Vec3(505, 195, 0));
    expect(mode.controls[3]!.distance(new Vec3(500, 200, 0))).toBeLessThan(1e-6);
    const inward = mode.controls[3]!.sub(mode.controls[2]!).normalize();
    expect(inward.distance(new Vec3(0, 1, 0))).toBeLessThan(1e-6);
    d.editor.leaveMode();
    const edited = d.model.find("f") as RefExt;
    expect(near(edited.connectorPose("c1")?.position, new Vec3(500, 200, 0))).toBe(true);
    expect(edited.connections.get("c1")).toBe("s");
  });
});

describe("flex menu", () => {
  it("replaces a flex piece by a straight of the length asked for, as one step", async () => {
    const d = await trackDriver();
    const piece = d.place(H0, FLEX, at(0, 0), "f");
    const entries = flexMenuEntries(d.editor, piece)[0]!;
    expect(entries.title).toBe("Flex");
    expect(entries.children!.map((e) => e.title)).toEqual(["Edit as Bezier", "Replace with Straight…", "Replace with Curve…", "Smallest curve radius…"]);
    d.ui.answers.push("150");
    await entries.children!.find((e) => e.id === "flexReplaceStraight")!.action!("flexReplaceStraight");
    expect(d.ui.prompts[0]).toMatchObject({ title: "New Line Segment", label: "Length:", initial: "690" });
    expect(((d.model.find("f") as RefExt).connectorPose("c1")!.position.x)).toBeCloseTo(150, 6);
    d.ui.answers.push("");
    await entries.children!.find((e) => e.id === "flexSmallestRadius")!.action!("flexSmallestRadius");
    expect((d.model.find("f") as RefExt).minRadius).toBeUndefined();
    d.model.undo();
    d.model.undo();
    expect((d.model.find("f") as RefExt).modifiedRail).toBeUndefined();
  });

  it("is not offered for a sectional piece", async () => {
    const d = await trackDriver();
    expect(flexMenuEntries(d.editor, d.place(H0, STRAIGHT))).toEqual([]);
  });
});
