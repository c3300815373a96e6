import { describe, expect, it } from "vitest";
import { Box2 } from "../../platform/core/box";
import { Vec2 } from "../../platform/core/vec2";
import { fakeCanvas } from "../../render/testing/fake_canvas";
import { CanvasDrawingTarget, pictureSize } from "./selection_png";

describe("the picture of a selection", () => {
  it.each([
    [[0, 0, 200, 100], 1920, 1080, { width: 1920, height: 960 }],
    [[0, 0, 100, 200], 1920, 1080, { width: 540, height: 1080 }],
    [[0, 0, 1, 0.0001], 100, 100, { width: 100, height: 1 }],
  ])("fits %j into %i × %i", ([x0, y0, x1, y1], w, h, size) => {
    const picture = pictureSize(Box2.of([new Vec2(x0!, y0!), new Vec2(x1!, y1!)]), w, h);
    expect({ width: picture?.width, height: picture?.height }).toEqual(size);
  });

  it("has no picture for a selection without area", () => {
    expect(pictureSize(Box2.of([new Vec2(0, 0), new Vec2(0, 0)]), 100, 100)).toBeUndefined();
    expect(pictureSize(new Box2(), 100, 100)).toBeUndefined();
  });

  it("draws polylines of two points or more, fills polygons grey and strokes them black by default", () => {
    const { canvas, calls } = fakeCanvas(10, 10);
    const target = new CanvasDrawingTarget(canvas.getContext("2d")!, 1);
    target.polyline([new Vec2(0, 0)]);
    expect(calls).toEqual([]);
    target.polygon([new Vec2(0, 0), new Vec2(1, 0), new Vec2(1, 1)], true);
    const context = canvas.getContext("2d") as unknown as { fillStyle: string; strokeStyle: string };
    expect([context.fillStyle, context.strokeStyle]).toEqual(["rgba(204, 204, 204, 1)", "rgba(0, 0, 0, 1)"]);
    expect(calls.map((c) => c.name)).toEqual(["beginPath", "moveTo", "lineTo", "lineTo", "closePath", "fill", "stroke"]);
  });

  it("starts an arc at the bottom of a circle centred its radius above the origin", () => {
    const { canvas, calls } = fakeCanvas(10, 10);
    new CanvasDrawingTarget(canvas.getContext("2d")!, 1).arc(new Vec2(5, 5), 2, Math.PI / 2, 0);
    const arc = calls.find((c) => c.name === "arc")!;
    expect(arc.args.slice(0, 4)).toEqual([5, 7, 2, -Math.PI / 2]);
  });
});
