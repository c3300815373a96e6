// The self-intersection resolution, alone and as the closing repair's last step.
import { describe, expect, it } from "vitest";
import { cube, joined } from "../../testing/engine_meshes";
import { analyse } from "../analysis";
import { closingRepair } from "../closing_repair";
import { WeldedMesh } from "../welded_mesh";
import { resolveSelfIntersections } from "./self_intersection";

describe("self-intersection resolution", () => {
  it("resolves two overlapping cubes given as one mesh to their union, which the closing repair returns as solid", () => {
    const tangled = joined(cube(), cube(1, [0.5, 0.25, 0.25]));
    const resolved = resolveSelfIntersections(tangled);
    const report = analyse(WeldedMesh.fromMesh(resolved), true);
    expect([report.watertightClass, report.selfIntersectionCount, report.componentCount]).toEqual(["manifold-watertight", 0, 1]);
    expect(report.volume).toBeCloseTo(2 - 0.5 * 0.75 * 0.75, 9);
    const closed = closingRepair(tangled)!;
    expect(analyse(WeldedMesh.fromMesh(closed), true).volume).toBeCloseTo(2 - 0.5 * 0.75 * 0.75, 9);
  });

  it("answers a mesh that does not cross itself unchanged", () => {
    const clean = joined(cube(), cube(1, [3, 0, 0]));
    expect(resolveSelfIntersections(clean)).toBe(clean);
  });
});
