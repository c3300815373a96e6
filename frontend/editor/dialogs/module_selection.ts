// "Select Modules" for the application frame: the track library selection
// over the page's module registry, the active libraries of the quick-pick
// bar set to the chosen ones, the loading messages of newly chosen libraries,
// then the window's question about their scale and the quick-pick tutorial
// once the bar is filled.
import { tr } from "../../platform/i18n/page_translator";
import type { SettingsRegistry } from "../../platform/settings/settings_registry";
import type { ModuleRegistry } from "../../track/library/module_registry";
import type { ApplicationFrame } from "../frame/application_frame";
import { selectTrackLibraries, type LibraryRow, type LibrarySource } from "./track_library_selection";

/** The registry's libraries as the dialog lists them. */
export function librarySourceOf(registry: ModuleRegistry): LibrarySource {
  return {
    rows: () =>
      [...registry.allModuleInfos()].map(([name, info]): LibraryRow => {
        const origin = registry.moduleOrigin(name) ?? "official";
        const shipped = registry.shippedInfo(name);
        const replacesShipped = origin === "library" && shipped !== undefined;
        return {
          name,
          manufacturer: info.manufacturer ?? "",
          system: info.system ?? "",
          scale: info.scale,
          otherNames: info.aliases ?? "",
          status: info.catalogStatus ?? "",
          origin,
          replacesShipped,
          shippedChanged: replacesShipped && shipped.modified !== undefined && info.basedOn !== undefined && Number(info.basedOn) < shipped.modified,
        };
      }),
    useShippedVersion: (name) => registry.revertUserModule(name),
    removeFromLibrary: (name) => registry.removeUserModule(name),
  };
}

export interface ModuleSelectionParts {
  frame: ApplicationFrame;
  libraries: ModuleRegistry;
  settings: SettingsRegistry;
  saveSettings(): void;
  notify(kind: "info" | "error", text: string): void;
  /** Runs the tutorial of the dialog, with the dialog as its root. */
  dialogTutorial?(root: HTMLElement): void;
  /** Runs once libraries were activated and the bar holds their track. */
  activated?(): void;
  /** Runs with the libraries just added to the active ones once their track is loaded (the scale question), before `activated`. */
  librariesAdded?(names: readonly string[]): Promise<void>;
}

/** Loads the libraries that are not loaded yet; answers the names that failed. */
function loadAll(libraries: ModuleRegistry, names: readonly string[]): Promise<string[]> {
  return Promise.all(
    names.map(
      (name) =>
        new Promise<string | undefined>((resolve) => {
          const settle = () => resolve(libraries.getModule(name).state === 3 ? undefined : name);
          if (libraries.getModule(name, settle).state >= 2) settle();
        }),
    ),
  ).then((results) => results.filter((name): name is string => name !== undefined));
}

/** Opens "Select Modules" and makes the chosen libraries the active ones. */
export async function openModuleSelection(parts: ModuleSelectionParts): Promise<void> {
  const { frame, libraries } = parts;
  const chosen = await selectTrackLibraries({
    source: librarySourceOf(libraries),
    settings: parts.settings,
    saveSettings: parts.saveSettings,
    selection: frame.activeLibraries,
    mode: "activate",
    ...(parts.dialogTutorial ? { onOpen: parts.dialogTutorial } : {}),
  });
  if (chosen === undefined) return;
  const added = chosen.filter((name) => !frame.activeLibraries.has(name));
  for (const name of [...frame.activeLibraries]) if (!chosen.includes(name)) frame.activeLibraries.delete(name);
  const waiting = added.filter((name) => libraries.getModule(name).state !== 3);
  for (const name of added) frame.activateLibrary(name);
  frame.quickPick.rebuild();
  if (waiting.length > 0) {
    parts.notify("info", `${tr("select-modules-dialog/loading", "Loading:")} ${waiting.join(", ")}`);
    const failed = await loadAll(libraries, waiting);
    if (failed.length === 0) parts.notify("info", tr("select-modules-dialog/track-ready", "Track ready to use"));
    else parts.notify("error", `${tr("select-modules-dialog/could-not-load", "Could not load:")} ${failed.join(", ")}`);
    frame.quickPick.rebuild();
  }
  if (added.length === 0) return;
  await parts.librariesAdded?.(added);
  parts.activated?.();
}
