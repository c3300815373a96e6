// Importing and exporting the settings as one JSON object. An import is
// read in full before anything changes: only a JSON object is taken, and of
// it only the registered keys whose values have the setting's type, each
// written through its typed setter (which clamps numbers and checks choices);
// anything else is reported and the stored settings stay as they were.
import { fitsType, type SettingsRegistry } from "../../platform/settings/settings_registry";
import { storedValues } from "./setting_listing";

/** Larger files are refused unread: a settings file is a few kilobytes. */
export const MAX_SETTINGS_FILE_BYTES = 1024 * 1024;

export type SettingsImport = { ok: true; values: Map<string, unknown>; total: number } | { ok: false; reason: string };

/** Reads an import file: the values that can be taken, or why nothing can. */
export function readSettingsImport(bytes: Uint8Array, registry: SettingsRegistry): SettingsImport {
  if (bytes.length > MAX_SETTINGS_FILE_BYTES) return { ok: false, reason: `the file is larger than ${MAX_SETTINGS_FILE_BYTES} bytes` };
  let parsed: unknown;
  try {
    parsed = JSON.parse(new TextDecoder("utf-8", { fatal: true }).decode(bytes));
  } catch (error) {
    return { ok: false, reason: String(error) };
  }
  if (typeof parsed !== "object" || parsed === null || Array.isArray(parsed)) return { ok: false, reason: "the file does not hold a JSON object" };
  const values = new Map<string, unknown>();
  const entries = Object.entries(parsed as Record<string, unknown>);
  for (const [key, value] of entries) {
    const option = registry.option(key);
    if (option !== undefined && fitsType(option.type, value)) values.set(key, value);
    else console.warn("Settings import: left out", key);
  }
  return { ok: true, values, total: entries.length };
}

/** Replaces every stored setting by the imported values, each through its typed setter. */
export function applySettingsImport(registry: SettingsRegistry, values: ReadonlyMap<string, unknown>): void {
  registry.reset();
  for (const [key, value] of values) {
    const option = registry.option(key)!;
    switch (option.type) {
      case "BOOLEAN":
        registry.setBoolean(key, value as boolean);
        break;
      case "STRING":
        registry.setString(key, value as string);
        break;
      case "SINGLESELECT":
        registry.setSingleSelect(key, value as string);
        break;
      case "STRINGLIST":
        registry.setStringList(key, value as string[]);
        break;
      case "MULTISELECT":
        registry.setMultiSelect(key, value as string[]);
        break;
      case "COMMANDSHORTCUTS":
        registry.setCommandShortcuts(key, value as string[]);
        break;
      case "INTEGER":
        registry.setInteger(key, value as number);
        break;
      case "FLOAT":
        registry.setFloat(key, value as number);
        break;
    }
  }
}

/** All stored settings as the export file's text, indented by 2 blanks. */
export function settingsExportText(registry: SettingsRegistry): string {
  return JSON.stringify(storedValues(registry), null, 2);
}
