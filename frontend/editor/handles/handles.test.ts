import { describe, expect, it } from "vitest";
import { Plane3, Ray } from "../../platform/core/geometry3";
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import { LinkAnchor } from "../../document/links/link_types";
import { RenderMesh, TRIANGLES } from "../../render/scene/render_mesh";
import { RenderGroup } from "../../render/scene/render_object";
import { createEditorScene } from "../core/editor_scene";
import { ViewCamera } from "../core/view_camera";
import { pointerModifiers } from "../input/modifiers";
import { axisHandlePairs } from "./axis_handles";
import { ACCENT_SCHEME, NORMAL_SCHEME } from "./handle";
import { handleAt } from "./handle_drawing";
import { HandleSet } from "./handle_set";
import { FAN_OUT_FACTOR, fanOutOffsets, handleSizeSetting, layoutHandles } from "./handle_layout";
import { CIRCLE, DIAMOND, HandleShape, shapeFromMask, SQUARE } from "./handle_shapes";
import { normaliseAngle, PointHandle, RotationHandle } from "./point_handle";

const ground = new Plane3(new Vec3(0, 0, 1), 0);
const toScreen = (p: Vec3) => new Vec2(p.x, p.y);
const keys = pointerModifiers({ shift: false, ctrl: false, alt: false, meta: false });
const down = (x: number, y: number) => new Ray(new Vec3(x, y, 100), new Vec3(0, 0, -1));

function points(n: number, spacing: number): PointHandle[] {
  return Array.from({ length: n }, (_, i) => new PointHandle({ plane: ground, position: new Vec3(i * spacing, 0, 0) }));
}

describe("handle layout", () => {
  it.each([
    ["normal", false, 20],
    ["large", false, 28],
    ["larger", false, 38],
    ["auto", false, 20],
    ["auto", true, 38],
  ])("the size %s (touch %s) is %i pixels", (value, touch, size) => {
    expect(handleSizeSetting(value, touch)).toBe(size);
  });

  it.each([
    [1, false],
    [2, true],
    [4, true],
    [5, false],
  ])("%i handles within one size of each other are fanned out: %s", (n, fanned) => {
    const layout = layoutHandles(points(n, 2), toScreen, 20);
    expect(layout.placements.map((p) => p.fanned)).toEqual(layout.placements.map((_, i) => fanned && i > 0));
  });

  it("moves the i-th handle of a group 1.6 sizes in direction π/4 + (i − 1)·2π/(n − 1)", () => {
    const offsets = fanOutOffsets([new Vec2(), new Vec2(1, 0), new Vec2(2, 0)], 20);
    const expected = (i: number) => new Vec2(Math.cos(Math.PI / 4 + ((i - 1) * 2 * Math.PI) / 2), Math.sin(Math.PI / 4 + ((i - 1) * 2 * Math.PI) / 2)).scale(FAN_OUT_FACTOR * 20);
    expect(offsets[1]!.distance(expected(1))).toBeLessThan(1e-9);
    expect(offsets[2]!.distance(expected(2))).toBeLessThan(1e-9);
  });

  it("draws handles no larger than 0.9 of the closest pair, and never below 8 pixels", () => {
    expect(layoutHandles(points(2, 100), toScreen, 20).drawnSize).toBe(20);
    expect(layoutHandles(points(2, 30), toScreen, 20).drawnSize).toBeCloseTo(20, 9);
    expect(layoutHandles(points(3, 21), toScreen, 20).drawnSize).toBeCloseTo(0.9 * 21, 9);
    expect(layoutHandles([...points(1, 0), new PointHandle({ plane: ground, position: new Vec3(3, 0, 0) }), new PointHandle({ plane: ground, position: new Vec3(500, 0, 0) }), new PointHandle({ plane: ground, position: new Vec3(504, 0, 0) })], toScreen, 20).drawnSize).toBeGreaterThanOrEqual(8);
  });

  it("keeps the fan-out while a handle is dragged and the count is unchanged", () => {
    const handles = points(2, 2);
    const first = layoutHandles(handles, toScreen, 20);
    handles[1]!.point = new Vec3(300, 0, 0);
    const kept = layoutHandles(handles, toScreen, 20, 1, first, true);
    expect(kept.placements[1]!.drawn.sub(kept.placements[1]!.screen).distance(first.placements[1]!.drawn.sub(first.placements[1]!.screen))).toBeLessThan(1e-9);
  });

  it("finds the handle under the pointer by its click polygon", () => {
    const handles = points(2, 100);
    const layout = layoutHandles(handles, toScreen, 20);
    expect(handleAt(layout, new Vec2(101, 3), toScreen, 1)).toBe(handles[1]);
    expect(handleAt(layout, new Vec2(50, 0), toScreen, 1)).toBeUndefined();
  });
});

