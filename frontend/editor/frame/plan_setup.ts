// Setting a plan up in the frame: a new plan gets the default plan scale; a
// loaded plan keeps the scale it was saved with. Both read their view
// records; a loaded plan taller than 100 mm opens in the 3-D view framed on
// it, else in 2-D. Both hand the plan settings' values to the editor. Before
// saving, the view records are written back. A plan scale confirmed in the
// plan properties becomes the default of new plans.
import type { SettingsRegistry } from "../../platform/settings/settings_registry";
import type { PlanModel } from "../../document/plan/plan_model";
import type { Properties } from "../../document/plan/properties";
import type { ApplicationFrame } from "./application_frame";
import { DEFAULT_PLAN_SCALE } from "./frame_settings";

export const TALL_PLAN_MM = 100;

/** A new (empty) plan: layer "0" as a read plan has it, the scale from "defaultPlanScale", the view records, the 2-D view fitted. */
export function setUpNewPlan(frame: ApplicationFrame, model: PlanModel, settings: SettingsRegistry): void {
  frame.editor.layers?.ensureLayers([]);
  const properties = giveNewPlanDefaultScale(model, settings);
  frame.planSettingValues.handOver();
  frame.resetFraming();
  const view = frame.environment.readPlan(properties);
  frame.editor.applyViewSettings(view);
  frame.setView("2d");
  frame.editor.fitView();
  frame.offerRiding();
}

/**
 * Stores "defaultPlanScale" as the new plan's scale and makes that the base
 * state of its history, saved: undoing back to the base then keeps the scale
 * (written outside the history it would fall back to 1 and redraw every
 * scaled object at prototype size).
 */
export function giveNewPlanDefaultScale(model: PlanModel, settings: SettingsRegistry): Properties {
  const properties = model.properties();
  properties.set("scale", "f", settings.getFloat(DEFAULT_PLAN_SCALE));
  model.resetHistory(true);
  model.markSaved();
  return properties;
}

/** A loaded plan: its own scale and view records, its libraries active, 3-D when it is taller than 100 mm. */
export function setUpLoadedPlan(frame: ApplicationFrame, model: PlanModel): void {
  frame.resetFraming();
  const properties = model.existingProperties();
  frame.planSettingValues.handOver();
  if (properties !== undefined) frame.editor.applyViewSettings(frame.environment.readPlan(properties));
  frame.editor.reloadGuidelines();
  frame.editor.readGrid();
  frame.activateUsedLibraries();
  const bounds = frame.editor.sceneBounds(false);
  const tall = !bounds.isEmpty() && bounds.size().z > TALL_PLAN_MM;
  frame.setView(tall ? "3d_quarn" : "2d", tall);
  if (!tall) frame.editor.fitView();
  // The riding buttons follow what the plan holds (its cameras), not only the selection.
  frame.offerRiding();
}

/**
 * "Plan Properties…" confirmed: the plan's scale becomes "defaultPlanScale"
 * (kept within its bounds), the scale of plans created from now on. The open
 * plan and plans loaded later keep their own scale. Answers whether the
 * setting changed.
 */
export function storeDefaultPlanScale(model: PlanModel, settings: SettingsRegistry, save?: () => void): boolean {
  const scale = model.existingProperties()?.scale();
  if (scale === undefined || !Number.isFinite(scale) || scale <= 0) return false;
  const before = settings.getFloat(DEFAULT_PLAN_SCALE);
  settings.setFloat(DEFAULT_PLAN_SCALE, scale);
  if (settings.getFloat(DEFAULT_PLAN_SCALE) === before) return false;
  save?.();
  return true;
}

/**
 * Writes the view, location and environment records into the plan's
 * properties before it is written. A plan read without properties is written
 * as it was read: creating them here would be an edit of its own.
 */
export function writeViewRecords(frame: ApplicationFrame, model: PlanModel): void {
  const properties = model.existingProperties();
  if (properties === undefined) return;
  frame.environment.writePlan(properties, frame.editor.viewSettings(), properties.annotationScale());
}
