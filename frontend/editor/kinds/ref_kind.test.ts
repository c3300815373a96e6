import { describe, expect, it } from "vitest";
import { Mat4 } from "../../platform/core/mat4";
import { Pose } from "../../platform/core/pose";
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import { createElementContext } from "../../document/elements/element_context";
import { ElementRegistry } from "../../document/elements/element_registry";
import { registerElementTypes } from "../../document/elements/element_types";
import type { PlanElement } from "../../document/elements/plan_element";
import type { PositionedElement } from "../../document/elements/positioned_element";
import { RefElement } from "../../document/elements/ref_element";
import { readDocumentText } from "../../document/syntax/layout_reader";
import type { DrawingTarget } from "../clipboard/drawing_target";
import { registerDrawingKinds } from "./drawing_kinds";
import { placedDrawingTarget } from "./placed_drawing_target";
import { SolidPrimitive } from "../../objects/solids/solid_primitive";
import { SolidRef } from "../../objects/solids/solid_ref";
import { ElementKinds } from "../core/element_kinds";
import { registerRefKind } from "./ref_kind";
import { registerSolidKinds } from "./solid_kinds";

function setUp() {
  const box = new SolidPrimitive();
  box.id = "box";
  box.kind = "box";
  box.setPoseParts(new Pose(new Vec3(5000, 0, 0)));
  const ref = new SolidRef();
  ref.id = "r";
  ref.target = "box";
  ref.setPoseParts(new Pose(new Vec3(0, 2000, 0)));
  const byId = new Map<string, PlanElement>([[box.id, box], [ref.id, ref]]);
  const context = createElementContext({ findElement: (id) => byId.get(id) });
  box.context = ref.context = context;
  const kinds = new ElementKinds();
  registerSolidKinds(kinds, undefined);
  registerRefKind(kinds);
  return { box, ref, kinds };
}

describe("RefKind", () => {
  it("draws and measures the target at the reference's place, and follows an edit of the target", () => {
    const { box, ref, kinds } = setUp();
    expect(kinds.of(ref).drawing(ref, "normal")!.bounds().center()).toEqual(new Vec3(0, 2000, 500));
    expect(kinds.bounds(ref).size()).toEqual(new Vec3(1000, 1000, 1000));
    box.parameters.set("sizeX", "f", 3000);
    box.markModified(true);
    expect(kinds.of(ref).drawing(ref, "normal")!.bounds().size().x).toBe(3000);
    expect(kinds.bounds(ref).size().x).toBe(3000);
  });

  it("a carve-only reference and one without its target draw nothing", () => {
    const { ref, kinds } = setUp();
    ref.setAttribute("carveonly", "true");
    expect(kinds.of(ref).drawing(ref, "normal")).toBeUndefined();
    ref.carveOnly = false;
    ref.target = "gone";
    expect(kinds.of(ref).drawing(ref, "normal")).toBeUndefined();
  });
});

/** A target that writes every call with its points rounded to 0.01. */
function recordingTarget(calls: string[]): DrawingTarget {
  const at = (p: Vec2) => `${p.x.toFixed(2)},${p.y.toFixed(2)}`;
  return {
    polyline: (points) => calls.push(`polyline ${points.map(at).join(" ")}`),
    polygon: (points) => calls.push(`polygon ${points.map(at).join(" ")}`),
    path: (loops) => calls.push(`path ${loops.map((l) => l.map(at).join(" ")).join(" | ")}`),
    arc: (origin, radius, angle, rotation) => calls.push(`arc ${at(origin)} ${radius} ${angle.toFixed(3)} ${rotation.toFixed(3)}`),
    text: (text, position, height) => calls.push(`text ${text} ${at(position)} ${height.toFixed(2)}`),
    picture: (_source, lower, upper) => calls.push(`picture ${at(lower)} ${at(upper)}`),
  };
}

describe("RefKind for copies and exports", () => {
  it("draws a text box's target at the reference's place (upright text), and a carve-only reference nothing", () => {
    const context = createElementContext({ findElement: (id) => byId.get(id) });
    const registry = new ElementRegistry();
    registerElementTypes(registry);
    const text = '<TextRect id="t" pos="100,0,0" kind="text_rect" width="40" height="20"><parameters><text id="text"><ds str="Hello"/></text></parameters></TextRect>';
    const [box, ref] = registry.build(readDocumentText(`<Plan version="5">${text}<Ref id="r" target="t" pos="0,50,0"/></Plan>`)!, false, context).children as PositionedElement[];
    const byId = new Map<string, PlanElement>([[box!.id, box!], [ref!.id, ref!]]);
    const kinds = new ElementKinds();
    registerDrawingKinds(kinds);
    registerRefKind(kinds);
    const [own, placed] = [[] as string[], [] as string[]];
    kinds.of(box!).drawTo(box!, recordingTarget(own));
    kinds.of(ref!).drawTo(ref!, recordingTarget(placed));
    const moved = own.map((call) => call.replace(/(-?\d+\.\d\d),(-?\d+\.\d\d)/g, (_, x: string, y: string) => `${(Number(x) - 100).toFixed(2)},${(Number(y) + 50).toFixed(2)}`));
    expect(placed).toEqual(moved);
    expect(placed.some((call) => call.startsWith("text Hello"))).toBe(true);
    (ref as RefElement).carveOnly = true;
    const none: string[] = [];
    kinds.of(ref!).drawTo(ref!, recordingTarget(none));
    expect(none).toEqual([]);
  });

  /** A point of the target's arc at the share t of its sweep. */
  const arcPoint = (origin: Vec2, radius: number, angle: number, rotation: number, t: number) => {
    const center = origin.add(new Vec2(0, radius).rotate(rotation));
    const start = rotation - Math.PI / 2;
    return center.add(new Vec2(Math.cos(start + angle * t), Math.sin(start + angle * t)).scale(Math.abs(radius)));
  };

  it.each([
    ["a turn and a shift", Mat4.translation(5, -3, 0).multiply(Mat4.rotationZ(0.7))],
    ["a mirror", Mat4.translation(5, -3, 0).multiply(new Mat4([-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]))],
    ["a mirror and a turn", Mat4.rotationZ(-1.1).multiply(new Mat4([1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]))],
  ])("a placed arc runs through the placed points of the arc under %s", (_name, placement) => {
    const arcs: [Vec2, number, number, number][] = [];
    const target = { ...recordingTarget([]), arc: (origin: Vec2, radius: number, angle: number, rotation: number) => void arcs.push([origin, radius, angle, rotation]) };
    const [origin, radius, angle, rotation] = [new Vec2(2, 1), 3, 1.2, 0.4];
    placedDrawingTarget(target, placement).arc(origin, radius, angle, rotation);
    for (const t of [0, 0.5, 1]) {
      const expected = placement.applyToPoint(new Vec3(arcPoint(origin, radius, angle, rotation, t).x, arcPoint(origin, radius, angle, rotation, t).y, 0));
      const got = arcPoint(...arcs[0]!, t);
      expect([got.x, got.y].map((v) => v.toFixed(9))).toEqual([expected.x, expected.y].map((v) => v.toFixed(9)));
    }
  });
});
