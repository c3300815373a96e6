// The default plan scale: confirming the plan properties stores the plan's
// scale as "defaultPlanScale" within its bounds; a plan without a scale
// changes nothing. The open plan keeps its own scale either way.
import { describe, expect, it } from "vitest";
import { PlanModel } from "../../document/plan/plan_model";
import { SettingsRegistry } from "../../platform/settings/settings_registry";
import { DEFAULT_PLAN_SCALE, registerFrameSettings } from "./frame_settings";
import { storeDefaultPlanScale } from "./plan_setup";

function planWithScale(scale: number | undefined): PlanModel {
  const model = new PlanModel();
  if (scale !== undefined) model.properties().set("scale", "f", scale);
  return model;
}

describe("storing the default plan scale", () => {
  it.each([
    ["an H0 plan's 87", 87, false, 87],
    ["an N plan's 160", 160, true, 160],
    ["a scale above the bounds as 1000", 5000, true, 1000],
    ["a plan without properties as nothing", undefined, false, 87],
  ] as const)("stores %s", (_, scale, changed, stored) => {
    const settings = new SettingsRegistry();
    registerFrameSettings(settings);
    let saved = 0;
    const model = planWithScale(scale);
    expect(storeDefaultPlanScale(model, settings, () => saved++)).toBe(changed);
    expect([settings.getFloat(DEFAULT_PLAN_SCALE), saved]).toEqual([stored, changed ? 1 : 0]);
    if (scale !== undefined) expect(model.existingProperties()?.scale()).toBe(scale);
  });
});
