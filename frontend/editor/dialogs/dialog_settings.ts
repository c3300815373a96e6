// The settings of the shared dialogs: the tutorials' seen list and switch,
// the choices the track library selection remembers, whether the middle
// mouse button starts laying track, and the group of the
// defaults for new track pieces with their legacy setting text.
import type { SettingsRegistry } from "../../platform/settings/settings_registry";

export const SEEN_TEACHINGS = "seenTeachings";
export const DISABLE_ALL_TRAININGS = "disableAllTrainings";
export const SHOW_DISCONTINUED_MODULES = "show-discontinued-modules";
export const SHOW_ONLY_OWN_MODULES = "show-only-own-modules";
export const SHOW_ONLY_OWN_MODULES_IN_EDITOR = "show-only-own-modules-in-editor";
export const FAVOURITE_MODULES = "favourite-modules";
/** The defaults for new track pieces as an older version kept them: taken over once into the user files. */
export const LEGACY_NEW_ELEMENT_DISPLAY = "quarn.new-element.display-options";

export function registerDialogSettings(settings: SettingsRegistry): void {
  settings.addChildGroup("general", { id: "tutorials-help", title: "Tutorials & help" });
  settings.registerStringList(SEEN_TEACHINGS, undefined, "Seen tutorials", "The tutorials shown already", []).hidden();
  settings.registerBoolean(DISABLE_ALL_TRAININGS, "tutorials-help", "Disable all tutorials", "When enabled, no tutorial popups will be shown", false);
  settings.registerBoolean(SHOW_DISCONTINUED_MODULES, undefined, "Show discontinued modules", "", false).hidden();
  settings.registerBoolean("show-discontinued-elements", undefined, "Show discontinued elements", "", false).hidden();
  settings.registerBoolean(SHOW_ONLY_OWN_MODULES, undefined, "Show only your own modules", "", false).hidden();
  settings.registerBoolean(SHOW_ONLY_OWN_MODULES_IN_EDITOR, undefined, "Show only your own modules", "", false).hidden();
  settings.registerStringList(FAVOURITE_MODULES, undefined, "Favourite modules", "The modules marked with the star", []).hidden();
  settings.registerBoolean(
    "quarn.middleClickAddsTrack",
    "editing",
    "Middle mouse button adds a track",
    "A middle click does what A does: it starts laying track, as in Quarn 4. Dragging with it still pans.",
    true,
  );
}

/** The group of the defaults for new track pieces under "editing", with the legacy setting text. */
export function registerRailDisplaySettings(settings: SettingsRegistry): void {
  settings.addChildGroup("editing", { id: "quarn-defaults", title: "Quarn Defaults", description: "Defaults applied to new track elements" });
  settings.registerString(LEGACY_NEW_ELEMENT_DISPLAY, "quarn-defaults", "Display of new track elements", "", "").hidden();
}
