// What the library registry needs from outside: the shipped assets, the
// user's module library (a synchronised user-file collection, stored on the
// device and, when logged in, in the account), the user's answers and the
// messages it shows, the clock, and whether the open plan uses a module.
import { tr } from "../../platform/i18n/page_translator";

export type StorageFailure = "quota" | "login" | "other";

/** How a write or delete went over all sides of the collection. */
export interface StorageReport {
  total: number;
  failed: number;
  /** The kind of the first failure. */
  reason?: StorageFailure;
}

export interface EarlierVersion {
  id: string;
  /** Milliseconds since the Unix epoch. */
  time: number;
}

/** The user's module library. */
export interface ModuleLibraryStorage {
  /** Hands every stored file to the visitor. */
  loadAll(visit: (bytes: Uint8Array, fileName: string) => void): Promise<void>;
  fileNames(): Promise<string[]>;
  save(fileName: string, bytes: Uint8Array): Promise<StorageReport>;
  delete(fileName: string): Promise<StorageReport>;
  /** Replaced versions kept in the collection's trash, newest first. */
  earlierVersions(fileName: string): Promise<EarlierVersion[]>;
  readEarlierVersion(fileName: string, id: string): Promise<Uint8Array | null>;
}

export interface ConfirmRequest {
  title: string;
  text: string;
  note: string;
  button: string;
}

export type NoticeLevel = "info" | "warning" | "error";

export interface LibraryUi {
  confirm(request: ConfirmRequest): Promise<boolean>;
  notify(level: NoticeLevel, message: string): void;
}

export interface LibraryServices {
  /** Bytes of an asset of the page (a path beginning "/modules/"); fails when it cannot be read. */
  fetchAsset(path: string): Promise<Uint8Array>;
  storage?: ModuleLibraryStorage | undefined;
  ui?: LibraryUi;
  now?: () => number;
  /** Whether the open plan still uses the module. */
  planUsesModule?: (name: string) => boolean;
}

/** Reads an asset through the page's own fetch. */
export async function fetchPageAsset(path: string): Promise<Uint8Array> {
  const response = await fetch(path);
  if (!response.ok) throw new Error(`${path}: HTTP ${response.status}`);
  return new Uint8Array(await response.arrayBuffer());
}

/** The reason text of a storage report for the user. */
export function storageReasonText(report: StorageReport | undefined): string {
  if (report === undefined || report.total === 0) return tr("user-modules/reason-no-storage", "no module storage is available");
  switch (report.reason) {
    case "quota":
      return tr("user-modules/reason-quota", "your server storage is full");
    case "login":
      return tr("user-modules/reason-login", "you are no longer logged in");
    default:
      return tr("user-modules/reason-other", "storage error");
  }
}