describe("handle shapes and colours", () => {
  it("refuses a shape without click polygon", () => {
    expect(() => new HandleShape([], [], [])).toThrow("Need at least a click polygon");
  });

  it("builds shapes of the base size and shifts them by half a size per offset unit", () => {
    const square = shapeFromMask(SQUARE);
    expect(Math.max(...square.fills[0]!.map((p) => p.x))).toBe(5);
    const large = shapeFromMask(SQUARE, true);
    expect(Math.max(...large.fills[0]!.map((p) => p.x))).toBe(15);
    const shifted = shapeFromMask(CIRCLE, false, 1, -1);
    expect(shifted.contains(new Vec2(5, -5))).toBe(true);
    expect(shapeFromMask(DIAMOND).fills[0]![0]!.x).toBeCloseTo(7, 12);
  });

  it("draws point handles of kind 2 as diamonds in the accent colours, others as circles or double arrows", () => {
    const diamond = new PointHandle({ plane: ground, position: new Vec3(), kind: 2 });
    const plain = new PointHandle({ plane: ground, position: new Vec3() });
    const axis = new PointHandle({ plane: ground, position: new Vec3(), axis: new Vec3(1, 0, 0) });
    expect([diamond.colors, plain.colors]).toEqual([ACCENT_SCHEME, NORMAL_SCHEME]);
    expect(diamond.shape().fills[0]!.length).toBe(4);
    expect(plain.shape().fills[0]!.length).toBe(32);
    expect(axis.shape().fills[0]!.length).toBe(10);
  });

  it("limits fill opacity to 0.6, or 0.8 when selected", () => {
    const handle = new PointHandle({ plane: ground, position: new Vec3() });
    expect(handle.drawColors().fill.a).toBe(0.6);
    handle.selected = true;
    expect([handle.drawColors().fill.a, handle.drawColors().stroke]).toEqual([0.8, { r: 1, g: 0, b: 0, a: 1 }]);
  });

  it("gives axis pairs the three axis schemes in turn, the second of a pair turned by π", () => {
    const changes: [number, number][] = [];
    const pairs = axisHandlePairs(new Vec3(), [new Vec3(1, 0, 0), new Vec3(0, 1, 0)], [10, 20], (axis, change) => changes.push([axis, change]));
    expect(pairs.map((h) => h.position())).toEqual([new Vec3(10, 0, 0), new Vec3(-10, 0, 0), new Vec3(0, 20, 0), new Vec3(0, -20, 0)]);
    expect(pairs[1]!.screenAngle(toScreen) - pairs[0]!.screenAngle(toScreen)).toBeCloseTo(Math.PI, 12);
    expect(pairs[0]!.colors).not.toEqual(pairs[2]!.colors);
    pairs[0]!.pointerDown({ ray: down(10, 0), screen: new Vec2(10, 0), snapTarget: undefined, modifiers: keys });
    pairs[0]!.pointerMove({ ray: down(14, 0), screen: new Vec2(14, 0), snapTarget: undefined, modifiers: keys });
    expect(changes).toEqual([[0, expect.closeTo(4, 9)]]);
  });
});

