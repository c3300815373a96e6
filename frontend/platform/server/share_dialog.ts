// The share dialog of a server folder: invite someone by email with a mode
// ("Can edit" or "Read only"), and the current access of the folder's share
// (grants with "Revoke", pending invitations with "Cancel").
import { tr } from "../i18n/page_translator";
import { notify } from "../notices";
import { openDialog } from "../ui/dialog";
import { element } from "../ui/element";
import type { OwnedShare, ServerClient } from "./server_client";

/** The share dialog's address rule: an "@" that is neither missing nor first. */
export function isInviteEmail(address: string): boolean {
  return address.indexOf("@") > 0;
}

const trimSlashes = (path: string) => path.replace(/^\/+|\/+$/g, "");

/** Opens the dialog for `folder` (a server path); answers whether an invitation was recorded. */
export async function showShareDialog(client: ServerClient, folder: string): Promise<boolean> {
  let shares: OwnedShare[];
  try {
    shares = await client.ownedShares();
  } catch (error) {
    notify("error", tr("load-failed", "Could not load sharing info: {error}", "server-sharing").replace("{error}", error instanceof Error ? error.message : String(error)));
    return false;
  }
  const folderName = trimSlashes(folder).split("/").pop() ?? "";
  const content = element("div", "server-share-dialog");
  content.append(element("p", "share-intro", tr("intro", "Invite someone to “{folder}” by email:", "server-sharing").replace("{folder}", folderName)));
  const input = (caption: string, type: string, value: string, className: string) => {
    const label = element("label", `share-field ${className}`);
    const field = element("input", "share-input");
    field.type = type;
    field.value = value;
    label.append(element("span", "share-caption", caption), field);
    content.append(label);
    return field;
  };
  const email = input(tr("email", "Email address", "server-sharing"), "email", "", "share-email");
  const name = input(tr("display-name", "Display name (optional)", "server-sharing"), "text", folderName, "share-name");
  const mode = element("select", "share-mode");
  for (const [value, text] of [
    ["rw", tr("mode-rw", "Can edit", "server-sharing")],
    ["ro", tr("mode-ro", "Read only", "server-sharing")],
  ] as const) {
    const option = element("option", "", text);
    option.value = value;
    mode.append(option);
  }
  content.append(mode);
  const access = element("div", "share-access");
  content.append(element("div", "share-access-title", tr("current-access", "Current access:", "server-sharing")), access);

  const renderAccess = () => {
    access.replaceChildren();
    const share = shares.find((s) => trimSlashes(s.root) === trimSlashes(folder));
    const line = (text: string, button: string, run: () => Promise<boolean>) => {
      const row = element("div", "share-access-line");
      const action = element("button", "share-access-action secondary", button);
      action.type = "button";
      action.addEventListener("click", async () => {
        if (!(await run())) notify("error", tr("update-failed", "Could not update access.", "server-sharing"));
        try {
          shares = await client.ownedShares();
        } catch {
          // The lines stay as they were.
        }
        renderAccess();
      });
      row.append(element("span", "share-access-text", text), action);
      access.append(row);
    };
    for (const grant of share?.grants ?? []) line(`${grant.name || grant.userId} (${grant.mode})`, tr("revoke", "Revoke", "server-sharing"), () => client.revokeAccess(share!.shareId, grant.userId));
    for (const invite of share?.invites ?? []) line(`${invite.email} (${tr("pending", "pending", "server-sharing")}, ${invite.mode})`, tr("cancel", "Cancel", "server-sharing"), () => client.withdrawInvitation(invite.id));
  };
  renderAccess();

  let invited = false;
  await openDialog(tr("title", "Share folder", "server-sharing"), content, ["CLOSE", "OK"], {
    texts: { CLOSE: tr("close", "Close", "server-sharing") },
    onOpen: () => email.focus(),
    veto: async (result) => {
      if (result !== "OK") return true;
      const address = email.value.trim();
      if (!isInviteEmail(address)) {
        notify("warning", tr("invalid-email", "Please enter a valid email address.", "server-sharing"));
        return false;
      }
      if (!(await client.shareFolder(trimSlashes(folder), address, name.value.trim(), mode.value === "ro" ? "ro" : "rw"))) {
        notify("error", tr("failed", "Could not share the folder.", "server-sharing"));
        return false;
      }
      notify("info", tr("done", "Invitation recorded. They will see it once signed in with that email.", "server-sharing"));
      invited = true;
      return true;
    },
  });
  return invited;
}
