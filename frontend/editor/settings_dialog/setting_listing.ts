// Which settings and groups a tab of the settings dialog lists: hidden,
// advanced and developer settings left out unless asked for, the tab's
// types, "Show changed only", the search text, and the groups that hold
// listed settings (settings without a group go to "other").
import type { SettingOption, SettingsGroup, SettingsRegistry } from "../../platform/settings/settings_registry";
import { KEYBOARD_GROUP } from "../commands/shortcut_settings";
import { choiceTitle, groupTitle, settingHint, settingTitle } from "./setting_texts";

export type SettingsTab = "general" | "keyboard";

export interface ListingRules {
  tab: SettingsTab;
  advanced: boolean;
  developer: boolean;
  changedOnly: boolean;
  search: string;
  /** Whether the dialog has an editor for the setting. */
  editable(option: SettingOption): boolean;
}

export const OTHER_GROUP: SettingsGroup = { id: "other", title: "Other", description: "Other settings", advanced: false, page: false, parent: undefined, children: [] };

/** The values the user stored, site and app scope together. */
export function storedValues(registry: SettingsRegistry): Record<string, unknown> {
  return { ...registry.valuesOfScope("site"), ...registry.valuesOfScope("app") };
}

function sameValue(a: unknown, b: unknown): boolean {
  if (Array.isArray(a) && Array.isArray(b)) return a.length === b.length && a.every((v, i) => v === b[i]);
  return a === b;
}

function isKeyboardGroup(id: string | undefined): boolean {
  return id === KEYBOARD_GROUP || (id?.startsWith(`${KEYBOARD_GROUP}.`) ?? false);
}

function matches(option: SettingOption, query: string): boolean {
  if (query === "") return true;
  const has = (text: string | undefined) => (text ?? "").toLowerCase().includes(query);
  return (
    has(settingTitle(option)) ||
    has(settingHint(option)) ||
    has(option.key) ||
    option.choices.some((choice) => has(choiceTitle(option, choice.id, choice.title)) || has(choice.description))
  );
}

/** The settings the tab lists, in registration order. */
export function listedSettings(registry: SettingsRegistry, rules: ListingRules): SettingOption[] {
  const stored = storedValues(registry);
  const query = rules.search.trim().toLowerCase();
  return registry.allOptions().filter((option) => {
    if (option.isHidden || !rules.editable(option)) return false;
    const shortcut = option.type === "COMMANDSHORTCUTS";
    if (option.isAdvanced && !rules.advanced && !(rules.tab === "keyboard" && shortcut)) return false;
    if (option.isDeveloperOnly && !rules.developer) return false;
    if (rules.tab === "general" && (shortcut || isKeyboardGroup(option.group))) return false;
    if (rules.tab === "keyboard" && !shortcut) return false;
    if (rules.changedOnly && (!(option.key in stored) || sameValue(stored[option.key], option.defaultValue))) return false;
    return matches(option, query);
  });
}

/** A group as the tab shows it: its listed settings and its shown sub-groups. */
export interface ShownGroup {
  group: SettingsGroup;
  path: string;
  title: string;
  settings: SettingOption[];
  children: ShownGroup[];
}

/** The shown groups in registration order, "other" last. */
export function shownGroups(registry: SettingsRegistry, listed: readonly SettingOption[], advanced: boolean): ShownGroup[] {
  const known = (id: string | undefined) => id !== undefined && registry.group(id) !== undefined;
  const build = (group: SettingsGroup, parent: string): ShownGroup | undefined => {
    if (group.advanced && !advanced) return undefined;
    const path = parent === "" ? group.id : `${parent}/${group.id}`;
    const settings = listed.filter((option) => (group === OTHER_GROUP ? !known(option.group) : option.group === group.id));
    const children = group.children.flatMap((child) => build(child, path) ?? []);
    if (settings.length === 0 && children.length === 0) return undefined;
    return { group, path, title: groupTitle(group), settings, children };
  };
  return [...registry.rootGroups(), OTHER_GROUP].flatMap((group) => build(group, "") ?? []);
}
