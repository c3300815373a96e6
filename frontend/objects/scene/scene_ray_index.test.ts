import { describe, expect, it } from "vitest";
import { Ray } from "../../platform/core/geometry3";
import { Vec3 } from "../../platform/core/vec3";
import { Pose } from "../../platform/core/pose";
import { createElementContext } from "../../document/elements/element_context";
import { PathElement } from "../../document/drawing/path_element";
import type { PlanElement } from "../../document/elements/plan_element";
import { currentPlanProbeProvider, installPlanProbeProvider, type PlanProbe } from "../../editor/core/page_providers";
import { EditorDriver } from "../../editor/testing/editor_driver";
import { Material } from "../../render/materials/material";
import { boxFromRanges } from "../builders/box_forms";
import { ParametricObject } from "../framework/parametric_object";
import type { ParametricType } from "../framework/parametric_type";
import { installSceneRayIndex } from "./install_scene_ray_index";
import { SceneRayIndex } from "./scene_ray_index";

const water = new Material({ r: 0.1, g: 0.3, b: 0.6, a: 1 }, undefined, 0, 0.1, 0, "water");

/** A solid block 1000 x 1000 x 1000 standing on its position; a water block when asked. */
function block(id: string, at: Vec3, options: { water?: boolean } = {}): ParametricObject {
  const type: ParametricType = {
    typeName: "TestBlock",
    kinds: [{ id: "block", label: "Block", declarations: [] }],
    solid: true,
    buildParts: () => [boxFromRanges(0, 1000, 0, 1000, 0, 1000, options.water ? water : undefined)],
  };
  const element = new ParametricObject(type);
  element.id = id;
  element.context = createElementContext({ scale: 1 });
  element.setPoseParts(new Pose(at));
  return element;
}

function filledSquare(id: string, z: number): PathElement {
  const path = new PathElement();
  path.id = id;
  path.setPathData("M0 0 L5000 0 L5000 5000 L0 5000 Z");
  path.fillColor = { r: 0.5, g: 0.8, b: 0.5, a: 1 };
  path.setPoseParts(new Pose(new Vec3(-2000, -2000, z)));
  return path;
}

