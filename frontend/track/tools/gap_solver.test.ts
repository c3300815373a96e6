import { beforeAll, describe, expect, it } from "vitest";
import type { ModuleRegistry } from "../library/module_registry";
import { shippedRegistry } from "../testing/shipped_library";
import { cataloguePieces, type CataloguePiece } from "./gap_catalogue";
import { pieceSignature, solveGap, SumTable } from "./gap_solver";

const H0 = "Quillmore H0";
let h0: CataloguePiece[];

beforeAll(async () => {
  const modules: ModuleRegistry = await shippedRegistry();
  const record = await modules.whenLoaded(H0);
  h0 = cataloguePieces([{ name: H0, rails: record.rails.values() }]);
});

/** A clock that passes 4 ms at every reading: the budget ends after 100 readings, the same on every machine. */
function steppingClock(): { now: () => number } {
  let clock = 0;
  return { now: () => (clock += 4) };
}

const straight = (id: string, length: number): CataloguePiece => ({ id, moduleName: "m", railName: id, length, curvature: 0, entry: "c0", exit: "c1" });

describe("sum tables", () => {
  it("hold the fewest pieces for each sum and rebuild their list", () => {
    const table = new SumTable([230, 115], 3 / 16, 1000, 20);
    const [k] = table.lookup(460, 3, 1);
    expect(table.count(k!)).toBe(2);
    expect(table.pieces(k!)).toEqual([0, 0]);
    expect(table.lookup(345, 3, 3).map((e) => table.count(e))).toEqual([2, 3]);
    expect(table.lookup(10, 3, 3)).toEqual([]);
  });

  it.each([
    [11, 10],
    [17.6, 16],
    [3.3, 3],
  ])("find a sum of %s whose pieces' rounding moved it off its slot (entry %i)", (v, k) => {
    // Pieces of 1.1 count one quantum each, so n pieces sit at slot n with the sum 1.1 n.
    const table = new SumTable([1.1], 1, 20, 16);
    expect(table.largestCount).toBe(16);
    expect(table.lookup(v, 0.5, 1)).toEqual([k]);
  });
});

describe("closing a gap with pieces", () => {
  it("two straights 500 apart facing each other: two 250 straights with zero errors", () => {
    const [first] = solveGap([straight("s250", 250)], { x: 0, y: 0, angle: 0 }, { x: 500, y: 0, angle: 0 });
    expect(first!.pieces.map((p) => p.piece.id)).toEqual(["s250", "s250"]);
    expect([first!.positionError, first!.angleError]).toEqual([0, 0]);
  });

  it("a turn no curve can make within 0.02 rad has no solution", () => {
    expect(solveGap([straight("s250", 250)], { x: 0, y: 0, angle: 0 }, { x: 500, y: 100, angle: 0.5 })).toEqual([]);
  });

  it("closes a quarter circle of R1 with three 30° curves first", () => {
    const r = 360;
    const solutions = solveGap(h0, { x: 0, y: 0, angle: 0 }, { x: r, y: r, angle: Math.PI / 2 }, steppingClock());
    expect(solutions.length).toBeGreaterThan(0);
    expect(solutions[0]!.pieces.map((p) => p.piece.railName)).toEqual(["QH 2301 Curve R1 30°", "QH 2301 Curve R1 30°", "QH 2301 Curve R1 30°"]);
    expect(solutions.length).toBeLessThanOrEqual(8);
    expect(new Set(solutions.map((s) => s.signature)).size).toBe(solutions.length);
  });

  it("a right turn lays the curves reversed", () => {
    const r = 360;
    const [first] = solveGap(h0, { x: 0, y: 0, angle: 0 }, { x: r, y: -r, angle: -Math.PI / 2 }, steppingClock());
    expect(first!.pieces.every((p) => p.reversed)).toBe(true);
  });

  it("an S-shaped offset between parallel tracks is found within the budget", () => {
    const solutions = solveGap(h0, { x: 0, y: 0, angle: 0 }, { x: 800, y: 120, angle: 0 }, steppingClock());
    expect(solutions.length).toBeGreaterThan(0);
    expect(solutions[0]!.positionError).toBeLessThanOrEqual(3);
  });

  it("finds the three S-curves of two 30° curves between tracks 112.97 mm apart before the clock is first read", () => {
    // R1 + R3 make the same offset as R2 + R2 (360 + 483.2 = 2 x 421.6): three exact two-piece solutions from the
    // first arc combinations. A clock past the budget at its first check still answers them all, so a browser case
    // built on this gap does not depend on how fast the machine is.
    let readings = 0;
    const expired = { now: () => (readings++ === 0 ? 0 : Number.POSITIVE_INFINITY) };
    const offset = 2 * 421.6 * (1 - Math.cos(Math.PI / 6));
    const solutions = solveGap(h0, { x: 0, y: 0, angle: 0 }, { x: 421.6, y: offset, angle: 0 }, expired);
    expect(solutions.map((s) => s.pieces.map((p) => p.piece.railName.slice(8) + (p.reversed ? " reversed" : "")).join(" + "))).toEqual([
      "Curve R1 30° + Curve R3 30° reversed",
      "Curve R2 30° + Curve R2 30° reversed",
      "Curve R3 30° + Curve R1 30° reversed",
    ]);
    expect(solutions.every((s) => s.positionError < 1e-6 && s.angleError < 1e-9)).toBe(true);
  });

  it("stops at the time budget and answers what it has", () => {
    let clock = 0;
    const started = Date.now();
    solveGap(h0, { x: 0, y: 0, angle: 0 }, { x: 1234, y: 567, angle: 2 }, { now: () => (clock += 50) });
    expect(Date.now() - started).toBeLessThan(2000);
  });

  it("signatures join runs of equal curvature and direction", () => {
    const s = straight("s", 100);
    const c: CataloguePiece = { ...s, id: "c", curvature: 0.01, length: 50 };
    expect(pieceSignature([{ piece: s, reversed: false }, { piece: s, reversed: false }, { piece: c, reversed: true }])).toBe("0:200.00,0.01~:50.00");
  });
});
