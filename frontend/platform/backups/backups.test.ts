// @vitest-environment happy-dom
// The backups: pruning by age, the clean-up threshold, both stores (names,
// folders of the older form, unreadable meta, failing writes), the instance
// registry across two windows, the backup tick and the edit journal.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fileApi, type FileApi } from "../file_api";
import type { FileHandle } from "../session/file_handle";
import { SettingsRegistry } from "../settings/settings_registry";
import { FakeShell, installFakeHost } from "../testing/fake_host";
import { BackupManager, type BackupSummaryRow } from "./backup_manager";
import { folderName, olderFolderName, versionFileName, versionTimeOfName } from "./backup_names";
import { BackupOffers, cleanupOffered, type BackupDialogAnswer, type BackupDialogRequest } from "./backup_offers";
import { summaries, type BackupStore, type BackupVersion } from "./backup_types";
import { BrowserBackupStore } from "./browser_backup_store";
import { contentWeight } from "./content_weight";
import { DesktopBackupStore, META_FILE } from "./desktop_backup_store";
import { feedbackAttachments, followJournalSetting, JournalStore, type JournalSource } from "./edit_journal";
import { InstanceRegistry, RECHECK_MS, RECHECK_READ_MS, STALE_MS, type RegistryStorage } from "./instance_registry";
import { versionsToPrune } from "./pruning";
import { memoryDatabases } from "./testing/memory_database";
import { PlanDocument, encodePlanDocument, encodePlanDocumentSliced } from "../../document/plan/plan_document";
import { PlanModel } from "../../document/plan/plan_model";
import { elementBuilder, placed, planRegistry } from "../../document/plan/testing/plan_fixtures";
import { decodeUtf8 } from "../../document/syntax/encodings";

const MINUTE = 60_000;
const NOW = Date.parse("2026-11-04T14:46:00.000Z");
const plan: FileHandle = { serviceId: "localfs", path: "/home/user/plans/yard.qzf", name: "yard.qzf" };
const never: FileHandle = { serviceId: "transient", path: "quarn5/1-abc/2026-11-04 14:46 unnamed.qzf", name: "2026-11-04 14:46 unnamed.qzf" };
const bytes = (text: string) => new TextEncoder().encode(text);
const version = (minutesAgo: number): BackupVersion => ({ backupId: String(minutesAgo), doc: plan, timestamp: NOW - minutesAgo * MINUTE, size: 1 });
const quiet = () => vi.spyOn(console, "warn").mockImplementation(() => {});

describe("pruning", () => {
  it.each([
    ["every version under 10 minutes stays", [0, 1, 2, 5, 9.9], []],
    // 3 h ago falls in the (24 h, 30 min) tier; 14:46 - 3 h = 11:46, so 11:46 and 11:31 share the slot 11:30-12:00.
    ["of two 3-hour-old versions in one 30-minute slot the newer stays", [180, 195], [195]],
    ["versions in different 30-minute slots both stay", [180, 200], []],
    ["within 2 hours one per 5-minute slot", [10.5, 11, 30], [11]],
  ])("%s", (_name, ages, pruned) => {
    const versions = ages.map(version);
    expect(versionsToPrune(versions, "tiered", NOW).map((v) => v.backupId)).toEqual(pruned.map(String));
  });

  it("last-only keeps the newest alone, and one version is never pruned", () => {
    expect(versionsToPrune([version(1), version(300), version(9000)], "last-only", NOW).map((v) => v.backupId)).toEqual(["300", "9000"]);
    expect(versionsToPrune([version(1)], "last-only", NOW)).toEqual([]);
  });
});

