// The user's module library on this device: the user-file collection
// "modules" with its trash ("modules-trash") and deleted list
// ("modules-deleted"), kept as one synchronised collection.
import { localSide, SyncedCollection, type SideReport, type SyncReport, type SyncSide } from "../../platform/settings/synced_collection";
import type { EarlierVersion, ModuleLibraryStorage, StorageFailure, StorageReport } from "./library_services";

const MODULES = "modules";

/** A module file's edit stamp: its `modified` attribute, 0 without one. */
export function moduleVersionOf(bytes: Uint8Array): number {
  const text = new TextDecoder("latin1").decode(bytes.subarray(0, 4096));
  const stamp = /\smodified\s*=\s*["'](\d+)["']/.exec(text)?.[1];
  return stamp === undefined ? 0 : Number(stamp);
}

function failureOf(error: unknown): StorageFailure {
  const text = error instanceof Error ? `${error.name} ${error.message}` : String(error);
  if (/quota/i.test(text)) return "quota";
  if (/log(ged)? ?in|unauthori[sz]ed|401/i.test(text)) return "login";
  return "other";
}

function storageReport(report: SideReport): StorageReport {
  return { total: report.total, failed: report.failed, ...(report.failed > 0 ? { reason: failureOf(report.firstError) } : {}) };
}

export class SyncedModuleStorage implements ModuleLibraryStorage {
  private readonly collection: SyncedCollection;

  constructor(
    private readonly local: SyncSide = localSide(MODULES),
    now: () => number = Date.now,
  ) {
    this.collection = new SyncedCollection(moduleVersionOf, [local], now);
  }

  loadAll(visit: (bytes: Uint8Array, fileName: string) => void): Promise<void> {
    return this.collection.loadAll(visit);
  }

  fileNames(): Promise<string[]> {
    return this.local.files.list();
  }

  async save(fileName: string, bytes: Uint8Array): Promise<StorageReport> {
    return storageReport(await this.collection.save(fileName, bytes));
  }

  async delete(fileName: string): Promise<StorageReport> {
    return storageReport(await this.collection.delete(fileName));
  }

  /** Mirrors the library to a side (the account's while logged in): synced now, saved and deleted on from then on. */
  mirrorTo(side: SyncSide): Promise<SyncReport> {
    return this.collection.mirrorTo(side);
  }

  stopMirroring(side: SyncSide): void {
    this.collection.stopMirroring(side);
  }

  /** The trash copies of the file ("name~time"), newest first. */
  async earlierVersions(fileName: string): Promise<EarlierVersion[]> {
    const prefix = `${fileName}~`;
    return (await this.local.trash.list())
      .filter((entry) => entry.startsWith(prefix) && /^\d+$/.test(entry.slice(prefix.length)))
      .map((id) => ({ id, time: Number(id.slice(prefix.length)) }))
      .sort((a, b) => b.time - a.time);
  }

  async readEarlierVersion(fileName: string, id: string): Promise<Uint8Array | null> {
    if (!id.startsWith(`${fileName}~`)) return null;
    return this.local.trash.read(id);
  }
}
