// The settings of the application frame: the quick-pick bar, the module
// dialog at start, the stored panel states, the default plan scale and the
// example-plans folder, and the parallel track tool's last spacing.
import type { SettingsRegistry } from "../../platform/settings/settings_registry";

export const SHOW_QUICK_PICK = "showQuickPickBar";
export const QUICK_PICK_VERTICAL_SCROLL = "quickPickBarVerticalScroll";
export const QUICK_PICK_DRAG_SCROLL = "quickPickBarDragScroll";
export const OPEN_MODULE_DIALOG_AT_START = "openModuleDialogAtStart";
export const LEFT_TOOLBAR_STATE = "leftToolbarState";
export const RIGHT_TOOLBAR_VISIBLE = "rightToolbarVisible";
export const DEFAULT_PLAN_SCALE = "defaultPlanScale";
export const EXAMPLE_PLANS_FOLDER = "examplePlansFolder";
/** The spacing the parallel track tool starts with (0: the catalogue's). */
export const PARALLEL_TRACK_SPACING = "quarn.parallelTrackSpacing";
export const SHOW_DISCONTINUED = "show-discontinued-elements";

export function registerFrameSettings(registry: SettingsRegistry): void {
  registry.registerGroup({
    id: "appearance",
    title: "Appearance & Workspace",
    children: [{ id: "quick-pick", title: "Quick-pick bar", description: "Settings for the Quarn quick-pick bar" }],
  });
  registry.registerBoolean(SHOW_QUICK_PICK, "quick-pick", "Display the quick pick bar", "Displays the quick pick bar for dragging rails into the plan.", true);
  registry.registerBoolean(
    QUICK_PICK_VERTICAL_SCROLL,
    "quick-pick",
    "Enable vertical scroll for quick pick bar",
    "Allows scrolling the quick pick bar with the vertical scroll action (for mouse wheels).",
    true,
  );
  registry.registerBoolean(QUICK_PICK_DRAG_SCROLL, "quick-pick", "Enable drag scroll for quick pick bar", "Enables horizontal click drag scrolling for the quick pick bar.", false);
  registry.registerBoolean(OPEN_MODULE_DIALOG_AT_START, "general", "Open module selection dialog on new plan.", "Opens the module selection dialog when a new plan is created.", true);
  registry.registerInteger(LEFT_TOOLBAR_STATE, "appearance", "Left toolbar", "", 2, 0, 2).hidden();
  registry.registerBoolean(RIGHT_TOOLBAR_VISIBLE, "appearance", "Object panel", "", true).hidden();
  registry.registerFloat(DEFAULT_PLAN_SCALE, "editor", "Default plan scale", "", 87, 1, 1000).hidden();
  registry.registerFloat(PARALLEL_TRACK_SPACING, "editor", "Parallel track spacing", "The spacing the parallel track tool starts with; 0 takes the catalogue's", 0, 0, 10000).hidden();
  registry.registerString(EXAMPLE_PLANS_FOLDER, "general", "Example plans folder", "", "").hidden();
  registry.registerBoolean(SHOW_DISCONTINUED, "quick-pick", "Show discontinued elements", "", false).hidden();
}