describe("the clean-up threshold and the content weight", () => {
  const row = (size: number): BackupSummaryRow => ({ doc: never, lastStored: null, keep: false, versionCount: 1, newest: 0, oldest: 0, totalSize: size, weight: undefined });
  it.each([
    [9 * 1024 * 1024, 0],
    [10 * 1024 * 1024, 2],
  ])("old never-saved backups of %i bytes in all: %i offered", (total, offered) => {
    expect(cleanupOffered([row(total / 2), row(total / 2)])).toHaveLength(offered);
  });

  it.each([
    ['<Plan a="1"><Properties/><Layers><Layer/></Layers></Plan>', "empty"],
    ['<Plan><Track/><Track/></Plan>', "trivial"],
    [`<Plan>${"<Track/>".repeat(31)}</Plan>`, "ordinary"],
    ['<Plan><Shape kind="tunnel"/></Plan>', "substantial"],
    ['<Plan><Track polarity="1"/></Plan>', "substantial"],
  ])("%s weighs %s", (text, weight) => expect(contentWeight(text)).toBe(weight));
});

describe("version names", () => {
  it("carry the time, and a name whose time cannot be read is no version", () => {
    const name = versionFileName(plan, NOW);
    expect(name).toBe("yard-2026-11-04T14-46-00-000Z.qzf.back");
    expect(versionTimeOfName(name)).toBe(NOW);
    expect(versionTimeOfName("yard-2026-19-44T14-46-00-000Z.qzf.back")).toBeUndefined();
    expect(versionTimeOfName("yard-2026-11-04T14-46-00-000Z.qzf")).toBeUndefined();
  });

  it("give documents whose older folder names collide folders of their own, short for deep paths", () => {
    const a: FileHandle = { serviceId: "localfs", path: "/a_b/c.qzf", name: "c.qzf" };
    const b: FileHandle = { serviceId: "localfs", path: "/a/b_c.qzf", name: "b_c.qzf" };
    expect(olderFolderName(a)).toBe(olderFolderName(b));
    expect(folderName(a)).not.toBe(folderName(b));
    const deep: FileHandle = { serviceId: "localfs", path: `/${"folder/".repeat(60)}${"long name ".repeat(20)}.qzf`, name: `${"long name ".repeat(20)}.qzf` };
    expect(new TextEncoder().encode(folderName(deep)).length).toBeLessThan(255);
    expect(new TextEncoder().encode(versionFileName(deep, NOW)).length).toBeLessThan(255);
  });
});

describe("the desktop store", () => {
  let shell: FakeShell;
  let restore: () => void;
  let files: FileApi;
  let store: DesktopBackupStore;
  const root = "/home/user/.local/share/quarn5/quarn5-backups";

  beforeEach(() => {
    shell = new FakeShell();
    restore = installFakeHost(shell.page("main"));
    files = fileApi()!;
    store = new DesktopBackupStore(files);
  });
  afterEach(() => restore());

  it("writes versions and meta through a rename, lists them newest first and ignores names it cannot read", async () => {
    await store.createVersion(plan, bytes("one"), NOW - MINUTE);
    await store.createVersion(plan, bytes("two"), NOW);
    const folder = `${root}/${folderName(plan)}`;
    shell.files.addFile(`${folder}/yard-2026-19-99T14-46-00-000Z.qzf.back`, "bad time");
    shell.files.addFile(`${folder}/notes.txt`, "not a version");
    const versions = await store.versions(plan);
    expect(versions.map((v) => v.timestamp)).toEqual([NOW, NOW - MINUTE]);
    expect(new TextDecoder().decode(await store.read(versions[0]!))).toBe("two");
    expect([...shell.files.files.keys()].filter((p) => p.endsWith(".tmp"))).toEqual([]);
    await expect(store.read({ ...versions[0]!, backupId: "../../settings.json" })).rejects.toThrow("not a version name");
    expect(JSON.parse(new TextDecoder().decode(shell.files.files.get(`${folder}/${META_FILE}`)!))).toEqual({ doc: plan, lastStored: null, keep: false });
  });

  it("reads a folder of the older form, and takes it over under the digest name on the next backup", async () => {
    const older = `${root}/${olderFolderName(plan)}`;
    shell.files.addFile(`${older}/yard-2026-11-04T14-00-00-000Z.qzf.back`, "old");
    expect((await store.listDocuments()).map((m) => m.doc.path)).toEqual(["/home/user/plans/yard.qzf"]);
    expect(await store.versions(plan)).toHaveLength(1);
    await store.createVersion(plan, bytes("new"), NOW);
    expect(shell.files.folders.has(older)).toBe(false);
    expect((await store.versions(plan)).map((v) => v.timestamp)).toEqual([NOW, Date.parse("2026-11-04T14:00:00.000Z")]);
  });

  it("reads an unreadable meta.json as never stored and keeps every version", async () => {
    const warn = quiet();
    await store.createVersion(plan, bytes("one"), NOW);
    await store.setLastStored(plan, NOW + 1);
    shell.files.addFile(`${root}/${folderName(plan)}/${META_FILE}`, "{ torn");
    const [summary] = await summaries(store);
    expect(summary).toMatchObject({ lastStored: null, versionCount: 1 });
    expect(warn).toHaveBeenCalled();
  });

  it("loses no version when a write fails (a full disk)", async () => {
    await store.createVersion(plan, bytes("kept"), NOW - MINUTE);
    shell.failOperation("fs.writeFile", "No space left on device");
    const failing = new DesktopBackupStore({ ...files, writeBytes: () => Promise.reject(new Error("No space left on device")) });
    await expect(failing.createVersion(plan, bytes("lost"), NOW)).rejects.toThrow("No space");
    const versions = await store.versions(plan);
    expect(versions).toHaveLength(1);
    expect(new TextDecoder().decode(await store.read(versions[0]!))).toBe("kept");
  });
});

