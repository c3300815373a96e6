// Loading, storing and saving the settings: the site store "settings" merged
// first and the app store over it, both written back on save, and the reload
// when another window saved. A settings file that cannot be parsed is set
// aside and its defaults are used, so that start-up goes on.
import { notify } from "../notices";
import type { JsonStore } from "./json_store";
import type { SettingsRegistry } from "./settings_registry";

export const SETTINGS_STORE = "settings";

/** What saving needs of the platform bridge: telling the other windows (unless the page is itself reloading). */
export interface SettingsAnnouncer {
  announceSettingsChanged(): Promise<void>;
  onSettingsChangedElsewhere(listener: () => void | Promise<void>): () => void;
}

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** The stored object of one settings store; {} when there is none or it cannot be read (then it is set aside). */
async function storedObject(store: JsonStore, site: boolean, now: () => number): Promise<Record<string, unknown>> {
  const text = await store.read(SETTINGS_STORE, site);
  if (text === null) return {};
  let parsed: unknown;
  let reason: unknown = "not a JSON object";
  try {
    parsed = JSON.parse(text);
  } catch (error) {
    reason = error;
  }
  if (isPlainObject(parsed)) return parsed;
  const file = `${site ? "site_" : ""}${SETTINGS_STORE}.json`;
  let where = "";
  try {
    where = ` and was set aside as ${await store.setAside(SETTINGS_STORE, site, `unreadable-${now()}`)}`;
  } catch (error) {
    console.warn(`Could not set the unreadable settings file ${file} aside:`, error);
  }
  console.warn(`The settings file ${file} could not be read${where}; its settings start from their defaults:`, reason);
  notify("warning", "The stored settings could not be read; the defaults are used", { key: "settings/unreadable", detail: file });
  return {};
}

/** Resets the values, merges the site store and then the app store, tells the listeners and marks the registry unmodified. */
export async function loadSettings(registry: SettingsRegistry, store: JsonStore, now: () => number = Date.now): Promise<void> {
  registry.reset();
  registry.merge(await storedObject(store, true, now));
  registry.merge(await storedObject(store, false, now));
  registry.notifyListeners();
  registry.markUnmodified();
}

/** Writes the site-scoped values to the site store and the app-scoped ones to the app store, then tells the other windows. */
export async function storeSettings(registry: SettingsRegistry, store: JsonStore, announcer: SettingsAnnouncer): Promise<void> {
  await store.write(SETTINGS_STORE, JSON.stringify(registry.valuesOfScope("site"), null, 2), true);
  await store.write(SETTINGS_STORE, JSON.stringify(registry.valuesOfScope("app"), null, 2), false);
  await announcer.announceSettingsChanged();
}

/** Stores the settings only when they changed since loading or the last save. */
export async function saveSettings(registry: SettingsRegistry, store: JsonStore, announcer: SettingsAnnouncer): Promise<void> {
  if (!registry.isModified()) {
    console.log("Settings not modified, not saving.");
    return;
  }
  console.log("Saving settings...");
  await storeSettings(registry, store, announcer);
  registry.markUnmodified();
}

/** Reloads the settings whenever another window saved them (the bridge keeps this load from announcing again). */
export function followSettingsOfOtherWindows(registry: SettingsRegistry, store: JsonStore, announcer: SettingsAnnouncer): () => void {
  return announcer.onSettingsChangedElsewhere(() => loadSettings(registry, store));
}
