import { describe, expect, it } from "vitest";
import { mulberry32 } from "../../platform/core/mulberry32";
import { WeldGrid } from "./weld_grid";

describe("WeldGrid.find", () => {
  // Vertices anywhere in a few cells (edge 2t); each point up to a fifth of t nearer than t to one of them in a random direction, so
  // it often reaches across a face, an edge or a corner of its cell, where the probe of a neighbour is skipped or
  // not; far from the origin the scaled coordinates round.
  it.each([
    [0.01, 0],
    [1e-6, 1e6],
    [0.5, -3e4],
  ])("finds a vertex strictly within t whenever one exists (t %s, offset %s)", (t, offset) => {
    const next = mulberry32(7);
    const positions: number[] = [];
    for (let v = 0; v < 300; v++) positions.push(offset + 12 * t * next(), offset + 12 * t * next(), offset + 12 * t * next());
    const grid = new WeldGrid(t, positions, 300);
    for (let v = 0; v < 300; v++) grid.insert(v, positions[3 * v]!, positions[3 * v + 1]!, positions[3 * v + 2]!);
    let hits = 0;
    for (let i = 0; i < 3000; i++) {
      const v = Math.floor(next() * 300);
      const d = [next() - 0.5, next() - 0.5, next() - 0.5];
      const r = (t * (1 - 0.2 * next() ** 2)) / Math.hypot(d[0]!, d[1]!, d[2]!);
      const x = positions[3 * v]! + r * d[0]!, y = positions[3 * v + 1]! + r * d[1]!, z = positions[3 * v + 2]! + r * d[2]!;
      const within = (u: number) => (x - positions[3 * u]!) ** 2 + (y - positions[3 * u + 1]!) ** 2 + (z - positions[3 * u + 2]!) ** 2 < t * t;
      const found = grid.find(x, y, z);
      const any = Array.from({ length: 300 }, (_, u) => u).some(within);
      expect([found >= 0, found < 0 || within(found)]).toEqual([any, true]);
      if (any) hits++;
    }
    expect(hits).toBeGreaterThan(1000);
  });
});
