// `UserFileCollection`: a folder "user-files/" + collection name in the
// application data folder holding the user's own items (modules, vehicles,
// decisions). A file is written under a temporary name and renamed over the
// old one, so a failed write never leaves a half-written file behind.
import { fileApi, type FileApi } from "../file_api";
import { checkFileName, isValidFileName } from "./file_names";

const COLLECTION_NAME = /^[a-z][a-z0-9-]*$/;
const TEMPORARY_PREFIX = ".tmp-";

/** A named store of files: the local user files, or a store of the web service. */
export interface FileStore {
  /** The collection's name, for log lines. */
  readonly name: string;
  list(): Promise<string[]>;
  /** The bytes, or null when there is no such file. */
  read(name: string): Promise<Uint8Array | null>;
  write(name: string, bytes: Uint8Array): Promise<void>;
  /** Removes the file when it exists. */
  delete(name: string): Promise<void>;
  /** A text that changes with every write of the file, as of the latest `list()`; stores that know one (the web service: size and time). */
  stampOf?(name: string): string | undefined;
}

/** Counts the user-file writes of the page, for unique temporary names. */
let writesOfPage = 0;

export class UserFileCollection implements FileStore {
  constructor(
    readonly name: string,
    private readonly files: () => FileApi | null = fileApi,
    private readonly now: () => number = Date.now,
  ) {
    if (!COLLECTION_NAME.test(name)) throw new Error(`Invalid user-file collection: ${name}`);
  }

  private async folderOf(files: FileApi): Promise<string> {
    return files.join(await files.dataFolder(), "user-files", this.name);
  }

  private access(): FileApi {
    const files = this.files();
    if (files === null) throw new Error(`User files ${this.name}: no file access in this window`);
    return files;
  }

  /** Plain files with valid names, without temporary files; a missing folder (or no file access) gives []. */
  async list(): Promise<string[]> {
    const files = this.files();
    if (files === null) return [];
    const folder = await this.folderOf(files);
    if (!(await files.exists(folder))) return [];
    const entries = await files.listFolder(folder);
    return entries
      .filter((entry) => entry.isFile && !entry.name.startsWith(TEMPORARY_PREFIX) && isValidFileName(entry.name))
      .map((entry) => entry.name);
  }

  async read(name: string): Promise<Uint8Array | null> {
    checkFileName(name);
    const files = this.files();
    if (files === null) return null;
    const path = await files.join(await this.folderOf(files), name);
    return (await files.exists(path)) ? files.readBytes(path) : null;
  }

  /** Writes ".tmp-" + milliseconds + "-" + count + "-" + name, then renames it over the name. */
  async write(name: string, bytes: Uint8Array): Promise<void> {
    checkFileName(name);
    const files = this.access();
    const folder = await this.folderOf(files);
    if (!(await files.exists(folder))) await files.mkdirRecursive(folder);
    const temporary = await files.join(folder, `${TEMPORARY_PREFIX}${this.now()}-${++writesOfPage}-${name}`);
    try {
      await files.writeBytes(temporary, bytes);
      await files.rename(temporary, await files.join(folder, name));
    } catch (error) {
      await files.remove(temporary).catch(() => undefined);
      throw error;
    }
  }

  async delete(name: string): Promise<void> {
    checkFileName(name);
    const files = this.access();
    const path = await files.join(await this.folderOf(files), name);
    if (await files.exists(path)) await files.remove(path);
  }
}
