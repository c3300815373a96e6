// `BackupStore` in the application data folder of the desktop host: one
// folder per document with its "meta.json" and one ".back" file per version.
// Versions are found by listing the folder, so a meta file that cannot be read
// hides none of them. Meta files and versions are written to a temporary file
// in the same folder and then renamed, so that a torn write (a full disk, a
// second window writing at the same time) leaves the previous file whole.
import type { FileApi } from "../file_api";
import { APP_ID } from "../platform_bridge";
import type { FileHandle } from "../session/file_handle";
import { folderName, olderFolderName, referenceOfFolderName, versionFileName, versionTimeOfName } from "./backup_names";
import { documentKey, referenceOf, type BackupStore, type BackupVersion, type DocumentMeta } from "./backup_types";

export const META_FILE = "meta.json";

/** Writes `bytes` to `path` through a temporary file beside it and a rename. */
export async function writeThroughRename(files: FileApi, path: string, bytes: Uint8Array): Promise<void> {
  const temporary = `${path}.${Date.now().toString(36)}${Math.random().toString(36).slice(2, 8)}.tmp`;
  await files.writeBytes(temporary, bytes);
  try {
    await files.rename(temporary, path);
  } catch (error) {
    await files.remove(temporary).catch(() => {});
    throw error;
  }
}

/** The desktop backups folder: data folder + separator + application id + "-backups". */
export async function backupsFolder(files: FileApi, appId = APP_ID): Promise<string> {
  return `${await files.dataFolder()}${files.separator}${appId}-backups`;
}

interface DocumentFolder {
  path: string;
  meta: DocumentMeta;
  /** Meta read from the file with its `doc` (else derived from the folder name). */
  named: boolean;
}

export class DesktopBackupStore implements BackupStore {
  private root: Promise<string> | undefined;
  /** Folders by the key the last listing read for them (a folder whose meta cannot be read keeps its place). */
  private readonly listed = new Map<string, string>();

  constructor(private readonly files: FileApi, private readonly appId = APP_ID) {}

  /** The backups folder, created when missing. */
  folder(): Promise<string> {
    this.root ??= (async () => {
      const path = await backupsFolder(this.files, this.appId);
      await this.files.mkdirRecursive(path);
      return path;
    })();
    this.root.catch(() => (this.root = undefined));
    return this.root;
  }

  private in(folder: string, name: string): string {
    return `${folder}${this.files.separator}${name}`;
  }

  /** The folder's meta; a missing or unreadable file reads as never stored, with the reference from the folder name. */
  private async readFolder(path: string, name: string): Promise<DocumentFolder | undefined> {
    let stored: Record<string, unknown> = {};
    const metaPath = this.in(path, META_FILE);
    if (await this.files.exists(metaPath).catch(() => false)) {
      try {
        const parsed: unknown = JSON.parse(await this.files.readText(metaPath));
        if (typeof parsed === "object" && parsed !== null) stored = parsed as Record<string, unknown>;
        else throw new Error("not an object");
      } catch (error) {
        console.warn("Backup meta could not be read, reading it as never stored:", metaPath, error);
      }
    }
    const named = referenceOf(stored.doc);
    const doc = named ?? referenceOfFolderName(name);
    if (doc === undefined) return undefined;
    const lastStored = typeof stored.lastStored === "number" && Number.isFinite(stored.lastStored) ? stored.lastStored : null;
    return { path, meta: { doc, lastStored, keep: stored.keep === true }, named: named !== undefined };
  }

  private async writeMeta(folder: string, meta: DocumentMeta): Promise<void> {
    const text = JSON.stringify({ doc: meta.doc, lastStored: meta.lastStored, keep: meta.keep });
    await writeThroughRename(this.files, this.in(folder, META_FILE), new TextEncoder().encode(text));
  }

  /**
   * The document's folder: the digest-named one, else a folder of the older
   * form that belongs to it (renamed to the digest name when `create`), else
   * the folder the last listing read for its key, else with `create` a new
   * folder, else undefined.
   */
  private async documentFolder(reference: FileHandle, create: boolean): Promise<DocumentFolder | undefined> {
    const root = await this.folder();
    const name = folderName(reference);
    const path = this.in(root, name);
    if (await this.files.exists(path)) return this.readFolder(path, name);
    const olderName = olderFolderName(reference);
    const olderPath = this.in(root, olderName);
    if (await this.files.exists(olderPath)) {
      const older = await this.readFolder(olderPath, olderName);
      if (older !== undefined && (!older.named || documentKey(older.meta.doc) === documentKey(reference))) {
        if (!create) return older;
        try {
          await this.files.rename(olderPath, path);
          return { ...older, path };
        } catch (error) {
          console.warn("Backup folder of the older form could not be renamed, using it as it is:", olderPath, error);
          return older;
        }
      }
    }
    const listed = this.listed.get(documentKey(reference));
    if (listed !== undefined && (await this.files.exists(listed))) return this.readFolder(listed, listed.slice(root.length + 1));
    if (!create) return undefined;
    await this.files.mkdirRecursive(path);
    return { path, meta: { doc: reference, lastStored: null, keep: false }, named: false };
  }

