// The rail display in a window: at start the stored display overrides
// ("@last") and the defaults for new track pieces ("@new-elements") are
// restored, the context menu offers "Edit Rail Display…" for selections
// holding track pieces, and "Display Settings" edits the overrides.
import type { SettingsRegistry } from "../../platform/settings/settings_registry";
import type { FileStore } from "../../platform/settings/user_file_collection";
import type { RailDisplay } from "../../track/drawing/display_bits";
import { NEW_PIECE_DISPLAY } from "../../track/placed/new_piece_display";
import type { VectorEditor } from "../core/vector_editor";
import { showDisplayOverrides } from "./display_overrides_dialog";
import { railDisplayMenuEntries } from "./rail_display_dialog";
import { setsAnything } from "./rail_display_record";
import { FIRST_NEW_PIECE_DEFAULTS, LAST_OVERRIDES_RECORD, loadNewPieceDefaults, readRecord } from "./rail_display_store";

/** The frame's side: its editor and the page's overrides. */
export interface RailDisplayFrame {
  readonly editor: VectorEditor;
  readonly railDisplayOverrides: RailDisplay;
  setRailDisplayOverrides(overrides: RailDisplay): void;
}

export interface RailDisplayInstallOptions {
  frame: RailDisplayFrame;
  settings: SettingsRegistry;
  saveSettings?: () => void;
  /** The collection "rail-display". */
  defaultsStore: FileStore;
  /** The collection "display-overrides". */
  overridesStore: FileStore;
  log?: (message: string, error: unknown) => void;
}

export interface RailDisplayInstall {
  /** Settles once the stored overrides and defaults are restored. */
  restored: Promise<void>;
  /** The command "showDisplayOverrides". */
  showDisplayOverrides(): Promise<void>;
}

export function installRailDisplay(options: RailDisplayInstallOptions): RailDisplayInstall {
  const { frame, settings } = options;
  const editor = frame.editor;
  const log = options.log ?? ((message, error) => console.warn(message, error));
  const saveSettings = options.saveSettings ? { saveSettings: options.saveSettings } : {};
  editor.setContextValue(NEW_PIECE_DISPLAY, { ...FIRST_NEW_PIECE_DEFAULTS });
  const restored = (async () => {
    try {
      const overrides = await readRecord(options.overridesStore, LAST_OVERRIDES_RECORD);
      if (overrides !== undefined && setsAnything(overrides)) frame.setRailDisplayOverrides(overrides);
      editor.setContextValue(NEW_PIECE_DISPLAY, await loadNewPieceDefaults(options.defaultsStore, settings));
    } catch (error) {
      log("Failed to restore user defaults", error);
    }
  })();

  const before = editor.menuSources.frame;
  editor.menuSources.frame = () => [
    ...railDisplayMenuEntries(editor, {
      overrides: () => frame.railDisplayOverrides,
      settings,
      ...saveSettings,
      defaultsStore: options.defaultsStore,
      setNewPieceDefaults: (display) => editor.setContextValue(NEW_PIECE_DISPLAY, display),
    }),
    ...(before?.() ?? []),
  ];

  return {
    restored,
    showDisplayOverrides: () =>
      showDisplayOverrides({
        get: () => frame.railDisplayOverrides,
        set: (overrides) => frame.setRailDisplayOverrides(overrides),
        store: options.overridesStore,
        settings,
        ...saveSettings,
        log,
      }),
  };
}
