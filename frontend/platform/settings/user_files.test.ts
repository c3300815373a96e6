// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeShell, installFakeHost } from "../testing/fake_host";
import { SyncedCollection, TOMBSTONE_FILE, type SyncSide } from "./synced_collection";
import { UserFileCollection, type FileStore } from "./user_file_collection";

const bytes = (text: string) => new TextEncoder().encode(text);
const textOf = (data: Uint8Array | null | undefined) => (data == null ? null : new TextDecoder().decode(data));

describe("user-file collections", () => {
  let shell: FakeShell;
  let restore: () => void = () => {};
  const folder = () => `${shell.folders.data}/user-files/modules`;
  beforeEach(() => {
    shell = new FakeShell();
    restore = installFakeHost(shell.page("main"));
  });
  afterEach(() => {
    restore();
    vi.restoreAllMocks();
  });

  it("refuses a collection name outside [a-z][a-z0-9-]* and a file name that is not valid", async () => {
    expect(() => new UserFileCollection("Modules")).toThrow("Invalid user-file collection: Modules");
    await expect(new UserFileCollection("modules").read("a:b")).rejects.toThrow("Invalid file name: a:b");
  });

  it("writes through a temporary file renamed over the name, and lists only valid plain files", async () => {
    const modules = new UserFileCollection("modules", undefined, () => 42);
    expect(await modules.list()).toEqual([]);
    await modules.write("acme.qzf", bytes("one"));
    await modules.write("acme.qzf", bytes("two"));
    shell.files.addFile(`${folder()}/.tmp-1-1-left.qzf`, "x");
    shell.files.addFile(`${folder()}/ bad`, "x");
    shell.files.addFolder(`${folder()}/sub`);
    expect([await modules.list(), textOf(await modules.read("acme.qzf")), await modules.read("none.qzf")]).toEqual([["acme.qzf"], "two", null]);
    await modules.delete("acme.qzf");
    await modules.delete("acme.qzf");
    expect(await modules.list()).toEqual([]);
  });

  it("removes the temporary file when the rename fails and hands on the failure", async () => {
    shell.failOperation("fs.rename", "rename refused");
    const modules = new UserFileCollection("modules");
    await expect(modules.write("acme.qzf", bytes("one"))).rejects.toBe("rename refused");
    expect([...shell.files.files.keys()].filter((path) => path.startsWith(folder()))).toEqual([]);
  });
});

/** A store in memory whose operations can be made to fail. */
class MemoryStore implements FileStore {
  readonly files = new Map<string, Uint8Array>();
  failing = new Set<string>();
  constructor(readonly name: string) {}
  private check(operation: string): void {
    if (this.failing.has(operation)) throw new Error(`${this.name} ${operation} failed`);
  }
  async list() {
    this.check("list");
    return [...this.files.keys()];
  }
  reads = 0;
  async read(name: string) {
    this.check("read");
    this.reads++;
    return this.files.get(name) ?? null;
  }
  async write(name: string, data: Uint8Array) {
    this.check("write");
    this.files.set(name, data);
  }
  async delete(name: string) {
    this.check("delete");
    this.files.delete(name);
  }
}

/** A store like the web service's: every write gives the file a new stamp, seen by the next listing. */
class StampedStore extends MemoryStore {
  private writes = 0;
  private readonly written = new Map<string, number>();
  private listed = new Map<string, number>();
  override async list() {
    this.listed = new Map(this.written);
    return super.list();
  }
  override async write(name: string, data: Uint8Array) {
    await super.write(name, data);
    this.written.set(name, ++this.writes);
  }
  stampOf(name: string) {
    const stamp = this.listed.get(name);
    return stamp === undefined ? undefined : String(stamp);
  }
}

function side(label: string): SyncSide & { files: MemoryStore; trash: MemoryStore; meta: MemoryStore } {
  return { files: new MemoryStore(label), trash: new MemoryStore(`${label}-trash`), meta: new MemoryStore(`${label}-deleted`) };
}

/** Files "v<version>:<text>": the version is the number before the colon. */
const versionOf = (data: Uint8Array) => Number(textOf(data)!.split(":")[0]!.slice(1));
const tombstones = (s: SyncSide & { meta: MemoryStore }) => JSON.parse(textOf(s.meta.files.get(TOMBSTONE_FILE)) ?? "{}");

