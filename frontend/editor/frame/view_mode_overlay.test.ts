// @vitest-environment happy-dom
// The view-mode buttons: the riding buttons offered only while something can be
// ridden, the follow style chosen before the follow view, the shown view marked.
import { describe, expect, it } from "vitest";
import type { FollowStyle, ViewKind } from "../views/view_kinds";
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
