// The folder last used per file extension (site store "lastFolders", an object
// extension -> folder path with its trailing separator), where the open and
// save dialogs start. Failures here are logged and never stop a dialog.
import { folderPart } from "../core/paths";
import { fileApi } from "../file_api";
import type { FolderMemory, PlatformBridge } from "../platform_bridge";
import { sanitizeFileName } from "./file_names";
import { JsonStore } from "./json_store";

export const LAST_FOLDERS_STORE = "lastFolders";

function asFolders(text: string | null): Record<string, unknown> {
  if (text === null) return {};
  const parsed: unknown = JSON.parse(text);
  return typeof parsed === "object" && parsed !== null && !Array.isArray(parsed) ? (parsed as Record<string, unknown>) : {};
}

export class RememberedFolders implements FolderMemory {
  constructor(
    private readonly store: JsonStore,
    /** The existence check of the host's files; none answers that a folder exists. */
    private readonly exists: (path: string) => Promise<boolean> = (path) => fileApi()?.exists(path) ?? Promise.resolve(true),
  ) {}

  /** The remembered folder when it still exists (a failing check counts as existing), else null. */
  async lookup(extension: string): Promise<string | null> {
    let folder: unknown;
    try {
      folder = asFolders(await this.store.read(LAST_FOLDERS_STORE, true))[extension];
    } catch (error) {
      console.warn("Could not read the remembered folders", error);
      return null;
    }
    if (typeof folder !== "string" || folder === "") return null;
    try {
      return (await this.exists(folder)) ? folder : null;
    } catch {
      return folder;
    }
  }

  /** Remembers the folder part of a chosen file; an unreadable store starts afresh. */
  async remember(extension: string, filePath: string): Promise<void> {
    try {
      let folders: Record<string, unknown>;
      try {
        folders = asFolders(await this.store.read(LAST_FOLDERS_STORE, true));
      } catch {
        folders = {};
      }
      folders[extension] = folderPart(filePath);
      await this.store.write(LAST_FOLDERS_STORE, JSON.stringify(folders), true);
    } catch (error) {
      console.warn(`Could not remember the folder of ${filePath}`, error);
    }
  }
}

/** Gives the bridge's dialogs the remembered folders and the file-name rules. */
export function installFolderMemory(bridge: PlatformBridge, store: JsonStore = new JsonStore()): void {
  bridge.folderMemory = new RememberedFolders(store);
  bridge.sanitizeFileName = sanitizeFileName;
}
