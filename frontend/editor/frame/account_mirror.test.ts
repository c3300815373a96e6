// Account mirroring's rules: set up once per sign-in, the module and vehicle
// reports' texts (the answers' only logged), a failing step not stopping the
// others, the inventory's account side only while signed in, and every side
// removed on signing out; then the vehicles and the answers against the
// loopback stand-in of the service.
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { DECISIONS, ReconcileDecisions } from "../../document/libraries/reconcile_decisions";
import { readDocumentText } from "../../document/syntax/layout_reader";
import { ServerClient, type SessionState } from "../../platform/server/server_client";
import type { SyncReport, SyncSide } from "../../platform/settings/synced_collection";
import { memorySide } from "../../platform/testing/memory_store";
import { cookieFetch } from "../../platform/testing/stand_in_fetch";
import { UserVehicles, VEHICLES } from "../../sim/vehicles/user_vehicles";
import { vehicleFileBytes } from "../../sim/vehicles/vehicle_files";
import { startStandIn } from "../../testing/service_stand_in.mjs";
import { AccountMirror } from "./account_mirror";

afterEach(() => vi.restoreAllMocks());

function fakeSession() {
  const listeners = new Set<(state: SessionState) => void>();
  const session = {
    state: "logged_out" as SessionState,
    client: { downloadFile: async () => new TextEncoder().encode('{"savedAt": 1, "items": []}') } as unknown as ServerClient,
    onStateChange: (listener: (state: SessionState) => void) => (listeners.add(listener), () => listeners.delete(listener)),
    change(state: SessionState) {
      session.state = state;
      for (const listener of listeners) listener(state);
    },
  };
  return session;
}

const clean: SyncReport = { conflicts: [], failed: [] };

/** A mirrored collection that answers `report` (or fails with it) and keeps the sides it was given. */
function fakeMirrored(report: SyncReport | Error) {
  const sides: SyncSide[] = [];
  return {
    sides,
    mirrorTo: vi.fn(async (side: SyncSide) => {
      sides.push(side);
      if (report instanceof Error) throw report;
      return report;
    }),
    stopMirroring: vi.fn((side: SyncSide) => void sides.splice(sides.indexOf(side), 1)),
  };
}

function setUp(report: SyncReport, reports: { vehicles?: SyncReport | Error; decisions?: SyncReport | Error; modules?: Error } = {}) {
  const session = fakeSession();
  const mirrored = fakeMirrored(reports.modules ?? report);
  const sides = mirrored.sides;
  const modules = { mirrorTo: mirrored.mirrorTo, stopMirroring: mirrored.stopMirroring, rescan: vi.fn(async () => undefined) };
  const vehicles = fakeMirrored(reports.vehicles ?? clean);
  const decisions = fakeMirrored(reports.decisions ?? clean);
  const notices: [string, string][] = [];
  const device = { read: async () => null, write: async () => undefined };
  const mirror = new AccountMirror({ session, modules, vehicles, decisions, inventory: { device, now: () => 10, log: console }, notify: (level, text) => notices.push([level, text]) });
  return { session, sides, modules, vehicles, decisions, notices, mirror };
}

