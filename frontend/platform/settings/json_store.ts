// `JsonStore`: the page's small JSON stores, one text file each in the
// application configuration folder: the store name + ".json", or "site_" +
// name + ".json" for a site-scoped store. Failures are logged with the file's
// name and handed on to the caller. Without the desktop host's files the
// stores live in the browser's local storage under the same file names.
import { fileApi, type FileApi } from "../file_api";

/** Where the store files live. */
export interface JsonStoreFiles {
  /** The text, or null when there is no such file. */
  read(fileName: string): Promise<string | null>;
  write(fileName: string, text: string): Promise<void>;
  /** Removes the file when it exists. */
  remove(fileName: string): Promise<void>;
  /** Renames a file that exists. */
  rename(fileName: string, newName: string): Promise<void>;
}

/** The store files in the configuration folder; the folder is created when the existence check says it is missing. */
export function configFolderFiles(files: FileApi): JsonStoreFiles {
  const pathOf = async (name: string) => files.join(await files.configFolder(), name);
  return {
    async read(name) {
      const path = await pathOf(name);
      return (await files.exists(path)) ? files.readText(path) : null;
    },
    async write(name, text) {
      const folder = await files.configFolder();
      if (!(await files.exists(folder))) await files.mkdirRecursive(folder);
      await files.writeText(await files.join(folder, name), text);
    },
    async remove(name) {
      const path = await pathOf(name);
      if (await files.exists(path)) await files.remove(path);
    },
    async rename(name, newName) {
      await files.rename(await pathOf(name), await pathOf(newName));
    },
  };
}

const STORAGE_PREFIX = "quarn5/";

/** The store files in a browser storage (a plain browser has no configuration folder). */
export function browserStorageFiles(storage: Storage): JsonStoreFiles {
  return {
    read: async (name) => storage.getItem(STORAGE_PREFIX + name),
    write: async (name, text) => storage.setItem(STORAGE_PREFIX + name, text),
    remove: async (name) => storage.removeItem(STORAGE_PREFIX + name),
    rename: async (name, newName) => {
      const text = storage.getItem(STORAGE_PREFIX + name);
      if (text === null) throw new Error(`no stored file ${name}`);
      storage.setItem(STORAGE_PREFIX + newName, text);
      storage.removeItem(STORAGE_PREFIX + name);
    },
  };
}

/** The files of the desktop host when the page has them, else the browser's local storage; decided at each use. */
export function pageStoreFiles(): JsonStoreFiles {
  const pick = (): JsonStoreFiles => {
    const files = fileApi();
    if (files !== null) return configFolderFiles(files);
    if (typeof localStorage === "undefined") throw new Error("no configuration folder and no local storage in this window");
    return browserStorageFiles(localStorage);
  };
  return {
    read: (name) => pick().read(name),
    write: (name, text) => pick().write(name, text),
    remove: (name) => pick().remove(name),
    rename: (name, newName) => pick().rename(name, newName),
  };
}

export class JsonStore {
  constructor(private readonly files: JsonStoreFiles = pageStoreFiles()) {}

  static fileName(name: string, site = false): string {
    return `${site ? "site_" : ""}${name}.json`;
  }

  async write(name: string, text: string, site = false): Promise<void> {
    const file = JsonStore.fileName(name, site);
    try {
      await this.files.write(file, text);
    } catch (error) {
      console.error(`Error storing JSON file ${file}:`, error);
      throw error;
    }
  }

  /** The stored text, or null when the store has no file. */
  async read(name: string, site = false): Promise<string | null> {
    const file = JsonStore.fileName(name, site);
    try {
      return await this.files.read(file);
    } catch (error) {
      console.error(`Error loading JSON file ${file}:`, error);
      throw error;
    }
  }

  /** Deletes the store's file when it exists (the token store an earlier run left). */
  async remove(name: string, site = false): Promise<void> {
    const file = JsonStore.fileName(name, site);
    try {
      await this.files.remove(file);
    } catch (error) {
      console.error(`Error deleting JSON file ${file}:`, error);
      throw error;
    }
  }

  /** Renames the store's file to its name + "." + suffix, out of the way of the next write; answers the new name. */
  async setAside(name: string, site: boolean, suffix: string): Promise<string> {
    const file = JsonStore.fileName(name, site);
    const aside = `${file}.${suffix}`;
    await this.files.rename(file, aside);
    return aside;
  }
}
