import { describe, expect, it } from "vitest";
import { EditorDriver } from "../../editor/testing/editor_driver";
import { ElementKinds } from "../../editor/core/element_kinds";
import { registerParametricKinds } from "../../editor/kinds/parametric_kind";
import { installParametricAnimation } from "../framework/parametric_animation";
import type { ParametricType } from "../framework/parametric_type";
import { typedElement } from "../types/testing/typed_element";
import { CAROUSEL } from "./carousel";
import { CLOCK } from "./clock";
import { QUADRUPED } from "./quadruped";
import { WATER_TREATMENT_BASIN } from "./water_treatment_basin";
import { WIND_TURBINE } from "./wind_turbine";

/** A plan editor on a manual clock with the parametric kinds and the animations, showing the elements of the types; its drawn frames are counted. */
function animatedPlan(types: readonly ParametricType[]) {
  const kinds = new ElementKinds();
  const driver = new EditorDriver({ kinds });
  registerParametricKinds(kinds, undefined, () => (driver.editor.kind === "2d" ? "2d" : "3d"));
  const afterDraw: (() => void)[] = [];
  let frames = 0;
  driver.editor.overlayPainters.push(() => {
    frames++;
    for (const after of afterDraw) after();
  });
  installParametricAnimation(driver.editor, { refresh: () => undefined, holds: () => false }, afterDraw, () => Date.UTC(2026, 0, 1, 12));
  const elements = types.map((type, i) => {
    const element = typedElement(type);
    element.id = `${type.typeName}${i}`;
    return element;
  });
  driver.model.add(elements);
  return {
    driver,
    elements,
    /** Asks for a frame, then runs the frames asked for, 16 ms apart, up to the count; answers how many were drawn. */
    run(count: number): number {
      const start = frames;
      driver.editor.requestRedraw();
      for (let i = 0; i < count; i++) {
        driver.clock.advance(16);
        driver.clock.runFrames(1);
      }
      return frames - start;
    },
  };
}

describe("animations in the plan view", () => {
  it("a walking figure, a turning turbine, a ticking clock and a basin's rake ask for no frames in the plan view and keep their plan drawing; in 3-D they move every frame", () => {
    const plan = animatedPlan([QUADRUPED, WIND_TURBINE, CLOCK, WATER_TREATMENT_BASIN]);
    plan.elements[3]!.parameters.set("addRake", "b", true);
    plan.driver.editor.setViewKind("2d");
    plan.run(3);
    const drawings = plan.elements.map((element) => element.caches.drawing2d);
    expect(drawings.every((drawing) => drawing !== undefined)).toBe(true);
    const rebuilds = plan.driver.editor.sceneBuilder.fullRebuilds;
    // The first frame still steps them; none asks for another.
    expect(plan.run(20)).toBeLessThanOrEqual(1);
    expect(plan.driver.editor.sceneBuilder.fullRebuilds).toBe(rebuilds);
    expect(plan.elements.map((element) => element.caches.drawing2d)).toEqual(drawings);
    plan.driver.editor.setViewKind("3d_quarn");
    plan.run(1);
    const figure = plan.elements[0]!.caches.drawing2d;
    expect(plan.run(20)).toBeGreaterThanOrEqual(20);
    // The editor's drawing cache holds the 3-D drawing now: the figure's is made anew as it walks.
    expect(plan.elements[0]!.caches.drawing2d).not.toBe(figure);
  });

  it("a turning carousel keeps the plan view drawing, the figure beside it keeping its plan drawing", () => {
    const plan = animatedPlan([CAROUSEL, QUADRUPED]);
    plan.driver.editor.setViewKind("2d");
    plan.run(3);
    const [carousel, figure] = [plan.elements[0]!.caches.drawing2d, plan.elements[1]!.caches.drawing2d];
    expect(plan.run(20)).toBeGreaterThanOrEqual(20);
    expect(plan.elements[1]!.caches.drawing2d).toBe(figure);
    expect(plan.elements[0]!.caches.drawing2d).not.toBe(carousel);
  });
});
