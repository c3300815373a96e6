// The server file dialog: browses the user's folders on the web service to
// load or save a plan. Breadcrumbs, a name filter and a sortable table
// (folders first); double clicks open folders, a click on a file takes its
// name; rows offer download (through the client, with the bearer, saved by
// the host's save dialog) and rename; save mode adds the file-name field, a
// folder creation and the replace question. Answers the chosen path or null.
import { baseName, extension } from "../core/paths";
import { formatByteSize } from "../core/format";
import { tr } from "../i18n/page_translator";
import { platformBridge } from "../platform_bridge";
import { openDialog } from "../ui/dialog";
import { element } from "../ui/element";
import { confirmDialog, promptText, showError } from "../ui/message_dialogs";
import { showToast } from "../ui/toasts";
import { notify } from "../notices";
import { accountMessage } from "./account_dialogs";
import { showShareDialog } from "./share_dialog";
import { showStorageQuotaDialog } from "./quota_dialogs";
import type { AccessibleShare, ServerClient, ServerEntry } from "./server_client";

export type ServerFileDialogMode = "load" | "save";

/** Listings longer than this build only the rows in view. */
const WINDOWED_ROWS_FROM = 200;
/** Rows built above and below the ones in view. */
const WINDOW_MARGIN_ROWS = 20;
const FALLBACK_ROW_HEIGHT = 26;

export interface ServerFileDialogOptions {
  mode: ServerFileDialogMode;
  /** Save mode: the suggested path (its folder is where the dialog starts). */
  path?: string;
  /** The extensions shown besides folders (any case). */
  extensions?: readonly string[];
  showHidden?: boolean;
  /** Save mode: shown under the file name (the plan's save option). */
  extra?: HTMLElement;
}

type SortKey = "name" | "modified" | "size";

const IMAGE_EXTENSIONS = ["jpg", "jpeg", "png", "gif", "bmp", "webp", "ico", "tif", "tiff"];
const TEXT_EXTENSIONS = ["txt", "md", "markdown", "json", "xml", "csv", "tsv", "html", "htm"];
const MINUTE = 60_000;

/** "{n} minutes ago" under an hour, "{n} hours ago" under 12 hours, else (and for future times) the ISO time. */
export function modifiedText(modified: Date | null, now = Date.now()): string {
  if (modified === null) return "";
  const age = now - modified.getTime();
  if (age >= 0 && age < 60 * MINUTE) return `${Math.floor(age / MINUTE)} ${tr("minutes-ago", "minutes ago", "server-file-dialog")}`;
  if (age >= 0 && age < 12 * 60 * MINUTE) return `${Math.floor(age / (60 * MINUTE))} ${tr("hours-ago", "hours ago", "server-file-dialog")}`;
  return modified.toISOString();
}

/** Folders before files; then by the key ("modified" newest first). */
export function sortEntries(entries: readonly ServerEntry[], key: SortKey, ascending: boolean): ServerEntry[] {
  const direction = ascending ? 1 : -1;
  const compare = (a: ServerEntry, b: ServerEntry): number => {
    if (a.isDirectory !== b.isDirectory) return a.isDirectory ? -1 : 1;
    if (key === "name") return direction * a.name.localeCompare(b.name);
    if (key === "size") return direction * (a.size - b.size);
    return direction * ((b.modified?.getTime() ?? 0) - (a.modified?.getTime() ?? 0));
  };
  return [...entries].sort(compare);
}

/** The entries the dialog shows: no hidden names (but the trash), and only files of the extensions. */
export function visibleEntries(entries: readonly ServerEntry[], extensions: readonly string[] | undefined, showHidden: boolean): ServerEntry[] {
  const wanted = extensions?.map((e) => e.toLowerCase());
  return entries.filter((entry) => {
    if (entry.name.startsWith(".") && !showHidden && entry.name !== ".trash") return false;
    if (entry.isDirectory || wanted === undefined) return true;
    return wanted.includes(extension(entry.name).toLowerCase());
  });
}

