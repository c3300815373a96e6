// `BackupManager`: the page's timed backups. Every model change makes the
// session's document the current one (also in the instance registry); each
// tick writes a version of the current document while it is modified, then
// prunes that document. The tick serialises in time slices, yielding to the
// event loop between them, and starts over when the plan changed meanwhile. A save marks every document changed since the last
// save as stored. The manager also answers what the offers and the dialogs
// ask: rescue and clean-up candidates, summaries with their content weight,
// and the versions of a document.
import { fileApi } from "../file_api";
import type { FileHandle } from "../session/file_handle";
import type { SessionBackups } from "../session/document_session";
import type { SettingsRegistry } from "../settings/settings_registry";
import { documentKey, hasUnstoredVersions, summaries, type BackupStore, type BackupSummary, type BackupVersion } from "./backup_types";
import { BrowserBackupStore } from "./browser_backup_store";
import { contentWeight, type ContentWeight } from "./content_weight";
import { DesktopBackupStore } from "./desktop_backup_store";
import { browserRegistryStorage, desktopRegistryStorage, InstanceRegistry, pageLocks, type RegistryStorage } from "./instance_registry";
import { openIndexedDatabase } from "./key_value_database";
import { PruneQueue, type PruneMode } from "./pruning";
import { SLICE_BUDGET_MS, SlicesAbandoned, TimeSlices, yieldToEventLoop } from "../core/time_slices";

export const BACKUP_INTERVAL_MS = 30_000;
/** A hidden setting: the window checks run the timer faster. */
export const BACKUP_INTERVAL_SETTING = "backupIntervalMs";
/** Content weights are worked out for this many documents at most. */
export const WEIGHED_DOCUMENTS = 40;
/** A tick whose plan changed during this many serialisations in a row leaves the backup to the next tick. */
export const SERIALIZE_ATTEMPTS = 3;
const CLEANUP_AGE_MS = 7 * 24 * 60 * 60 * 1000;
export const CLEANUP_MINIMUM_BYTES = 10_485_760;

/** What the manager reads of the window's document session. */
export interface BackupSession {
  readonly currentReference: FileHandle;
  readonly isModified: boolean;
}

/** The document as saved, made in the given time slices (`TimeSlices.watch` abandons it when the document changed). */
export type BackupSerializer = (slices: TimeSlices) => Promise<Uint8Array>;

export interface BackupSummaryRow extends BackupSummary {
  weight: ContentWeight | undefined;
}

export interface BackupManagerOptions {
  store: BackupStore;
  registry: InstanceRegistry;
  now?: () => number;
  intervalMs?: number;
  /** Resolves on a later turn of the event loop (between two slices of a serialisation). */
  yieldNow?: () => Promise<void>;
  /** The length of one slice (ms). */
  sliceBudgetMs?: number;
}

/** The desktop store and registry file when the host offers files, else IndexedDB and local storage. */
export function pageBackupParts(): { store: BackupStore; registryStorage: RegistryStorage } {
  const files = fileApi();
  if (files) return { store: new DesktopBackupStore(files), registryStorage: desktopRegistryStorage(files) };
  return { store: new BrowserBackupStore(openIndexedDatabase), registryStorage: browserRegistryStorage(localStorage) };
}

export class BackupManager implements SessionBackups {
  readonly store: BackupStore;
  readonly registry: InstanceRegistry;
  private readonly prunes: PruneQueue;
  private readonly now: () => number;
  private readonly intervalMs: number;
  private session: BackupSession | undefined;
  private readonly yieldNow: () => Promise<void>;
  private readonly sliceBudgetMs: number;
  private serializer: BackupSerializer | undefined;
  private onBackup: (version: BackupVersion) => void = () => {};
  /** The document the next tick backs up; cleared after each backup until the next change. */
  private current: FileHandle | undefined;
  /** The documents changed since the last save, by key. */
  private readonly changed = new Map<string, FileHandle>();
  /** Counts the changes, so that a tick keeps `current` when a change came while its version was being written. */
  private changes = 0;
  private timer: ReturnType<typeof setInterval> | undefined;
  private ticking = false;
  /** The keys of the documents with versions, as last read (for the menu's enabled states). */
  private withVersions = new Set<string>();

