import { describe, expect, it } from "vitest";
import { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import { createElementContext } from "../../document/elements/element_context";
import { readDocumentText } from "../../document/syntax/layout_reader";
import { ElementRegistry } from "../../document/elements/element_registry";
import { registerElementTypes } from "../../document/elements/element_types";
import { HandleEditor } from "../framework/handle_editor";
import type { ParameterHandle } from "../framework/parameter_declaration";
import { ParametricObject } from "../framework/parametric_object";
import { chassisLayout } from "../../sim/vehicles/chassis";
import { CHASSIS, chassisOf } from "./chassis";
import { registerParametricTypes } from "./register_types";

/** A chassis element read from its parameters' text, as a plan holds it. */
function chassis(parameters = ""): ParametricObject {
  const registry = new ElementRegistry();
  registerElementTypes(registry);
  registerParametricTypes(registry);
  const text = `<Plan version="5"><Chassis id="3" kind="chassis"><parameters>${parameters}</parameters></Chassis></Plan>`;
  const element = registry.build(readDocumentText(text)!, false, createElementContext({ scale: 87 })).children![0]!;
  expect(element).toBeInstanceOf(ParametricObject);
  return element as ParametricObject;
}

const BOGIE = (centre: number) => `<map><f id="centreX" value="${centre}"/><i id="axles" value="2"/><f id="wheelbase" value="2500"/><f id="wheelRadius" value="460"/></map>`;
const BOGIE_COACH = `<f id="length" value="26400"/><array id="axleGroups">${BOGIE(-9500)}${BOGIE(9500)}</array>`;

/** A plan shape as its x and y extents, rounded to 0.1 mm. */
const extents = (points: readonly { x: number; y: number }[]) => {
  const xs = points.map((p) => p.x);
  const ys = points.map((p) => p.y);
  const r = (v: number) => Math.round(v * 10) / 10;
  return [r(Math.min(...xs)), r(Math.max(...xs)), r(Math.min(...ys)), r(Math.max(...ys))];
};

describe("the plan drawing of a chassis", () => {
  it.each([
    // Two single axles at ±4060 without frames: one bar each, e = max(20, 0.22 × 450) = 99 wide, across the gauge and e.
    ["the default two single axles", "", [[4010.5, 4109.5, -816.5, 816.5], [-4109.5, -4010.5, -816.5, 816.5]].sort()],
    // Two bogies: a frame over wheelbase + one wheel radius at each end, across 717.5 + 101.2; then a bar per axle.
    [
      "two two-axle bogies",
      BOGIE_COACH,
      [
        [-11210, -7790, -818.7, 818.7],
        [7790, 11210, -818.7, 818.7],
        [-10800.6, -10699.4, -818.7, 818.7],
        [-8300.6, -8199.4, -818.7, 818.7],
        [8199.4, 8300.6, -818.7, 818.7],
        [10699.4, 10800.6, -818.7, 818.7],
      ].sort(),
    ],
    // A wheel radius below its bound reads as 100: e = 22; the narrow gauge sets the span.
    ["small wheels on metre gauge", `<f id="gauge" value="1000"/><array id="axleGroups"><map><f id="centreX" value="-2000"/><i id="axles" value="1"/><f id="wheelRadius" value="80"/></map><map><f id="centreX" value="2000"/><i id="axles" value="1"/><f id="wheelRadius" value="80"/></map></array>`, [[-2011, -1989, -522, 522], [1989, 2011, -522, 522]].sort()],
  ])("%s", (_, parameters, expected) => {
    const element = chassis(parameters);
    const shapes = CHASSIS.planShapes!(element.view());
    expect(shapes.map((shape) => extents(shape.points)).sort()).toEqual(expected);
    // Frames first, axles drawn over them.
    const frames = shapes.filter((shape) => shape.color.r > 0.2).length;
    expect(shapes.slice(0, frames).every((shape) => shape.color.r > 0.2)).toBe(true);
  });

  it("builds wheel sets and buffers in 3-D, reaching the length over buffers", () => {
    const [mesh] = CHASSIS.buildParts(chassis(BOGIE_COACH).view());
    let min = Infinity;
    let max = -Infinity;
    for (let i = 0; i < mesh!.vertexCount; i++) {
      min = Math.min(min, mesh!.position(i).x);
      max = Math.max(max, mesh!.position(i).x);
    }
    expect(min).toBeCloseTo(-13200, 0);
    expect(max).toBeCloseTo(13200, 0);
  });
});

describe("the handles of a chassis", () => {
  const at = (editor: HandleEditor, handle: ParameterHandle | undefined) => {
    const { x, y, z } = editor.localPosition(handle!);
    return [x, y, z].map((v) => Math.round(v * 10) / 10);
  };
  const editorOf = (element: ParametricObject) => new HandleEditor(Mat4.identity(), CHASSIS.handles!(element.view()), element.view());

  it("drags the length at the front end, the buffers across and up, and keeps the bounds", () => {
    const element = chassis();
    const editor = editorOf(element);
    const [length, buffers] = editor.handles;
    expect(at(editor, length)).toEqual([7000, 0, 1060]);
    editor.drag(length!, new Vec3(8000, 0, 1060));
    expect(chassisOf(element.view()).length).toBe(16_000);
    editor.drag(length!, new Vec3(-500, 0, 1060));
    expect(chassisOf(element.view()).length).toBe(100);
    editor.drag(buffers!, new Vec3(50, 1000, 1200));
    expect([chassisOf(element.view()).bufferSpacing, chassisOf(element.view()).bufferHeight]).toEqual([2000, 1200]);
  });

  it("moves a default axle by writing the two groups out first, and a bogie's wheelbase from its end", () => {
    const element = chassis();
    const editor = editorOf(element);
    // Handles: length, buffers, then per group in centreX order its centre (and wheelbase with two axles or more).
    const front = editor.handles[3]!;
    expect(at(editor, front)).toEqual([4060, 0, 450]);
    editor.drag(front, new Vec3(5000, 0, 450));
    const moved = chassisOf(element.view());
    expect(moved.axleGroups.map((g) => [Math.round(g.centreX), g.axles, g.wheelRadius])).toEqual([[-4060, 1, 450], [5000, 1, 450]]);
    expect(chassisLayout(moved).frontBogiePosition).toBe(12_000);

    const coach = chassis(BOGIE_COACH);
    const bogies = editorOf(coach);
    // The rear bogie's wheelbase handle sits at its front axle, outside the rails.
    const wheelbase = bogies.handles[3]!;
    expect(editor.isSizeHandle(wheelbase)).toBe(true);
    expect(at(bogies, wheelbase)).toEqual([-8250, 818.7, 460]);
    bogies.drag(wheelbase, new Vec3(-7500, 0, 460));
    expect(chassisOf(coach.view()).axleGroups.map((g) => g.wheelbase)).toEqual([4000, 2500]);
  });

  it("offers lamp, chimney, pantograph and gangway handles only for what the chassis has", () => {
    expect(CHASSIS.handles!(chassis().view())).toHaveLength(4);
    const element = chassis(
      `<f id="length" value="10000"/><s id="gangway" value="rubber"/><array id="lights"><map><s id="end" value="rear"/><f id="offsetY" value="800"/></map></array>` +
        `<array id="chimneys"><map><f id="centreX" value="3000"/></map></array><array id="pantographs"><map><f id="centreX" value="-1000"/></map></array>`,
    );
    const editor = editorOf(element);
    expect(editor.handles).toHaveLength(8);
    const [lamp, chimney, pantograph, gangway] = editor.handles.slice(4);
    // The rear lamp at −(length / 2 − coupler reach): 5000 − 570 − 0.3 × 170 = 4379.
    expect(at(editor, lamp)).toEqual([-4379, 800, 1100]);
    editor.drag(lamp!, new Vec3(-4379, 600, 1500));
    editor.drag(chimney!, new Vec3(2500, 0, 4000));
    editor.drag(pantograph!, new Vec3(-1500, 0, 4100));
    editor.drag(gangway!, new Vec3(4379, 800, 3600));
    const view = element.view();
    const c = chassisOf(view);
    expect([c.lights[0]!.offsetY, c.lights[0]!.height, c.chimneys[0]!.centreX, c.chimneys[0]!.height, c.gangwayWidth, c.gangwayHeight]).toEqual([600, 1500, 2500, 4000, 1600, 2400]);
    expect([view.parameters.mapField("pantographs", 0, "centreX", "f"), view.parameters.mapField("pantographs", 0, "roofHeight", "f")]).toEqual([-1500, 4100]);
  });
});
