// @vitest-environment happy-dom
import { describe, expect, it } from "vitest";
import { TextRect } from "../../document/drawing/text_rect";
import { Vec3 } from "../../platform/core/vec3";
import { EditorDriver } from "../testing/editor_driver";
import { startDragIn } from "./drag_in";

const pointer = (type: string, x: number, y: number) => new PointerEvent(type, { clientX: x, clientY: y, pointerId: 1, button: 0, buttons: 1 });

/** Drags a text in from above the plan: moves through `moves`, then releases at `release`; answers where it lies. */
function dragIn(moves: readonly [number, number][], release: [number, number]): Vec3 {
  const driver = new EditorDriver();
  const canvas = document.createElement("canvas");
  document.body.append(canvas);
  canvas.getBoundingClientRect = () => ({ left: 0, top: 0, right: 800, bottom: 600, width: 800, height: 600, x: 0, y: 0, toJSON: () => ({}) });
  driver.editor.resize(800, 600, 1);
  driver.view(new Vec3(0, 0, 0), 1);
  const text = new TextRect();
  startDragIn(pointer("pointerdown", 400, -20), { editor: driver.editor, canvas, deviceScale: () => 1, create: () => text });
  for (const [x, y] of moves) document.dispatchEvent(pointer("pointermove", x, y));
  document.dispatchEvent(pointer("pointerup", ...release));
  canvas.remove();
  return text.position;
}

describe("dragging an element in from outside the plan", () => {
  it("drops it at the release point even when the last moves before the release never came", () => {
    const followed = dragIn([[100, 100], [250, 200], [400, 300]], [400, 300]);
    const cutShort = dragIn([[100, 100], [250, 200]], [400, 300]);
    expect(cutShort.x).toBeCloseTo(followed.x, 9);
    expect(cutShort.y).toBeCloseTo(followed.y, 9);
    expect(followed.distance(dragIn([[100, 100]], [100, 100]))).toBeGreaterThan(100);
  });
});
