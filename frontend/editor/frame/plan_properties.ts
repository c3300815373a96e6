// File > "Plan Properties…": the view, location and environment records are
// written into a copy of the plan's properties, the dialog edits it, and OK
// puts the copy in place as one step of the plan's history; the frame then
// reads the plan back (scale, background, view) and the plan's scale becomes
// the default scale of new plans. `editPropertiesOf` makes other edits the
// same way (the scale alone, the texts publishing stores).
import type { Properties } from "../../document/plan/properties";
import type { SettingsRegistry } from "../../platform/settings/settings_registry";
import type { ApplicationFrame } from "./application_frame";
import { planPropertyValues, showPlanPropertiesDialog, writePlanPropertyValues } from "./plan_properties_dialog";
import { storeDefaultPlanScale } from "./plan_setup";

/** A copy of the plan's properties holding the frame's view, location and environment records. */
function propertiesWithViewRecords(frame: ApplicationFrame): Properties {
  const copy = frame.editor.model.properties().clone() as Properties;
  frame.environment.writePlan(copy, frame.editor.viewSettings(), copy.annotationScale());
  return copy;
}

/** Puts the edited copy in place as one step of the plan's history and reads the plan back from it. */
function replaceProperties(frame: ApplicationFrame, copy: Properties): void {
  const { model } = frame.editor;
  model.inChangeGroup(() => model.replace(copy.id, copy));
  frame.editor.applyViewSettings(frame.environment.readPlan(copy));
}

/** Opens the dialog over the frame's plan; answers whether OK changed the plan. */
export async function editPlanProperties(frame: ApplicationFrame, settings: SettingsRegistry, saveSettings: () => void): Promise<boolean> {
  const copy = propertiesWithViewRecords(frame);
  const values = await showPlanPropertiesDialog(planPropertyValues(copy, frame.planSettings), frame.planSettings, { settings, saveSettings });
  if (values === undefined) return false;
  writePlanPropertyValues(copy, values, frame.planSettings);
  replaceProperties(frame, copy);
  storeDefaultPlanScale(frame.editor.model, settings, saveSettings);
  return true;
}

/** Edits a copy of the plan's properties (with the view records written) and puts it in place as one step of the plan's history. */
export function editPropertiesOf(frame: ApplicationFrame, edit: (copy: Properties) => void): void {
  const copy = propertiesWithViewRecords(frame);
  edit(copy);
  replaceProperties(frame, copy);
}

/** Sets the plan's scale (N of 1:N) as one step of its history; the default scale of new plans stays. */
export function changePlanScale(frame: ApplicationFrame, scale: number): void {
  editPropertiesOf(frame, (copy) => copy.set("scale", "f", scale));
}
