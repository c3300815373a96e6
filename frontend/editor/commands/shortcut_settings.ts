// The shortcut settings: one setting of type "COMMANDSHORTCUTS" per command,
// in the group "keyboard" (global commands) or its sub-group per scope, and
// the reading of the stored lists back as override keys.
import type { SettingsRegistry } from "../../platform/settings/settings_registry";
import { scopeName, shortcutSettingId, type CommandDefinition } from "./command_definition";

export const KEYBOARD_GROUP = "keyboard";

function capitalised(text: string): string {
  return text === "" ? text : text[0]!.toUpperCase() + text.slice(1);
}

/** The group of a command's setting, created when missing. */
function groupFor(settings: SettingsRegistry, command: CommandDefinition): string {
  if (settings.group(KEYBOARD_GROUP) === undefined) {
    settings.registerGroup({ id: KEYBOARD_GROUP, title: "Keyboard Shortcuts", description: "Configure keyboard shortcuts", advanced: true });
  }
  if (command.mode === undefined) return KEYBOARD_GROUP;
  const id = `${KEYBOARD_GROUP}.${command.mode}`;
  settings.addChildGroup(KEYBOARD_GROUP, { id, title: capitalised(command.mode), description: `Shortcuts for ${command.mode}` });
  return id;
}

/** The title of a command's setting: its description, or its id. */
export function shortcutTitle(command: CommandDefinition): string {
  return command.description !== "" ? command.description : command.id;
}

/** Registers the command's shortcut setting unless it exists. */
export function ensureShortcutSetting(settings: SettingsRegistry, command: CommandDefinition): void {
  const key = shortcutSettingId(command);
  if (settings.option(key) !== undefined) return;
  const title = shortcutTitle(command);
  const option = settings.registerCommandShortcuts(key, groupFor(settings, command), title, `Keyboard shortcut for ${title}`, [...command.keys]);
  if (command.developerOnly) option.developerOnly();
}

export interface ShortcutOverride {
  scope: string;
  id: string;
  keys: string[];
}

/** Every "COMMANDSHORTCUTS" setting whose id has a "." that is neither first nor last, split at its first ".". */
export function storedOverrides(settings: SettingsRegistry): ShortcutOverride[] {
  const out: ShortcutOverride[] = [];
  for (const option of settings.allOptions()) {
    if (option.type !== "COMMANDSHORTCUTS") continue;
    const dot = option.key.indexOf(".");
    if (dot <= 0 || option.key.lastIndexOf(".") === option.key.length - 1) continue;
    out.push({ scope: option.key.slice(0, dot), id: option.key.slice(dot + 1), keys: settings.getCommandShortcuts(option.key) });
  }
  return out;
}

/** Deletes every stored shortcut ("Reset all shortcuts to defaults"). */
export function resetAllShortcuts(settings: SettingsRegistry): void {
  for (const option of settings.allOptions()) if (option.type === "COMMANDSHORTCUTS") settings.setCommandShortcuts(option.key, undefined);
}