describe("synchronised collections", () => {
  afterEach(() => vi.restoreAllMocks());

  it("keeps at most 10 trash copies of a file on every side, the newest ones", async () => {
    const local = side("modules");
    const remote = side("server");
    let clock = 1000;
    const collection = new SyncedCollection(versionOf, [local, remote], () => clock);
    for (let i = 1; i <= 12; i++) {
      clock += i % 2;
      await collection.save("a.qzf", bytes(`v${i}:a`));
    }
    const trash = [...local.trash.files.keys()].sort();
    expect(trash.length).toBe(10);
    expect(trash).toEqual([...remote.trash.files.keys()].sort());
    expect(textOf(local.trash.files.get(trash.at(-1)!))).toBe("v11:a");
    expect(textOf(local.files.files.get("a.qzf"))).toBe("v12:a");
    expect(new Set(trash.map((name) => name.split("~")[1])).size).toBe(10);
  });

  it("reports the sides a save failed on, and saves on the others", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const local = side("modules");
    const remote = side("server");
    remote.files.failing.add("write");
    const report = await new SyncedCollection(versionOf, [local, remote]).save("a.qzf", bytes("v1:a"));
    expect([report.total, report.failed, (report.firstError as Error).message]).toEqual([2, 1, "server write failed"]);
    expect(error).toHaveBeenCalledWith('Failed saving "a.qzf"', report.firstError);
    expect(local.files.files.has("a.qzf")).toBe(true);
  });

  it("deletes with a trash copy and a tombstone on every side", async () => {
    const local = side("modules");
    local.files.files.set("a.qzf", bytes("v1:a"));
    await new SyncedCollection(versionOf, [local], () => 5000).delete("a.qzf");
    expect([local.files.files.has("a.qzf"), [...local.trash.files.keys()], tombstones(local)]).toEqual([false, ["a.qzf~5000"], { "a.qzf": 5000 }]);
  });

  it("keeps a file deleted on one side and edited later on the other, and drops the tombstone", async () => {
    const local = side("modules");
    const remote = side("server");
    local.meta.files.set(TOMBSTONE_FILE, bytes('{"a.qzf": 1000}'));
    remote.files.files.set("a.qzf", bytes("v2000:edited"));
    const report = await new SyncedCollection(versionOf, [local, remote]).sync(local, remote);
    expect([report, textOf(local.files.files.get("a.qzf")), tombstones(local), remote.meta.files.has(TOMBSTONE_FILE)]).toEqual([
      { conflicts: [], failed: [] },
      "v2000:edited",
      {},
      false,
    ]);
  });

  it("deletes on both sides what a tombstone newer than every copy names, and shares the tombstones", async () => {
    const local = side("modules");
    const remote = side("server");
    remote.meta.files.set(TOMBSTONE_FILE, bytes('{"a.qzf": 3000, "gone.qzf": 10}'));
    local.meta.files.set(TOMBSTONE_FILE, bytes('{"gone.qzf": 20}'));
    local.files.files.set("a.qzf", bytes("v2000:old"));
    remote.files.files.set("a.qzf", bytes("v1000:older"));
    await new SyncedCollection(versionOf, [local, remote]).sync(local, remote);
    expect([local.files.files.has("a.qzf"), remote.files.files.has("a.qzf"), local.trash.files.size, remote.trash.files.size]).toEqual([false, false, 1, 1]);
    expect([tombstones(local), tombstones(remote)]).toEqual([{ "gone.qzf": 20, "a.qzf": 3000 }, { "a.qzf": 3000, "gone.qzf": 20 }]);
  });

  it("copies newer over older, copies missing files across and reports equal versions with other bytes", async () => {
    const local = side("modules");
    const remote = side("server");
    local.files.files.set("newer-here.qzf", bytes("v5:here"));
    remote.files.files.set("newer-here.qzf", bytes("v4:there"));
    local.files.files.set("same.qzf", bytes("v1:x"));
    remote.files.files.set("same.qzf", bytes("v1:x"));
    local.files.files.set("clash.qzf", bytes("v3:left"));
    remote.files.files.set("clash.qzf", bytes("v3:right"));
    remote.files.files.set("only-there.qzf", bytes("v1:t"));
    const report = await new SyncedCollection(versionOf, [local, remote]).sync(local, remote);
    expect(report).toEqual({ conflicts: ["clash.qzf"], failed: [] });
    expect(textOf(remote.files.files.get("newer-here.qzf"))).toBe("v5:here");
    expect(textOf(local.files.files.get("only-there.qzf"))).toBe("v1:t");
    expect([...remote.trash.files.keys()].map((n) => n.split("~")[0])).toEqual(["newer-here.qzf"]);
    expect([textOf(local.files.files.get("clash.qzf")), textOf(remote.files.files.get("clash.qzf"))]).toEqual(["v3:left", "v3:right"]);
  });

  it("collects the names that fail and syncs the rest; undated copies are conflicts; an unreadable tombstone list counts as empty", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const local = side("modules");
    const remote = side("server");
    local.meta.files.set(TOMBSTONE_FILE, bytes("not json"));
    local.files.files.set("broken.qzf", bytes("no version"));
    remote.files.files.set("broken.qzf", bytes("other"));
    local.files.files.set("fine.qzf", bytes("v1:f"));
    const report = await new SyncedCollection(versionOf, [local, remote]).sync(local, remote);
    expect(report).toEqual({ conflicts: ["broken.qzf"], failed: [] });
    expect([textOf(local.files.files.get("broken.qzf")), textOf(remote.files.files.get("fine.qzf"))]).toEqual(["no version", "v1:f"]);
    expect(warn).toHaveBeenCalledWith("Unreadable list of deleted files in modules-deleted", expect.anything());
    remote.files.failing.add("write");
    local.files.files.set("new.qzf", bytes("v1:n"));
    const second = await new SyncedCollection(versionOf, [local, remote]).sync(local, remote);
    expect(second.failed).toEqual(["new.qzf"]);
    expect(error).toHaveBeenCalledWith('Failed syncing "new.qzf"', expect.any(Error));
  });

  it("a mirrored side is synced once, then saved to until it stops; a name its listing lacks is not read there", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const local = side("modules");
    const remote = side("server");
    local.files.files.set("a.qzf", bytes("v1:a"));
    remote.files.files.set("b.qzf", bytes("v1:b"));
    const collection = new SyncedCollection(versionOf, [local]);
    remote.files.failing.add("write");
    const report = await collection.mirrorTo(remote);
    expect([report.failed, (report.firstError as Error).message, remote.files.reads, textOf(local.files.files.get("b.qzf"))]).toEqual([["a.qzf"], "server write failed", 1, "v1:b"]);
    remote.files.failing.clear();
    expect((await collection.save("c.qzf", bytes("v2:c"))).total).toBe(2);
    collection.stopMirroring(remote);
    await collection.save("d.qzf", bytes("v3:d"));
    expect([[...remote.files.files.keys()].sort(), collection.sides]).toEqual([["b.qzf", "c.qzf"], [local]]);
  });

  it("with a stamped side, files unchanged on both sides since the last sync are not read there; a changed one costs one request", async () => {
    const local = side("modules");
    const remote = { files: new StampedStore("server"), trash: new MemoryStore("server-trash"), meta: new MemoryStore("server-deleted") };
    for (const name of ["a.qzf", "b.qzf", "c.qzf"]) local.files.files.set(name, bytes(`v1:${name}`));
    const collection = new SyncedCollection(versionOf, [local]);
    await collection.mirrorTo(remote);
    expect([...remote.files.files.keys()].sort()).toEqual(["a.qzf", "b.qzf", "c.qzf"]);
    const counts = () => [remote.files.reads, [...remote.files.files.keys()].length];
    remote.files.reads = 0;
    await collection.sync(local, remote);
    expect(counts()).toEqual([0, 3]);
    // Edited here: read there once (its trash copy), then written.
    local.files.files.set("a.qzf", bytes("v2:a edited"));
    await collection.sync(local, remote);
    expect([remote.files.reads, textOf(remote.files.files.get("a.qzf")), [...remote.trash.files.keys()].map((n) => n.split("~")[0])]).toEqual([1, "v2:a edited", ["a.qzf"]]);
    remote.files.reads = 0;
    // Edited there: its stamp changed, so it is read once and comes here.
    await remote.files.write("b.qzf", bytes("v3:b there"));
    await collection.sync(local, remote);
    expect([remote.files.reads, textOf(local.files.files.get("b.qzf"))]).toEqual([1, "v3:b there"]);
    remote.files.reads = 0;
    await collection.sync(local, remote);
    expect(remote.files.reads).toBe(0);
  });

  it("loads every local file, one load after the other, logging the ones that fail", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const local = side("modules");
    local.files.files.set("a.qzf", bytes("v1:a"));
    local.files.files.set("b.qzf", bytes("v1:b"));
    const collection = new SyncedCollection(versionOf, [local]);
    const seen: string[] = [];
    const first = collection.loadAll(async (_, name) => {
      await Promise.resolve();
      seen.push(`first ${name}`);
      if (name === "b.qzf") throw new Error("bad module");
    });
    const second = collection.loadAll((_, name) => void seen.push(`second ${name}`));
    await Promise.all([first, second]);
    expect(seen).toEqual(["first a.qzf", "first b.qzf", "second a.qzf", "second b.qzf"]);
    expect(error).toHaveBeenCalledWith('Failed reading "b.qzf" from modules', expect.any(Error));
    local.files.failing.add("list");
    await collection.loadAll(() => undefined);
    expect(error).toHaveBeenCalledWith("Failed listing modules", expect.any(Error));
  });
});
