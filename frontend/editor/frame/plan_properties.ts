// File > "Plan Properties…": the view, location and environment records are
// written into a copy of the plan's properties, the dialog edits it, and OK
// puts the copy in place as one step of the plan's history; the frame then
// reads the plan back (scale, background, view) and the plan's scale becomes
// the default scale of new plans.
import type { Properties } from "../../document/plan/properties";
import type { SettingsRegistry } from "../../platform/settings/settings_registry";
import type { ApplicationFrame } from "./application_frame";
import { planPropertyValues, showPlanPropertiesDialog, writePlanPropertyValues } from "./plan_properties_dialog";
import { storeDefaultPlanScale } from "./plan_setup";

/** Opens the dialog over the frame's plan; answers whether OK changed the plan. */
export async function editPlanProperties(frame: ApplicationFrame, settings: SettingsRegistry, saveSettings: () => void): Promise<boolean> {
  const { model } = frame.editor;
  const copy = model.properties().clone() as Properties;
  frame.environment.writePlan(copy, frame.editor.viewSettings(), copy.annotationScale());
  const values = await showPlanPropertiesDialog(planPropertyValues(copy, frame.planSettings), frame.planSettings, { settings, saveSettings });
  if (values === undefined) return false;
  writePlanPropertyValues(copy, values, frame.planSettings);
  model.inChangeGroup(() => model.replace(copy.id, copy));
  frame.editor.applyViewSettings(frame.environment.readPlan(copy));
  storeDefaultPlanScale(model, settings, saveSettings);
  return true;
}
