// The backup dialog in its four modes: "rescue" (recover unsaved work at
// start-up), "cleanup" (old never-saved plans to delete), "single-plan" (the
// versions of one plan) and "browse" (every backed-up plan, with trimming and
// deleting). A table of documents with their status, versions, size, date and
// content, and beside it the versions of the chosen document. Restoring reads
// the version and closes the dialog with its content.
import { formatByteSize, formatDate, formatTime } from "../../platform/core/format";
import type { BackupManager, BackupSummaryRow } from "../../platform/backups/backup_manager";
import type { BackupDialogAnswer, BackupDialogRequest } from "../../platform/backups/backup_offers";
import { documentKey, type BackupVersion } from "../../platform/backups/backup_types";
import type { ContentWeight } from "../../platform/backups/content_weight";
import { tr } from "../../platform/i18n/page_translator";
import { closeTopDialog, manualHeaderIcon, openDialog, type DialogResult } from "../../platform/ui/dialog";
import { Icon } from "../../platform/ui/icons";
import { confirmDialog, showError, showWarning } from "../../platform/ui/message_dialogs";
import { ListTable } from "./list_table";
import { element } from "../../platform/ui/element";

const t = (key: string, english: string) => tr(`backup/${key}`, english);
export const BACKUP_MANUAL_PAGE = "backup-and-recovery";

const WEIGHT_TEXTS: Record<ContentWeight, [string, string]> = {
  substantial: ["weight-substantial", "Carving or installs"],
  empty: ["weight-empty", "Empty"],
  trivial: ["weight-trivial", "A few elements"],
  ordinary: ["weight-ordinary", "A layout"],
};

/** A byte count with the page's formatter, "-" when unknown. */
export function sizeText(size: number | undefined): string {
  return size === undefined ? "-" : formatByteSize(size);
}

function dateText(time: number): string {
  const date = new Date(time);
  return `${formatDate(date)} ${formatTime(date, true)}`;
}

function coloured(text: string, warning: boolean): HTMLElement {
  const span = document.createElement("span");
  span.textContent = text;
  if (warning) span.className = "warning-color";
  return span;
}

function actionButton(key: string, english: string, action: () => void): HTMLButtonElement {
  const button = document.createElement("button");
  button.type = "button";
  button.className = "secondary";
  button.dataset.action = key;
  button.textContent = t(key, english);
  button.addEventListener("click", action);
  return button;
}

