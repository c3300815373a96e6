// The rotation and move modes driven by their key commands: turning all
// together keeps the selection's centre, turning each keeps every element's
// own centre; the plan view turns only about Z; every step is one undo step;
// turns and moves along the object's own axes, Reset rotation and the anchor.
import { describe, expect, it } from "vitest";
import { Box3 } from "../../platform/core/box";
import { Vec3 } from "../../platform/core/vec3";
import type { Fractions } from "../dialogs/inputs/anchor_points";
import type { PositionedElement } from "../../document/elements/positioned_element";
import { ElementKinds } from "../core/element_kinds";
import { RefExt } from "../../track/placed/ref_ext";
import { testBox, TestBoxKind } from "../testing/box_kind";
import { EditorDriver } from "../testing/editor_driver";
import { at, H0, STRAIGHT, trackDriver } from "../testing/track_fixture";
import { BIG_MOVE, SMALL_MOVE, transformModeFactory, type Anchor, type Axes, type Pivot, type RotationMode, type TranslateMode } from "./transform_modes";

function setup() {
  const d = new EditorDriver({ kinds: new ElementKinds().register(new TestBoxKind()) });
  d.add([testBox({ id: "a", at: new Vec3(0, 0, 0), size: new Vec3(50, 20, 5) }), testBox({ id: "b", at: new Vec3(100, 0, 0), size: new Vec3(50, 20, 5) })]);
  d.model.resetHistory(true);
  d.editor.transformModes = transformModeFactory(d.editor);
  d.editor.select([d.model.find("a")!, d.model.find("b")!], true);
  return d;
}

/** The mean of the pieces' connector points. */
const centre = (d: EditorDriver, ids: string[]) => {
  const points = ids.flatMap((id) => [...(d.model.find(id) as RefExt).connectorPoses().values()].map((pose) => pose.position));
  return points.reduce((sum, p) => sum.add(p), new Vec3()).scale(1 / points.length);
};

async function twoStraights() {
  const d = await trackDriver();
  d.place(H0, STRAIGHT, at(0, 0), "a");
  d.place(H0, STRAIGHT, at(500, 100), "b");
  d.model.resetHistory(true);
  d.editor.transformModes = transformModeFactory(d.editor);
  d.editor.select([d.model.find("a")!, d.model.find("b")!], true);
  return d;
}

describe("transform modes", () => {
  it.each<[Pivot, string[][]]>([
    ["together", [["a", "b"]]],
    ["each", [["a"], ["b"]]],
  ])("turning %s by 90° keeps the centres of %j", async (pivot, groups) => {
    const d = await twoStraights();
    const before = groups.map((ids) => centre(d, ids));
    d.keyDown("r");
    d.expectMode("rotation");
    (d.editor.mode as RotationMode).pivot = pivot;
    for (let i = 0; i < 6; i++) d.keyDown("ArrowRight", { shift: true });
    groups.forEach((ids, k) => expect(centre(d, ids).distance(before[k]!)).toBeLessThan(1e-6));
    expect(Math.abs((d.model.find("a") as RefExt).pose.direction.y)).toBeCloseTo(1, 9);
  });

  it.each<[string, boolean, number]>([
    ["ArrowRight", false, 1],
    ["ArrowRight", true, 15],
    ["ArrowLeft", false, -1],
    ["ArrowLeft", true, -15],
  ])("in rotation mode %s (shift %s) turns the element by %d° about its centre, where translate mode moves it", (key, shift, degrees) => {
    const d = setup();
    d.editor.select([d.model.find("a")!], true);
    const a = () => d.model.find("a") as PositionedElement;
    const before = a().pose.position;
    // The box's own centre (its origin is a corner of its 50 x 20 x 5 box).
    const middleOf = () => a().worldTransform(true).applyToPoint(new Vec3(25, 10, 2.5));
    const middle = middleOf();
    d.keyDown("r");
    d.expectMode("rotation");
    d.keyDown(key, { shift });
    const heading = (Math.atan2(a().pose.direction.y, a().pose.direction.x) * 180) / Math.PI;
    expect(heading).toBeCloseTo(degrees, 9);
    expect(middleOf().distance(middle)).toBeLessThan(1e-9);
    const turned = a().pose.position;
    d.keyDown("Escape", { code: "Escape" });
    d.keyDown("t");
    d.expectMode("translate");
    d.keyDown(key, { shift });
    expect(a().pose.position.distance(turned)).toBeCloseTo(shift ? BIG_MOVE : SMALL_MOVE, 9);
    expect((Math.atan2(a().pose.direction.y, a().pose.direction.x) * 180) / Math.PI).toBeCloseTo(degrees, 9);
  });

  it("in the plan view turns only about Z, and every step is one undo step", () => {
    const d = setup();
    const start = (d.model.find("a") as PositionedElement).pose.toString();
    d.keyDown("r");
    d.keyDown("ArrowUp");
    expect((d.model.find("a") as PositionedElement).pose.toString()).toBe(start);
    d.keyDown("ArrowRight");
    d.keyDown("ArrowRight");
    d.keyDown("Escape", { code: "Escape" });
    d.keyDown("t");
    d.keyDown("ArrowUp", { shift: true });
    d.model.undo();
    d.model.undo();
    const once = (d.model.find("a") as PositionedElement).pose;
    d.model.undo();
    expect((d.model.find("a") as PositionedElement).pose.toString()).toBe(start);
    expect(once.toString()).not.toBe(start);
  });
});

