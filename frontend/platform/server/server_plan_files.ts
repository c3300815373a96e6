// The window's plan on the web service: opening a server plan (here, or in a
// new window with the hash "load=" + the encoded path), saving to its server
// path, and "Save to Server" through the server file dialog, with the
// storage-quota dialog whose local save keeps the same bytes.
import { baseName } from "../core/paths";
import { tr } from "../i18n/page_translator";
import { notify } from "../notices";
import type { PlatformBridge } from "../platform_bridge";
import type { DocumentFiles, RenameResult } from "../session/document_files";
import { PLAN_EXTENSION, type FileHandle } from "../session/file_handle";
import { showStorageQuotaDialog } from "./quota_dialogs";
import { openServerFileDialog } from "./server_file_dialog";
import type { ServerClient } from "./server_client";

export interface ServerPlanDeps {
  client: () => ServerClient;
  files: DocumentFiles;
  bridge: PlatformBridge;
  /** The plan's bytes; `withSolidMeshes` false leaves the computed solid meshes out. */
  serialize(withSolidMeshes: boolean): Uint8Array;
  /** The setting `cloudSaveStoreCache`: whether plans saved to the service keep their computed solid meshes. */
  storeSolidMeshes(): boolean;
}

/** The hash of a window that opens a server plan; the path is encoded so that "&", "#" or "%" in names survive. */
export function serverPlanHash(path: string, developer: boolean): string {
  return `load=${encodeURIComponent(path)}${developer ? "&devel" : ""}`;
}

export class ServerPlanFiles {
  constructor(private readonly deps: ServerPlanDeps) {}

  /** Downloads and loads a server plan into this window; answers whether it loaded. */
  async openHere(path: string): Promise<boolean> {
    const { files } = this.deps;
    let bytes: Uint8Array;
    try {
      bytes = await this.deps.client().downloadFile(path);
    } catch (error) {
      console.error("Failed to download plan from server", error instanceof Error ? error.message : String(error));
      notify("error", tr("server/open-failed", "Could not open the file from the server."));
      return false;
    }
    const name = baseName(path);
    try {
      await files.loadHere(bytes, name, name.toLowerCase().endsWith(".qln") ? "legacy" : "layout");
    } catch (error) {
      console.error("Failed to open the plan:", error);
      notify("error", "Could not open the plan", { key: "loader/plan-load-failed", detail: `${path}: ${error instanceof Error ? error.message : String(error)}` });
      return false;
    }
    files.session.setHandle({ serviceId: "server", path, name });
    files.session.markUnmodified();
    return true;
  }

  /** "Load from Server": the dialog, then the plan here or, as `loadInNewTabBehavior` says, in a new window that loads it. */
  async open(developer: boolean): Promise<void> {
    const path = await openServerFileDialog(this.deps.client(), { mode: "load" });
    if (path === null) return;
    const newWindow = await this.deps.files.wantsNewWindow();
    if (newWindow === null) return;
    if (newWindow) this.deps.bridge.newInstance(serverPlanHash(path, developer));
    else await this.openHere(path);
  }

  /** The plan as saved to the service: without the computed solid meshes unless `cloudSaveStoreCache` is on. */
  private bytes(): Uint8Array {
    return this.deps.serialize(this.deps.storeSolidMeshes());
  }

  /** "Save" of a server plan: the plan uploaded to the handle's path; answers whether it was saved. */
  save(handle: FileHandle): Promise<boolean> {
    return this.saveTo(handle, this.bytes());
  }

  /** Uploads the bytes to the handle's path; answers whether they were saved. */
  private async saveTo(handle: FileHandle, bytes: Uint8Array): Promise<boolean> {
    const result = await this.deps.client().uploadFile(handle.path, bytes);
    if (result.status === "ok") {
      notify("info", tr("server/saved", "Saved {0} as version 5").replace("{0}", handle.name));
      return true;
    }
    if (result.status === "quota_exceeded" && result.details !== null) {
      await showStorageQuotaDialog(this.deps.client(), result.details, { saveLocally: () => this.saveLocally(handle.name, bytes) });
      return false;
    }
    notify("error", tr("server/save-failed", "Could not save the file to the server."));
    return false;
  }

  /** "Save to Server": the dialog in save mode, then the upload; the handle follows on success. */
  async saveAs(): Promise<boolean> {
    const { files } = this.deps;
    const handle = files.session.handle;
    const suggested = handle?.serviceId === "server" ? handle.path : baseName(files.suggestedPath());
    const path = await openServerFileDialog(this.deps.client(), { mode: "save", path: suggested, extensions: [PLAN_EXTENSION] });
    if (path === null) return false;
    const version = files.session.contentVersion();
    const target: FileHandle = { serviceId: "server", path, name: baseName(path) };
    if (!(await this.saveTo(target, this.bytes()))) return false;
    files.session.setHandle(target);
    files.session.markSaved(version);
    return true;
  }

  /** Renames the server plan in its folder: refused when the folder lists the name already; the handle follows. */
  async rename(handle: FileHandle, name: string): Promise<RenameResult> {
    const folder = handle.path.includes("/") ? handle.path.slice(0, handle.path.lastIndexOf("/")) : "";
    const target = folder === "" ? name : `${folder}/${name}`;
    if (target === handle.path) return "unchanged";
    const client = this.deps.client();
    try {
      if ((await client.listFolder(folder)).some((entry) => entry.name === name)) return "target_exists";
    } catch (error) {
      console.warn("Could not check the folder before renaming", error instanceof Error ? error.message : String(error));
    }
    const result = await client.rename(handle.path, target);
    if (result === "ok") this.deps.files.session.setHandle({ serviceId: "server", path: target, name });
    return result;
  }

  /** The storage-quota dialog's local save: Save as under the chosen name. */
  private async saveLocally(name: string, bytes: Uint8Array): Promise<boolean> {
    try {
      const saved = await this.deps.bridge.saveFileAs(PLAN_EXTENSION, name || `plan.${PLAN_EXTENSION}`, bytes);
      if (saved === null) return false;
      this.deps.files.session.setHandle(saved);
      this.deps.files.session.markSaved();
      return true;
    } catch (error) {
      console.error("Failed to save plan as", error);
      notify("error", tr("session/save-failed", "Could not save the file."));
      return false;
    }
  }
}