describe("the browser store", () => {
  it("keeps bytes and meta together, and rebuilds an unreadable meta record from the stored versions", async () => {
    const warn = quiet();
    const { open, databases } = memoryDatabases();
    const store = new BrowserBackupStore(open);
    await store.createVersion(never, bytes("a"), NOW - MINUTE);
    await store.createVersion(never, bytes("b"), NOW);
    const db = databases.get("quarn5-backup-db")!;
    db.stores.get("meta")!.set(`transient___${never.path}`, "garbage");
    const [meta] = await store.listDocuments();
    expect(meta).toMatchObject({ doc: { serviceId: "transient", path: never.path }, lastStored: null });
    const versions = await store.versions(never);
    expect(versions.map((v) => v.timestamp)).toEqual([NOW, NOW - MINUTE]);
    expect(new TextDecoder().decode(await store.read(versions[1]!))).toBe("a");
    db.failWrites = "QuotaExceededError";
    await expect(store.createVersion(never, bytes("c"), NOW + 1)).rejects.toThrow("Quota");
    expect(await store.versions(never)).toHaveLength(2);
    db.failWrites = null;
    await store.deleteDocument(never);
    expect(db.stores.get("backups")!.size).toBe(0);
    expect(warn).toHaveBeenCalled();
  });
});

/** A registry text shared by the windows of one test. */
function sharedStorage(): RegistryStorage & { text: string | null } {
  const storage = {
    text: null as string | null,
    read: async () => storage.text,
    write: async (text: string) => void (storage.text = text),
  };
  return storage;
}

