// Outline loops of a facing group: shared edges cancel, T-junctions split the
// long edge so that it cancels too, touching and nested parts give a loop each.
import { describe, expect, it } from "vitest";
import { Vec2 } from "../../../platform/core/vec2";
import { signedArea } from "../../../track/geometry/polygon_set";
import { traceOutline, type Triangle2 } from "./plane_outline_trace";

const t = (...p: number[]): Triangle2 => [new Vec2(p[0], p[1]), new Vec2(p[2], p[3]), new Vec2(p[4], p[5])];
const square = (x: number, y: number, s: number): Triangle2[] => [t(x, y, x + s, y, x + s, y + s), t(x, y, x + s, y + s, x, y + s)];

describe("outline tracing of a facing group", () => {
  it.each([
    { name: "a square of two triangles", triangles: square(0, 0, 1), areas: [1] },
    // The right half split at the middle of the left triangle's long edge: no edge of the T stays in the outline.
    { name: "a square with a T-junction on its diagonal", triangles: [t(0, 0, 1, 1, 0, 1), t(0, 0, 1, 0, 0.5, 0.5), t(1, 0, 1, 1, 0.5, 0.5)], areas: [1] },
    { name: "two squares touching at a corner", triangles: [...square(0, 0, 1), ...square(1, 1, 1)], areas: [1, 1] },
    { name: "a frame around a hole", triangles: [t(0, 0, 3, 0, 2, 1), t(0, 0, 2, 1, 1, 1), t(3, 0, 3, 3, 2, 2), t(3, 0, 2, 2, 2, 1), t(3, 3, 0, 3, 1, 2), t(3, 3, 1, 2, 2, 2), t(0, 3, 0, 0, 1, 1), t(0, 3, 1, 1, 1, 2)], areas: [-1, 9] },
  ])("$name gives closed loops of areas $areas, the group on their left", ({ triangles, areas }) => {
    const traced = traceOutline(triangles);
    expect(traced.ok).toBe(true);
    if (!traced.ok) return;
    expect(traced.loops.map((loop) => Math.round(signedArea(loop) * 1e9) / 1e9).sort((x, y) => x - y)).toEqual(areas);
    // Collinear points (the T's foot, the diagonal's middle) are cleaned away: squares keep their four corners.
    for (const loop of traced.loops) expect(loop.length).toBe(4);
  });
});
