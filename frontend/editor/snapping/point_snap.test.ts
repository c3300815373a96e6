import { describe, expect, it } from "vitest";
import { Ray } from "../../platform/core/geometry3";
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import type { PlanElement } from "../../document/elements/plan_element";
import { ElementKinds } from "../core/element_kinds";
import { testBox, TestBoxKind } from "../testing/box_kind";
import { gridPoint, snapCandidateSearch } from "./point_snap";
import { DEFAULT_SNAP_SETTINGS, type GuidelineLine, type SnapEnvironment, type SnapSettings } from "./snap_environment";

/** A 2-D view of one pixel per unit, centred on the origin. */
function environment(elements: PlanElement[], options: { settings?: Partial<SnapSettings>; guidelines?: GuidelineLine[]; grid?: Vec2; at?: Vec3 } = {}): SnapEnvironment {
  const settings = { ...DEFAULT_SNAP_SETTINGS, ...options.settings };
  const at = options.at ?? new Vec3();
  return {
    settings,
    kinds: new ElementKinds().register(new TestBoxKind()),
    levelElements: () => elements,
    isVisible: () => true,
    guidelines: options.guidelines ?? [],
    gridSpacing: options.grid ?? new Vec2(10, 10),
    ray: new Ray(new Vec3(at.x, at.y, 1000), new Vec3(0, 0, -1)),
    screenPoint: new Vec2(at.x, at.y),
    worldToScreen: (p) => new Vec2(p.x, p.y),
    maxPixels: settings.snapDistance,
    unitsPerPixel: 1,
  };
}

/** A box whose top corners are special points; the corner (x, y) is at height 0. */
const corner = (id: string, x: number, y: number) => testBox({ id, at: new Vec3(x, y, -1), size: new Vec3(1000, 1000, 1) });

describe("the point snap", () => {
  it.each([
    ["the grid point when nothing else is near", [], new Vec3(12, 17, 0), { hint: "grid", at: new Vec3(10, 20, 0) }],
    ["a special point at the same distance as the grid point wins (priority 0 before 3)", [corner("a", 14, 20)], new Vec3(12, 20, 0), { hint: "bb-corner", at: new Vec3(14, 20, 0) }],
    ["a nearer special point wins", [corner("a", 12.5, 17)], new Vec3(12, 17, 0), { hint: "bb-corner", at: new Vec3(12.5, 17, 0) }],
    ["the nearer grid point wins over a farther special point", [corner("a", 40, 17)], new Vec3(12, 17, 0), { hint: "grid", at: new Vec3(10, 20, 0) }],
  ])("%s", (_name, elements, point, expected) => {
    const env = environment(elements, { at: point });
    const target = snapCandidateSearch(env, point, new Set());
    expect({ hint: target?.hint, at: target?.position }).toEqual({ hint: expected.hint, at: expected.at });
  });

  it.each([
    [100, 100, true],
    [100, 101, false],
    [20, 21, false],
  ])("with a snap distance of %i pixels a target %i pixels away is taken: %s", (distance, away, taken) => {
    const env = environment([corner("a", away, 0)], { settings: { snapDistance: distance, grid: false } });
    expect(snapCandidateSearch(env, new Vec3(), new Set())?.hint).toBe(taken ? "bb-corner" : undefined);
  });

  it("excluded elements offer nothing, and without special points only the grid is left", () => {
    const env = environment([corner("a", 3, 0)], { settings: { poi: false } });
    expect(snapCandidateSearch(env, new Vec3(1, 1, 0), new Set())?.hint).toBe("grid");
    const all = environment([corner("a", 3, 0)], { settings: { grid: false } });
    expect(snapCandidateSearch(all, new Vec3(1, 1, 0), new Set(["a"]))).toBeUndefined();
  });

  it("a guideline within the snap distance replaces one coordinate, with priority 2 before the grid", () => {
    const guidelines = [
      { horizontal: true, offset: 31 },
      { horizontal: false, offset: 500 },
    ];
    const env = environment([], { guidelines, settings: { snapDistance: 20 } });
    const target = snapCandidateSearch(env, new Vec3(4, 36, 0), new Set());
    expect([target?.hint, target?.position]).toEqual(["guideline", new Vec3(4, 31, 0)]);
    const gridWins = snapCandidateSearch(env, new Vec3(9, 39, 0), new Set());
    expect(gridWins?.hint).toBe("grid");
  });

  it("without a world point the candidate nearest on screen is taken within the snap distance", () => {
    const env = environment([corner("a", 30, 0), corner("b", 60, 0)], { at: new Vec3(50, 0, 0) });
    expect(snapCandidateSearch(env, undefined, new Set())?.position).toEqual(new Vec3(60, 0, 0));
    const far = environment([corner("a", 300, 0)], { at: new Vec3(50, 0, 0) });
    expect(snapCandidateSearch(far, undefined, new Set())).toBeUndefined();
  });

  it("rounds to the grid in x and y and keeps z", () => {
    expect(gridPoint(new Vec3(14.9, -15.1, 7), new Vec2(10, 5))).toEqual(new Vec3(10, -15, 7));
  });
});