describe("the instance registry", () => {
  it("does not offer a document that a second live window has open, but one of a window that stopped", async () => {
    const storage = sharedStorage();
    let now = NOW;
    const other = new InstanceRegistry({ storage, now: () => now, random: () => 0.5 });
    await other.setCurrentDocument("localfs___/home/user/plans/yard.qzf");
    let waited = 0;
    let beforeHeartbeat: string | null = null;
    const own = new InstanceRegistry({
      storage,
      now: () => now,
      random: () => 0.25,
      // The other window's heartbeat comes after 5 s; half a second later a third window writes the registry it read before it.
      sleep: async (ms) => {
        now += ms;
        waited += ms;
        if (waited === 5_000) {
          beforeHeartbeat = storage.text;
          await other.heartbeat();
        }
        if (waited === 5_000 + RECHECK_READ_MS) storage.text = beforeHeartbeat;
      },
    });
    expect([...(await own.documentsOpenElsewhere())]).toEqual(["localfs___/home/user/plans/yard.qzf"]);
    expect(waited).toBeLessThan(RECHECK_MS);
    now += 1_000;
    const stopped = new InstanceRegistry({ storage, now: () => now, random: () => 0.5, sleep: async (ms) => void (now += ms) });
    expect((await stopped.documentsOpenElsewhere()).size).toBe(0);
  });

  it("waits for a starved window's late heartbeat until its entry goes stale, and no longer", async () => {
    const storage = sharedStorage();
    let now = NOW;
    const other = new InstanceRegistry({ storage, now: () => now, random: () => 0.5 });
    await other.setCurrentDocument("local___busy.qzf");
    // The other window's next heartbeat comes 9 s late instead of after 5 s.
    let waited = 0;
    const own = new InstanceRegistry({
      storage,
      now: () => now,
      random: () => 0.25,
      sleep: async (ms) => {
        now += ms;
        waited += ms;
        if (waited === 9_000) await other.heartbeat();
      },
    });
    expect([...(await own.documentsOpenElsewhere())]).toEqual(["local___busy.qzf"]);
    expect(waited).toBe(9_000);
    // A window that stopped 2 s before the check is given up when its entry is 15 s old: 13 s of waiting.
    now += 2_000;
    waited = 0;
    const late = new InstanceRegistry({ storage, now: () => now, random: () => 0.75, sleep: async (ms) => void ((now += ms), (waited += ms)) });
    expect((await late.documentsOpenElsewhere()).size).toBe(0);
    expect(waited).toBeGreaterThanOrEqual(STALE_MS - 2_000);
    expect(waited).toBeLessThanOrEqual(STALE_MS - 2_000 + RECHECK_READ_MS);
    // One that stopped 14 s before is still waited for 6 s.
    await other.heartbeat();
    now += 14_000;
    waited = 0;
    expect((await late.documentsOpenElsewhere()).size).toBe(0);
    expect(waited).toBe(RECHECK_MS);
    // A wall clock set back an hour does not make the wait last an hour.
    await other.heartbeat();
    now -= 3_600_000;
    waited = 0;
    expect((await late.documentsOpenElsewhere()).size).toBe(0);
    expect(waited).toBe(STALE_MS);
  });

  it("counts an instance holding its lock as alive without waiting, and reads a torn registry as empty", async () => {
    const warn = quiet();
    const storage = sharedStorage();
    const other = new InstanceRegistry({ storage, random: () => 0.5 });
    await other.setCurrentDocument("local___a.qzf");
    const own = new InstanceRegistry({
      storage,
      locks: { request: async () => {}, query: async () => ({ held: [{ name: other.id }] }) },
      sleep: () => Promise.reject(new Error("no wait expected")),
    });
    expect([...(await own.documentsOpenElsewhere())]).toEqual(["local___a.qzf"]);
    storage.text = '{"instance_1": {"docs": ["x"], "lastSe';
    expect(await own.read()).toEqual({});
    await own.heartbeat();
    expect(Object.keys(JSON.parse(storage.text!))).toEqual([own.id]);
    expect(warn).toHaveBeenCalled();
  });
});

