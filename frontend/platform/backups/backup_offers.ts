// The offers of the backups and their outcomes: recovery at start-up, the
// clean-up of old never-saved plans after it, the check after a saved plan was
// opened, and the two dialogs of the menu. The dialog itself is passed in (it
// lives with the editor's list table); this module decides what it lists and
// what a restored version does to the window.
import { formatByteSize } from "../core/format";
import { tr } from "../i18n/page_translator";
import { notify } from "../notices";
import type { FileHandle } from "../session/file_handle";
import { CLEANUP_MINIMUM_BYTES, type BackupManager, type BackupSummaryRow } from "./backup_manager";
import { documentKey, type BackupVersion } from "./backup_types";

export type BackupDialogMode = "rescue" | "cleanup" | "single-plan" | "browse";

export interface BackupDialogRequest {
  mode: BackupDialogMode;
  title: string;
  text: string;
  icon: "warning" | "info";
  rows: BackupSummaryRow[];
}

export type BackupDialogAnswer =
  | { kind: "restore"; content: Uint8Array; version: BackupVersion }
  /** Yes in the clean-up: the documents chosen for deletion. */
  | { kind: "cleanup"; remove: FileHandle[] }
  | { kind: "closed" };

export type OpenBackupDialog = (request: BackupDialogRequest, manager: BackupManager) => Promise<BackupDialogAnswer>;

/** What a restored version does to the window. */
export interface RestoreTarget {
  isModified(): boolean;
  currentReference(): FileHandle;
  /** Loads the content into this window, takes `reference` as its handle and marks it modified. */
  loadHere(content: Uint8Array, reference: FileHandle): Promise<void>;
  /** Opens the content in a new window as an unsaved plan. */
  openInNewWindow(name: string, content: Uint8Array): Promise<void>;
}

const t = (key: string, english: string) => tr(`backup/${key}`, english);

/** The clean-up candidates when together they reach 10 MiB, else none. */
export function cleanupOffered(candidates: readonly BackupSummaryRow[]): BackupSummaryRow[] {
  const total = candidates.reduce((sum, row) => sum + row.totalSize, 0);
  return total >= CLEANUP_MINIMUM_BYTES ? [...candidates] : [];
}

export class BackupOffers {
  constructor(
    private readonly manager: BackupManager,
    private readonly openDialog: OpenBackupDialog,
    private readonly target: RestoreTarget,
  ) {}

  /** At start-up: the rescue candidates; when nothing was restored, the clean-up. */
  async offerRecovery(): Promise<void> {
    try {
      const rows = await this.manager.rescueCandidates();
      let restored = false;
      if (rows.length > 0) {
        const answer = await this.openDialog(
          {
            mode: "rescue",
            title: t("recover-title", "Recover Unsaved Work"),
            text: t("recover-text", "The following documents have unsaved backups that may be recovered:"),
            icon: "warning",
            rows,
          },
          this.manager,
        );
        if (answer.kind === "restore") {
          restored = true;
          await this.restoreAtStart(answer.content, answer.version);
        }
      }
      if (!restored) await this.offerCleanup(this.target.currentReference());
    } catch (error) {
      console.error("Failed to check for backup recovery", error);
    }
  }

  /** Loads here, or in a new window when this one has unsaved changes (then the version counts as stored). */
  private async restoreAtStart(content: Uint8Array, version: BackupVersion): Promise<void> {
    if (this.target.isModified()) {
      await this.target.openInNewWindow(version.doc.name, content);
      await this.manager.markStoredAt(version.doc, version.timestamp);
    } else {
      await this.target.loadHere(content, version.doc);
    }
  }

  async offerCleanup(current: FileHandle): Promise<void> {
    const candidates = cleanupOffered(await this.manager.cleanupCandidates(current));
    if (candidates.length === 0) return;
    const answer = await this.openDialog(
      {
        mode: "cleanup",
        title: t("cleanup-title", "Clean Up Old Backups"),
        text: t("cleanup-text", "These plans were never saved, so the backup is all there is of them. Choose what can be deleted:"),
        icon: "warning",
        rows: candidates,
      },
      this.manager,
    );
    await this.settleCleanup(candidates, answer.kind === "cleanup" ? answer.remove : []);
  }

  /** Deletes the chosen documents' backups, marks every other candidate keep and reports what was freed. */
  async settleCleanup(candidates: readonly BackupSummaryRow[], remove: readonly FileHandle[]): Promise<void> {
    const chosen = new Set(remove.map(documentKey));
    let freed = 0;
    let deleted = 0;
    for (const row of candidates) {
      try {
        if (chosen.has(documentKey(row.doc))) {
          await this.manager.deleteDocument(row.doc);
          freed += row.totalSize;
          deleted++;
        } else {
          await this.manager.setKeep(row.doc, true);
        }
      } catch (error) {
        console.warn("The clean-up of old backups failed for", row.doc.name, error);
      }
    }
    if (deleted > 0) notify("info", t("old-deleted", "Old backups deleted") + (freed === 0 ? "" : ` (${formatByteSize(freed)})`));
  }

  /** After a saved plan was opened: its versions newer than the last save, unless another window has it open. */
  async checkRescue(reference: FileHandle | null): Promise<void> {
    if (reference === null || (reference.serviceId !== "localfs" && reference.serviceId !== "server")) return;
    try {
      if (!(await this.manager.hasRescueFor(reference))) return;
      const rows = await this.manager.summaryRows((s) => documentKey(s.doc) === documentKey(reference));
      const answer = await this.openDialog(
        {
          mode: "single-plan",
          title: t("found-title", "Unsaved Changes Found"),
          text: t("found-text", "This plan has backups newer than its last save. Restore one, or close to keep the plan as it was saved:"),
          icon: "warning",
          rows,
        },
        this.manager,
      );
      if (answer.kind === "restore") await this.target.loadHere(answer.content, answer.version.doc);
    } catch (error) {
      console.error("Failed to check for backup recovery", error);
    }
  }

  /** "Versions of This Plan": a chosen version opens in a new window as an unsaved plan. */
  async showVersionsOfThisPlan(): Promise<void> {
    const reference = this.target.currentReference();
    const rows = await this.manager.summaryRows((s) => documentKey(s.doc) === documentKey(reference));
    if (rows.length === 0) return;
    const answer = await this.openDialog(
      { mode: "single-plan", title: t("versions-title", "Versions of This Plan"), text: t("versions-text", "Select a backup version to restore:"), icon: "info", rows },
      this.manager,
    );
    if (answer.kind === "restore") await this.target.openInNewWindow(answer.version.doc.name, answer.content);
  }

  /** "All Backed-Up Plans": every summary; a chosen version opens in a new window as an unsaved plan. */
  async showAllBackedUpPlans(): Promise<void> {
    const rows = await this.manager.summaryRows();
    const answer = await this.openDialog({ mode: "browse", title: t("all-title", "All Backed-Up Plans"), text: "", icon: "info", rows }, this.manager);
    if (answer.kind === "restore") await this.target.openInNewWindow(answer.version.doc.name, answer.content);
  }
}
