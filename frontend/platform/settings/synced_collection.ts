// `SyncedCollection`: one kind of the user's items kept on several sides (the
// local user files and, while logged in, the web service). Each side has three
// stores: the files, the trash (earlier contents, name + "~" + time, at most
// 10 per name) and the meta store with "deleted.json", the tombstones (file
// name -> deletion time). Syncing two sides copies the newer version of every
// file across, deletes what a tombstone newer than every copy names, and
// reports files whose versions are equal (or cannot be told) but whose bytes
// differ as conflicts.
// Failures are logged and the work goes on.
import { sha256, toHex } from "../sha256";
import { UserFileCollection, type FileStore } from "./user_file_collection";

export const TRASH_COPIES_KEPT = 10;
export const TOMBSTONE_FILE = "deleted.json";
/** In the local side's meta store: per stamped side, the files both held alike at the last sync. */
export const SYNC_RECORD_FILE = "synced.json";
/** How many names one sync works on at the same time. */
const SYNC_NAMES_AT_ONCE = 6;

export interface SyncSide {
  files: FileStore;
  trash: FileStore;
  meta: FileStore;
}

/** Bytes of a file -> a number that grows with every edit (given by the part that owns the collection). */
export type VersionOf = (bytes: Uint8Array) => number;

export interface SideReport {
  total: number;
  failed: number;
  firstError: unknown;
}

export interface SyncReport {
  conflicts: string[];
  failed: string[];
  /** The failure of the first name that failed. */
  firstError?: unknown;
}

type Tombstones = Map<string, number>;

const quoted = (name: string) => `"${name}"`;

function sameBytes(a: Uint8Array, b: Uint8Array): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

function tombstonesEqual(a: Tombstones, b: Tombstones): boolean {
  return a.size === b.size && [...a].every(([name, time]) => b.get(name) === time);
}

export class SyncedCollection {
  private lastStamp = 0;
  private loading: Promise<void> = Promise.resolve();

  constructor(
    readonly versionOf: VersionOf,
    /** The first side is the local one, which loading reads. */
    readonly sides: SyncSide[],
    private readonly now: () => number = Date.now,
  ) {}

  /** Now in milliseconds, but always later than the previous stamp. */
  private stamp(): number {
    this.lastStamp = Math.max(this.now(), this.lastStamp + 1);
    return this.lastStamp;
  }

  /** Reads every file of the local side and hands it over; runs after the loads asked for before. */
  loadAll(handle: (bytes: Uint8Array, name: string) => void | Promise<void>): Promise<void> {
    const run = this.loading.then(() => this.loadAllNow(handle));
    this.loading = run.catch(() => undefined);
    return run;
  }

  private async loadAllNow(handle: (bytes: Uint8Array, name: string) => void | Promise<void>): Promise<void> {
    const files = this.sides[0]?.files;
    if (files === undefined) return;
    let names: string[];
    try {
      names = await files.list();
    } catch (error) {
      console.error(`Failed listing ${files.name}`, error);
      return;
    }
    for (const name of names) {
      try {
        const bytes = await files.read(name);
        if (bytes !== null) await handle(bytes, name);
      } catch (error) {
        console.error(`Failed reading ${quoted(name)} from ${files.name}`, error);
      }
    }
  }

  // ---- trash ----

  /** Keeps the current content of a file in the trash and prunes its trash to the newest copies; never fails. */
  private async keepTrashCopy(side: SyncSide, name: string, stamp: number, known?: Uint8Array): Promise<void> {
    try {
      const current = known ?? (await side.files.read(name));
      if (current === null) return;
      await side.trash.write(`${name}~${stamp}`, current);
      const prefix = `${name}~`;
      const copies = (await side.trash.list())
        .filter((entry) => entry.startsWith(prefix) && /^\d+$/.test(entry.slice(prefix.length)))
        .sort((x, y) => Number(x.slice(prefix.length)) - Number(y.slice(prefix.length)));
      for (const old of copies.slice(0, Math.max(0, copies.length - TRASH_COPIES_KEPT))) await side.trash.delete(old);
    } catch (error) {
      console.error(`Failed keeping a trash copy of ${quoted(name)}`, error);
    }
  }

  // ---- tombstones ----

  private async readTombstones(side: SyncSide): Promise<Tombstones> {
    const bytes = await side.meta.read(TOMBSTONE_FILE);
    const tombstones: Tombstones = new Map();
    if (bytes === null) return tombstones;
    try {
      const parsed: unknown = JSON.parse(new TextDecoder().decode(bytes));
      if (typeof parsed !== "object" || parsed === null || Array.isArray(parsed)) throw new Error("not an object");
      for (const [name, time] of Object.entries(parsed)) {
        if (typeof time !== "number" || !Number.isFinite(time)) throw new Error(`not a time for ${name}`);
        tombstones.set(name, time);
      }
      return tombstones;
    } catch (error) {
      console.warn(`Unreadable list of deleted files in ${side.meta.name}`, error);
      return new Map();
    }
  }

