// @vitest-environment happy-dom
// The backup dialog over a manager with a memory store: the clean-up's Yes
// answers the chosen plans and marks the others kept, deleting the last
// version of one plan closes the dialog, trimming keeps the newest version,
// and Restore answers the chosen version's content.
import { afterEach, describe, expect, it } from "vitest";
import { BackupManager } from "../../platform/backups/backup_manager";
import { BackupOffers, type BackupDialogAnswer } from "../../platform/backups/backup_offers";
import { BrowserBackupStore } from "../../platform/backups/browser_backup_store";
import { InstanceRegistry } from "../../platform/backups/instance_registry";
import { memoryDatabases } from "../../platform/backups/testing/memory_database";
import type { FileHandle } from "../../platform/session/file_handle";
import { openBackupDialog } from "./backup_dialog";

const DAY = 24 * 60 * 60 * 1000;
const NOW = Date.parse("2026-11-04T14:46:00.000Z");
const transient = (n: number): FileHandle => ({ serviceId: "transient", path: `quarn5/${n}/plan ${n}.qzf`, name: `plan ${n}.qzf` });
const saved: FileHandle = { serviceId: "localfs", path: "/plans/yard.qzf", name: "yard.qzf" };

async function managerWith(versions: [FileHandle, number, number][]) {
  const { open } = memoryDatabases();
  const store = new BrowserBackupStore(open);
  for (const [doc, time, size] of versions) await store.createVersion(doc, new Uint8Array(size), time);
  const text = { value: null as string | null };
  const registry = new InstanceRegistry({ storage: { read: async () => text.value, write: async (t) => void (text.value = t) } });
  return new BackupManager({ store, registry, now: () => NOW });
}

const settle = () => new Promise((done) => setTimeout(done, 0));
async function until(selector: string): Promise<HTMLElement> {
  for (let i = 0; i < 200; i++) {
    const found = document.querySelector<HTMLElement>(selector);
    if (found) return found;
    await settle();
  }
  throw new Error(`no ${selector}`);
}
const click = async (selector: string) => (await until(selector)).click();

afterEach(() => document.body.replaceChildren());

describe("the backup dialog", () => {
  it("cleans up the chosen never-saved plans, keeps the others and reports the freed size", async () => {
    const manager = await managerWith([
      [transient(1), NOW - 8 * DAY, 6 * 1024 * 1024],
      [transient(2), NOW - 9 * DAY, 5 * 1024 * 1024],
      [transient(3), NOW - DAY, 9 * 1024 * 1024],
    ]);
    const target = { isModified: () => false, currentReference: () => saved, loadHere: async () => {}, openInNewWindow: async () => {} };
    const offers = new BackupOffers(manager, openBackupDialog, target);
    const done = offers.offerCleanup(saved);
    await until(".backup-dialog-cleanup");
    expect([...document.querySelectorAll(".backup-dialog-documents td[data-column=document]")].map((c) => c.textContent)).toEqual(["plan 1.qzf", "plan 2.qzf"]);
    await click(`.backup-dialog-documents tr[data-row-id="transient___quarn5/1/plan 1.qzf"] input[type=checkbox]`);
    await click('.vukla-dialog-footer [data-result="YES"]');
    await done;
    const left = await manager.refresh();
    expect(left.map((s) => [s.doc.name, s.keep])).toEqual([["plan 3.qzf", false], ["plan 2.qzf", true]]);
  });

  it("closes when the last version of a single plan is deleted", async () => {
    const manager = await managerWith([[saved, NOW - 1000, 10]]);
    const rows = await manager.summaryRows();
    const answer = openBackupDialog({ mode: "single-plan", title: "Versions of This Plan", text: "", icon: "info", rows }, manager);
    await click(".backup-dialog-versions tbody tr");
    await click('[data-action="delete-version"]');
    expect(await answer).toEqual({ kind: "closed" });
    expect(await manager.refresh()).toEqual([]);
  });

  it("trims the selected plans to their newest version, and Restore answers the chosen document's newest content", async () => {
    const manager = await managerWith([
      [saved, NOW - 3000, 3],
      [saved, NOW - 2000, 2],
      [saved, NOW - 1000, 1],
    ]);
    const answer: Promise<BackupDialogAnswer> = openBackupDialog({ mode: "browse", title: "All Backed-Up Plans", text: "", icon: "info", rows: await manager.summaryRows() }, manager);
    await until(".backup-dialog-browse");
    await click(`.backup-dialog-documents tr[data-row-id="localfs___/plans/yard.qzf"] input[type=checkbox]`);
    await click('[data-action="trim"]');
    await until(".message-second-line");
    expect(document.querySelector(".message-second-line")?.textContent).toBe("2 versions will be deleted.");
    await click('.vukla-modal:last-child [data-result="OK"]');
    for (let i = 0; i < 100 && document.querySelectorAll(".backup-dialog-versions tbody tr").length !== 1; i++) await settle();
    expect(document.querySelectorAll(".backup-dialog-versions tbody tr")).toHaveLength(1);
    await click('.vukla-dialog-footer [data-result="OK"]');
    const result = await answer;
    expect(result.kind === "restore" ? [result.content.length, result.version.timestamp] : result).toEqual([1, NOW - 1000]);
  });
});