describe("transform modes: own axes, reset and anchor", () => {
  const world = (d: EditorDriver, id: string) => (d.model.find(id) as PositionedElement).worldTransform(true);
  const upOf = (d: EditorDriver, id: string) => world(d, id).applyToDirection(new Vec3(0, 0, 1));
  const originOf = (d: EditorDriver, id: string) => world(d, id).applyToPoint(new Vec3());

  /** Box "a" alone, turned by 90° about Z, in the rotation mode. */
  function turnedBox() {
    const d = setup();
    d.editor.select([d.model.find("a")!], true);
    d.keyDown("r");
    const mode = d.editor.mode as RotationMode;
    mode.turn(new Vec3(0, 0, 1), 90);
    return { d, mode };
  }

  /** Straight "a" alone, turned by 90° about Z, in the rotation mode. */
  async function turnedStraight() {
    const d = await twoStraights();
    d.editor.select([d.model.find("a")!], true);
    d.keyDown("r");
    const mode = d.editor.mode as RotationMode;
    mode.turn(new Vec3(0, 0, 1), 90);
    return { d, mode };
  }

  it.each<[Axes, Vec3]>([
    // The piece's own x axis is the world's y axis after the quarter turn.
    ["own", new Vec3(1, 0, 0)],
    ["world", new Vec3(0, -1, 0)],
  ])("a turn about X with %s axes tips the piece's top towards %s about its centre", async (axes, top) => {
    const { d, mode } = await turnedStraight();
    const before = centre(d, ["a"]);
    mode.axes = axes;
    mode.turn(new Vec3(1, 0, 0), 90);
    expect(upOf(d, "a").distance(top)).toBeLessThan(1e-9);
    expect(centre(d, ["a"]).distance(before)).toBeLessThan(1e-6);
  });

  it("Reset rotation takes the rotation away and keeps the centre, as one undo step", async () => {
    const { d, mode } = await turnedStraight();
    mode.turn(new Vec3(1, 0, 0), 30);
    const before = centre(d, ["a"]);
    mode.resetRotation();
    const reset = world(d, "a");
    for (const axis of [new Vec3(1, 0, 0), new Vec3(0, 1, 0), new Vec3(0, 0, 1)]) expect(reset.applyToDirection(axis).distance(axis)).toBeLessThan(1e-9);
    expect(centre(d, ["a"]).distance(before)).toBeLessThan(1e-6);
    d.model.undo();
    expect(upOf(d, "a").distance(new Vec3(0, 0, 1))).toBeGreaterThan(0.1);
  });

  it("with own axes the arrow keys move the turned box along its own axes", () => {
    const { d } = turnedBox();
    d.keyDown("Escape", { code: "Escape" });
    d.keyDown("t");
    const mode = d.editor.mode as TranslateMode;
    mode.axes = "own";
    const before = originOf(d, "a");
    d.keyDown("ArrowRight", { shift: true });
    expect(originOf(d, "a").sub(before).distance(new Vec3(0, BIG_MOVE, 0))).toBeLessThan(1e-9);
    mode.axes = "world";
    d.keyDown("ArrowRight");
    expect(originOf(d, "a").sub(before).distance(new Vec3(SMALL_MOVE, BIG_MOVE, 0))).toBeLessThan(1e-9);
  });

  it.each<[Anchor]>([["box"], ["origin"]])("moving the %s anchor to a position puts it there and moves the selection rigidly", (anchor) => {
    const d = setup();
    d.keyDown("t");
    const mode = d.editor.mode as TranslateMode;
    mode.anchor = anchor;
    const gap = originOf(d, "b").sub(originOf(d, "a"));
    mode.moveAnchorTo(new Vec3(1000, 500, 20));
    expect(mode.anchorPoint().distance(new Vec3(1000, 500, 20))).toBeLessThan(1e-9);
    expect(originOf(d, "b").sub(originOf(d, "a")).distance(gap)).toBeLessThan(1e-9);
    if (anchor === "origin") expect(originOf(d, "a").distance(new Vec3(1000, 500, 20))).toBeLessThan(1e-9);
    d.model.undo();
    expect(originOf(d, "a").distance(new Vec3())).toBeLessThan(1e-9);
  });

  it.each<[Fractions]>([[{ x: 0, y: 1, z: 0 }], [{ x: 1, y: 0, z: 1 }], [{ x: 0.5, y: 0, z: 0.5 }]])("the box point %o of the selection lands on the anchor position", (fractions) => {
    const d = setup();
    d.keyDown("t");
    const mode = d.editor.mode as TranslateMode;
    mode.anchorFractions = fractions;
    const target = new Vec3(1000, 500, 20);
    mode.moveAnchorTo(target);
    const box = new Box3();
    for (const element of d.editor.selectedElements()) box.addBox(d.editor.kinds.bounds(element as PositionedElement));
    const size = box.size();
    const point = box.lower.add(new Vec3(fractions.x * size.x, fractions.y * size.y, fractions.z * size.z));
    expect(size.length()).toBeGreaterThan(1);
    expect(point.distance(target)).toBeLessThan(1e-9);
  });
});
