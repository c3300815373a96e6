// @vitest-environment happy-dom
// The track insertion mode driven as a user does: clicks insert (a press that
// travelled 25 pixels does not), a selection docks the preview at its open
// connector, the commands switch connectors and kinds, and every insertion is
// one undo step.
import { describe, expect, it } from "vitest";
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import { RefExt } from "../../track/placed/ref_ext";
import { at, H0, SHORT_STRAIGHT, STRAIGHT, trackDriver } from "../testing/track_fixture";
import { createTrackInsertionMode } from "./track_insertion_mode";

async function setup(template = STRAIGHT) {
  const d = await trackDriver();
  const list = [STRAIGHT, SHORT_STRAIGHT, "QH 2411 Curved turnout left"].map((railName) => ({ moduleName: H0, railName }));
  const mode = createTrackInsertionMode({ editor: d.editor, insertTemplate: () => ({ moduleName: H0, railName: template }), quickPickList: () => list });
  return { d, mode };
}

const pieces = (d: Awaited<ReturnType<typeof trackDriver>>) => d.model.allElements().filter((e): e is RefExt => e instanceof RefExt);

describe("track insertion mode", () => {
  it("inserts a piece at a click and stays active", async () => {
    const { d, mode } = await setup();
    d.editor.enterMode(mode);
    d.pointerMove(new Vec3(100, 50, 0));
    d.click(new Vec3(100, 50, 0));
    d.expectMode("inserting_rails");
    const [piece] = pieces(d);
    expect(piece?.railName).toBe(STRAIGHT);
    expect(piece!.connectorPose("c0")!.position.distance(new Vec3(100, 50, 0))).toBeLessThan(1e-6);
    d.expectSelection([piece!.id]);
    expect(d.model.undo()).toBe(true);
    expect(pieces(d)).toEqual([]);
  });

  it.each([
    [19, 1],
    [25, 0],
  ])("a press that travelled %d pixels before the release inserts %d pieces", async (travel, count) => {
    const { d, mode } = await setup();
    d.editor.enterMode(mode);
    const start = d.screenOf(new Vec3(0, 0, 0));
    d.pointerMove(start);
    d.pointerDown(start);
    d.pointerUp(start.add(new Vec2(travel, 0)));
    expect(pieces(d).length).toBe(count);
  });

  it("docks at the selection's open connector and joins the new piece", async () => {
    const { d, mode } = await setup();
    const first = d.place(H0, STRAIGHT, at(0, 0), "a");
    first.connections.set("c0", "elsewhere");
    d.editor.select([first], true);
    d.editor.enterMode(mode);
    mode.handleCommand("confirmInsertion");
    const added = pieces(d).find((p) => p.id !== "a")!;
    expect(added.connectorPose("c0")!.position.distance(new Vec3(230, 0, 0))).toBeLessThan(1e-6);
    expect(d.model.find("a") instanceof RefExt && (d.model.find("a") as RefExt).connections.get("c1")).toBe(added.id);
    expect(added.connections.get("c0")).toBe("a");
    mode.handleCommand("confirmInsertion");
    expect(pieces(d).length).toBe(3);
    expect(pieces(d).some((p) => p.connectorPose("c0")!.position.distance(new Vec3(460, 0, 0)) < 1e-6)).toBe(true);
  });

  it("switches the target connector and the piece kind", async () => {
    const { d, mode } = await setup();
    d.place(H0, STRAIGHT, at(0, 0), "a");
    d.editor.select([d.model.find("a")!], true);
    d.editor.enterMode(mode);
    mode.handleCommand("switchTargetConnector");
    expect(mode.state.preview[0]!.connectorPose("c1")!.position.distance(new Vec3(0, 0, 0)) < 1e-6 || mode.state.preview[0]!.connectorPose("c1")!.position.distance(new Vec3(230, 0, 0)) < 1e-6).toBe(true);
    mode.handleCommand("selectTypeSwitch");
    expect(mode.state.template?.railName).toBe("QH 2411 Curved turnout left");
    mode.handleCommand("selectTypeStraight");
    expect(mode.state.template?.railName).toBe(STRAIGHT);
    mode.handleCommand("nextOfType");
    expect(mode.state.template?.railName).toBe(SHORT_STRAIGHT);
    mode.handleCommand("selectTypeSwitch");
    mode.handleCommand("selectTypeStraight");
    expect(mode.state.template?.railName).toBe(SHORT_STRAIGHT);
  });

  it("gives the piece it was entered with back for its kind key", async () => {
    const { d, mode } = await setup(SHORT_STRAIGHT);
    d.editor.enterMode(mode);
    mode.handleCommand("selectTypeSwitch");
    mode.handleCommand("selectTypeStraight");
    expect(mode.state.template?.railName).toBe(SHORT_STRAIGHT);
  });

  it("follows the quick-pick bar and starts with a kind when asked", async () => {
    const d = await trackDriver();
    let listener: ((t: { moduleName: string; railName: string } | undefined) => void) | undefined;
    const list = [STRAIGHT, "QH 2901 Flexible track 690 mm"].map((railName) => ({ moduleName: H0, railName }));
    const mode = createTrackInsertionMode({ editor: d.editor, quickPickList: () => list, onTemplateChange: (l) => ((listener = l), () => (listener = undefined)) }, "flex");
    d.editor.enterMode(mode);
    expect(mode.state.template?.railName).toBe("QH 2901 Flexible track 690 mm");
    listener?.({ moduleName: H0, railName: STRAIGHT });
    expect(mode.state.template?.railName).toBe(STRAIGHT);
    d.editor.leaveMode();
    expect(listener).toBeUndefined();
  });

  it("reports modules it loads", async () => {
    const { d, mode } = await setup();
    d.editor.enterMode(mode);
    await mode.activateModules(["No such module"]);
    expect(d.ui.notices).toEqual([["info", "Loading: No such module"], ["error", "Could not load: No such module"]]);
  });
});
