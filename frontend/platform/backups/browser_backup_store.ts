// `BackupStore` in the browser: the IndexedDB database application id +
// "-backup-db" with the object stores "backups" (document key + "___" +
// backup id -> the bytes) and "meta" (document key -> the document's meta with
// its list of versions, newest first). A version's bytes and the meta that
// lists it are written in one transaction. A meta record that cannot be read
// is rebuilt from the keys of the stored versions, so that none is lost.
import { APP_ID } from "../platform_bridge";
import type { FileHandle } from "../session/file_handle";
import { documentKey, referenceOf, type BackupStore, type BackupVersion, type DocumentMeta } from "./backup_types";
import type { DatabaseKey, KeyValueDatabase, OpenDatabase } from "./key_value_database";

export const BACKUP_STORE = "backups";
export const META_STORE = "meta";

interface ListedVersion {
  id: string;
  timestamp: number;
  backupId: string;
  size: number | undefined;
}

interface StoredMeta extends DocumentMeta {
  backups: ListedVersion[];
}

function versionKey(key: string, backupId: string): string {
  return `${key}___${backupId}`;
}

/** The backup id of a stored version key of the document with `prefix`, or undefined for other keys. */
function backupIdOf(stored: DatabaseKey, prefix: string): string | undefined {
  if (typeof stored !== "string" || !stored.startsWith(prefix)) return undefined;
  const backupId = stored.slice(prefix.length);
  return !backupId.includes("___") && Number.isFinite(Date.parse(backupId)) ? backupId : undefined;
}

/** The reference of a document key (service "___" path), for a meta record that cannot be read. */
function referenceOfKey(key: DatabaseKey): FileHandle | undefined {
  if (typeof key !== "string") return undefined;
  const split = key.indexOf("___");
  if (split < 0) return undefined;
  const path = key.slice(split + 3);
  return referenceOf({ serviceId: key.slice(0, split), path, name: path.split("/").pop() || "untitled" });
}

function listedVersion(value: unknown): ListedVersion | undefined {
  if (typeof value !== "object" || value === null) return undefined;
  const { id, timestamp, backupId, size } = value as Record<string, unknown>;
  if (typeof id !== "string" || typeof backupId !== "string" || typeof timestamp !== "number" || !Number.isFinite(timestamp)) return undefined;
  return { id, timestamp, backupId, size: typeof size === "number" ? size : undefined };
}

/** The stored meta, or undefined when the value is not one. */
function storedMeta(value: unknown): StoredMeta | undefined {
  if (typeof value !== "object" || value === null) return undefined;
  const record = value as Record<string, unknown>;
  const doc = referenceOf(record.doc);
  if (doc === undefined || !Array.isArray(record.backups)) return undefined;
  const backups = record.backups.map(listedVersion);
  if (backups.some((b) => b === undefined)) return undefined;
  const lastStored = typeof record.lastStored === "number" ? record.lastStored : null;
  return { doc, lastStored, keep: record.keep === true, backups: backups as ListedVersion[] };
}

export class BrowserBackupStore implements BackupStore {
  private db: Promise<KeyValueDatabase> | undefined;
  /** Meta records change one after the other (a backup and a pruning of the same page). */
  private chain: Promise<unknown> = Promise.resolve();

  constructor(private readonly open: OpenDatabase, private readonly appId = APP_ID) {}

  private database(): Promise<KeyValueDatabase> {
    this.db ??= this.open(`${this.appId}-backup-db`, 1, [BACKUP_STORE, META_STORE]);
    this.db.catch(() => (this.db = undefined));
    return this.db;
  }

  private serialised<T>(step: () => Promise<T>): Promise<T> {
    const run = this.chain.then(step, step);
    this.chain = run.catch(() => {});
    return run;
  }

