import { describe, expect, it } from "vitest";
import { Vec3 } from "../../platform/core/vec3";
import { Ray } from "../../platform/core/geometry3";
import { ParametricTerrain } from "./parametric_terrain";
import { applyBrush, brushWeight, findSeams, reconcileSeams, sculptBlock, shiftBlocks, type StrokeStep } from "./sculpting";
import { terrainRayHit } from "./terrain_ray";
import { blocksFor, mergeTerrains, shareCells, splitTerrain } from "./split_merge";

/** A flat block of the cells and size at a place, all heights `height`. */
function block(resX: number, resY: number, sizeX: number, sizeY: number, x = 0, y = 0, height = 100): ParametricTerrain {
  const terrain = new ParametricTerrain();
  terrain.parameters.set("resX", "i", resX);
  terrain.parameters.set("resY", "i", resY);
  terrain.parameters.set("sizeX", "f", sizeX);
  terrain.parameters.set("sizeY", "f", sizeY);
  terrain.position = new Vec3(x, y, 0);
  terrain.setHeights(new Float32Array((resX + 1) * (resY + 1)).fill(height));
  return terrain;
}

const step = (brush: StrokeStep["brush"], more: Partial<StrokeStep> = {}): StrokeStep => ({ brush, radius: 300, strength: 10, inverted: false, target: 0, ...more });

describe("terrain brushes", () => {
  it("weighs 1 at the centre, 0.324 at the radius and 0 beyond", () => {
    expect([brushWeight(0, 10), +brushWeight(10, 10).toFixed(3), brushWeight(10.01, 10)]).toEqual([1, 0.324, 0]);
  });

  const cases: [StrokeStep, number][] = [
    [step("raise"), 110],
    [step("raise", { inverted: true }), 90],
    [step("lower"), 90],
    [step("lower", { inverted: true }), 110],
    [step("lower", { strength: 500 }), 0],
    [step("flatten", { target: 0, strength: 10 }), 50],
    [step("smooth"), 100],
  ];
  it.each(cases)("%o moves the point under the centre to %d", (stroke, expected) => {
    const terrain = block(10, 10, 1000, 1000);
    applyBrush([sculptBlock(terrain)], new Vec3(500, 500, 100), stroke);
    expect(terrain.heightAt(500, 500)).toBeCloseTo(expected, 4);
    expect(terrain.heightAt(0, 0)).toBe(100);
  });

  it("smooths a spike towards its neighbours", () => {
    const terrain = block(10, 10, 1000, 1000);
    const values = terrain.heights().values.slice();
    values[5 * 11 + 5] = 1000;
    terrain.setHeights(values);
    applyBrush([sculptBlock(terrain)], new Vec3(500, 500, 0), step("smooth", { strength: 20, radius: 400 }));
    expect(terrain.heightAt(500, 500)).toBeLessThan(500);
  });

  it("shifts whole blocks, heights staying at least 0", () => {
    const terrain = block(2, 2, 100, 100, 0, 0, 5);
    shiftBlocks([terrain], -7);
    expect([...terrain.heights().values].every((h) => h === 0)).toBe(true);
  });
});

describe("terrain seams", () => {
  it("seams 64 and 32 cells along a shared edge with ratio 2, not 64 and 24", () => {
    const left = sculptBlock(block(64, 8, 6400, 800));
    expect(findSeams([left, sculptBlock(block(32, 8, 6400, 800, 0, 800))]).map((s) => [s.ratio, s.reversed])).toEqual([[2, false]]);
    expect(findSeams([left, sculptBlock(block(24, 8, 6400, 800, 0, 800))])).toEqual([]);
  });

  it("keeps a stroke over the seam joined: both blocks move and the finer edge follows the coarser", () => {
    const coarse = block(4, 4, 400, 400);
    const fine = block(8, 8, 400, 400, 400, 0);
    const blocks = [sculptBlock(coarse), sculptBlock(fine)];
    const seams = findSeams(blocks);
    expect(seams.map((s) => [s.ratio, s.coarser.block.terrain === coarse])).toEqual([[2, true]]);
    const changed = applyBrush(blocks, new Vec3(400, 200, 100), step("raise", { radius: 150 }));
    expect(changed.length).toBe(2);
    reconcileSeams(seams);
    for (const y of [0, 50, 100, 150, 200, 250, 300, 350, 400]) expect(fine.heightAt(0, y)).toBeCloseTo(coarse.heightAt(400, y), 4);
  });
});

describe("terrain ray test", () => {
  it("hits the surface from above, vertically and slanted, misses outside and over voids", () => {
    const terrain = block(10, 10, 1000, 1000);
    expect(terrainRayHit(terrain, new Ray(new Vec3(500, 500, 1000), new Vec3(0, 0, -1)))?.distance).toBeCloseTo(900, 6);
    const slanted = terrainRayHit(terrain, new Ray(new Vec3(-100, 500, 300), new Vec3(1, 0, -1)));
    expect(slanted?.distance).toBeCloseTo(200 * Math.SQRT2, 3);
    expect(slanted?.normal.z).toBeCloseTo(1, 6);
    expect(terrainRayHit(terrain, new Ray(new Vec3(2000, 500, 1000), new Vec3(0, 0, -1)))).toBeUndefined();
    terrain.setHeights(new Float32Array(121));
    expect(terrainRayHit(terrain, new Ray(new Vec3(500, 500, 1000), new Vec3(0, 0, -1)))).toBeUndefined();
  });
});

describe("terrain split and merge", () => {
  it("shares 63 cells out to blocks of 32 and 31, keeping each height at its place", () => {
    const wide = block(63, 4, 6300, 400, 1000, 2000);
    const values = wide.heights().values.map((_, n) => 10 + (n % 64));
    wide.setHeights(values);
    const parts = splitTerrain(wide, 2, 1);
    expect(parts.map((p) => [p.heights().resX, p.heights().resY, p.view().float("sizeX")])).toEqual([[32, 4, 3200], [31, 4, 3100]]);
    expect(parts.map((p) => [p.position.x, p.position.y])).toEqual([[1000, 2000], [4200, 2000]]);
    expect(parts[1]!.heights().values[0]).toBe(10 + 32);
    const merged = mergeTerrains(parts) as ParametricTerrain;
    expect([merged.heights().resX, merged.position.x, [...merged.heights().values]]).toEqual([63, 1000, [...values]]);
  });

  it("finds the block counts for the largest printed block", () => {
    expect(shareCells(10, 3)).toEqual([4, 3, 3]);
    expect(blocksFor(1000, 64, 1000 / 64, 300)).toBe(4);
    expect(blocksFor(1000, 3, 1000 / 3, 300)).toBe(3);
  });

  const refused: [string, () => ParametricTerrain[], string][] = [
    ["a gap", () => [block(4, 4, 400, 400), block(4, 4, 400, 400, 500, 0)], "gap"],
    ["an overlap", () => [block(4, 4, 400, 400), block(4, 4, 400, 400, 200, 0)], "overlap"],
    ["other cell sizes", () => [block(4, 4, 400, 400), block(2, 4, 400, 400, 400, 0)], "cell sizes"],
    ["an offset off the grid", () => [block(4, 4, 400, 400), block(4, 4, 400, 400, 450, 0)], "off the cell grid"],
  ];
  it.each(refused)("refuses to merge blocks with %s", (_name, made, reason) => {
    expect(mergeTerrains(made())).toContain(reason);
  });
});