describe("account mirroring", () => {
  it("signing in mirrors the modules once and gives the inventory its account side; signing out removes both", async () => {
    const { session, sides, modules, notices, mirror } = setUp({ conflicts: [], failed: [] });
    await mirror.follow();
    expect([modules.mirrorTo.mock.calls.length, mirror.inventoryStores().account]).toEqual([0, undefined]);
    session.change("logged_in");
    session.change("logged_in");
    await mirror.follow();
    expect([modules.mirrorTo.mock.calls.length, modules.rescan.mock.calls.length, sides.length, notices]).toEqual([1, 1, 1, []]);
    expect(mirror.inventoryStores().account).toBeDefined();
    session.change("unreachable");
    await mirror.follow();
    expect([sides.length, mirror.inventoryStores().account]).toEqual([0, undefined]);
  });

  it("names the modules that differ on both sides and those that failed, with the failure", async () => {
    const { session, notices, mirror } = setUp({ conflicts: ["a.qzf", "b.qzf"], failed: ["c.qzf"], firstError: new Error("Upload failed (quota_exceeded, http 413): c.qzf") });
    session.change("logged_in");
    await mirror.follow();
    expect(notices).toEqual([
      ["warning", "These modules differ between this device and your account, and neither is marked as the newer one: a.qzf, b.qzf"],
      ["error", "Some modules could not be synchronised between this device and your account. c.qzf (Upload failed (quota_exceeded, http 413): c.qzf)"],
    ]);
  });

  it("mirrors the vehicles and the answers to their own folders of \"quarn_data\" and stops both on signing out", async () => {
    const { session, vehicles, decisions, mirror } = setUp(clean);
    session.change("logged_in");
    await mirror.follow();
    expect([vehicles.sides, decisions.sides].map((sides) => sides.map((side) => [side.files.name, side.trash.name, side.meta.name]))).toEqual([
      [["quarn_data:vehicles", "quarn_data:vehicles-trash", "quarn_data:vehicles-deleted"]],
      [["quarn_data:decisions", "quarn_data:decisions-trash", "quarn_data:decisions-deleted"]],
    ]);
    session.change("logged_out");
    await mirror.follow();
    expect([vehicles.sides.length, decisions.sides.length, vehicles.stopMirroring.mock.calls.length, decisions.stopMirroring.mock.calls.length]).toEqual([0, 0, 1, 1]);
  });

  const failure = new Error("Upload failed (quota_exceeded, http 413): x");
  type Reports = Parameters<typeof setUp>[1];
  it.each<[string, Reports, [string, string][], string[]]>([
    ["vehicles that failed are named with the failure", { vehicles: { conflicts: [], failed: ["Loco.qzf", "Wagon.qzf"], firstError: failure } }, [["error", "Some of your vehicles could not be synchronised between this device and your account. Loco.qzf, Wagon.qzf (Upload failed (quota_exceeded, http 413): x)"]], []],
    ["vehicles that differ on both sides are only logged", { vehicles: { conflicts: ["Loco.qzf"], failed: [] } }, [], ["warn"]],
    ["answers that failed are only logged", { decisions: { conflicts: [], failed: ["reconcile.json"], firstError: failure } }, [], ["error"]],
    ["a failing module step is logged and the vehicles, answers and inventory still go on", { modules: new Error("offline") }, [], ["error"]],
    ["a failing vehicle step is logged and the answers still go on", { vehicles: new Error("offline") }, [], ["error"]],
  ])("%s", async (_case, reports, expectedNotices, logged) => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const { session, vehicles, decisions, notices, mirror } = setUp(clean, reports);
    session.change("logged_in");
    await mirror.follow();
    expect(notices).toEqual(expectedNotices);
    expect([...warn.mock.calls.map(() => "warn"), ...error.mock.calls.map(() => "error")]).toEqual(logged);
    expect([vehicles.mirrorTo.mock.calls.length, decisions.mirrorTo.mock.calls.length, mirror.inventoryStores().account !== undefined]).toEqual([1, 1, true]);
  });
});

interface StandIn {
  url: string;
  state: { files: Map<string, Map<string, { bytes: Uint8Array; modified: number }>>; folders: Map<string, Set<string>> };
  close(): Promise<unknown>;
}

