// The feedback dialog: title, description (pre-filled with a diagnostics
// block), an answer address when signed out, and up to five attachments (the
// plan and its edit journal from the start, more from a file picker, a drop
// or a screenshot of the window), checked on every change; "Send" sends the
// report through the web-service client and stays open after a failure.
import { formatByteSize } from "../core/format";
import { delay } from "../core/time_slices";
import { transliterate } from "../core/transliterate";
import { tr } from "../i18n/page_translator";
import { notify } from "../notices";
import { openDialog } from "../ui/dialog";
import { element } from "../ui/element";
import { showWarning } from "../ui/message_dialogs";
import type { ServerClient } from "./server_client";

export const MAX_ATTACHMENTS = 5;
export const MAX_ATTACHMENT_BYTES = 20 * 1024 * 1024;
export const MAX_TOTAL_BYTES = 90_000_000;
export const DIAGNOSTICS_HEADER = "—— Diagnostics (auto-added — edit or remove freely) ——";

export interface Attachment {
  name: string;
  bytes: Uint8Array;
}

export interface FeedbackDeps {
  client: () => ServerClient;
  /** The plan and the edit journal. */
  attachments(): Promise<Attachment[]>;
  /** The caller's diagnostic lines (build, renderers). */
  diagnostics(): string[];
  /** The window as PNG, or null. */
  screenshot(): Promise<Uint8Array | null>;
}

/** The diagnostics block that follows four empty lines in a new description. */
export function diagnosticsBlock(extra: readonly string[]): string {
  const cores = typeof navigator.hardwareConcurrency === "number" && navigator.hardwareConcurrency > 0 ? String(navigator.hardwareConcurrency) : "?";
  return [
    DIAGNOSTICS_HEADER,
    `Browser: ${navigator.userAgent}`,
    `Language: ${navigator.language}, cores: ${cores}`,
    `Page: ${location.origin}${location.pathname}`,
    ...extra,
  ].join("\n");
}