/** Opens the dialog and answers the restored version, the clean-up choice, or closed. */
export async function openBackupDialog(request: BackupDialogRequest, manager: BackupManager): Promise<BackupDialogAnswer> {
  if (request.mode === "browse" && request.rows.length === 0) {
    await showWarning(t("none", "No plan has a backup yet."), request.title);
    return { kind: "closed" };
  }
  let rows = [...request.rows];
  let chosenDocument: BackupSummaryRow | undefined = rows.length === 1 ? rows[0] : undefined;
  let versions: BackupVersion[] = [];
  let chosenVersion: BackupVersion | undefined;
  const outcome: { answer: BackupDialogAnswer } = { answer: { kind: "closed" } };
  let enableRestore: (enabled: boolean) => void = () => {};
  const multi = request.mode === "cleanup" || request.mode === "browse";

  const content = element("div", `backup-dialog backup-dialog-${request.mode}`);
  if (request.text !== "") {
    const line = element("div", "message-line");
    const text = element("span", "message-text", request.text);
    line.append(Icon.named(request.icon).addClass(request.icon === "warning" ? "warning-color" : "info-color").element(), text);
    content.append(line);
  }

  const documents = new ListTable<BackupSummaryRow>({
    columns: [
      { id: "document", title: "Document", key: "backup/column-document", comparator: (a, b) => a.doc.name.localeCompare(b.doc.name) },
      { id: "status", title: "Status", key: "backup/column-status" },
      { id: "versions", title: "Versions", key: "backup/column-versions", comparator: (a, b) => a.versionCount - b.versionCount },
      { id: "size", title: "Size", key: "backup/column-size", comparator: (a, b) => a.totalSize - b.totalSize },
      { id: "date", title: "Date", key: "backup/column-date", comparator: (a, b) => a.newest - b.newest, descendingFirst: true },
      { id: "content", title: "Content", key: "backup/column-content" },
    ],
    rowId: (row) => documentKey(row.doc),
    multiSelect: multi,
    selectAllCheckbox: multi,
    clicksSelectAlone: true,
    cell: (column, row) => {
      switch (column) {
        case "document":
          return row.doc.name || row.doc.path;
        case "status":
          return row.doc.serviceId === "transient" ? coloured(t("status-never-saved", "Never saved"), true) : t("status-unsaved", "Unsaved changes");
        case "versions":
          return String(row.versionCount);
        case "size":
          return sizeText(row.totalSize);
        case "date":
          return dateText(row.newest);
        default: {
          if (row.weight === undefined) return "";
          const [key, english] = WEIGHT_TEXTS[row.weight];
          return coloured(t(key, english), row.weight === "substantial");
        }
      }
    },
    onRowClick: (id) => void chooseDocument(id),
    onDoubleClick: (id) => void chooseDocument(id).then(() => restore(versions[0])),
  });
  const versionTable = new ListTable<BackupVersion>({
    columns: [
      { id: "date", title: "Date", key: "backup/column-date" },
      { id: "size", title: "Size", key: "backup/column-size" },
    ],
    rowId: (version) => version.backupId,
    cell: (column, version) => (column === "date" ? dateText(version.timestamp) : sizeText(version.size)),
    onRowClick: (id) => {
      chosenVersion = versions.find((v) => v.backupId === id);
      refreshState();
    },
    onDoubleClick: (id) => void restore(versions.find((v) => v.backupId === id)),
  });

  const panes = element("div", "backup-dialog-panes");
  const documentPane = element("div", "backup-dialog-documents");
  const versionPane = element("div", "backup-dialog-versions");
  const documentActions = element("div", "backup-dialog-actions");
  const versionActions = element("div", "backup-dialog-actions");
  documentPane.append(documents.element, documentActions);
  versionPane.append(versionTable.element, versionActions);
  if (request.mode !== "single-plan") panes.append(documentPane);
  if (request.mode !== "cleanup") panes.append(versionPane);
  content.append(panes);

  const restoreLatest = actionButton("restore-latest", "Restore the latest version", () => void restore(versions[0]));
  const deleteAll = actionButton("delete-all", "Delete all versions", () => void deleteChosenDocument());
  const restoreVersion = actionButton("restore-version", "Restore this version", () => void restore(chosenVersion));
  const deleteVersion = actionButton("delete-version", "Delete", () => void deleteChosenVersion());
  if (request.mode !== "cleanup") {
    documentActions.append(restoreLatest, deleteAll);
    versionActions.append(restoreVersion, deleteVersion);
  }
  if (request.mode === "browse") {
    documentActions.append(
      actionButton("trim", "Trim to latest state", () => void trimSelected()),
      actionButton("delete-selected", "Delete selected plans", () => void deleteSelected()),
    );
  }

  function refreshState(): void {
    const hasDocument = chosenDocument !== undefined;
    restoreLatest.disabled = !hasDocument || versions.length === 0;
    deleteAll.disabled = !hasDocument;
    restoreVersion.disabled = chosenVersion === undefined;
    deleteVersion.disabled = chosenVersion === undefined;
    enableRestore(request.mode === "cleanup" || chosenVersion !== undefined || (hasDocument && versions.length > 0));
  }

  async function chooseDocument(id: string | undefined): Promise<void> {
    chosenDocument = rows.find((row) => documentKey(row.doc) === id);
    chosenVersion = undefined;
    versions = chosenDocument === undefined ? [] : await manager.versions(chosenDocument.doc).catch(() => []);
    versionTable.setData(versions);
    refreshState();
  }

  /** Reads the version as the answer; a read failure is shown and answers false. */
  async function readVersion(version: BackupVersion | undefined): Promise<boolean> {
    if (version === undefined) return false;
    try {
      outcome.answer = { kind: "restore", content: await manager.read(version), version };
      return true;
    } catch (error) {
      await showError(`${t("restore-failed", "The backup could not be read.")} ${error instanceof Error ? error.message : String(error)}`);
      return false;
    }
  }

  /** Reads the version and closes with it; after a read failure the dialog stays. */
  async function restore(version: BackupVersion | undefined): Promise<void> {
    if (await readVersion(version)) await closeTopDialog("OK");
  }

  function setRows(next: BackupSummaryRow[]): void {
    rows = next;
    documents.setData(rows);
  }

  async function deleteChosenVersion(): Promise<void> {
    const version = chosenVersion;
    if (version === undefined || chosenDocument === undefined) return;
    await manager.deleteVersion(version).catch((error: unknown) => console.warn("Failed to delete backup", error));
    const left = versions.filter((v) => v.backupId !== version.backupId);
    if (left.length === 0 && request.mode === "single-plan") {
      await closeTopDialog("CLOSE");
      return;
    }
    if (left.length === 0) setRows(rows.filter((row) => row !== chosenDocument));
    await chooseDocument(left.length === 0 ? undefined : documentKey(chosenDocument.doc));
  }

  async function deleteChosenDocument(): Promise<void> {
    const chosen = chosenDocument;
    if (chosen === undefined) return;
    if ((await confirmDialog(t("delete-plan-confirm", "Delete every version of this plan?"))) !== "OK") return;
    await manager.deleteDocument(chosen.doc).catch((error: unknown) => console.warn("Failed to delete backups", error));
    if (request.mode === "single-plan") {
      await closeTopDialog("CLOSE");
      return;
    }
    setRows(rows.filter((row) => row !== chosen));
    await chooseDocument(undefined);
  }

  const selectedRows = () => rows.filter((row) => documents.selection.has(documentKey(row.doc)));

  async function trimSelected(): Promise<void> {
    const chosen = selectedRows();
    const going = chosen.reduce((sum, row) => sum + Math.max(0, row.versionCount - 1), 0);
    if (chosen.length === 0 || going === 0) return;
    const question = t("trim-confirm", "Keep only the newest version of each selected plan?");
    const count = t("trim-count", "{0} versions will be deleted.").replace("{0}", String(going));
    if ((await confirmDialog(question, { secondLine: count, warning: true })) !== "OK") return;
    for (const row of chosen) await manager.prune(row.doc, "last-only").catch((error: unknown) => console.warn("Failed to prune backups", error));
    setRows(await manager.summaryRows());
    await chooseDocument(chosenDocument === undefined ? undefined : documentKey(chosenDocument.doc));
  }

  async function deleteSelected(): Promise<void> {
    const chosen = selectedRows();
    if (chosen.length === 0) return;
    if ((await confirmDialog(t("delete-plan-confirm", "Delete every version of this plan?"))) !== "OK") return;
    for (const row of chosen) await manager.deleteDocument(row.doc).catch((error: unknown) => console.warn("Failed to delete backups", error));
    setRows(rows.filter((row) => !chosen.includes(row)));
    await chooseDocument(undefined);
  }

  documents.setData(rows);
  if (chosenDocument !== undefined) {
    // A lone plan shows its versions; its checkbox (what the clean-up deletes, what trimming takes) stays the user's choice.
    if (!multi) documents.select([documentKey(chosenDocument.doc)]);
    await chooseDocument(documentKey(chosenDocument.doc));
  }
  refreshState();

  const buttons: DialogResult[] = request.mode === "cleanup" ? ["NO", "YES"] : ["CLOSE", "OK"];
  const result = await openDialog(request.title, content, buttons, {
    texts: { OK: t("restore", "Restore") },
    headerIcons: [manualHeaderIcon(BACKUP_MANUAL_PAGE)],
    sizePercent: 80,
    modal: true,
    okEnabler: (enable) => {
      enableRestore = enable;
      refreshState();
    },
    veto: async (pressed) => {
      // OK from the footer restores the chosen version, else the newest of the chosen document.
      if (pressed !== "OK" || outcome.answer.kind === "restore") return true;
      return readVersion(chosenVersion ?? versions[0]);
    },
  });
  if (request.mode === "cleanup") return result === "YES" ? { kind: "cleanup", remove: selectedRows().map((row) => row.doc) } : { kind: "closed" };
  return result === "OK" ? outcome.answer : { kind: "closed" };
}
