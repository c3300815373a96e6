// @vitest-environment happy-dom
import { describe, expect, it } from "vitest";
import { Vec3 } from "../../platform/core/vec3";
import { migrateWheelSetting } from "../../platform/settings/setting_rules";
import { EditorDriver } from "../testing/editor_driver";
import { PlanView } from "./plan_view";

/** A plan view of 800 x 600 pixels showing (0, 0) at zoom 1, with "wheelIn2d" as given. */
function planView(wheelIn2d: "zooms" | "pans") {
  const driver = new EditorDriver();
  driver.settings.setSingleSelect("wheelIn2d", wheelIn2d);
  const host = document.createElement("div");
  document.body.append(host);
  const view = new PlanView(driver.editor, host);
  view.pointer.canvas.getBoundingClientRect = () => ({ left: 0, top: 0, right: 800, bottom: 600, width: 800, height: 600, x: 0, y: 0, toJSON: () => ({}) });
  view.pointer.canvas.width = 800;
  view.pointer.canvas.height = 600;
  driver.editor.resize(800, 600, 1);
  driver.view(new Vec3(0, 0, 0), 1);
  const wheel = (deltaY: number, ctrlKey = false) => {
    const event = new WheelEvent("wheel", { deltaX: 0, deltaY, deltaMode: 0, cancelable: true });
    // The pointer's client point and the Ctrl key, which this DOM's wheel events do not take from their options.
    Object.defineProperties(event, { clientX: { value: 600 }, clientY: { value: 300 }, ctrlKey: { value: ctrlKey } });
    view.pointer.canvas.dispatchEvent(event);
    driver.clock.advance(500);
    driver.frame();
  };
  return { driver, wheel, camera: driver.editor.camera };
}

describe("the wheel over the plan view", () => {
  it('zooms about the pointer when "wheelIn2d" is "zooms"', () => {
    const { wheel, camera } = planView("zooms");
    wheel(-100);
    expect(camera.zoom).toBeCloseTo(1.1, 9);
    // The world point under the pointer (200 units right of the centre) stays there.
    expect(camera.center.x + 200 / camera.zoom).toBeCloseTo(200, 9);
  });

  it('pans when "wheelIn2d" is "pans"; Ctrl+wheel zooms either way', () => {
    const { wheel, camera } = planView("pans");
    wheel(100);
    expect(camera.zoom).toBe(1);
    expect(camera.center.y).toBeCloseTo(-500, 9);
    wheel(-100, true);
    expect(camera.zoom).toBeCloseTo(1.1, 9);
  });

  it("always zooms in 3-D", () => {
    const { driver, wheel, camera } = planView("pans");
    driver.editor.setViewKind("3d_quarn");
    driver.editor.navigation.frame(driver.editor.sceneBounds(false));
    driver.frame();
    const distance = driver.editor.navigation.orbit.distance;
    wheel(100);
    expect(driver.editor.navigation.orbit.distance).toBeGreaterThan(distance);
    expect(camera.orthographic).toBe(false);
  });

  it('a stored "zoomOnScroll" becomes "wheelIn2d" once', () => {
    for (const [stored, expected] of [[true, "zooms"], [false, "pans"]] as const) {
      const { driver } = planView(expected === "zooms" ? "pans" : "zooms");
      driver.settings.merge({ zoomOnScroll: stored });
      migrateWheelSetting(driver.settings);
      expect([driver.settings.getRawBoolean("zoomOnScroll"), driver.settings.getSingleSelect("wheelIn2d")]).toEqual([undefined, expected]);
    }
  });
});