  private async writeTombstones(side: SyncSide, tombstones: Tombstones): Promise<void> {
    const text = JSON.stringify(Object.fromEntries(tombstones));
    await side.meta.write(TOMBSTONE_FILE, new TextEncoder().encode(text));
  }

  // ---- saving and deleting ----

  /** Writes the file on every side, each after keeping a trash copy of what it held. */
  async save(name: string, bytes: Uint8Array): Promise<SideReport> {
    const stamp = this.stamp();
    const report: SideReport = { total: this.sides.length, failed: 0, firstError: undefined };
    for (const side of this.sides) {
      await this.keepTrashCopy(side, name, stamp);
      try {
        await side.files.write(name, bytes);
      } catch (error) {
        console.error(`Failed saving ${quoted(name)}`, error);
        if (report.failed++ === 0) report.firstError = error;
      }
    }
    return report;
  }

  /** Deletes the file on every side (keeping a trash copy) and notes the deletion in that side's tombstones. */
  async delete(name: string): Promise<SideReport> {
    const stamp = this.stamp();
    const report: SideReport = { total: this.sides.length, failed: 0, firstError: undefined };
    for (const side of this.sides) {
      await this.keepTrashCopy(side, name, stamp);
      try {
        await side.files.delete(name);
      } catch (error) {
        console.error(`Failed deleting ${quoted(name)}`, error);
        if (report.failed++ === 0) report.firstError = error;
      }
      try {
        const tombstones = await this.readTombstones(side);
        tombstones.set(name, stamp);
        await this.writeTombstones(side, tombstones);
      } catch (error) {
        console.error(`Failed noting the deletion of ${quoted(name)}`, error);
      }
    }
    return report;
  }

  // ---- sides ----

  /** Adds a side (the account's while logged in; saving and deleting reach it from now on) and syncs the local side with it. */
  async mirrorTo(side: SyncSide): Promise<SyncReport> {
    const local = this.sides[0];
    if (!this.sides.includes(side)) this.sides.push(side);
    return local === undefined || local === side ? { conflicts: [], failed: [] } : this.sync(local, side);
  }

  /** Removes a side that `mirrorTo` added. */
  stopMirroring(side: SyncSide): void {
    const at = this.sides.indexOf(side);
    if (at > 0) this.sides.splice(at, 1);
  }

  // ---- syncing ----

  /** Brings two sides to the same files; see the file comment. */
  async sync(a: SyncSide, b: SyncSide): Promise<SyncReport> {
    const ownA = await this.readTombstones(a);
    const ownB = await this.readTombstones(b);
    const tombstones: Tombstones = new Map(ownA);
    for (const [name, time] of ownB) tombstones.set(name, Math.max(time, tombstones.get(name) ?? time));
    const namesA = await a.files.list();
    const namesB = await b.files.list();
    const stamped = b.files.stampOf !== undefined;
    const synced = stamped ? await this.readSyncRecord(a, b) : new Map<string, SyncedFile>();
    const run: NameSync = { a, b, tombstones, report: { conflicts: [], failed: [] }, synced, wroteB: false, settled: new Map() };
    const listedA = new Set(namesA);
    const listedB = new Set(namesB);
    const names = [...new Set([...namesA, ...namesB])];
    // Names are independent of each other: a few at a time, so that a remote side's round trips overlap.
    let next = 0;
    const worker = async () => {
      while (next < names.length) {
        const name = names[next++]!;
        try {
          await this.syncName(name, listedA.has(name), listedB.has(name), run);
        } catch (error) {
          console.error(`Failed syncing ${quoted(name)}`, error);
          if (run.report.failed.push(name) === 1) run.report.firstError = error;
        }
      }
    };
    await Promise.all(Array.from({ length: Math.min(SYNC_NAMES_AT_ONCE, names.length) }, worker));
    const report = run.report;
    report.conflicts.sort();
    report.failed.sort();
    if (!tombstonesEqual(tombstones, ownA)) await this.writeTombstones(a, tombstones);
    if (!tombstonesEqual(tombstones, ownB)) await this.writeTombstones(b, tombstones);
    if (stamped) await this.keepSyncRecord(run);
    return report;
  }

