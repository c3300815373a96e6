// The records of the page's backups: document references and keys, versions,
// the meta of a document, the summaries the dialogs list, and the operations
// every backup store offers (the desktop folder and the browser database).
import type { FileHandle } from "../session/file_handle";

/** The text that names a document among the backups: service + "___" + path. */
export function documentKey(reference: FileHandle): string {
  return `${reference.serviceId}___${reference.path}`;
}

export interface BackupVersion {
  /** The store's name of the version (its ISO time in the browser, its file name on the desktop). */
  backupId: string;
  doc: FileHandle;
  /** When it was made, ms since the epoch. */
  timestamp: number;
  /** Bytes; undefined when unknown. */
  size: number | undefined;
}

export interface DocumentMeta {
  doc: FileHandle;
  /** ms of the last successful save, or null when never stored. */
  lastStored: number | null;
  /** The user chose to keep its backups in a clean-up. */
  keep: boolean;
}

export interface BackupSummary extends DocumentMeta {
  versionCount: number;
  /** ms of the newest version. */
  newest: number;
  /** ms of the oldest version, 0 without versions. */
  oldest: number;
  totalSize: number;
}

export interface BackupStore {
  /** The documents that have backups or a meta record. */
  listDocuments(): Promise<DocumentMeta[]>;
  /** Newest first. */
  versions(reference: FileHandle): Promise<BackupVersion[]>;
  read(version: BackupVersion): Promise<Uint8Array>;
  createVersion(reference: FileHandle, bytes: Uint8Array, time: number): Promise<BackupVersion>;
  deleteVersion(version: BackupVersion): Promise<void>;
  /** Every version of the document and its meta. */
  deleteDocument(reference: FileHandle): Promise<void>;
  setKeep(reference: FileHandle, keep: boolean): Promise<void>;
  setLastStored(reference: FileHandle, time: number): Promise<void>;
}

/** One summary per document with versions, newest first. */
export async function summaries(store: BackupStore): Promise<BackupSummary[]> {
  const out: BackupSummary[] = [];
  for (const meta of await store.listDocuments()) {
    const versions = await store.versions(meta.doc);
    if (versions.length === 0) continue;
    out.push({
      ...meta,
      versionCount: versions.length,
      newest: versions[0]!.timestamp,
      oldest: versions[versions.length - 1]!.timestamp,
      totalSize: versions.reduce((sum, version) => sum + (version.size ?? 0), 0),
    });
  }
  return out.sort((a, b) => b.newest - a.newest);
}

/** Versions made after the document was last stored. */
export function hasUnstoredVersions(summary: Pick<BackupSummary, "versionCount" | "newest" | "lastStored">): boolean {
  return summary.versionCount > 0 && (summary.lastStored === null || summary.newest > summary.lastStored);
}

/** A reference read from stored JSON, or undefined when it is not one. */
export function referenceOf(value: unknown): FileHandle | undefined {
  if (typeof value !== "object" || value === null) return undefined;
  const { serviceId, path, name } = value as Record<string, unknown>;
  const services = ["localfs", "local", "server", "example", "transient"];
  if (typeof serviceId !== "string" || !services.includes(serviceId) || typeof path !== "string" || typeof name !== "string") return undefined;
  return { serviceId: serviceId as FileHandle["serviceId"], path, name };
}
