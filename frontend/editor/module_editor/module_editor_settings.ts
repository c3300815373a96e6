// The module editor's settings: how "Module Diff" shows the textual diff, in
// the group "Module Editor Settings" under the developer group.
import type { SettingsRegistry } from "../../platform/settings/settings_registry";

export const DIFF_SKIP_UNCHANGED = "moduleEditorDiffSkipUnchangedLines";
export const DIFF_SHOW_PREFIXES = "moduleEditorDiffShowPrefixes";
export const DIFF_INLINE = "moduleEditorDiffInlineDiff";

const GROUP = "module-editor";

export function registerModuleEditorSettings(registry: SettingsRegistry): void {
  registry.addChildGroup("developer", { id: GROUP, title: "Module Editor Settings" });
  registry.registerBoolean(DIFF_SKIP_UNCHANGED, GROUP, "Skip unchanged lines", "Runs of more than three unchanged lines become one line in the module diff", true);
  registry.registerBoolean(DIFF_SHOW_PREFIXES, GROUP, "Show +/- prefixes", "Marks inserted and deleted lines of the module diff with + and -", true);
  registry.registerBoolean(DIFF_INLINE, GROUP, "Show inline diff", "Shows the changes within lines of the module diff", true);
}

/** The three diff options as the settings hold them, and their store. */
export interface DiffOptionStore {
  get(key: string): boolean;
  set(key: string, value: boolean): void;
}

export function diffOptionStore(registry: SettingsRegistry, save: () => unknown): DiffOptionStore {
  return {
    get: (key) => (registry.isRegisteredAs(key, "BOOLEAN") ? registry.getBoolean(key) : true),
    set: (key, value) => {
      registry.setBoolean(key, value);
      void save();
    },
  };
}
