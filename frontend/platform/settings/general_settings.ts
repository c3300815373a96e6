// The group tree of the settings dialog and the general, developer and update
// settings that every page registers at start-up, before the stored values load.
import type { SettingChoice, SettingsRegistry } from "./settings_registry";

const choice = (id: string, title: string, description?: string): SettingChoice =>
  description === undefined ? { id, title } : { id, title, description };

/** The groups of the dialog in their order. */
export function registerSettingGroups(registry: SettingsRegistry): void {
  registry.registerGroup({ id: "general", title: "General" });
  registry.registerGroup({
    id: "appearance",
    title: "Appearance & Workspace",
    children: [{ id: "color-dialog", title: "Color Selector" }],
  });
  registry.registerGroup({
    id: "interaction",
    title: "Input & Interaction",
    children: [
      { id: "snapping", title: "Snapping" },
      { id: "interaction-advanced", title: "Advanced Input", advanced: true },
    ],
  });
  registry.registerGroup({
    id: "editing",
    title: "Editing",
    children: [{ id: "editing-advanced", title: "Advanced Editing", advanced: true }],
  });
  registry.registerGroup({
    id: "rendering",
    title: "Rendering",
    children: [{ id: "rendering-advanced", title: "Advanced Rendering", advanced: true }],
  });
  registry.registerGroup({ id: "clipboard", title: "Clipboard", advanced: true });
  registry.registerGroup({ id: "export", title: "Export", advanced: true });
  registry.registerGroup({ id: "print", title: "Printing" });
}

/** The length units of at most one metre, smallest first. */
const LENGTH_UNITS = [
  choice("mm", "Millimetres (mm)"),
  choice("cm", "Centimetres (cm)"),
  choice("in", "Inches (in)"),
  choice("ft", "Feet (ft)"),
  choice("yd", "Yards (yd)"),
  choice("m", "Metres (m)"),
];

export interface GeneralSettingsOptions {
  /** The languages of the translation configuration. */
  languages: SettingChoice[];
}

/** The general, developer and update settings, with the groups "developer" and "updates". */
export function registerGeneralSettings(registry: SettingsRegistry, options: GeneralSettingsOptions): void {
  registry.registerGroup({ id: "developer", title: "Developer", description: "Developer and debug options", advanced: true });
  registry.registerGroup({ id: "updates", title: "Updates", description: "Application update preferences", advanced: true });

  registry.registerSingleSelect("language", options.languages, "general", "Language", "The language of the user interface", "de").site();
  registry.registerFloat("toastDuration", "general", "Notification duration", "How long notifications stay visible", 5, 0.01, undefined, "time", "s");
  registry
    .registerSingleSelect(
      "theme",
      [choice("system", "System"), choice("light", "Light"), choice("dark", "Dark")],
      "general",
      "Theme",
      "Light or dark appearance, or the one the system uses",
      "system",
    )
    .site();
  registry.registerBoolean("optimizeForTouch", "general", "Optimize for touch", "Larger controls for touch screens", false);
  registry.registerSingleSelect("defaultLengthUnit", LENGTH_UNITS, "general", "Unit for length and distance", "Unit for displaying length/distance.", "mm");

  registry.registerBoolean("showInputOverlay", "developer", "Show input overlay", "Shows the keys and pointer buttons pressed", false);
  registry.registerBoolean("recordEditJournal", "developer", "Record edit journal", "Records every edit of the plan for diagnosis", false);
  registry
    .registerBoolean("allowSystemDataDelete", "developer", "Allow deleting system data", "Offers to delete the application's stored data", false)
    .advanced()
    .site();
  registry.registerBoolean("devel", undefined, "Development Mode", "Enables developer features", false).hidden();

  registry.registerBoolean("checkForUpdatesAtStartup", "updates", "Check for updates at startup", "Looks for a new version when Quarn starts", true);
  registry.registerSingleSelect(
    "updates.releaseChannel",
    [choice("stable", "Stable"), choice("beta", "Beta"), choice("alpha", "Alpha")],
    "updates",
    "Release channel",
    "Which releases the update check offers",
    "stable",
  );
  registry.registerString("updates.ignoredUpdate", "updates", "Ignored update", "YYYY-MM-DD HH:MM", "");
}