const join = (folder: string, name: string) => (folder === "" ? name : `${folder}/${name}`);
const parentOf = (folder: string) => folder.split("/").slice(0, -1).join("/");

function iconOf(entry: ServerEntry): string {
  if (entry.name === "..") return "⤴";
  if (entry.kind === "kvstore") return "🛢";
  if (entry.name === ".trash") return "🗑";
  if (entry.isDirectory) return "📁";
  const ext = extension(entry.name).toLowerCase();
  if (IMAGE_EXTENSIONS.includes(ext)) return "🖼";
  if (TEXT_EXTENSIONS.includes(ext)) return "📄";
  return "📦";
}

function displayName(entry: ServerEntry, folder: string): string {
  if (entry.name === ".trash") return tr("trash", "Trash", "server-file-dialog");
  if (entry.name === "shared" && folder === "") return tr("shared-with-me", "Shared with me", "server-file-dialog");
  return entry.name;
}

/** Whether a folder is a read-only share's mount (or, with `inside`, lies below one): matched by the mount path. */
function inReadOnlyShare(folder: string, shares: readonly AccessibleShare[], inside: boolean): boolean {
  const path = `/${folder}`;
  return shares.some((share) => {
    const mount = share.mountPath.replace(/\/+$/, "");
    if (share.mode !== "ro" || mount === "") return false;
    return path.startsWith(`${mount}/`) || (!inside && path === mount);
  });
}

/** The "Oops" text of a failed listing: by the session state. */
function listingFailureText(client: ServerClient): string {
  if (client.isConnected && client.isLoggedIn) return tr("action-failed", "The action failed on the server. Please try again later.", "server-file-dialog");
  if (client.isConnected) return accountMessage("signed-out") ?? "";
  return accountMessage("network") ?? "";
}