  /**
   * One name of a sync; `inA` and `inB` tell whether each side's listing holds
   * it (a side is read only then). A name both sides held alike at the last
   * sync, unchanged on the local side and with the remote stamp of then, is
   * not read on the remote side at all.
   */
  private async syncName(name: string, inA: boolean, inB: boolean, run: NameSync): Promise<void> {
    const { a, b, tombstones, report } = run;
    const stamp = this.stamp();
    const bytesA = inA ? await a.files.read(name) : null;
    const deletedAt = tombstones.get(name);
    const stampB = inB ? b.files.stampOf?.(name) : undefined;
    const known = run.synced.get(name);
    if (bytesA !== null && deletedAt === undefined && stampB !== undefined && known?.stamp === stampB && known.hash === hashOf(bytesA)) {
      run.settled.set(name, known.hash);
      return;
    }
    const bytesB = inB ? await b.files.read(name) : null;
    if (deletedAt !== undefined) {
      const versions = [bytesA, bytesB].filter((bytes) => bytes !== null).map((bytes) => this.versionOf(bytes));
      if (versions.length > 0 && Math.max(...versions) > deletedAt) {
        tombstones.delete(name);
      } else {
        for (const [side, bytes] of [[a, bytesA], [b, bytesB]] as const) {
          if (bytes === null) continue;
          await this.keepTrashCopy(side, name, stamp, bytes);
          await side.files.delete(name);
        }
        return;
      }
    }
    if (bytesA !== null && bytesB !== null) {
      if (sameBytes(bytesA, bytesB)) {
        run.settled.set(name, hashOf(bytesA));
        return;
      }
      const versionA = this.versionOf(bytesA);
      const versionB = this.versionOf(bytesB);
      if (versionA === versionB || !Number.isFinite(versionA) || !Number.isFinite(versionB)) {
        report.conflicts.push(name);
        return;
      }
      const [newer, older, olderBytes] = versionA > versionB ? [bytesA, b, bytesB] : [bytesB, a, bytesA];
      await this.keepTrashCopy(older, name, stamp, olderBytes);
      await older.files.write(name, newer);
      if (older === b) run.wroteB = true;
      run.settled.set(name, hashOf(newer));
    } else if (bytesA !== null) {
      await b.files.write(name, bytesA);
      run.wroteB = true;
      run.settled.set(name, hashOf(bytesA));
    } else if (bytesB !== null) {
      await a.files.write(name, bytesB);
      run.settled.set(name, hashOf(bytesB));
    }
  }

  // ---- the record of the last sync with a stamped side ----

  private async readSyncRecord(a: SyncSide, b: SyncSide): Promise<Map<string, SyncedFile>> {
    const record = new Map<string, SyncedFile>();
    try {
      const bytes = await a.meta.read(SYNC_RECORD_FILE);
      const stores: unknown = bytes === null ? {} : JSON.parse(new TextDecoder().decode(bytes));
      const files: unknown = typeof stores === "object" && stores !== null ? (stores as Record<string, unknown>)[b.files.name] : undefined;
      if (typeof files !== "object" || files === null) return record;
      for (const [name, entry] of Object.entries(files)) {
        const { stamp, hash } = (entry ?? {}) as Partial<SyncedFile>;
        if (typeof stamp === "string" && typeof hash === "string") record.set(name, { stamp, hash });
      }
    } catch (error) {
      // Without the record every file is compared by its bytes.
      console.warn(`Unreadable record of the last sync in ${a.meta.name}`, error);
    }
    return record;
  }

  /** Notes each name both sides now hold alike with the remote side's stamp (listed again when this sync wrote there). */
  private async keepSyncRecord(run: NameSync): Promise<void> {
    const { a, b } = run;
    try {
      if (run.wroteB) await b.files.list();
      const files: Record<string, SyncedFile> = {};
      for (const [name, hash] of [...run.settled].sort(([x], [y]) => (x < y ? -1 : 1))) {
        const stamp = b.files.stampOf?.(name);
        if (stamp !== undefined) files[name] = { stamp, hash };
      }
      const before = await a.meta.read(SYNC_RECORD_FILE);
      const stores: Record<string, unknown> = before === null ? {} : (JSON.parse(new TextDecoder().decode(before)) as Record<string, unknown>);
      if (JSON.stringify(stores[b.files.name]) === JSON.stringify(files)) return;
      stores[b.files.name] = files;
      await a.meta.write(SYNC_RECORD_FILE, new TextEncoder().encode(JSON.stringify(stores)));
    } catch (error) {
      console.warn(`Could not keep the record of the sync with ${b.files.name}`, error);
    }
  }
}

/** A file both sides held alike after a sync: the remote side's stamp then and the SHA-256 of the bytes. */
interface SyncedFile {
  stamp: string;
  hash: string;
}

/** The state of one sync shared by its names. */
interface NameSync {
  a: SyncSide;
  b: SyncSide;
  tombstones: Tombstones;
  report: SyncReport;
  synced: Map<string, SyncedFile>;
  /** Whether the sync wrote a file on side b (its stamps changed). */
  wroteB: boolean;
  /** Names both sides hold alike now, with the hash of their bytes. */
  settled: Map<string, string>;
}

const hashOf = (bytes: Uint8Array) => toHex(sha256(bytes));

/** The local side of a kind ("modules", "vehicles", "decisions"): its user files, "-trash" and "-deleted" collections. */
export function localSide(kind: string): SyncSide {
  return {
    files: new UserFileCollection(kind),
    trash: new UserFileCollection(`${kind}-trash`),
    meta: new UserFileCollection(`${kind}-deleted`),
  };
}
