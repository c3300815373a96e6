// Account mirroring's rules: set up once per sign-in, the module report's
// texts, the inventory's account side only while signed in, and every side
// removed on signing out.
import { describe, expect, it, vi } from "vitest";
import type { ServerClient, SessionState } from "../../platform/server/server_client";
import type { SyncReport, SyncSide } from "../../platform/settings/synced_collection";
import { AccountMirror } from "./account_mirror";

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

function setUp(report: SyncReport) {
  const session = fakeSession();
  const sides: SyncSide[] = [];
  const modules = { mirrorTo: vi.fn(async (side: SyncSide) => (sides.push(side), report)), stopMirroring: vi.fn((side: SyncSide) => sides.splice(sides.indexOf(side), 1)), rescan: vi.fn(async () => undefined) };
  const notices: [string, string][] = [];
  const device = { read: async () => null, write: async () => undefined };
  const mirror = new AccountMirror({ session, modules, inventory: { device, now: () => 10, log: console }, notify: (level, text) => notices.push([level, text]) });
  return { session, sides, modules, notices, mirror };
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
});