  constructor(options: BackupManagerOptions) {
    this.store = options.store;
    this.registry = options.registry;
    this.now = options.now ?? Date.now;
    this.intervalMs = options.intervalMs ?? BACKUP_INTERVAL_MS;
    this.yieldNow = options.yieldNow ?? yieldToEventLoop;
    this.sliceBudgetMs = options.sliceBudgetMs ?? SLICE_BUDGET_MS;
    this.prunes = new PruneQueue(this.store, this.now);
  }

  bind(session: BackupSession): void {
    this.session = session;
  }

  setSerializer(serializer: BackupSerializer | undefined): void {
    this.serializer = serializer;
  }

  setOnBackup(callback: (version: BackupVersion) => void): void {
    this.onBackup = callback;
  }

  /** Starts the registry and the timer. */
  start(): void {
    this.registry.start();
    this.timer = setInterval(() => void this.tick(), this.intervalMs);
    void this.refresh();
  }

  stop(): void {
    if (this.timer !== undefined) clearInterval(this.timer);
    this.timer = undefined;
    this.registry.stop();
  }

  private reference(): FileHandle {
    return this.session?.currentReference ?? { serviceId: "local", path: document.title, name: document.title };
  }

  // ---- what the session tells ----

  /** The window shows another document: the registry names it. */
  setCurrentReference(reference: FileHandle): void {
    void this.registry.setCurrentDocument(documentKey(reference));
  }

  noteChange(): void {
    const reference = this.reference();
    const key = documentKey(reference);
    this.changed.set(key, reference);
    this.current = reference;
    this.changes++;
    void this.registry.setCurrentDocument(key);
  }

  markStored(): void {
    void this.markStoredAt(this.reference(), this.now());
  }

  /** Every document changed since the last mark and `reference` were stored at `time`; `reference` becomes current. */
  async markStoredAt(reference: FileHandle, time: number): Promise<void> {
    const stored = new Map(this.changed);
    stored.set(documentKey(reference), reference);
    this.changed.clear();
    this.current = reference;
    for (const doc of stored.values()) {
      await this.store.setLastStored(doc, time).catch((error: unknown) => console.warn("Failed to mark the backup as stored", error));
    }
  }

  // ---- the timer ----

  /** One backup of the current document when it is still the session's and modified; answers the version made. */
  async tick(): Promise<BackupVersion | undefined> {
    const current = this.current;
    const session = this.session;
    const serializer = this.serializer;
    if (this.ticking || current === undefined || session === undefined || !session.isModified) return undefined;
    if (documentKey(current) !== documentKey(session.currentReference) || serializer === undefined) return undefined;
    this.ticking = true;
    try {
      const bytes = await this.serialized(serializer);
      // Another document may have come into the window between two slices.
      if (bytes === undefined || documentKey(current) !== documentKey(session.currentReference)) return undefined;
      const changes = this.changes;
      const version = await this.store.createVersion(current, bytes, this.now());
      // A change while the version was written is not in it: the next tick backs it up.
      if (this.current === current && this.changes === changes) this.current = undefined;
      this.withVersions.add(documentKey(current));
      this.prune(current, "tiered").catch((error: unknown) => console.warn("Failed to prune backups", error));
      this.onBackup(version);
      return version;
    } catch (error) {
      console.error("Failed to create backup", error);
      return undefined;
    } finally {
      this.ticking = false;
    }
  }

  /** The serializer's bytes, started over while the document changes between slices; undefined when it failed. */
  private async serialized(serializer: BackupSerializer): Promise<Uint8Array | undefined> {
    for (let attempt = 0; attempt < SERIALIZE_ATTEMPTS; attempt++) {
      try {
        return await serializer(new TimeSlices({ yieldNow: this.yieldNow, budgetMs: this.sliceBudgetMs }));
      } catch (error) {
        if (error instanceof SlicesAbandoned) continue;
        console.error("Failed to serialize document for backup", error);
        return undefined;
      }
    }
    console.warn("The plan changed during every serialisation of this backup tick; the next tick backs it up");
    return undefined;
  }