  /** A version's file name inside its folder: no separators, no way out of the folder. */
  private versionPath(folder: string, backupId: string): string {
    if (/[/\\]/.test(backupId) || backupId === ".." || backupId === ".") throw new Error(`backup: not a version name: ${backupId}`);
    return this.in(folder, backupId);
  }

  /** The path of the document's folder (its meta unread: reads and deletes of versions need only the place). */
  private async folderPath(reference: FileHandle): Promise<string | undefined> {
    const path = this.in(await this.folder(), folderName(reference));
    if (await this.files.exists(path)) return path;
    return (await this.documentFolder(reference, false))?.path;
  }

  async listDocuments(): Promise<DocumentMeta[]> {
    const root = await this.folder();
    const byKey = new Map<string, DocumentFolder & { digestNamed: boolean }>();
    for (const entry of await this.files.listFolder(root)) {
      if (!entry.isDirectory) continue;
      const found = await this.readFolder(this.in(root, entry.name), entry.name);
      if (found === undefined) continue;
      const key = documentKey(found.meta.doc);
      const digestNamed = entry.name === folderName(found.meta.doc);
      if (!byKey.has(key) || digestNamed) byKey.set(key, { ...found, digestNamed });
    }
    this.listed.clear();
    for (const [key, found] of byKey) this.listed.set(key, found.path);
    return [...byKey.values()].map((found) => found.meta);
  }

  async versions(reference: FileHandle): Promise<BackupVersion[]> {
    const folder = await this.documentFolder(reference, false);
    if (folder === undefined) return [];
    const out: BackupVersion[] = [];
    for (const entry of await this.files.listFolder(folder.path)) {
      if (!entry.isFile) continue;
      const timestamp = versionTimeOfName(entry.name);
      if (timestamp === undefined) continue;
      const size = await this.files.fileSize(this.in(folder.path, entry.name)).catch(() => undefined);
      out.push({ backupId: entry.name, doc: folder.meta.doc, timestamp, size });
    }
    return out.sort((a, b) => b.timestamp - a.timestamp);
  }

  async read(version: BackupVersion): Promise<Uint8Array> {
    const folder = await this.folderPath(version.doc);
    if (folder === undefined) throw new Error(`read backup: no backups of ${version.doc.name}`);
    return this.files.readBytes(this.versionPath(folder, version.backupId));
  }

  async createVersion(reference: FileHandle, bytes: Uint8Array, time: number): Promise<BackupVersion> {
    const folder = await this.documentFolder(reference, true);
    if (folder === undefined) throw new Error(`create backup: no folder for ${reference.name}`);
    const name = versionFileName(reference, time);
    await writeThroughRename(this.files, this.in(folder.path, name), bytes);
    await this.writeMeta(folder.path, { ...folder.meta, doc: reference });
    return { backupId: name, doc: reference, timestamp: time, size: bytes.length };
  }

  async deleteVersion(version: BackupVersion): Promise<void> {
    const folder = await this.folderPath(version.doc);
    if (folder !== undefined) await this.files.remove(this.versionPath(folder, version.backupId));
  }

  async deleteDocument(reference: FileHandle): Promise<void> {
    // The digest-named folder, then one of the older form.
    for (let round = 0; round < 2; round++) {
      const folder = await this.documentFolder(reference, false);
      if (folder === undefined) return;
      await this.files.remove(folder.path, true);
    }
  }

  private async updateMeta(reference: FileHandle, change: Partial<DocumentMeta>): Promise<void> {
    const folder = await this.documentFolder(reference, false);
    if (folder !== undefined) await this.writeMeta(folder.path, { ...folder.meta, ...change });
  }

  setKeep(reference: FileHandle, keep: boolean): Promise<void> {
    return this.updateMeta(reference, { keep });
  }

  setLastStored(reference: FileHandle, time: number): Promise<void> {
    return this.updateMeta(reference, { lastStored: time });
  }
}
