// @vitest-environment happy-dom
// "Close gap with pieces…": two straights on one line 460 mm apart are closed
// by two 230 mm straights with zero errors, laid joined in one undo step; a
// gap that needs a turn no curve makes says "try Auto-flex"; the solution
// line names pieces, count and errors.
import { describe, expect, it } from "vitest";
import { RefExt } from "../../track/placed/ref_ext";
import { pieceSummary } from "../../track/tools/gap_ends";
import { at, H0, STRAIGHT, trackDriver } from "../testing/track_fixture";
import { autoFlex, autoFlexChoices, closeGapMenuEntries, layPieces, proposeGap, solutionLine } from "./close_gap_command";

const pieces = (d: { model: { elements: readonly unknown[] } }) => d.model.elements.filter((e): e is RefExt => e instanceof RefExt);

describe("close gap with pieces", () => {
  it("closes a straight gap of 460 mm with two 230 mm straights, joined, one undo step", async () => {
    const d = await trackDriver();
    const a = d.place(H0, STRAIGHT, at(0, 0), "a");
    const b = d.place(H0, STRAIGHT, at(690, 0), "b");
    d.editor.select([a, b], true);
    expect(closeGapMenuEntries(d.editor, () => [H0]).map((e) => e.title)).toEqual(["Close gap with pieces…", "Auto-flex"]);
    const proposal = proposeGap(d.editor, [H0]);
    expect(proposal.problem).toBeUndefined();
    expect(proposal.solutions[0]!.pieces.map((p) => p.piece.railName)).toEqual([STRAIGHT, STRAIGHT]);
    expect(solutionLine(proposal.solutions, 0)).toBe(`1/${proposal.solutions.length}: 2× QH 2230 Straight 230 mm — 2 pieces, 0.0 mm, 0.00°`);
    layPieces(d.editor, proposal.pieces[0]!);
    const laid = pieces(d);
    expect(laid.length).toBe(4);
    expect(laid.flatMap((p) => p.connectorNames().filter((n) => p.connections.get(n) === undefined)).length).toBe(2);
    expect(d.model.undo()).toBe(true);
    expect(pieces(d).length).toBe(2);
  });

  it("a gap needing a turn the curves cannot make says try Auto-flex", async () => {
    const d = await trackDriver();
    const a = d.place(H0, STRAIGHT, at(0, 0), "a");
    const b = d.place(H0, STRAIGHT, at(700, 40, 0.3), "b");
    d.editor.select([a, b], true);
    expect(proposeGap(d.editor, [H0]).problem).toBe("No combination of pieces closes this gap; try Auto-flex");
  });

  it("Auto-flex fills the gap between two parallel offset tracks with an S of flex pieces, joined, one undo step", async () => {
    const d = await trackDriver();
    const a = d.place(H0, STRAIGHT, at(0, 0), "a");
    const b = d.place(H0, STRAIGHT, at(1230, 800), "b");
    d.editor.select([a, b], true);
    const [flex] = autoFlexChoices(d.editor, [H0]);
    expect(flex?.rail.name).toBe("QH 2901 Flexible track 690 mm");
    expect(autoFlex(d.editor, [H0], flex!)).toBe(true);
    const laid = pieces(d).filter((p) => p.id !== "a" && p.id !== "b");
    expect(laid.map((p) => p.railName === flex!.rail.name)).toEqual(laid.map(() => true));
    // Straight, left arc, right arc, straight: from a's end to b's start, every joint joined.
    expect(laid.length).toBe(4);
    expect(pieces(d).flatMap((p) => p.connectorNames().filter((n) => p.connections.get(n) === undefined)).length).toBe(2);
    expect(laid[0]!.connectorPose("c0")!.position.distance(a.connectorPose("c1")!.position)).toBeLessThan(1e-6);
    expect(d.model.undo()).toBe(true);
    expect(pieces(d).length).toBe(2);
  });

  it("Auto-flex says so when flex track cannot be fitted, and changes nothing", async () => {
    const d = await trackDriver();
    const a = d.place(H0, STRAIGHT, at(0, 0), "a");
    const b = d.place(H0, STRAIGHT, at(500, 20), "b");
    d.editor.select([a, b], true);
    const warnings: string[] = [];
    d.editor.ui.notify = (_kind: string, text: string) => void warnings.push(text);
    expect(autoFlex(d.editor, [H0], autoFlexChoices(d.editor, [H0])[0]!)).toBe(false);
    expect(warnings).toEqual(["Flex track cannot be fitted into this gap"]);
    expect(pieces(d).length).toBe(2);
  });

  it("is not offered for one piece", async () => {
    const d = await trackDriver();
    d.editor.select([d.place(H0, STRAIGHT, at(0, 0), "a")], true);
    expect(closeGapMenuEntries(d.editor, () => [H0])).toEqual([]);
  });

  it.each([
    [["QH 2230 Straight 230 mm", "QH 2230 Straight 230 mm", "QH 2301 Curve R1 30°"], "2× QH 2230 Straight 230 mm, QH 2301 Curve R1 30°"],
    [["A Straight 10", "B Straight 10"], "A, B"],
    [["Same", "Same"], "2× Same"],
  ])("summarises %j as %s", (names, summary) => {
    expect(pieceSummary(names)).toBe(summary);
  });
});