describe("dragging point and rotation handles", () => {
  it("follows the pointer in its plane from the grab offset, along its axis when it has one", () => {
    const handle = new PointHandle({ plane: ground, position: new Vec3(10, 10, 0) });
    handle.pointerDown({ ray: down(12, 10), screen: new Vec2(), snapTarget: undefined, modifiers: keys });
    handle.pointerMove({ ray: down(52, 30), screen: new Vec2(), snapTarget: undefined, modifiers: keys });
    expect(handle.point).toEqual(new Vec3(50, 30, 0));
    const axis = new PointHandle({ plane: ground, position: new Vec3(0, 0, 0), axis: new Vec3(1, 0, 0) });
    axis.pointerDown({ ray: down(0, 0), screen: new Vec2(), snapTarget: undefined, modifiers: keys });
    axis.pointerMove({ ray: down(40, 25), screen: new Vec2(), snapTarget: undefined, modifiers: keys });
    expect(axis.point).toEqual(new Vec3(40, 0, 0));
  });

  it.each([
    [0.1, true],
    [0.11, false],
  ])("takes a snap target %f from its plane: %s", (height, taken) => {
    const handle = new PointHandle({ plane: ground, position: new Vec3() });
    handle.pointerDown({ ray: down(0, 0), screen: new Vec2(), snapTarget: undefined, modifiers: keys });
    const target = new LinkAnchor({ position: new Vec3(33, 0, height) });
    handle.pointerMove({ ray: down(30, 0), screen: new Vec2(), snapTarget: target, modifiers: keys });
    expect(handle.point.x).toBe(taken ? 33 : 30);
  });

  it("reports the change of the pointer's angle about its axis, in (−π, π]", () => {
    const deltas: number[] = [];
    const handle = new RotationHandle({ center: new Vec3(), axis: new Vec3(0, 0, 1), radius: 10, onAngleChange: (d) => deltas.push(d) });
    handle.pointerDown({ ray: down(-10, 0.001), screen: new Vec2(), snapTarget: undefined, modifiers: keys });
    handle.pointerMove({ ray: down(-10, -0.001), screen: new Vec2(), snapTarget: undefined, modifiers: keys });
    expect(Math.abs(deltas[0]!)).toBeLessThan(0.001);
    expect([normaliseAngle(Math.PI), normaliseAngle(-Math.PI), normaliseAngle(3 * Math.PI)]).toEqual([Math.PI, Math.PI, Math.PI]);
    expect(handle.worldPath(1)).toHaveLength(28);
  });
});

describe("handle drawing", () => {
  /** The heights of the vertices a set draws, in the 2-D view, for one handle at height 0 under a plan object 50 high. */
  function drawnHeights(zoom: number): number[] {
    const scene = createEditorScene();
    const roof = new RenderMesh(TRIANGLES);
    for (const [x, y] of [[-100, -100], [100, -100], [0, 100]] as const) roof.addColoredVertex(x, y, 50, { r: 0.2, g: 0.2, b: 0.2, a: 1 });
    roof.addTriangle(0, 1, 2);
    scene.addObject("plan", new RenderGroup([roof]));
    const camera = new ViewCamera();
    camera.resize(400, 300);
    camera.zoom = zoom;
    const set = new HandleSet();
    set.set(points(1, 0));
    set.draw(scene, camera, 20, false);
    const group = scene.layers.get("handles")!.objects[0] as RenderGroup;
    return group.buffers.flatMap((mesh) => Array.from({ length: mesh.vertexCount }, (_, i) => mesh.positions[i * 3 + 2]!));
  }

  it("draws a handle seen from above over the plan, not under what covers its position", () => {
    const heights = drawnHeights(40);
    expect(heights.length).toBeGreaterThan(0);
    expect(Math.min(...heights)).toBeGreaterThan(50);
  });
});
