import { describe, expect, it } from "vitest";
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import { EditorMode } from "../modes/editor_mode";
import { at, H0, joinedStraights, STRAIGHT } from "../testing/track_fixture";

class NamedMode extends EditorMode {
  left = 0;
  constructor(readonly name: string) {
    super();
  }
  leave(): void {
    this.left++;
  }
}

/** Three straights end to end along x (0-230, 230-460, 460-690) and one apart, no history, viewed at (300, 100). */
async function plan() {
  const driver = await joinedStraights();
  driver.place(H0, STRAIGHT, at(0, 200), "4");
  driver.model.resetHistory(true);
  driver.view(new Vec3(300, 100, 0), 1);
  return driver;
}

describe("clicks and drags", () => {
  it.each([
    [0, "click", ["1"]],
    [9, "click", ["1"]],
    [10, "drag", []],
    [25, "drag", []],
  ])("a press moved %i device pixels is a %s", async (pixels, kind, selected) => {
    const driver = await plan();
    const start = driver.screenOf(new Vec3(100, 0, 0));
    driver.pointerDown(start).pointerMove(start.add(new Vec2(pixels, 0))).pointerUp(start.add(new Vec2(pixels, 0)));
    driver.expectSelection(selected).expectState("navigation");
    expect(kind).toBe(pixels < 10 ? "click" : "drag");
  });

  it("selects by click, toggles with Ctrl and clears on empty plan", async () => {
    const driver = await plan();
    driver.click(new Vec3(100, 0, 0)).expectSelection(["1"]);
    driver.click(new Vec3(100, 200, 0), { ctrl: true }).expectSelection(["1", "4"]);
    driver.click(new Vec3(100, 0, 0), { ctrl: true }).expectSelection(["4"]);
    driver.click(new Vec3(300, -250, 0)).expectSelection([]);
  });

  it("a second click on the single selected element opens its editor; a double click selects what it is connected to", async () => {
    const driver = await plan();
    const opened: string[] = [];
    driver.editor.registerSingleElementEditor((element) => {
      opened.push(element.id);
      return new NamedMode("piece-editor");
    });
    driver.click(new Vec3(300, 0, 0)).expectSelection(["2"]).expectMode(undefined);
    driver.click(new Vec3(300, 0, 0)).expectMode("piece-editor");
    driver.editor.leaveMode();
    driver.click(new Vec3(300, -250, 0)).expectSelection([]);
    driver.click(new Vec3(300, 0, 0), { quick: true }).click(new Vec3(300, 0, 0));
    driver.expectSelection(["1", "2", "3"]).expectMode(undefined);
  });

  it("with the setting off a double click opens the editor instead", async () => {
    const driver = await plan();
    driver.settings.setBoolean("selectConnectedElementsOnDoubleClick", false);
    driver.editor.registerSingleElementEditor(() => new NamedMode("piece-editor"));
    driver.click(new Vec3(300, 0, 0), { quick: true }).click(new Vec3(300, 0, 0));
    driver.expectMode("piece-editor");
  });

  it("an unhandled click elsewhere leaves the mode", async () => {
    const driver = await plan();
    const mode = new NamedMode("tool");
    driver.editor.enterMode(mode);
    driver.click(new Vec3(300, -250, 0)).expectMode(undefined);
    expect(mode.left).toBe(1);
  });
});

describe("Shift-press chains", () => {
  it("selects the shortest chain from the anchor; with no anchor nothing new", async () => {
    const driver = await plan();
    driver.click(new Vec3(300, 0, 0), { shift: true }).expectSelection([]);
    driver.click(new Vec3(100, 0, 0)).expectSelection(["1"]);
    driver.click(new Vec3(600, 0, 0), { shift: true }).expectSelection(["1", "2", "3"]);
    driver.click(new Vec3(100, 200, 0), { shift: true }).expectSelection(["1"]);
  });
});

describe("rectangle selection", () => {
  it("selects every element whose box lies entirely inside, and a Shift rectangle zooms", async () => {
    const driver = await plan();
    driver.drag(new Vec3(-30, -40, 0), new Vec3(480, 40, 0)).expectSelection(["1", "2"]).expectState("navigation");
    const zoom = driver.editor.camera.zoom;
    driver.drag(new Vec3(-30, 150, 0), new Vec3(100, 250, 0), { shift: true });
    driver.expectSelection(["1", "2"]);
    expect(driver.editor.camera.zoom).toBeGreaterThan(zoom);
  });
});
