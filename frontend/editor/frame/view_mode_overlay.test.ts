// @vitest-environment happy-dom
// The view-mode buttons: the riding buttons offered only while something can be
// ridden, the follow style chosen before the follow view, the shown view marked.
import { describe, expect, it, vi } from "vitest";
import { SimulationClock } from "../views/simulation_clock";
import type { FollowStyle, ViewKind } from "../views/view_kinds";
import { CLOCK_REFRESH_MS, ClockControls } from "./clock_hookup";
import { ViewModeOverlay } from "./view_mode_overlay";

function overlay() {
  const heard: (ViewKind | FollowStyle)[] = [];
  const shown = new ViewModeOverlay(
    (kind) => heard.push(kind),
    (style) => heard.push(style),
  );
  document.body.append(shown.element);
  const button = (name: string) => shown.element.querySelector<HTMLButtonElement>(`[class~="${name}"]`)!;
  return { shown, heard, button };
}

describe("the view-mode overlay", () => {
  it("chooses each view from its button and the follow view after a follow style", () => {
    const { shown, heard, button } = overlay();
    for (const name of ["cockpit-button", "follow-button", "2d-button", "3d-button", "3d-trackball-button"]) button(name).click();
    shown.followStyle.value = "orbit";
    shown.followStyle.dispatchEvent(new Event("change"));
    expect(heard).toEqual(["3d_camera", "3d_follow", "2d", "3d_quarn", "3d_trackball", "orbit", "3d_follow"]);
    expect([...shown.followStyle.options].map((option) => option.textContent)).toEqual([
      "Follow from behind",
      "Follow and orbit with shift-drag",
      "Watch from the trackside",
    ]);
  });

  it("offers the riding buttons only while something can be ridden, and marks the shown view", () => {
    const { shown, button } = overlay();
    expect(shown.ridingGroup.hidden).toBe(true);
    shown.offerRiding(true);
    expect(shown.ridingGroup.hidden).toBe(false);
    shown.show("3d_follow");
    expect([...shown.element.querySelectorAll(".selected")]).toEqual([button("follow-button")]);
    shown.offerRiding(false);
    expect(shown.ridingGroup.hidden).toBe(true);
  });
});

describe("the simulation clock controls", () => {
  it("run and pause the clock, showing its time and speed while it runs, and refresh every 500 ms", () => {
    vi.useFakeTimers();
    try {
      const day = new Date(2024, 5, 1, 12, 30, 5).getTime();
      const clock = new SimulationClock(() => day);
      clock.restore({ mode: "fixed", speed: 10, timeMs: day });
      let changes = 0;
      const controls = new ClockControls(clock, () => void changes++, () => day);
      document.body.append(controls.toggle, controls.display);
      expect([controls.toggle.title, controls.display.hidden]).toEqual(["Run the simulation clock", true]);
      controls.toggle.click();
      expect([clock.running, changes, controls.toggle.title, controls.display.hidden]).toEqual([true, 1, "Pause the simulation clock", false]);
      expect(controls.display.textContent).toMatch(/^12:30:05( PM)? ×10$/);
      clock.advance(100);
      vi.advanceTimersByTime(CLOCK_REFRESH_MS);
      expect(controls.display.textContent).toMatch(/^12:30:06( PM)? ×10$/);
      controls.toggle.click();
      expect([clock.running, changes, controls.display.hidden]).toEqual([false, 2, true]);
      let clicks = 0;
      const owned = new ClockControls(clock, () => {}, () => day, () => void clicks++);
      owned.display.click();
      expect([clicks, owned.display.title]).toEqual([1, "Clock settings"]);
    } finally {
      vi.useRealTimers();
    }
  });
});