describe("SceneRayIndex", () => {
  const row = [block("a", new Vec3(0, 0, 0)), block("b", new Vec3(3000, 0, 0)), block("c", new Vec3(6000, 0, 0))];

  it("answers the nearest hit along the ray with its normal facing the ray", () => {
    const index = new SceneRayIndex(() => row);
    const fromRight = index.cast(new Vec3(10000, 500, 500), new Vec3(-1, 0, 0))!;
    expect([fromRight.element.id, fromRight.distance, fromRight.normal.x]).toEqual(["c", 3000, 1]);
    const fromLeft = index.cast(new Vec3(-500, 500, 500), new Vec3(2, 0, 0))!;
    expect([fromLeft.element.id, fromLeft.distance, fromLeft.normal.x, fromLeft.water]).toEqual(["a", 500, -1, false]);
    expect(index.cast(new Vec3(10000, 500, 500), new Vec3(-1, 0, 0), 2000)).toBeUndefined();
    expect(index.cast(new Vec3(10000, 500, 5000), new Vec3(-1, 0, 0))).toBeUndefined();
  });

  it("finds the ground below a point, with the water flag, and 0 over nothing", () => {
    const lake = block("lake", new Vec3(0, 3000, -1000), { water: true });
    const index = new SceneRayIndex(() => [...row, lake, filledSquare("field", -500)]);
    expect(index.groundBelow(new Vec3(3500, 500, 4000))).toEqual({ height: 1000, water: false });
    expect(index.groundBelow(new Vec3(500, 3500, 4000))).toEqual({ height: 0, water: true });
    expect(index.groundBelow(new Vec3(2500, 2500, 4000))).toEqual({ height: -500, water: false });
    expect(index.groundBelow(new Vec3(50000, 0, 4000))).toEqual({ height: 0, water: false });
    expect(index.groundHeight(3500, 500)).toBe(1000);
    // What dragged elements stand on: the same heights, and none over nothing (they keep their height there).
    expect([index.heightAt(3500, 500), index.heightAt(2500, 2500), index.heightAt(50000, 0)]).toEqual([1000, -500, undefined]);
    expect(index.groundHeight(50000, 0)).toBe(0);
  });

  it("leaves out the given elements in the filtered index and holds children at any depth", () => {
    const parent = block("parent", new Vec3(0, 0, 0));
    const child = block("child", new Vec3(0, 0, 1000));
    parent.children = [child];
    child.parent = parent;
    const index = new SceneRayIndex((): PlanElement[] => [parent]);
    expect(index.groundBelow(new Vec3(500, 500, 5000)).height).toBe(2000);
    expect(index.without(new Set([parent])).groundBelow(new Vec3(500, 500, 5000)).height).toBe(0);
    expect(index.without(new Set<PlanElement>([child])).cast(new Vec3(500, 500, 5000), new Vec3(0, 0, -1))!.element.id).toBe("parent");
  });

  it("bounds turned and tilted elements, top-level and nested, as their world meshes lie", () => {
    // Turned a quarter about z: the block spans x 4000..5000, y 0..1000.
    const turned = block("turned", new Vec3(5000, 0, 0));
    turned.setPoseParts(new Pose(new Vec3(5000, 0, 0), new Vec3(0, 1, 0)));
    // Tilted on its side (up along -y) inside the turned one, 3000 up.
    const tilted = block("tilted", new Vec3(0, 0, 3000));
    tilted.setPoseParts(new Pose(new Vec3(0, 0, 3000), new Vec3(1, 0, 0), new Vec3(0, -1, 0)));
    turned.children = [tilted];
    tilted.parent = turned;
    const index = new SceneRayIndex((): PlanElement[] => [turned]);
    const world = (e: ParametricObject) => e.mesh().transformed(e.worldTransform(true)).bounds();
    const expected = world(turned).clone().addBox(world(tilted));
    const bounds = index.bounds();
    for (const [got, want] of [[bounds.lower, expected.lower], [bounds.upper, expected.upper]] as const) {
      expect([got.x, got.y, got.z].map((v) => v + 0)).toEqual([want.x, want.y, want.z].map((v) => v + 0));
    }
    // The tilted one lies at x 5000..6000, y 0..1000, z 3000..4000.
    expect([4500, 5500, 6500].map((x) => index.groundBelow(new Vec3(x, 500, 10000)).height)).toEqual([1000, 4000, 0]);
  });

  it("uses a triangle hierarchy for large meshes and agrees with testing every triangle", () => {
    const type: ParametricType = {
      typeName: "TestSlabs",
      kinds: [{ id: "slabs", label: "Slabs", declarations: [] }],
      solid: true,
      buildParts: () => Array.from({ length: 40 }, (_, i) => boxFromRanges(i * 200, i * 200 + 100, 0, 100, 0, 100 + i)),
    };
    const slabs = new ParametricObject(type);
    slabs.id = "slabs";
    slabs.context = createElementContext({ scale: 1 });
    const index = new SceneRayIndex(() => [slabs]);
    for (let i = 0; i < 40; i++) expect(index.groundBelow(new Vec3(i * 200 + 50, 50, 1000)).height).toBeCloseTo(100 + i, 9);
    const ray = new Ray(new Vec3(-100, 50, 50), new Vec3(1, 0, 0));
    expect(index.rayCast(ray, Infinity)?.distance).toBe(100);
  });

  it("is dropped on every model change and registered as the plan probe while the editor lives", () => {
    const before: PlanProbe = { rayCast: () => undefined, bounds: () => row[0]!.mesh().bounds(), groundHeight: () => -7 };
    const removeBefore = installPlanProbeProvider(() => before);
    const driver = new EditorDriver();
    const index = installSceneRayIndex(driver.editor);
    expect(currentPlanProbeProvider()?.()).toBe(index);
    expect(index.groundBelow(new Vec3(500, 500, 5000)).height).toBe(0);
    driver.editor.addElements(undefined, [block("new", new Vec3(0, 0, 0))]);
    expect(index.groundBelow(new Vec3(500, 500, 5000)).height).toBe(1000);
    driver.editor.destroy();
    expect(currentPlanProbeProvider()?.()).toBe(before);
    removeBefore();
  });
});