  /** The document's meta: as stored, else rebuilt from the version keys, else new. */
  private async metaOf(db: KeyValueDatabase, reference: FileHandle): Promise<StoredMeta> {
    const key = documentKey(reference);
    const value = await db.get(META_STORE, key);
    const meta = storedMeta(value);
    if (meta !== undefined) return meta;
    if (value !== undefined) console.warn("Backup meta could not be read, rebuilding it from the stored versions:", key);
    const prefix = `${key}___`;
    const backups: ListedVersion[] = [];
    for (const stored of await db.keys(BACKUP_STORE)) {
      const backupId = backupIdOf(stored, prefix);
      if (backupId !== undefined) backups.push({ id: `${prefix}${backupId}`, timestamp: Date.parse(backupId), backupId, size: undefined });
    }
    return { doc: reference, lastStored: null, keep: false, backups: backups.sort((a, b) => b.timestamp - a.timestamp) };
  }

  async listDocuments(): Promise<DocumentMeta[]> {
    const db = await this.database();
    const out = new Map<string, DocumentMeta>();
    for (const [key, value] of await db.entries(META_STORE)) {
      const meta = storedMeta(value);
      const doc = meta?.doc ?? referenceOfKey(key);
      if (meta === undefined) console.warn("Backup meta could not be read, reading it as never stored:", key);
      if (doc !== undefined) out.set(documentKey(doc), { doc, lastStored: meta?.lastStored ?? null, keep: meta?.keep ?? false });
    }
    return [...out.values()];
  }

  async versions(reference: FileHandle): Promise<BackupVersion[]> {
    const meta = await this.metaOf(await this.database(), reference);
    return meta.backups.map((b) => ({ backupId: b.backupId, doc: meta.doc, timestamp: b.timestamp, size: b.size }));
  }

  async read(version: BackupVersion): Promise<Uint8Array> {
    const value = await (await this.database()).get(BACKUP_STORE, versionKey(documentKey(version.doc), version.backupId));
    if (value instanceof Uint8Array) return value;
    if (value instanceof ArrayBuffer) return new Uint8Array(value);
    throw new Error(`read backup: version ${version.backupId} of ${version.doc.name} is missing`);
  }

  createVersion(reference: FileHandle, bytes: Uint8Array, time: number): Promise<BackupVersion> {
    return this.serialised(async () => {
      const db = await this.database();
      const meta = await this.metaOf(db, reference);
      const key = documentKey(reference);
      const backupId = new Date(time).toISOString();
      const id = versionKey(key, backupId);
      const backups = [{ id, timestamp: time, backupId, size: bytes.length }, ...meta.backups.filter((b) => b.id !== id)];
      await db.write([
        { store: BACKUP_STORE, key: id, value: bytes },
        { store: META_STORE, key, value: { ...meta, doc: reference, backups } },
      ]);
      return { backupId, doc: reference, timestamp: time, size: bytes.length };
    });
  }

  deleteVersion(version: BackupVersion): Promise<void> {
    return this.serialised(async () => {
      const db = await this.database();
      const meta = await this.metaOf(db, version.doc);
      const key = documentKey(version.doc);
      const id = versionKey(key, version.backupId);
      await db.write([
        { store: META_STORE, key, value: { ...meta, backups: meta.backups.filter((b) => b.id !== id) } },
        { store: BACKUP_STORE, key: id, value: undefined },
      ]);
    });
  }

  deleteDocument(reference: FileHandle): Promise<void> {
    return this.serialised(async () => {
      const db = await this.database();
      const key = documentKey(reference);
      const prefix = `${key}___`;
      const stored = (await db.keys(BACKUP_STORE)).filter((k) => backupIdOf(k, prefix) !== undefined);
      await db.write([{ store: META_STORE, key, value: undefined }, ...stored.map((k) => ({ store: BACKUP_STORE, key: k, value: undefined }))]);
    });
  }

  private updateMeta(reference: FileHandle, change: Partial<DocumentMeta>): Promise<void> {
    return this.serialised(async () => {
      const db = await this.database();
      const key = documentKey(reference);
      if ((await db.get(META_STORE, key)) === undefined) return;
      const meta = await this.metaOf(db, reference);
      await db.write([{ store: META_STORE, key, value: { ...meta, ...change } }]);
    });
  }

  setKeep(reference: FileHandle, keep: boolean): Promise<void> {
    return this.updateMeta(reference, { keep });
  }

  setLastStored(reference: FileHandle, time: number): Promise<void> {
    return this.updateMeta(reference, { lastStored: time });
  }
}
