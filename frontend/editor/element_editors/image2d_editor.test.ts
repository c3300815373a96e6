// @vitest-environment happy-dom
// The picture editor: two presses after "Start measuring" measure a known
// length, "Apply scale" makes it the target length, written in one undo step
// when the mode ends; nothing to apply without a measure; only pictures open it.
import { describe, expect, it } from "vitest";
import { Vec3 } from "../../platform/core/vec3";
import type { Image2d } from "../../document/drawing/image2d";
import { elementBuilder, planRegistry } from "../../document/plan/testing/plan_fixtures";
import { EditorDriver } from "../testing/editor_driver";
import { createImage2dEditor, Image2dEditor, measuredScale } from "./image2d_editor";

const build = elementBuilder(planRegistry());

function withPicture(): { d: EditorDriver; picture: Image2d } {
  const d = new EditorDriver();
  d.add([build({ _type: "Image2d", id: "5", width: "200", height: "100" })]);
  return { d, picture: d.model.find("5") as Image2d };
}

describe("picture editor", () => {
  it("two presses measure a length that Apply scale makes the target length, in one undo step", () => {
    const { d, picture } = withPicture();
    const editor = new Image2dEditor(d.editor, picture);
    d.editor.enterMode(editor);
    expect(editor.applyScale()).toBe(false);
    editor.startMeasuring();
    d.click(new Vec3(20, 30, 0));
    d.click(new Vec3(60, 60, 0));
    expect(editor.measured).toBeCloseTo(50);
    d.expectMode("image2d-editor");
    editor.target = 125;
    expect(editor.applyScale()).toBe(true);
    const stored = () => d.model.find("5") as Image2d;
    expect([stored().width, stored().height]).toEqual([200, 100]);
    d.editor.leaveMode();
    expect(stored().width).toBeCloseTo(500);
    expect(stored().height).toBeCloseTo(250);
    d.editor.undo();
    expect([stored().width, stored().height]).toEqual([200, 100]);
    expect(d.model.canUndo()).toBe(false);
  });

  it.each([
    [50, 100, 2],
    [0, 100, undefined],
    [50, 0, undefined],
    [Number.NaN, 10, undefined],
  ])("measured %s, target %s: factor %s", (measured, target, factor) => {
    expect(measuredScale(measured, target)).toBe(factor);
  });

  it("opens only for pictures", () => {
    const { d, picture } = withPicture();
    expect(createImage2dEditor(d.editor, picture)).toBeInstanceOf(Image2dEditor);
    expect(createImage2dEditor(d.editor, build({ _type: "Polygon", id: "9" }))).toBeUndefined();
  });
});
