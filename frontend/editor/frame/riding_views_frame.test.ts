// @vitest-environment happy-dom
// The riding views in the application frame: the cockpit button rides a rider on
// the selected placed piece and each drawn frame puts the 3-D camera at its eye;
// with nothing to ride the frame shows the 3-D view framed on the plan.
import { afterAll, describe, expect, it } from "vitest";
import { Vec3 } from "../../platform/core/vec3";
import { RefExt } from "../../track/placed/ref_ext";
import type { ApplicationFrame } from "./application_frame";
import { h0Frame, retireFrames } from "../testing/frame_fixture";
import { H0 } from "../testing/track_fixture";

afterAll(retireFrames);


function placeStraight(shown: ApplicationFrame): RefExt {
  const piece = new RefExt();
  piece.id = "straight";
  piece.moduleName = H0;
  piece.railName = "QH 2230 Straight 230 mm";
  shown.editor.addElements(undefined, [piece], true);
  return shown.editor.findElement(piece.id) as RefExt;
}

const click = (shown: ApplicationFrame, name: string) => shown.overlay.element.querySelector<HTMLButtonElement>(`[class~="${name}"]`)!.click();

describe("riding views in the frame", () => {
  it("the cockpit button rides the selected piece and each frame looks from the rider's eye along the track", async () => {
    const shown = await h0Frame();
    const piece = placeStraight(shown);
    expect(shown.overlay.ridingGroup.hidden).toBe(false);
    click(shown, "cockpit-button");
    expect(shown.editor.kind).toBe("3d_camera");
    shown.editor.drawFrame();
    const pose = shown.editor.camera.pose;
    const ridden = shown.riding.camera.ridden!.viewpoint();
    expect(Vec3.from(pose.position).distance(Vec3.from(ridden.position))).toBeLessThan(1e-9);
    const along = piece.connectorPose("c1")!.position.sub(piece.connectorPose("c0")!.position).normalize();
    expect(Vec3.from(pose.direction).negate().dot(along)).toBeCloseTo(1, 6);

    click(shown, "follow-button");
    expect(shown.editor.kind).toBe("3d_follow");
    expect(shown.riding.camera.ridden?.viewpoint()).toEqual(ridden);
    shown.editor.destroy();
  });

  it("held PageUp tilts the cockpit view until released; a Shift-drag over the plan turns it", async () => {
    const shown = await h0Frame();
    placeStraight(shown);
    click(shown, "cockpit-button");
    document.dispatchEvent(new KeyboardEvent("keydown", { key: "PageUp", code: "PageUp", bubbles: true }));
    for (let i = 0; i < 5; i++) shown.riding.frame(100, 1);
    const tilted = shown.riding.camera.look.pitch;
    expect(tilted).toBeGreaterThan(0);
    document.dispatchEvent(new KeyboardEvent("keyup", { key: "PageUp", code: "PageUp", bubbles: true }));
    for (let i = 0; i < 10; i++) shown.riding.frame(100, 1);
    const settled = shown.riding.camera.look.pitch;
    shown.riding.frame(100, 1);
    expect(shown.riding.camera.look.pitch).toBe(settled);

    const canvas = shown.view.pointer.canvas;
    const pointer = (type: string, x: number) =>
      canvas.dispatchEvent(new PointerEvent(type, { clientX: x, clientY: 10, shiftKey: true, pointerId: 1, pointerType: "mouse", button: 0, buttons: 1, bubbles: true }));
    pointer("pointerdown", 10);
    pointer("pointermove", 20);
    pointer("pointermove", 60);
    pointer("pointerup", 60);
    expect(shown.riding.camera.look.yaw).toBeGreaterThan(0);
    expect(shown.editor.selectedElements().map((element) => element.id)).toEqual(["straight"]);
    shown.editor.destroy();
  });

  it("with nothing selected to ride, a riding view falls back to the 3-D view", async () => {
    const shown = await h0Frame();
    expect(shown.overlay.ridingGroup.hidden).toBe(true);
    shown.setView("3d_camera");
    expect(shown.editor.kind).toBe("3d_quarn");
    shown.editor.destroy();
  });
});