describe("the backup manager", () => {
  function manager(now: () => number) {
    const { open } = memoryDatabases();
    const registry = new InstanceRegistry({ storage: sharedStorage(), now, sleep: async () => {} });
    const m = new BackupManager({ store: new BrowserBackupStore(open), registry, now });
    const session = { currentReference: never, isModified: false };
    m.bind(session);
    return { m, session };
  }

  it("backs up the modified current document once per change, flashes, and a save ends the rescue offer", async () => {
    let now = NOW;
    const { m, session } = manager(() => now);
    const flashes: BackupVersion[] = [];
    m.setOnBackup((v) => flashes.push(v));
    m.setSerializer(async () => bytes("<Plan><Track/></Plan>"));
    expect(await m.tick()).toBeUndefined();
    session.isModified = true;
    m.noteChange();
    expect(await m.tick()).toMatchObject({ timestamp: NOW });
    expect(await m.tick()).toBeUndefined();
    expect(flashes).toHaveLength(1);
    const [candidate] = await m.rescueCandidates();
    expect(candidate).toMatchObject({ doc: never, versionCount: 1, weight: "trivial" });
    now += MINUTE;
    await m.markStoredAt(never, now);
    expect(await m.rescueCandidates()).toEqual([]);
  });

  it("skips a tick whose serialisation fails, with its log", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const { m, session } = manager(() => NOW);
    m.setSerializer(async () => {
      throw new Error("broken element");
    });
    session.isModified = true;
    m.noteChange();
    expect(await m.tick()).toBeUndefined();
    expect(error).toHaveBeenCalledWith("Failed to serialize document for backup", expect.any(Error));
    expect(await m.refresh()).toEqual([]);
  });

  it("restores at start-up into this window, or into a new one when this one has unsaved changes", async () => {
    const { m, session } = manager(() => NOW);
    m.setSerializer(async () => bytes("<Plan/>"));
    session.isModified = true;
    m.noteChange();
    const made = (await m.tick())!;
    const log: string[] = [];
    const dialog = async (request: BackupDialogRequest): Promise<BackupDialogAnswer> => {
      log.push(`${request.mode} ${request.rows.length}`);
      return { kind: "restore", content: await m.read(made), version: made };
    };
    const target = {
      modified: false,
      isModified: () => target.modified,
      currentReference: () => plan,
      loadHere: async (content: Uint8Array, reference: FileHandle) => void log.push(`here ${new TextDecoder().decode(content)} ${reference.serviceId}`),
      openInNewWindow: async (name: string) => void log.push(`new window ${name}`),
    };
    const offers = new BackupOffers(m, dialog, target);
    await offers.offerRecovery();
    target.modified = true;
    await offers.offerRecovery();
    expect(log).toEqual(["rescue 1", "here <Plan/> transient", "rescue 1", `new window ${never.name}`]);
    expect(await m.rescueCandidates()).toEqual([]);
  });
});

