// The settings of the application frame: the quick-pick bar, the module
// dialog at start, the stored panel states, the default plan scale and the
// example-plans folder, the parallel track tool's last spacing and the
// inventory dialog's list and printout settings.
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
/** The inventory dialog's list: unused available items, the price column. */
export const SHOW_UNUSED_INVENTORY = "ShowUnused";
export const SHOW_INVENTORY_PRICE = "ShowPrice";
/** What the inventory printout shows besides the list. */
export const PRINT_INVENTORY_DATE = "PrintDate";
export const PRINT_INVENTORY_TIME = "PrintTime";
export const PRINT_INVENTORY_FILENAME = "PrintFilename";
export const PRINT_INVENTORY_SIGNATURE = "PrintSignatureQuarn5";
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
  registry.registerGroup({
    id: "inventory",
    title: "Inventory",
    description: "Settings for the inventory dialog",
    children: [{ id: "inventory-print", title: "On printout", description: "Settings controlling what appears on inventory printouts" }],
  });
  registry.registerBoolean(SHOW_UNUSED_INVENTORY, "inventory", "Show unused available items", "Controls whether to show unused available items in the inventory list", false);
  registry.registerBoolean(SHOW_INVENTORY_PRICE, "inventory", "Show price", "Controls whether to show the price column in the inventory list", true);
  registry.registerBoolean(PRINT_INVENTORY_DATE, "inventory-print", "Print date", "Include the current date on the inventory printout", false);
  registry.registerBoolean(PRINT_INVENTORY_TIME, "inventory-print", "Include time", "If date is printed, also include the current time", false);
  registry.registerBoolean(PRINT_INVENTORY_FILENAME, "inventory-print", "Print filename", "Include the plan filename on the inventory printout", false);
  registry.registerBoolean(PRINT_INVENTORY_SIGNATURE, "inventory-print", "Printed with Quarn 5", 'Show "Printed with Quarn 5" at the bottom of the inventory printout', false);
  registry.registerFloat(PARALLEL_TRACK_SPACING, "editor", "Parallel track spacing", "The spacing the parallel track tool starts with; 0 takes the catalogue's", 0, 0, 10000).hidden();
  registry.registerString(EXAMPLE_PLANS_FOLDER, "general", "Example plans folder", "", "").hidden();
  registry.registerBoolean(SHOW_DISCONTINUED, "quick-pick", "Show discontinued elements", "", false).hidden();
}