describe("the vehicles and the answers against the service stand-in", () => {
  let standIn: StandIn;
  beforeAll(async () => {
    standIn = (await startStandIn()) as unknown as StandIn;
  });
  afterAll(() => standIn.close());

  const vehicle = (id: string, modified: number) => vehicleFileBytes(readDocumentText(`<RepObject id="${id}" label="${id}"><Group/></RepObject>`)!, modified);
  const answers = (savedAt: number) => new TextEncoder().encode(JSON.stringify({ savedAt, decisions: [{ kind: "vehicles", name: "Loco", plan: "p", library: "none", choice: "use-plan" }] }));
  const text = (bytes: Uint8Array | undefined | null) => (bytes == null ? undefined : new TextDecoder().decode(bytes));

  /** Ann's account with `files` (path -> bytes), a signed-in client and a mirror of memory-held vehicles and answers. */
  async function signedInMirror(files: readonly (readonly [string, Uint8Array])[]) {
    standIn.state.files.set("u1", new Map(files.map(([path, bytes]) => [path, { bytes: Buffer.from(bytes), modified: 1 }])));
    standIn.state.folders.set("u1", new Set(files.map(([path]) => path.slice(0, path.lastIndexOf("/")))));
    const client = new ServerClient(standIn.url, { fetch: cookieFetch() });
    const vehicleSide = memorySide(VEHICLES);
    const decisionSide = memorySide(DECISIONS);
    const vehicles = new UserVehicles(vehicleSide, () => 5000);
    const session = { get state() { return client.state; }, client, onStateChange: (listener: (state: SessionState) => void) => client.onStateChange(listener) };
    const notices: string[] = [];
    const mirror = new AccountMirror({
      session,
      modules: { mirrorTo: async () => clean, stopMirroring: () => undefined, rescan: async () => undefined },
      vehicles,
      decisions: new ReconcileDecisions(decisionSide),
      inventory: { device: { read: async () => null, write: async () => undefined }, now: () => 10, log: console },
      notify: (_level, message) => notices.push(message),
    });
    return { client, vehicles, vehicleSide, decisionSide, mirror, notices, account: () => standIn.state.files.get("u1")! };
  }

  it.each([
    ["a device vehicle goes up, an account vehicle comes down and is listed", [["Mine.qzf", vehicle("Mine", 100)]], [["quarn_data/vehicles/Theirs.qzf", vehicle("Theirs", 100)]], ["Mine", "Theirs"], { "Mine.qzf": "Mine", "Theirs.qzf": "Theirs" }],
    ["the newer copy of a vehicle wins on both sides", [["Loco.qzf", vehicle("Loco", 100)]], [["quarn_data/vehicles/Loco.qzf", vehicle("Loco", 200)]], ["Loco"], { "Loco.qzf": 'modified="200"' }],
    ["a vehicle deleted in the account after its last edit here leaves the device and the list", [["Loco.qzf", vehicle("Loco", 100)]], [["quarn_data/vehicles-deleted/deleted.json", new TextEncoder().encode('{"Loco.qzf": 150}')]], [], { "Loco.qzf": undefined }],
  ] as const)("%s", async (_case, device, account, listed, expected) => {
    const { client, vehicles, vehicleSide, mirror, notices, account: files } = await signedInMirror(account);
    for (const [name, bytes] of device) vehicleSide.files.files.set(name, bytes);
    await vehicles.load();
    expect((await client.signIn("ann@example.com", "correct-horse")).success).toBe(true);
    await mirror.follow();
    expect([vehicles.list(), notices]).toEqual([listed, []]);
    for (const [name, part] of Object.entries(expected) as [string, string | undefined][]) {
      const copies = [text(files().get(`quarn_data/vehicles/${name}`)?.bytes), text(vehicleSide.files.files.get(name))];
      if (part === undefined) expect(copies).toEqual([undefined, undefined]);
      else for (const copy of copies) expect(copy).toContain(part);
    }
  });

  it("the newer answers come down; a vehicle saved while signed in reaches the account, after signing out it stays on the device", async () => {
    const { client, vehicles, decisionSide, mirror, account } = await signedInMirror([["quarn_data/decisions/reconcile.json", answers(300)]]);
    decisionSide.files.files.set("reconcile.json", answers(200));
    expect((await client.signIn("ann@example.com", "correct-horse")).success).toBe(true);
    await mirror.follow();
    expect(JSON.parse(text(decisionSide.files.files.get("reconcile.json"))!).savedAt).toBe(300);
    const wagon = readDocumentText('<RepObject id="Wagon" label="Wagon"><Group/></RepObject>')!;
    expect((await vehicles.save(wagon)).level).toBe("info");
    expect(account().has("quarn_data/vehicles/Wagon.qzf")).toBe(true);
    await client.signOut();
    await mirror.follow();
    const tender = readDocumentText('<RepObject id="Tender" label="Tender"><Group/></RepObject>')!;
    expect((await vehicles.save(tender)).level).toBe("info");
    expect([account().has("quarn_data/vehicles/Tender.qzf"), vehicles.list()]).toEqual([false, ["Tender", "Wagon"]]);
  });
});
