// @vitest-environment happy-dom
import { describe, expect, it } from "vitest";
import { Vec3 } from "../../platform/core/vec3";
import { EditorDriver } from "../testing/editor_driver";
import { lockedSpacing, SnapPopup } from "../snapping/snap_popup";
import { GuidelineEdits, guidelineElement } from "./guideline_edits";
import { RulerInput } from "./rulers";

describe("guidelines from the rulers", () => {
  it("adds a dragged-out guideline to the plan (red, perpendicular to the ruler) only when it is dropped on the plan", () => {
    const d = new EditorDriver();
    const ruler = new RulerInput("horizontal", new GuidelineEdits(d.editor, "horizontal"));
    const view = { origin: 0, pixelsPerUnit: 1, length: 800 };
    ruler.press(view, d.editor.guidelines, 120, 10, 0);
    ruler.move(view, 121, 60);
    ruler.move(view, 133, 90);
    expect(d.editor.guidelines).toEqual([{ horizontal: false, offset: 130 }]);
    expect(d.model.elements).toHaveLength(0);
    ruler.release(view, 133, 90);
    const guideline = d.model.elements.find((e) => e.type === "Guideline")!;
    expect([guideline.getAttribute("offset"), guideline.getAttribute("horizontal"), guideline.getAttribute("color")]).toEqual(["130", "false", "ff0000"]);
    expect(d.editor.guidelines).toEqual([{ horizontal: false, offset: 130 }]);
    d.keyDown("z", { ctrl: true });
    expect(d.editor.guidelines).toEqual([]);
  });

  it("drops a new guideline dragged back onto its ruler", () => {
    const d = new EditorDriver();
    const ruler = new RulerInput("vertical", new GuidelineEdits(d.editor, "vertical"));
    const view = { origin: 0, pixelsPerUnit: 1, length: 600 };
    ruler.press(view, d.editor.guidelines, 200, 10, 0);
    ruler.move(view, 201, 60);
    ruler.release(view, 201, 12);
    expect([d.editor.guidelines, d.model.elements.length]).toEqual([[], 0]);
  });

  it("moves a plan guideline and writes the new offset once, snapped to the grid", () => {
    const d = new EditorDriver();
    const element = guidelineElement(true, 40);
    element.id = "g";
    d.add([element]);
    const ruler = new RulerInput("vertical", new GuidelineEdits(d.editor, "vertical"));
    const view = { origin: 0, pixelsPerUnit: 1, length: 600 };
    ruler.press(view, d.editor.guidelines, 41, 15, 0);
    ruler.move(view, 70, 15);
    ruler.move(view, 93, 15);
    ruler.release(view, 93, 40);
    expect(d.model.find("g")?.getAttribute("offset")).toBe("90");
    expect(d.model.history.length).toBe(2);
  });

  it("guideline points snap dragged elements in the editor's view", () => {
    const d = new EditorDriver();
    const element = guidelineElement(true, 37);
    element.id = "g";
    d.add([element]);
    const target = d.editor.findSnapTarget(new Vec3(3, 36, 0), new Set());
    expect([target?.hint, target?.position]).toEqual(["guideline", new Vec3(3, 37, 0)]);
  });
});

describe("the snap settings popup", () => {
  it("keeps the x:y ratio when locked", () => {
    expect(lockedSpacing({ dx: 10, dy: 20, locked: true }, "dx", 5)).toEqual({ dx: 5, dy: 10, locked: true });
    expect(lockedSpacing({ dx: 10, dy: 20, locked: false }, "dy", 0)).toEqual({ dx: 10, dy: 0.001, locked: false });
  });

  it("writes each checkbox's setting at once and persists the grid on close; a failure is logged", async () => {
    const d = new EditorDriver();
    const persisted: unknown[] = [];
    const logged: string[] = [];
    const popup = new SnapPopup({ settings: d.settings, grid: { dx: 10, dy: 10, locked: true }, developer: false, persist: (g) => void persisted.push(g), log: (m) => logged.push(m) });
    const boxes = [...popup.element.querySelectorAll<HTMLInputElement>("input[type=checkbox]")];
    expect(boxes.map((b) => b.dataset.setting)).toEqual(["showGrid", "snapGrid", "snapGuideline", "snapPoi", "snapGround", "snapDirection"]);
    boxes[1]!.checked = false;
    boxes[1]!.dispatchEvent(new Event("change"));
    expect(d.settings.getBoolean("snapGrid")).toBe(false);
    const x = popup.element.querySelector<HTMLInputElement>(".snap-popup-dx")!;
    x.value = "25";
    x.dispatchEvent(new Event("change"));
    await popup.close();
    expect(persisted).toEqual([{ dx: 25, dy: 25, locked: true }]);
    const failing = new SnapPopup({ settings: d.settings, grid: { dx: 10, dy: 10, locked: true }, developer: true, persist: () => { throw new Error("disk full"); }, log: (m) => logged.push(m) });
    expect(failing.element.querySelectorAll("input[type=checkbox]")).toHaveLength(8);
    await failing.close();
    expect(logged).toEqual(["Failed to persist grid settings"]);
  });
});