export async function openServerFileDialog(client: ServerClient, options: ServerFileDialogOptions): Promise<string | null> {
  const save = options.mode === "save";
  const extensions = options.extensions ?? ["qzf", "qln"];
  const suggested = (options.path ?? "").replace(/^\/+/, "");
  let folder = save ? parentOf(suggested) : "";
  let entries: ServerEntry[] = [];
  let selected: string | null = null;
  let sortKey: SortKey = "modified";
  let ascending = true;
  let shares: AccessibleShare[] = [];
  let ownedRoots = new Set<string>();

  const content = element("div", `server-file-dialog server-file-dialog-${options.mode}`);
  content.style.width = "640px";
  content.style.height = "480px";
  const location = element("div", "server-location");
  const crumbs = element("span", "server-crumbs");
  location.append(element("span", "server-location-label", tr("location", "Location:", "server-file-dialog")), crumbs);
  const filter = element("input", "server-filter");
  filter.type = "search";
  filter.placeholder = tr("filter", "Filter", "server-file-dialog");
  const toolbar = element("div", "server-toolbar");
  toolbar.append(location, filter);
  const table = element("table", "server-file-table");
  const head = element("thead", "");
  const body = element("tbody", "");
  table.append(head, body);
  const tableBox = element("div", "server-table-box");
  tableBox.append(table);
  content.append(toolbar, tableBox);
  const nameField = element("input", "server-file-name");
  if (save) {
    const row = element("label", "server-file-name-row");
    nameField.value = baseName(suggested);
    row.append(element("span", "server-file-name-label", tr("file-name", "Filename:", "server-file-dialog")), nameField);
    const create = element("button", "server-create-folder secondary", tr("create-folder", "Create Folder", "server-file-dialog"));
    create.type = "button";
    create.addEventListener("click", () => void createFolder());
    row.append(create);
    content.append(row);
    if (options.extra !== undefined) content.append(options.extra);
  }

  const texts = {
    download: tr("download", "Download", "server-file-dialog"),
    rename: tr("rename", "Rename", "server-file-dialog"),
    shared: tr("shared-hint", "This folder is shared. Click to manage.", "server-file-dialog"),
    share: tr("share-hint", "Share this folder", "server-file-dialog"),
  };
  const headers: [SortKey | null, string][] = [
    [null, ""],
    ["name", tr("name", "Name", "server-file-dialog")],
    ["modified", tr("modified", "Modified", "server-file-dialog")],
    ["size", tr("size", "Size", "server-file-dialog")],
  ];
  const headRow = element("tr", "");
  for (const [key, text] of headers) {
    const cell = element("th", key === null ? "server-col-icon" : `server-col-${key}`, text);
    if (key !== null) {
      cell.addEventListener("click", () => {
        ascending = sortKey === key ? !ascending : true;
        sortKey = key;
        render();
      });
    }
    headRow.append(cell);
  }
  head.append(headRow);

  const renderCrumbs = () => {
    crumbs.replaceChildren();
    const parts = folder === "" ? [] : folder.split("/");
    const crumb = (text: string, target: string) => {
      const button = element("button", "server-crumb", text);
      button.type = "button";
      button.addEventListener("click", () => void openFolder(target));
      crumbs.append(button);
    };
    crumb("/", "");
    parts.forEach((part, index) => crumb(part, parts.slice(0, index + 1).join("/")));
  };

  const row = (entry: ServerEntry): HTMLTableRowElement => {
    const tr_ = element("tr", `server-file-row${entry.isDirectory ? " is-folder" : ""}${selected === entry.name ? " selected" : ""}`);
    tr_.dataset.name = entry.name;
    tr_.append(element("td", "server-col-icon", iconOf(entry)));
    const name = element("td", "server-col-name");
    const cell = element("div", "server-name-cell");
    cell.append(element("span", "server-entry-name", displayName(entry, folder)));
    if (entry.name !== "..") cell.append(rowActions(entry));
    name.append(cell);
    tr_.append(name, element("td", "server-col-modified", entry.name === ".." ? "" : modifiedText(entry.modified)), element("td", "server-col-size", entry.isDirectory ? "" : formatByteSize(entry.size)));
    return tr_;
  };

  /** The row's action buttons; their clicks are handled by the table body (`runAction`). */
  const rowActions = (entry: ServerEntry): HTMLElement => {
    const actions = element("span", "server-row-actions");
    const action = (kind: string, className: string, text: string, hint: string) => {
      const button = element("button", `server-row-action ${className}`, text);
      button.type = "button";
      button.dataset.action = kind;
      button.title = hint;
      button.setAttribute("aria-label", hint);
      actions.append(button);
    };
    if (!entry.isDirectory) {
      action("download", "server-download", "⭳", texts.download);
      action("rename", "server-rename", "✎", texts.rename);
    } else if (shareable(entry)) {
      const shared = ownedRoots.has(join(folder, entry.name));
      action("share", shared ? "server-share is-shared" : "server-share", shared ? "👥" : "⇪", shared ? texts.shared : texts.share);
    }
    return actions;
  };

  const runAction = (kind: string, entry: ServerEntry) => {
    if (kind === "download") void download(entry);
    else if (kind === "rename") void rename(entry);
    else if (kind === "share") void showShareDialog(client, join(folder, entry.name)).then(() => load());
  };


  /** Own folders can be shared: not the trash, the shares of others or key-value stores. */
  const shareable = (entry: ServerEntry) =>
    entry.kind === "folder" && entry.name !== ".trash" && !(folder === "" && entry.name === "shared") && folder.split("/")[0] !== "shared" && folder.split("/")[0] !== ".trash";

  /** The rows' clicks, delegated to the table body (thousands of rows stay cheap). */
  const entryOfEvent = (event: Event): ServerEntry | undefined => {
    const target = event.target instanceof Element ? event.target.closest<HTMLElement>("tr.server-file-row") : null;
    const name = target?.dataset.name;
    if (name === undefined) return undefined;
    return name === ".." ? { name: "..", size: 0, isDirectory: true, kind: "folder", modified: null } : entries.find((entry) => entry.name === name);
  };
  const actionOf = (event: Event) => (event.target instanceof Element ? event.target.closest<HTMLElement>("button.server-row-action")?.dataset.action : undefined);
  body.addEventListener("click", (event) => {
    const entry = entryOfEvent(event);
    if (entry === undefined) return;
    const kind = actionOf(event);
    if (kind === undefined) choose(entry);
    else runAction(kind, entry);
  });
  body.addEventListener("dblclick", (event) => {
    const entry = entryOfEvent(event);
    if (entry !== undefined && actionOf(event) === undefined) void activate(entry);
  });

  const render = () => {
    renderCrumbs();
    const needle = filter.value.trim().toLowerCase();
    const shown = sortEntries(
      visibleEntries(entries, extensions, options.showHidden ?? false).filter((entry) => needle === "" || entry.name.toLowerCase().includes(needle)),
      sortKey,
      ascending,
    );
    shownRows = folder === "" ? shown : [{ name: "..", size: 0, isDirectory: true, kind: "folder", modified: null }, ...shown];
    windowStart = -1;
    renderWindow();
  };

  // Long listings build only the rows in view (and a margin); spacer rows keep the scroll height of the rest.
  let shownRows: ServerEntry[] = [];
  let windowStart = -1;
  let windowEnd = -1;
  let rowHeight = 0;
  const spacer = (rows: number, height: number): HTMLTableRowElement => {
    const tr_ = element("tr", "server-row-spacer");
    const cell = element("td", "");
    cell.colSpan = headers.length;
    cell.style.height = `${rows * height}px`;
    tr_.append(cell);
    return tr_;
  };
  const renderWindow = () => {
    if (shownRows.length <= WINDOWED_ROWS_FROM) {
      body.replaceChildren(...shownRows.map(row));
      return;
    }
    if (rowHeight === 0) {
      // Measured on an entry row once the table is on screen (before that it has no height).
      const probe = row(shownRows[1]!);
      body.replaceChildren(probe);
      rowHeight = probe.getBoundingClientRect().height;
    }
    const height = rowHeight || FALLBACK_ROW_HEIGHT;
    const top = Math.max(0, tableBox.scrollTop - head.offsetHeight);
    const inView = Math.ceil((tableBox.clientHeight || 600) / height);
    const start = Math.max(0, Math.floor(top / height) - WINDOW_MARGIN_ROWS);
    const end = Math.min(shownRows.length, start + inView + 2 * WINDOW_MARGIN_ROWS);
    if (start === windowStart && end === windowEnd) return;
    windowStart = start;
    windowEnd = end;
    body.replaceChildren(...(start > 0 ? [spacer(start, height)] : []), ...shownRows.slice(start, end).map(row), ...(end < shownRows.length ? [spacer(shownRows.length - end, height)] : []));
  };
  // Shown or resized: the rows in view change (and the row height can be measured).
  const resized = typeof ResizeObserver === "function" ? new ResizeObserver(() => ((windowStart = -1), renderWindow())) : undefined;
  resized?.observe(tableBox);
  let windowFrame = 0;
  tableBox.addEventListener("scroll", () => {
    if (windowFrame !== 0 || shownRows.length <= WINDOWED_ROWS_FROM) return;
    windowFrame = requestAnimationFrame(() => {
      windowFrame = 0;
      renderWindow();
    });
  });

  const load = async (): Promise<boolean> => {
    try {
      entries = await client.listFolder(folder);
    } catch (error) {
      console.warn("Listing the server folder failed:", error instanceof Error ? error.message : String(error));
      await showError(listingFailureText(client), tr("oops", "Oops", "server-file-dialog"));
      return false;
    }
    if (save) {
      try {
        ownedRoots = new Set((await client.ownedShares()).map((share) => share.root.replace(/^\/+|\/+$/g, "")));
      } catch (error) {
        console.warn("listOwnedShares failed:", error instanceof Error ? error.message : String(error));
      }
    }
    selected = null;
    render();
    return true;
  };

  const openFolder = async (target: string) => {
    if (inReadOnlyShare(target, shares, true)) {
      notify("warning", tr("read-only-share", "This shared folder is read-only.", "server-file-dialog"));
      return;
    }
    const previous = folder;
    folder = target;
    if (!(await load())) folder = previous;
  };

  const choose = (entry: ServerEntry) => {
    selected = entry.name;
    for (const element_ of Array.from(body.children)) element_.classList.toggle("selected", (element_ as HTMLElement).dataset.name === entry.name);
    if (!entry.isDirectory && save) {
      nameField.value = entry.name;
      const dot = entry.name.lastIndexOf(".");
      nameField.focus();
      nameField.setSelectionRange(0, dot > 0 ? dot : entry.name.length);
    }
  };

  let confirm: () => void = () => {};
  const activate = async (entry: ServerEntry) => {
    if (entry.name === "..") return openFolder(parentOf(folder));
    if (entry.isDirectory) return openFolder(join(folder, entry.name));
    if (!save) {
      selected = entry.name;
      confirm();
    }
  };

  const download = async (entry: ServerEntry) => {
    const path = join(folder, entry.name);
    try {
      const bytes = await client.downloadFile(path);
      await platformBridge().saveFileAs(extension(entry.name) || "bin", entry.name, bytes);
    } catch (error) {
      console.warn("Download from the server failed:", error instanceof Error ? error.message : String(error));
      notify("error", tr("download-failed", "Download failed.", "server-file-dialog"));
    }
  };

  const rename = async (entry: ServerEntry) => {
    const answer = await promptText(tr("rename-label", "New name", "server-file-dialog"), entry.name, tr("rename-title", "Rename File", "server-file-dialog"));
    if (answer === null || answer === entry.name) return;
    if (answer.includes("/") || answer.includes("\\")) {
      notify("error", tr("rename-slashes", "The name must not contain slashes.", "server-file-dialog"));
      return;
    }
    const result = await client.rename(join(folder, entry.name), join(folder, answer));
    if (result === "target_exists") notify("error", tr("rename-exists", "A file of that name already exists here.", "server-file-dialog"));
    else if (result !== "ok") notify("error", tr("rename-failed", "Rename failed.", "server-file-dialog"));
    await load();
  };

  const createFolder = async () => {
    const name = await promptText(tr("folder-name", "Folder name", "server-file-dialog"), "", tr("create-folder", "Create Folder", "server-file-dialog"), {
      validator: (text) => text !== "" && !text.includes("/") && !text.includes("\\") && text !== "." && text !== "..",
    });
    if (name === null) return;
    if (!(await client.createFolder(join(folder, name)))) notify("error", tr("create-folder-failed", "The folder could not be created.", "server-file-dialog"));
    await load();
  };

  /** Uploads dropped files into `target`: stops when signed out or over quota, goes on past other failures. */
  const uploadDropped = async (dropped: File[], target: string) => {
    if (dropped.length === 0) return;
    if (target !== "" && !(await client.createFolder(target))) console.warn("Could not create the folder before uploading:", target);
    const done: string[] = [];
    for (let i = 0; i < dropped.length; i++) {
      const file = dropped[i]!;
      const toast = showToast("info", file.name);
      const result = await client.uploadFile(join(target, file.name), new Uint8Array(await file.arrayBuffer()));
      toast.close();
      if (result.status === "ok") {
        done.push(file.name);
        continue;
      }
      if (result.status === "unauthorized") {
        notify("error", tr("upload-login", "Upload failed: please log in first.", "server-file-dialog"));
        break;
      }
      if (result.status === "quota_exceeded") {
        notify("error", tr("upload-quota", "Upload failed: quota exceeded.", "server-file-dialog"));
        // The storage dialog offers room (the trash, a bigger plan, the file manager); once the trash is emptied the upload goes on with this file.
        if (result.details !== null && (await showStorageQuotaDialog(client, result.details, { exportHint: false })) === "trash_emptied") {
          i--;
          continue;
        }
        break;
      }
      notify("error", `${tr("upload-failed", "Upload failed.", "server-file-dialog")} ${file.name}`);
    }
    if (done.length === 0) return;
    notify("info", `${tr("uploaded", "Uploaded.", "server-file-dialog")} ${done.slice(0, 5).join(", ")}${done.length > 5 ? " …" : ""}`);
    await load();
  };

  /** Save mode's checks of the target; answers whether the dialog may close with it. */
  const acceptSaveTarget = async (): Promise<boolean> => {
    if (inReadOnlyShare(folder, shares, false)) {
      notify("warning", tr("read-only-share", "This shared folder is read-only.", "server-file-dialog"));
      return false;
    }
    const name = nameField.value.trim();
    if (name === "") {
      notify("warning", tr("enter-name", "Please enter a file name.", "server-file-dialog"));
      return false;
    }
    if (name.includes("/") || name.includes("\\") || name === "." || name === "..") {
      notify("error", tr("rename-slashes", "The name must not contain slashes.", "server-file-dialog"));
      return false;
    }
    const existing = entries.find((entry) => entry.name === name);
    if (existing?.isDirectory) {
      notify("warning", tr("folder-exists", "A folder of that name already exists here.", "server-file-dialog"));
      return false;
    }
    if (existing !== undefined) {
      const answer = await confirmDialog(
        tr("replace-text", "A file named \"{0}\" already exists here. Replacing it cannot be undone.", "server-file-dialog").replace("{0}", name),
        { title: tr("replace-title", "Replace file?", "server-file-dialog"), okText: tr("replace", "Replace", "server-file-dialog"), cancelText: tr("cancel", "Cancel", "server-file-dialog"), warning: true },
      );
      if (answer !== "OK") return false;
    }
    chosen = join(folder, name);
    return true;
  };

  filter.addEventListener("input", () => render());
  const carriesFiles = (event: DragEvent) => Array.from(event.dataTransfer?.types ?? []).includes("Files");
  tableBox.addEventListener("dragover", (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    tableBox.classList.add("drop-hover");
  });
  tableBox.addEventListener("dragleave", () => tableBox.classList.remove("drop-hover"));
  tableBox.addEventListener("drop", (event) => {
    tableBox.classList.remove("drop-hover");
    if (!carriesFiles(event)) return;
    event.preventDefault();
    const row = event.target instanceof Element ? event.target.closest<HTMLElement>("tr.server-file-row.is-folder") : null;
    const target = row?.dataset.name === undefined ? folder : row.dataset.name === ".." ? parentOf(folder) : join(folder, row.dataset.name);
    void uploadDropped(Array.from(event.dataTransfer?.files ?? []), target);
  });
  let chosen: string | null = null;
  try {
    shares = await client.accessibleShares();
  } catch (error) {
    console.warn("listAccessibleShares failed:", error instanceof Error ? error.message : String(error));
  }
  if (!(await load())) {
    if (folder === "") return null;
    folder = "";
    if (!(await load())) return null;
  }
  const result = await openDialog(
    save ? tr("save-title", "Save to Server", "server-file-dialog") : tr("load-title", "Load from Server", "server-file-dialog"),
    content,
    ["CLOSE", "OK"],
    {
      modal: true,
      texts: { OK: save ? tr("save", "Save", "server-file-dialog") : tr("load", "Load", "server-file-dialog"), CLOSE: tr("cancel", "Cancel", "server-file-dialog") },
      onOpen: (ok) => {
        confirm = () => ok?.click();
        if (save) nameField.focus();
      },
      veto: async (answer) => {
        if (answer !== "OK") return true;
        if (save) return acceptSaveTarget();
        const entry = entries.find((e) => e.name === selected);
        if (entry === undefined) return false;
        if (entry.isDirectory) {
          await openFolder(join(folder, entry.name));
          return false;
        }
        chosen = join(folder, entry.name);
        return true;
      },
    },
  );
  resized?.disconnect();
  return result === "OK" ? chosen : null;
}
