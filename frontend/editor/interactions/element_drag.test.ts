import { describe, expect, it } from "vitest";
import { Vec3 } from "../../platform/core/vec3";
import type { RefExt } from "../../track/placed/ref_ext";
import { at, H0, STRAIGHT, trackDriver } from "../testing/track_fixture";

/** A at 0..230 along x; B at 400..630; C joined to B's far end at 630..860. */
async function plan() {
  const driver = await trackDriver();
  driver.place(H0, STRAIGHT, at(0, 0), "1");
  driver.place(H0, STRAIGHT, at(400, 0), "2");
  driver.place(H0, STRAIGHT, at(630, 0), "3");
  driver.model.inChangeGroup(() => driver.model.link([{ a: { eid: "2", lid: "c1" }, b: { eid: "3", lid: "c0" } }]));
  driver.model.resetHistory(true);
  driver.view(new Vec3(400, 0, 0), 1);
  return driver;
}

const position = (piece: RefExt) => piece.worldTransform(true).applyToPoint(new Vec3());

describe("dragging a track piece", () => {
  it("snaps its free connector onto another piece's free end and joins them, in one undo step", async () => {
    const driver = await plan();
    driver.click(new Vec3(150, 0, 0));
    driver.drag(new Vec3(150, 0, 0), new Vec3(150 + 130, 20, 0));
    driver.expectElement("1", { position: new Vec3(170, 0, 0), connections: { c1: "2" } });
    driver.expectElement("2", { connections: { c0: "1", c1: "3" } });
    driver.expectSelection(["1"]).expectState("navigation");
    expect(driver.model.canUndo()).toBe(true);
    driver.keyDown("z", { ctrl: true });
    driver.expectElement("1", { position: new Vec3(0, 0, 0), connections: {} });
    driver.expectElement("2", { connections: { c1: "3" } });
    driver.keyDown("z", { ctrl: true, shift: true });
    driver.expectElement("1", { position: new Vec3(170, 0, 0), connections: { c1: "2" } });
  });

  it("turns the piece so that the connectors face each other", async () => {
    const driver = await plan();
    driver.place(H0, STRAIGHT, at(100, 300, Math.PI / 2), "4");
    driver.click(new Vec3(100, 380, 0));
    driver.drag(new Vec3(100, 380, 0), new Vec3(240, 90, 0));
    const p = position(driver.model.find("4") as RefExt);
    expect([p.x, p.y]).toEqual([expect.closeTo(230, 6), expect.closeTo(0, 6)]);
    expect((driver.model.find("4") as RefExt).direction.x).toBeCloseTo(1, 9);
    driver.expectElement("4", { connections: { c0: "1" } });
  });

  it("with Shift it neither snaps nor joins", async () => {
    const driver = await plan();
    driver.click(new Vec3(100, 0, 0));
    driver.drag(new Vec3(100, 0, 0), new Vec3(230, 20, 0), { holding: { shift: true } });
    driver.expectElement("1", { position: new Vec3(130, 20, 0), connections: {} });
  });

  it("drops joins that no longer hold when a joined piece is dragged away", async () => {
    const driver = await plan();
    driver.click(new Vec3(700, 0, 0));
    driver.drag(new Vec3(700, 0, 0), new Vec3(700, 300, 0));
    driver.expectElement("3", { position: new Vec3(630, 300, 0), connections: {} });
    driver.expectElement("2", { connections: {} });
  });

  it("Escape during the drag restores every position and link exactly", async () => {
    const driver = await plan();
    const before = driver.model.elements.map((e) => JSON.stringify(e.toNode()));
    driver.click(new Vec3(700, 0, 0));
    driver.drag(new Vec3(700, 0, 0), new Vec3(230, 25, 0), { release: false });
    driver.expectState("dragging_elements");
    driver.keyDown("Escape", { code: "Escape" });
    driver.expectState("navigation").expectSelection(["3"]);
    expect(driver.model.elements.map((e) => JSON.stringify(e.toNode()))).toEqual(before);
    expect(driver.model.canUndo()).toBe(false);
    driver.pointerUp(new Vec3(230, 25, 0));
    expect(driver.model.elements.map((e) => JSON.stringify(e.toNode()))).toEqual(before);
  });

  it("undo during the drag cancels it", async () => {
    const driver = await plan();
    driver.click(new Vec3(100, 0, 0));
    driver.drag(new Vec3(100, 0, 0), new Vec3(300, 50, 0), { release: false });
    expect(driver.editor.canPerform("undo")).toBe(true);
    expect(driver.editor.canPerform("redo")).toBe(false);
    driver.keyDown("z", { ctrl: true });
    driver.expectState("navigation").expectElement("1", { position: new Vec3(0, 0, 0) });
  });

  it("drags the whole selection with the grabbed element", async () => {
    const driver = await plan();
    driver.click(new Vec3(500, 0, 0)).click(new Vec3(700, 0, 0), { ctrl: true });
    driver.drag(new Vec3(500, 0, 0), new Vec3(500, 250, 0), { holding: { shift: true } });
    driver.expectElement("2", { position: new Vec3(400, 250, 0), connections: { c1: "3" } });
    driver.expectElement("3", { position: new Vec3(630, 250, 0), connections: { c0: "2" } });
  });
});