  prune(reference: FileHandle, mode: PruneMode): Promise<void> {
    return this.prunes.prune(reference, mode);
  }

  // ---- what the offers and dialogs read ----

  /** Re-reads which documents have versions. */
  async refresh(): Promise<BackupSummary[]> {
    try {
      const all = await summaries(this.store);
      this.withVersions = new Set(all.map((s) => documentKey(s.doc)));
      return all;
    } catch (error) {
      console.warn("The backups could not be listed", error);
      return [];
    }
  }

  /** Whether any document has versions (as last read). */
  hasAnyBackups(): boolean {
    return this.withVersions.size > 0;
  }

  hasVersionsOf(reference: FileHandle): boolean {
    return this.withVersions.has(documentKey(reference));
  }

  /** The summaries, the first 40 with their content weight. */
  async summaryRows(only?: (summary: BackupSummary) => boolean): Promise<BackupSummaryRow[]> {
    const rows: BackupSummaryRow[] = [];
    for (const summary of (await this.refresh()).filter(only ?? (() => true))) {
      rows.push({ ...summary, weight: rows.length < WEIGHED_DOCUMENTS ? await this.weightOf(summary.doc) : undefined });
    }
    return rows;
  }

  private async weightOf(reference: FileHandle): Promise<ContentWeight | undefined> {
    try {
      const [newest] = await this.store.versions(reference);
      return newest === undefined ? undefined : contentWeight(new TextDecoder().decode(await this.store.read(newest)));
    } catch {
      return undefined;
    }
  }

  /** Documents whose newest version is newer than their last save, without those open in another live instance. */
  async rescueCandidates(): Promise<BackupSummaryRow[]> {
    const elsewhere = await this.registry.documentsOpenElsewhere();
    return this.summaryRows((s) => hasUnstoredVersions(s) && !elsewhere.has(documentKey(s.doc)));
  }

  /** Never-saved documents with versions, not kept, untouched for 7 days, other than `current`. */
  async cleanupCandidates(current: FileHandle): Promise<BackupSummaryRow[]> {
    const limit = this.now() - CLEANUP_AGE_MS;
    const currentKey = documentKey(current);
    return this.summaryRows((s) => s.doc.serviceId === "transient" && !s.keep && s.newest <= limit && documentKey(s.doc) !== currentKey);
  }

  /** Whether `reference` has versions newer than its last save and is open in no other live instance. */
  async hasRescueFor(reference: FileHandle): Promise<boolean> {
    const key = documentKey(reference);
    const summary = (await this.refresh()).find((s) => documentKey(s.doc) === key);
    if (summary === undefined || !hasUnstoredVersions(summary)) return false;
    return !(await this.registry.documentsOpenElsewhere()).has(key);
  }

  versions(reference: FileHandle): Promise<BackupVersion[]> {
    return this.store.versions(reference);
  }

  read(version: BackupVersion): Promise<Uint8Array> {
    return this.store.read(version);
  }

  async deleteVersion(version: BackupVersion): Promise<void> {
    await this.store.deleteVersion(version);
    await this.refresh();
  }

  async deleteDocument(reference: FileHandle): Promise<void> {
    await this.store.deleteDocument(reference);
    await this.refresh();
  }

  setKeep(reference: FileHandle, keep: boolean): Promise<void> {
    return this.store.setKeep(reference, keep);
  }
}

export function registerBackupSettings(registry: SettingsRegistry): void {
  registry.registerInteger(BACKUP_INTERVAL_SETTING, undefined, "Backup interval", "Time between two backups of a changed plan (ms)", BACKUP_INTERVAL_MS, 100).hidden();
}

/** The manager of the page with its store and instance registry, at the interval of the settings. */
export function createPageBackupManager(settings: SettingsRegistry): BackupManager {
  registerBackupSettings(settings);
  const { store, registryStorage } = pageBackupParts();
  const registry = new InstanceRegistry({ storage: registryStorage, locks: pageLocks() });
  return new BackupManager({ store, registry, intervalMs: settings.getInteger(BACKUP_INTERVAL_SETTING) });
}
