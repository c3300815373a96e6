// The stored rail display records: the defaults for new track pieces
// ("@new-elements" of the user-file collection "rail-display", taken over once
// from the legacy setting text; rusty rails when none are stored) and the
// display overrides last confirmed ("@last" of "display-overrides").
import type { SettingsRegistry } from "../../platform/settings/settings_registry";
import type { FileStore } from "../../platform/settings/user_file_collection";
import type { RailDisplay } from "../../track/drawing/display_bits";
import { LEGACY_NEW_ELEMENT_DISPLAY } from "./dialog_settings";
import { railDisplayJson, readRailDisplay } from "./rail_display_record";

export const RAIL_DISPLAY_COLLECTION = "rail-display";
export const NEW_ELEMENTS_RECORD = "@new-elements";
export const DISPLAY_OVERRIDES_COLLECTION = "display-overrides";
export const LAST_OVERRIDES_RECORD = "@last";

/** The defaults when none are stored. */
export const FIRST_NEW_PIECE_DEFAULTS: RailDisplay = { railRusty: true };

/** The record stored under the name, or undefined when there is none; unreadable text fails. */
export async function readRecord(store: FileStore, name: string): Promise<RailDisplay | undefined> {
  const bytes = await store.read(name);
  if (bytes === null) return undefined;
  return readRailDisplay(JSON.parse(new TextDecoder().decode(bytes)));
}

export async function writeRecord(store: FileStore, name: string, display: RailDisplay): Promise<void> {
  await store.write(name, new TextEncoder().encode(JSON.stringify(railDisplayJson(display))));
}

/**
 * The defaults for new pieces: the stored record; else the legacy setting's
 * text when it holds a record (written into the collection once); else rusty
 * rails.
 */
export async function loadNewPieceDefaults(store: FileStore, settings: SettingsRegistry): Promise<RailDisplay> {
  const stored = await readRecord(store, NEW_ELEMENTS_RECORD);
  if (stored !== undefined) return stored;
  const legacy = settings.isRegisteredAs(LEGACY_NEW_ELEMENT_DISPLAY, "STRING") ? settings.getString(LEGACY_NEW_ELEMENT_DISPLAY).trim() : "";
  if (legacy === "") return { ...FIRST_NEW_PIECE_DEFAULTS };
  const migrated = readRailDisplay(JSON.parse(legacy));
  await writeRecord(store, NEW_ELEMENTS_RECORD, migrated);
  return migrated;
}

/** Stores the defaults for new pieces; a failure is logged. */
export async function storeNewPieceDefaults(store: FileStore, display: RailDisplay, log: (message: string, error: unknown) => void = (m, e) => console.warn(m, e)): Promise<void> {
  try {
    await writeRecord(store, NEW_ELEMENTS_RECORD, display);
  } catch (error) {
    log("Failed to store new-element display defaults", error);
  }
}
