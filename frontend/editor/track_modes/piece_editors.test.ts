// @vitest-environment happy-dom
// The label editor, the ramp editor mode, frames and the editors offered for
// a selected piece, each driven through the editor and committed as one step.
import { describe, expect, it } from "vitest";
import { Vec3 } from "../../platform/core/vec3";
import { RefExt } from "../../track/placed/ref_ext";
import { joinBothWays } from "../../track/testing/h0_fixture";
import { at, H0, STRAIGHT, trackDriver } from "../testing/track_fixture";
import { frameMenuEntries } from "./frame_commands";
import { createLabelEditor } from "./label_editor";
import { createRampEditor } from "./ramp_editor_mode";
import { registerTrackEditors, trackMenuEntries } from "./register_track_modes";

describe("label editor", () => {
  it("moves and turns the label in 15° steps and resets both", async () => {
    const d = await trackDriver();
    const piece = d.place(H0, STRAIGHT, at(0, 0, Math.PI / 2), "p");
    piece.nameShown = 2;
    piece.textHorizontal = false;
    const mode = createLabelEditor({ editor: d.editor }, piece)!;
    d.editor.enterMode(mode);
    mode.moveLabel(new Vec3(50, 20, 0));
    mode.turnTowards(new Vec3(-120, 53, 0));
    expect(mode.working.textRotation).toBe(90);
    expect(mode.canReset()).toBe(true);
    d.editor.leaveMode();
    const labelled = d.model.find("p") as RefExt;
    expect(labelled.textPosition?.distance(new Vec3(50, 20, 0))).toBeLessThan(1e-9);
    const again = createLabelEditor({ editor: d.editor }, labelled)!;
    d.editor.enterMode(again);
    again.reset();
    d.editor.leaveMode();
    expect([(d.model.find("p") as RefExt).textPosition, (d.model.find("p") as RefExt).textRotation]).toEqual([undefined, undefined]);
  });

  it("is offered only for pieces that show their name", async () => {
    const d = await trackDriver();
    expect(createLabelEditor({ editor: d.editor }, d.place(H0, STRAIGHT))).toBeUndefined();
  });
});

describe("ramp editor mode", () => {
  it("writes the ramp on leaving in one step", async () => {
    const d = await trackDriver();
    const a = d.place(H0, STRAIGHT, at(0, 0), "a");
    const b = d.place(H0, STRAIGHT, at(230, 0), "b");
    joinBothWays(a, "c1", b, "c0");
    d.model.resetHistory(true);
    d.editor.select([a, b], true);
    const mode = createRampEditor({ editor: d.editor })!;
    d.editor.enterMode(mode);
    mode.setInputs({ endHeight: 20, transitionLength: 100 });
    expect(mode.result?.gradeLine.text).toBe("Grade: 5.56 %  \u00b7  Vertical radius: 1800 mm  \u00b7  Steeper than the maximum (3.00 %)");
    expect(mode.apply()).toBe(true);
    d.editor.leaveMode();
    const pieces = ["a", "b"].map((id) => d.model.find(id) as RefExt);
    const ends = [pieces[0]!.connectorPose("c0")!.position.z, pieces[1]!.connectorPose("c1")!.position.z];
    expect(ends[0]).toBeCloseTo(0, 6);
    expect(ends[1]).toBeCloseTo(20, 6);
    d.model.undo();
    expect((d.model.find("b") as RefExt).heights.size).toBe(0);
  });

  it("reports a selection that is no chain", async () => {
    const d = await trackDriver();
    d.place(H0, STRAIGHT, at(0, 0), "a");
    d.place(H0, STRAIGHT, at(0, 500), "b");
    d.editor.select([d.model.find("a")!, d.model.find("b")!], true);
    d.editor.enterMode(createRampEditor({ editor: d.editor })!);
    expect(d.ui.notices).toEqual([["error", "could not find a path"]]);
    expect(trackMenuEntries({ editor: d.editor }, undefined).map((e) => e.id)).not.toContain("editRamp");
  });
});

describe("frames", () => {
  it("puts a piece on a turntable's bridge and takes it off again", async () => {
    const d = await trackDriver();
    const table = d.place(H0, "QH 2950 Turntable 24 tracks", at(0, 0), "t");
    const rider = d.place(H0, STRAIGHT, at(500, 0), "r");
    d.editor.select([rider, table], true);
    d.editor.selection.lastClickedId = "t";
    const put = frameMenuEntries(d.editor).find((e) => e.id === "putOnFrame:bridge")!;
    expect(put.title).toBe("Put on \u201cbridge\u201d");
    void put.action?.(put.id);
    const riding = d.model.find("r") as RefExt;
    expect(riding.parent?.id).toBe("t");
    expect(riding.frame).toBe("bridge");
    d.editor.select([riding], true);
    const off = frameMenuEntries(d.editor).find((e) => e.id === "takeOffFrame:bridge")!;
    expect(off.title).toBe("Take off \u201cbridge\u201d");
    void off.action?.(off.id);
    expect((d.model.find("r") as RefExt).frame).toBe("");
  });
});

describe("editors offered for a piece", () => {
  it.each([
    ["a flex piece", "QH 2901 Flexible track 690 mm", 0, "flex-straight-editor"],
    ["a piece showing its name", STRAIGHT, 2, "refext-editor"],
  ])("%s opens the %s", async (_, rail, nameShown, expected) => {
    const d = await trackDriver();
    registerTrackEditors({ editor: d.editor });
    const piece = d.place(H0, rail, at(0, 0), "p");
    piece.nameShown = nameShown;
    d.editor.select([piece], true);
    d.editor.openEditorOf(piece);
    d.expectMode(expected);
  });
});
