// @vitest-environment happy-dom
// "Parallel track…": a straight and an R1 curve get R2 and a straight on the
// right at the catalogue spacing; the status texts of a bad spacing; both
// sides lay twice; OK's laying is one undo step.
import { beforeAll, describe, expect, it } from "vitest";
import { Pose } from "../../platform/core/pose";
import type { ModuleRegistry } from "../../track/library/module_registry";
import { poseMeeting } from "../../track/placed/placement";
import { RefExt } from "../../track/placed/ref_ext";
import { at, H0, h0Libraries, STRAIGHT, trackDriver } from "../testing/track_fixture";
import type { EditorDriver } from "../testing/editor_driver";
import { layPieces } from "./close_gap_command";
import { defaultSpacing, parallelTrackMenuEntries, proposeParallel } from "./parallel_track_command";

const CURVE = "QH 2301 Curve R1 30°";
let modules: ModuleRegistry;

beforeAll(async () => {
  modules = await h0Libraries();
});

async function straightAndCurve(): Promise<EditorDriver> {
  const d = await trackDriver();
  const straight = d.place(H0, STRAIGHT, at(0, 0), "1");
  const exit = straight.connectorPose("c1")!;
  const curve = d.place(H0, CURVE, poseMeeting(modules.findRail(H0, CURVE)!, "c0", new Pose(exit.position, exit.direction))!, "2");
  d.model.inChangeGroup(() => d.model.link([{ a: { eid: "1", lid: "c1" }, b: { eid: "2", lid: "c0" } }]));
  d.model.resetHistory(true);
  d.editor.select([straight, curve], true);
  return d;
}

describe("parallel track command", () => {
  it("offers the entry for a track selection and starts at the catalogue's spacing", async () => {
    const d = await straightAndCurve();
    expect(parallelTrackMenuEntries(d.editor, () => [H0]).map((e) => e.title)).toEqual(["Parallel track…"]);
    expect(defaultSpacing(d.editor, [H0])).toBe(61.6);
  });

  it("lays a straight and R2 on the right, joined, in one undo step", async () => {
    const d = await straightAndCurve();
    const proposal = proposeParallel(d.editor, [H0], { spacing: 61.6, side: "right", onlyFlex: false });
    expect(proposal.status).toBe("");
    expect(proposal.pieces.map((p) => p.railName)).toEqual([STRAIGHT, "QH 2311 Curve R2 30°"]);
    layPieces(d.editor, proposal.pieces);
    const laid = d.model.elements.filter((e): e is RefExt => e instanceof RefExt && !["1", "2"].includes(e.id));
    expect(laid.every((p) => [...p.connections.values()].some((v) => v !== undefined))).toBe(true);
    d.model.undo();
    expect(d.model.elements.filter((e) => e instanceof RefExt).length).toBe(2);
  });

  it.each([
    [0, "left", "Enter the spacing between the two tracks"],
    [10, "left", "The spacing is narrower than the gauge"],
    [400, "left", "The spacing is wider than the radius of a curve in the run"],
    [30, "left", "1/2 pieces have no catalogue piece and become flex track"],
  ] as const)("spacing %s on the %s: %s", async (spacing, side, status) => {
    const d = await straightAndCurve();
    expect(proposeParallel(d.editor, [H0], { spacing, side, onlyFlex: false }).status).toBe(status);
  });

  it("both sides lay a parallel on each side", async () => {
    const d = await straightAndCurve();
    expect(proposeParallel(d.editor, [H0], { spacing: 61.6, side: "both", onlyFlex: false }).pieces.length).toBe(4);
  });
});
