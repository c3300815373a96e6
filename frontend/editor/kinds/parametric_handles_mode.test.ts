import { describe, expect, it } from "vitest";
import { Vec3 } from "../../platform/core/vec3";
import { ParametricObject } from "../../objects/framework/parametric_object";
import { CHIMNEY } from "../../objects/types/chimney";
import { gripAxes, parameterGrips } from "./parametric_handles_mode";

const steps = { press: () => {}, moved: () => {}, release: () => {} };

describe("the grips of a parametric element", () => {
  it.each([
    ["3d", [new Vec3(0, 0, 1)], 1],
    ["2d", [new Vec3(0, 0, 1)], 0],
    ["2d", [new Vec3(1, 0, 0), new Vec3(0, 0, 1)], 1],
    ["2d", [new Vec3(1, 0, 1).normalize()], 1],
  ] as const)("in the %s view a handle on %j moves along %d of its axes", (view, axes, count) => {
    expect(gripAxes(axes, view)).toHaveLength(count);
  });

  it("in the plan view a chimney offers its width and depth handles, not its height handle, which could not move there", () => {
    const chimney = new ParametricObject(CHIMNEY);
    expect(parameterGrips(chimney, steps, "3d")).toHaveLength(3);
    const plan = parameterGrips(chimney, steps, "2d");
    expect(plan.map((grip) => [grip.position().x, grip.position().y])).toEqual([
      [900, 300],
      [450, 600],
    ]);
  });
});
