// The registry of live page instances: instance id -> {docs, lastSeen}, kept
// in "instances.json" of the desktop backups folder or in the browser's local
// storage, so that one window does not offer to recover a document that
// another window has open. Each instance writes its entry every 5 s, holds a
// web lock named after its id while it lives, and removes its entry when the
// page is hidden. Entries not seen for 15 s are dropped.
import { delay } from "../core/time_slices";
import type { FileApi } from "../file_api";
import { backupsFolder, writeThroughRename } from "./desktop_backup_store";

export const HEARTBEAT_MS = 5_000;
export const STALE_MS = 15_000;
/** 1.2 heartbeats: the shortest wait for a live instance to write once more. */
export const RECHECK_MS = 6_000;
/** The registry is read this often during the recheck: a heartbeat that another window's write covered soon after still counts. */
export const RECHECK_READ_MS = 500;
export const INSTANCES_FILE = "instances.json";
export const BROWSER_REGISTRY_KEY = "backup-open-tabs";

export interface RegistryEntry {
  docs: string[];
  lastSeen: number;
}

export type Registry = Record<string, RegistryEntry>;

/** Where the registry text lives; `read` answers null when there is none yet. */
export interface RegistryStorage {
  read(): Promise<string | null>;
  write(text: string): Promise<void>;
}

/** What the registry needs of the browser's Web Locks. */
export interface InstanceLocks {
  request(name: string, callback: () => Promise<void>): Promise<unknown>;
  query?(): Promise<{ held?: { name?: string }[] }>;
}

export interface RegistryOptions {
  storage: RegistryStorage;
  locks?: InstanceLocks | undefined;
  now?: () => number;
  sleep?: (ms: number) => Promise<void>;
  random?: () => number;
}

/** The registry read from text; anything that is not one reads as empty (with a log). */
export function parseRegistry(text: string | null): Registry {
  if (text === null || text === "") return {};
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch (error) {
    console.warn("The instance registry could not be read, reading it as empty:", error);
    return {};
  }
  const out: Registry = {};
  if (typeof parsed !== "object" || parsed === null || Array.isArray(parsed)) return out;
  for (const [id, value] of Object.entries(parsed as Record<string, unknown>)) {
    if (typeof value !== "object" || value === null) continue;
    const { docs, lastSeen } = value as Record<string, unknown>;
    if (typeof lastSeen !== "number" || !Array.isArray(docs)) continue;
    out[id] = { docs: docs.filter((d): d is string => typeof d === "string"), lastSeen };
  }
  return out;
}

/** "instances.json" of the desktop backups folder, written through a rename. */
export function desktopRegistryStorage(files: FileApi): RegistryStorage {
  const path = async () => `${await backupsFolder(files)}${files.separator}${INSTANCES_FILE}`;
  return {
    read: async () => {
      const file = await path();
      return (await files.exists(file)) ? files.readText(file) : null;
    },
    write: async (text) => {
      const folder = await backupsFolder(files);
      await files.mkdirRecursive(folder);
      await writeThroughRename(files, await path(), new TextEncoder().encode(text));
    },
  };
}

/** The browser's local storage under "backup-open-tabs". */
export function browserRegistryStorage(storage: Storage): RegistryStorage {
  return {
    read: async () => storage.getItem(BROWSER_REGISTRY_KEY),
    write: async (text) => storage.setItem(BROWSER_REGISTRY_KEY, text),
  };
}

/** The page's Web Locks, when the browser offers them. */
export function pageLocks(): InstanceLocks | undefined {
  return typeof navigator !== "undefined" && navigator.locks ? navigator.locks : undefined;
}

export class InstanceRegistry {
  readonly id: string;
  private docs: string[] = [];
  private timer: ReturnType<typeof setInterval> | undefined;
  private readonly now: () => number;
  private readonly sleep: (ms: number) => Promise<void>;

  constructor(private readonly options: RegistryOptions) {
    this.now = options.now ?? Date.now;
    this.sleep = options.sleep ?? delay;
    this.id = `instance_${this.now()}_${(options.random ?? Math.random)().toString(36).slice(2, 10)}`;
  }