describe("the backup tick in time slices", () => {
  const elements = planRegistry();
  const build = elementBuilder(elements);

  /** A plan of 12 labelled polygons and a manager that pauses after every step, calling `onPause` with the pause's number. */
  function slicedManager(onPause: (plan: PlanDocument, pause: number) => void, store: BackupStore = new BrowserBackupStore(memoryDatabases().open)) {
    const plan = new PlanDocument(new PlanModel(), { registry: elements });
    plan.model.add(Array.from({ length: 12 }, (_, i) => build(placed("Polygon", String(i + 1), i * 10, 0, { label: "before" }))));
    let pauses = 0;
    const registry = new InstanceRegistry({ storage: sharedStorage(), now: () => NOW, sleep: async () => {} });
    const m = new BackupManager({ store, registry, now: () => NOW, sliceBudgetMs: 0, yieldNow: async () => onPause(plan, ++pauses) });
    m.bind({ currentReference: never, isModified: true });
    let serialisations = 0;
    m.setSerializer((slices) => {
      serialisations++;
      return encodePlanDocumentSliced(plan, slices);
    });
    m.noteChange();
    return { m, plan, serialisations: () => serialisations };
  }
  const relabel = (plan: PlanDocument, label: string) => {
    const all = plan.model.elements;
    plan.model.setAttribute([all[0]!, all[all.length - 1]!], "label", label);
  };
  const withoutLayersId = (text: string) => text.replace(/<Layers id="\d+"/, '<Layers id="?"');

  it("starts over when the plan changed between two slices, so the version holds one state of the plan", async () => {
    const { m, plan, serialisations } = slicedManager((plan, pause) => pause === 6 && relabel(plan, "after"));
    const version = (await m.tick())!;
    const text = decodeUtf8(await m.read(version));
    expect(text).toContain('<Polygon id="1" label="after"');
    expect(text).toContain('<Polygon id="12" label="after"');
    expect(withoutLayersId(text)).toBe(withoutLayersId(decodeUtf8(encodePlanDocument(plan))));
    expect(serialisations()).toBe(2);
  });

  it("leaves the backup to the next tick when the plan changes during every attempt", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    let editing = true;
    const { m, serialisations } = slicedManager((plan, pause) => editing && relabel(plan, `edit ${pause}`));
    expect(await m.tick()).toBeUndefined();
    expect(serialisations()).toBe(3);
    expect(warn).toHaveBeenCalledWith("The plan changed during every serialisation of this backup tick; the next tick backs it up");
    expect(await m.refresh()).toEqual([]);
    editing = false;
    const text = decodeUtf8(await m.read((await m.tick())!));
    expect(text.match(/label="edit 3"/g)).toHaveLength(2);
  });

  it("backs up on the next tick a change made while the version was being written", async () => {
    const inner = new BrowserBackupStore(memoryDatabases().open);
    let during: (() => void) | undefined;
    const store = Object.create(inner) as BackupStore;
    store.createVersion = async (...args) => {
      during?.();
      return inner.createVersion(...args);
    };
    const { m, plan } = slicedManager(() => {}, store);
    during = () => {
      relabel(plan, "during");
      m.noteChange();
    };
    const first = decodeUtf8(await m.read((await m.tick())!));
    expect(first).not.toContain("during");
    during = undefined;
    const second = decodeUtf8(await m.read((await m.tick())!));
    expect(second.match(/label="during"/g)).toHaveLength(2);
    expect(await m.tick()).toBeUndefined();
  });
});

describe("the edit journal", () => {
  function source() {
    const records = new Set<(json: () => unknown) => void>();
    const steps = new Set<(step: "undo" | "redo") => void>();
    const journalSource: JournalSource = {
      saveState: () => ({ t: "saveState", elements: [] }),
      onRecord: (l) => (records.add(l), () => records.delete(l)),
      onUndoRedo: (l) => (steps.add(l), () => steps.delete(l)),
    };
    return { journalSource, change: (t: string) => records.forEach((l) => l(() => ({ t }))), step: (s: "undo" | "redo") => steps.forEach((l) => l(s)) };
  }

  it("turned off and on again starts afresh with a saveState line", async () => {
    const settings = new SettingsRegistry();
    settings.registerBoolean("recordEditJournal", "developer", "Record edit journal", "", false);
    const { open } = memoryDatabases();
    const { journalSource, change, step } = source();
    const recorder = followJournalSetting(settings, journalSource, open);
    expect(recorder()).toBeUndefined();
    settings.setBoolean("recordEditJournal", true);
    settings.notifyListeners();
    change("add");
    step("undo");
    await recorder()!.written();
    const first = await recorder()!.store.lines();
    expect(first.map((line) => Object.keys(JSON.parse(line)).join())).toEqual(["ts,op", "ts,op", "ts,step"]);
    settings.setBoolean("recordEditJournal", false);
    settings.notifyListeners();
    change("lost");
    settings.setBoolean("recordEditJournal", true);
    settings.notifyListeners();
    change("move");
    await recorder()!.written();
    const second = (await recorder()!.store.lines()).map((line) => JSON.parse(line) as { op: { t: string } });
    expect(second.map((line) => line.op.t)).toEqual(["saveState", "move"]);
    const attachments = await feedbackAttachments("yard.qzf", () => bytes("<Plan/>"), recorder()!.store);
    expect(attachments.map((a) => a.name)).toEqual(["yard.qzf", "yard-journal.jsonl"]);
  });

  it("fails to be used before it is open", async () => {
    await expect(new JournalStore(memoryDatabases().open).lines()).rejects.toThrow("JournalStore not initialized");
  });
});
