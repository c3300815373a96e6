// The plan outline: a cube is one closed square; a box standing on a larger
// box hides its foot; a box reaching over a larger one's edge hides part of
// that edge; a sphere is outlined by its equator.
import { describe, expect, it } from "vitest";
import { cube, joined, sphere } from "../../testing/engine_meshes";
import { planOutline, type PlanPolyline } from "./plan_outline";

describe("plan outline", () => {
  it("of a unit cube is one closed square", () => {
    const lines = planOutline(cube());
    expect(lines).toHaveLength(1);
    const line = lines[0]!;
    expect(line[0]).toEqual(line[line.length - 1]);
    expect(new Set(line.map((p) => `${p.x},${p.y}`))).toEqual(new Set(["0,0", "1,0", "1,1", "0,1"]));
  });

  it("of a box on a larger box: the large top's square and the small top's square, nothing of the small box's foot", () => {
    const lines = planOutline(joined(cube(4), cube(1, [1, 1, 4])));
    expect(lines).toHaveLength(2);
    const squares = lines.map((line) => new Set(line.map((p) => `${p.x},${p.y}`)));
    expect(squares).toContainEqual(new Set(["0,0", "4,0", "4,4", "0,4"]));
    expect(squares).toContainEqual(new Set(["1,1", "2,1", "2,2", "1,2"]));
  });

  it("of a box reaching over a larger one's edge: the larger top's edge loses the stretch the smaller top covers", () => {
    // The small top (z = 5) covers the large top's x = 4 edge (z = 4) for y in [1, 3].
    const lines = planOutline(joined(cube(4), cube(2, [3, 1, 3])));
    const covers = (line: PlanPolyline) => line.some((p, i) => i > 0 && p.x === 4 && line[i - 1]!.x === 4 && Math.min(p.y, line[i - 1]!.y) < 2 && Math.max(p.y, line[i - 1]!.y) > 2);
    expect(lines.some(covers)).toBe(false);
    const ends = lines.flatMap((line) => [line[0]!, line[line.length - 1]!]);
    for (const y of [1, 3]) expect(ends.some((p) => p.x === 4 && Math.abs(p.y - y) < 1e-6)).toBe(true);
  });

  it.each([
    { rings: 24, name: "on its equator" },
    // With an odd ring count the equator falls inside a band of triangles seen edge-on.
    { rings: 25, name: "inside a band seen edge-on" },
  ])("of a sphere whose equator lies $name is its equator circle alone (no crease over 15 degrees)", ({ rings }) => {
    const lines = planOutline(sphere(rings, 32));
    expect(lines).toHaveLength(1);
    const radii = lines[0]!.map((p) => Math.hypot(p.x, p.y));
    expect(Math.min(...radii)).toBeGreaterThan(0.99);
  });
});