/** Why the report cannot be sent yet, or null when it can. */
export function feedbackProblem(title: string, description: string, block: string, email: string | null, total: number): string | null {
  const t = title.trim();
  if (t === "") return tr("title-required", "Please enter a title.", "feedback-dialog");
  if (t.length > 300) return tr("title-too-long", "The title may be at most 300 characters.", "feedback-dialog");
  const d = description.trim();
  if (d === "" || d === block.trim()) return tr("description-required", "Please enter a description.", "feedback-dialog");
  if (d.length > 20000) return tr("description-too-long", "The description may be at most 20000 characters.", "feedback-dialog");
  const e = (email ?? "").trim();
  if (e !== "" && (e.length > 254 || !/^[^@\s<>,;"]+@[^@\s<>,;"]+\.[^@\s<>,;"]+$/.test(e))) {
    return tr("email-invalid", "This does not look like an e-mail address.", "feedback-dialog");
  }
  if (total > MAX_TOTAL_BYTES) {
    return tr("total-too-large", "The attachments total {used}; at most {limit} can be sent. Please remove a file.", "feedback-dialog")
      .replace("{used}", formatByteSize(total))
      .replace("{limit}", formatByteSize(MAX_TOTAL_BYTES));
  }
  return null;
}

/** An attachment's name in ASCII ("attachment-" + ms when nothing is left). */
const asciiName = (name: string) => transliterate(name) || `attachment-${Date.now()}`;

/** The files that may join the attachments (count, size and total limits), with the messages of the refused ones. */
export function admitAttachments(current: readonly Attachment[], incoming: readonly Attachment[]): { added: Attachment[]; messages: string[] } {
  const added: Attachment[] = [];
  const messages: string[] = [];
  let total = current.reduce((sum, a) => sum + a.bytes.length, 0);
  let skipped = false;
  for (const file of incoming) {
    if (current.length + added.length >= MAX_ATTACHMENTS) {
      messages.push(tr("too-many", "At most 5 attachments are allowed.", "feedback-dialog"));
      break;
    }
    if (file.bytes.length > MAX_ATTACHMENT_BYTES) {
      skipped = true;
      continue;
    }
    if (total + file.bytes.length > MAX_TOTAL_BYTES) {
      messages.push(
        tr("total-limit", "\"{file}\" was not attached: the attachments may total at most {limit}, and {used} is already attached.", "feedback-dialog")
          .replace("{file}", file.name)
          .replace("{limit}", formatByteSize(MAX_TOTAL_BYTES))
          .replace("{used}", formatByteSize(total)),
      );
      continue;
    }
    total += file.bytes.length;
    added.push({ name: asciiName(file.name), bytes: file.bytes });
  }
  if (skipped) messages.push(tr("too-large", "Some files exceeded {limit} and were skipped.", "feedback-dialog").replace("{limit}", formatByteSize(MAX_ATTACHMENT_BYTES, true)));
  return { added, messages };
}

/** The opener of the window's feedback dialog: one open at a time. */
export function feedbackOpener(deps: FeedbackDeps): () => Promise<void> {
  let open = false;
  return async () => {
    if (open) return;
    open = true;
    try {
      await showFeedbackDialog(deps);
    } finally {
      open = false;
    }
  };
}

async function showFeedbackDialog(deps: FeedbackDeps): Promise<void> {
  const client = deps.client();
  const block = diagnosticsBlock(deps.diagnostics());
  const attachments: Attachment[] = [];
  const content = element("div", "feedback-dialog");
  const field = <K extends "input" | "textarea">(tag: K, caption: string, placeholder: string, className: string) => {
    const label = element("label", `feedback-field ${className}`);
    const input = element(tag, "feedback-input");
    input.placeholder = placeholder;
    label.append(element("span", "feedback-caption", caption), input);
    content.append(label);
    return input;
  };
  const title = field("input", tr("title-label", "Title", "feedback-dialog"), tr("title-placeholder", "Short summary", "feedback-dialog"), "feedback-title");
  const description = field("textarea", tr("description-label", "Description", "feedback-dialog"), tr("description-placeholder", "Describe the issue or your feedback", "feedback-dialog"), "feedback-description");
  description.style.height = "220px";
  description.value = `\n\n\n\n${block}`;
  const email = client.isLoggedIn ? null : field("input", tr("email-label", "Your e-mail, if you would like an answer", "feedback-dialog"), tr("email-placeholder", "Optional", "feedback-dialog"), "feedback-email");
  const area = element("div", "feedback-attachments");
  const list = element("ul", "feedback-attachment-list");
  const picker = element("input", "feedback-picker");
  picker.type = "file";
  picker.multiple = true;
  picker.hidden = true;
  const add = element("button", "feedback-add secondary", tr("add-attachment", "Add attachment", "feedback-dialog"));
  add.type = "button";
  const shot = element("button", "feedback-screenshot secondary", tr("take-screenshot", "Take screenshot", "feedback-dialog"));
  shot.type = "button";
  const buttons = element("div", "feedback-attachment-buttons");
  buttons.append(add, shot, picker);
  area.append(list, buttons);
  const problem = element("div", "feedback-problem");
  content.append(area, problem);

  let enableSend: (enabled: boolean) => void = () => {};
  const total = () => attachments.reduce((sum, a) => sum + a.bytes.length, 0);
  const validate = () => {
    const text = feedbackProblem(title.value, description.value, block, email?.value ?? null, total());
    problem.textContent = text ?? "";
    enableSend(text === null);
  };
  const renderList = () => {
    list.replaceChildren();
    if (attachments.length === 0) list.append(element("li", "feedback-none", tr("no-attachments", "No attachments", "feedback-dialog")));
    attachments.forEach((attachment, index) => {
      const row = element("li", "feedback-attachment", `${attachment.name} (${formatByteSize(attachment.bytes.length)})`);
      const remove = element("button", "feedback-remove", "×");
      remove.type = "button";
      remove.title = tr("remove", "Remove", "feedback-dialog");
      remove.addEventListener("click", () => {
        attachments.splice(index, 1);
        renderList();
      });
      row.append(remove);
      list.append(row);
    });
    validate();
  };
  /** Adds files within the limits; says what was refused. */
  const attach = (files: readonly Attachment[]) => {
    const { added, messages } = admitAttachments(attachments, files);
    attachments.push(...added);
    for (const message of messages) notify("warning", message);
    renderList();
  };
  const readFiles = async (files: FileList | null) => attach(await Promise.all(Array.from(files ?? []).map(async (f) => ({ name: f.name, bytes: new Uint8Array(await f.arrayBuffer()) }))));
  add.addEventListener("click", () => picker.click());
  picker.addEventListener("change", () => void readFiles(picker.files).then(() => (picker.value = "")));
  area.addEventListener("dragover", (event) => {
    if (Array.from(event.dataTransfer?.types ?? []).includes("Files")) event.preventDefault();
  });
  area.addEventListener("drop", (event) => {
    event.preventDefault();
    void readFiles(event.dataTransfer?.files ?? null);
  });
  shot.addEventListener("click", async () => {
    const dialog = content.closest<HTMLElement>(".vukla-modal");
    if (dialog) dialog.style.visibility = "hidden";
    await delay(40);
    const png = await deps.screenshot().catch(() => null);
    if (dialog) dialog.style.visibility = "";
    if (png === null) {
      notify("warning", tr("screenshot-unavailable", "Screenshot canceled or unavailable.", "feedback-dialog"));
      return;
    }
    attach([{ name: `screenshot-${new Date().toISOString().replace(/[:.]/g, "-")}.png`, bytes: png }]);
  });
  for (const input of [title, description, email]) input?.addEventListener("input", validate);
  attach(await deps.attachments().catch(() => []));

  await openDialog(tr("title", "Send feedback", "feedback-dialog"), content, ["CLOSE", "OK"], {
    modal: true,
    texts: { OK: tr("send", "Send", "feedback-dialog"), CLOSE: tr("cancel", "Cancel", "feedback-dialog") },
    onOpen: () => title.focus(),
    okEnabler: (enable) => {
      enableSend = enable;
      validate();
    },
    veto: async (result) => {
      if (result !== "OK") return true;
      if (feedbackProblem(title.value, description.value, block, email?.value ?? null, total()) !== null) return false;
      enableSend(false);
      const sent = await client.sendFeedback({ title: title.value, description: description.value, replyEmail: email?.value ?? "", attachments });
      enableSend(true);
      if (sent.ok) {
        notify(
          "info",
          sent.attachmentWarning === null
            ? tr("sent", "Feedback sent. Thank you.", "feedback-dialog")
            : tr("sent-with-warning", "Feedback sent, but an attachment could not be uploaded. Thank you.", "feedback-dialog"),
        );
        return true;
      }
      if (sent.rateLimited) {
        await showWarning(
          tr("limit-text", "Your report was not sent: today's limit for feedback reports is used up. There is nothing wrong with the report — please send it again tomorrow.", "feedback-dialog"),
          tr("limit-title", "Daily limit reached", "feedback-dialog"),
        );
        return false;
      }
      console.warn("Feedback submission failed:", sent.message);
      notify("error", tr("failed", "Could not submit feedback.", "feedback-dialog"));
      return false;
    },
  });
}
