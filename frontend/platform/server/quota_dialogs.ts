// The two quota dialogs of the web service: the storage-quota dialog after an
// upload answered "quota_exceeded" (save locally, empty the trash, upgrade,
// open the file manager) and the token-quota dialog when no login token slot
// is free. Addresses from the service are opened only when https or loopback.
import { formatByteSize } from "../core/format";
import { tr } from "../i18n/page_translator";
import { notify } from "../notices";
import { platformBridge } from "../platform_bridge";
import { closeTopDialog, openDialog } from "../ui/dialog";
import { element } from "../ui/element";
import { isHttpsOrLoopback, type QuotaDetails, type ServerClient, type TokenQuota } from "./server_client";

export type QuotaDialogOutcome = "saved_locally" | "trash_emptied" | "opened_upgrade" | "opened_file_manager" | "cancelled";

/** Opens an address the service gave, in the system browser, when it is https or loopback; else logs and ignores it. */
export function openServiceLink(address: string): void {
  if (isHttpsOrLoopback(address)) platformBridge().openUrlInBrowser(address);
  else console.warn("A link from the web service was not opened (neither https nor loopback)");
}

/** The explanation of a quota answer: the file count for reason "files" with a file quota, else the bytes. */
export function quotaExplanation(details: QuotaDetails): string {
  if (details.reason === "files" && details.quotaFiles !== undefined) {
    return tr("files-explanation", "You have reached your file count quota ({used} of {quota} files).", "server-quota-dialog")
      .replace("{used}", String(details.usedFiles))
      .replace("{quota}", String(details.quotaFiles));
  }
  if (details.quotaBytes !== undefined) {
    return tr("bytes-explanation", "You have reached your storage quota ({used} of {quota}).", "server-quota-dialog")
      .replace("{used}", formatByteSize(details.usedBytes))
      .replace("{quota}", formatByteSize(details.quotaBytes));
  }
  return "";
}

export interface StorageQuotaOptions {
  title?: string;
  /** The caller's local save; answers whether it saved. */
  saveLocally?: () => Promise<boolean>;
  /** Without a local save, whether to advise exporting the work first (not for files that are on this device already). */
  exportHint?: boolean;
}

/** The storage-quota dialog; answers how it ended. */
export async function showStorageQuotaDialog(client: ServerClient, details: QuotaDetails, options: StorageQuotaOptions = {}): Promise<QuotaDialogOutcome> {
  const content = element("div", "server-quota-dialog");
  content.append(element("p", "quota-explanation", quotaExplanation(details)));
  let outcome: QuotaDialogOutcome = "cancelled";
  const finish = (result: QuotaDialogOutcome) => {
    outcome = result;
    void closeTopDialog("CLOSE");
  };
  const action = (className: string, text: string, hint: string | null, run: () => void | Promise<void>, primary = false) => {
    const row = element("div", "quota-action");
    const button = element("button", `quota-button ${className} ${primary ? "primary" : "secondary"}`, text);
    button.type = "button";
    button.addEventListener("click", () => void run());
    row.append(button);
    if (hint !== null) row.append(element("div", "quota-hint", hint));
    content.append(row);
  };
  const saveLocally = options.saveLocally;
  if (saveLocally) {
    action("quota-save-local", tr("save-local", "Save to a local file", "server-quota-dialog"), tr("save-local-hint", "Your changes will not be lost — store the file on this device.", "server-quota-dialog"), async () => {
      if (await saveLocally()) finish("saved_locally");
    }, true);
  } else if (options.exportHint !== false) {
    content.append(element("div", "quota-hint", tr("export-hint", "To avoid losing your work, export the file using your application's local save option before continuing.", "server-quota-dialog")));
  }
  if (details.trashBytes > 0 || details.trashFiles > 0) {
    const label = tr("empty-trash", "Empty trash ({freed} will be freed)", "server-quota-dialog").replace("{freed}", formatByteSize(details.trashBytes));
    action("quota-empty-trash", label, tr("empty-trash-hint", "Files removed from the trash cannot be restored.", "server-quota-dialog"), async () => {
      const freed = await client.emptyTrash();
      notify(
        "info",
        tr("trash-emptied", "Trash emptied — {bytes} freed across {files} files.", "server-quota-dialog")
          .replace("{bytes}", formatByteSize(freed.freedBytes))
          .replace("{files}", String(freed.freedFiles)),
      );
      finish("trash_emptied");
    });
  }
  if (details.upgradeUrl !== undefined && details.nextPlan !== undefined) {
    const plans = details.currentPlan === undefined ? `→ ${details.nextPlan}` : `${details.currentPlan} → ${details.nextPlan}`;
    const upgradeUrl = details.upgradeUrl;
    action("quota-upgrade", `${tr("upgrade", "Upgrade to a plan with more storage", "server-quota-dialog")} (${plans})`, null, () => {
      openServiceLink(upgradeUrl);
      finish("opened_upgrade");
    });
  }
  if (details.fileManagerUrl !== undefined) {
    const fileManagerUrl = details.fileManagerUrl;
    action("quota-file-manager", tr("file-manager", "To clean up your storage, open the file manager", "server-quota-dialog"), null, () => {
      openServiceLink(fileManagerUrl);
      finish("opened_file_manager");
    });
  }
  await openDialog(options.title ?? tr("title", "Storage full", "server-quota-dialog"), content, ["CLOSE"], {
    texts: { CLOSE: tr("close", "Close", "server-quota-dialog") },
  });
  return outcome;
}

/** The token-quota dialog: no free login token slot. */
export async function showTokenQuotaDialog(client: ServerClient, quota: TokenQuota | null): Promise<void> {
  const content = element("div", "server-token-quota-dialog");
  content.append(
    element(
      "p",
      "token-quota-text",
      tr("token-quota/text", "Your account has no free API token slots. Please open the account page and revoke a token, then try logging in again.", "server-login-dialog"),
    ),
  );
  if (quota !== null && (quota.activeCount > 0 || quota.maxCount > 0)) {
    const line = `${tr("token-quota/active", "Active tokens", "server-login-dialog")}: ${quota.activeCount} / ${quota.maxCount}.`;
    content.append(element("p", "token-quota-count dimmed", line));
  }
  const link = element("a", "token-quota-link", tr("token-quota/open-account", "Open account page", "server-login-dialog"));
  const address = quota?.accountPageUrl ?? client.accountPageAddress("account");
  link.href = "#";
  link.addEventListener("click", (event) => {
    event.preventDefault();
    openServiceLink(address);
  });
  content.append(link);
  await openDialog(tr("token-quota/title", "API token quota reached", "server-login-dialog"), content, ["CLOSE"], {
    texts: { CLOSE: tr("close", "Close", "server-quota-dialog") },
  });
}