  /** Holds the lock, writes the entry now and every 5 s, and removes it when the page is hidden. */
  start(): void {
    this.options.locks?.request(this.id, () => new Promise<void>(() => {})).catch((error: unknown) => console.warn("The instance lock could not be held:", error));
    void this.heartbeat();
    this.timer = setInterval(() => void this.heartbeat(), HEARTBEAT_MS);
    if (typeof window !== "undefined") window.addEventListener("pagehide", () => void this.removeOwnEntry());
  }

  stop(): void {
    if (this.timer !== undefined) clearInterval(this.timer);
    this.timer = undefined;
  }

  async read(): Promise<Registry> {
    try {
      return parseRegistry(await this.options.storage.read());
    } catch (error) {
      console.warn("The instance registry could not be read, reading it as empty:", error);
      return {};
    }
  }

  private async write(registry: Registry): Promise<void> {
    try {
      await this.options.storage.write(JSON.stringify(registry));
    } catch {
      // The next heartbeat writes again; a registry that cannot be written only weakens the offer check.
    }
  }

  /** Drops the stale entries and writes the own one. */
  async heartbeat(): Promise<void> {
    const registry = await this.read();
    const now = this.now();
    for (const [id, entry] of Object.entries(registry)) if (now - entry.lastSeen > STALE_MS) delete registry[id];
    registry[this.id] = { docs: [...this.docs], lastSeen: now };
    await this.write(registry);
  }

  /** The current document changed: written at once. */
  setCurrentDocument(key: string | undefined): Promise<void> {
    const docs = key === undefined ? [] : [key];
    if (docs.join() === this.docs.join()) return Promise.resolve();
    this.docs = docs;
    return this.heartbeat();
  }

  async removeOwnEntry(): Promise<void> {
    const registry = await this.read();
    delete registry[this.id];
    await this.write(registry);
  }

  /**
   * The document keys open in other live instances. An entry counts when it
   * was seen within 15 s and its instance holds its lock; an entry without a
   * held lock (or every entry, when locks cannot be queried) counts when its
   * lastSeen advances. The registry is read every 500 ms, since writes are
   * last-writer-wins: a heartbeat can be lost under another window's write of
   * an older registry. The wait lasts at least 6 s (1.2 heartbeats) and goes
   * on while the entry is not yet stale: a window that is alive but starved
   * on a busy machine can miss one heartbeat, and only an entry that stayed
   * unchanged for the whole stale limit is taken for a window that stopped.
   */
  async documentsOpenElsewhere(): Promise<Set<string>> {
    const recent = (registry: Registry) =>
      Object.entries(registry).filter(([id, entry]) => id !== this.id && entry.docs.length > 0 && this.now() - entry.lastSeen <= STALE_MS);
    const candidates = recent(await this.read());
    const open = new Set<string>();
    if (candidates.length === 0) return open;
    let held = new Set<string>();
    try {
      const state = await this.options.locks?.query?.();
      held = new Set((state?.held ?? []).map((lock) => lock.name ?? ""));
    } catch (error) {
      console.warn("The instance locks could not be queried:", error);
    }
    const unsure = new Map<string, RegistryEntry>();
    for (const [id, entry] of candidates) {
      if (held.has(id)) for (const doc of entry.docs) open.add(doc);
      else unsure.set(id, entry);
    }
    const stillWaiting = (waited: number) => {
      if (waited < RECHECK_MS) return true;
      // However the wall clock moves (it may be set back), no entry is waited for longer than the stale limit.
      if (waited >= STALE_MS) return false;
      for (const [id, before] of unsure) if (this.now() - before.lastSeen > STALE_MS) unsure.delete(id);
      return unsure.size > 0;
    };
    for (let waited = 0; unsure.size > 0 && stillWaiting(waited); waited += RECHECK_READ_MS) {
      await this.sleep(RECHECK_READ_MS);
      const again = await this.read();
      for (const [id, before] of unsure) {
        const after = again[id];
        if (after === undefined || after.lastSeen <= before.lastSeen) continue;
        for (const doc of after.docs) open.add(doc);
        unsure.delete(id);
      }
    }
    return open;
  }
}
