// `PlatformBridge`: one object per page through which every other part of the
// page reaches the desktop host (files, dialogs, clipboard, printing, windows,
// the settings broadcast), each use falling back to browser behaviour when the
// host or the piece it needs is missing.
import { baseName, folderPart } from "./core/paths";
import { readClipboard, writeClipboard, type ClipboardContent, type ClipboardParts, type HostSystem } from "./clipboard";
import { guardClose } from "./close_guard";
import { fileApi, type FileApi } from "./file_api";
import { eventPayload } from "./host_events";
import { hostInterface, type DialogFilter, type HostFetchInit, type HostResponse, type UnlistenFn } from "./host_interface";
import { newInstance } from "./new_tab";
import { notify } from "./notices";
import { printHtml, printPdf, printViaBrowser, type PdfPageSize } from "./print_handoff";
import { grabScreenshot } from "./screenshot";
import { currentWindowLabel } from "./window_role";

export const APP_ID = "quarn5";
export const SETTINGS_CHANGED_EVENT = "platform-settings-changed";
const USER_FILE_COLLECTION = /^[a-z][a-z0-9-]*$/;

export interface LoadedFile {
  name: string;
  bytes: Uint8Array;
  path: string;
}

export interface SavedFile {
  serviceId: "localfs";
  path: string;
  name: string;
}

/** The remembered folder per extension (settings store lastFolders), provided by the settings layer. */
export interface FolderMemory {
  lookup(extension: string): Promise<string | null>;
  remember(extension: string, filePath: string): Promise<void>;
}

export interface PlatformCapabilities {
  /** PNG on the clipboard together with the other formats. */
  richClipboard: boolean;
  printsThroughPdf: boolean;
  printViaSystemBrowser: boolean;
  saveInPlace: boolean;
  renameLocalFiles: boolean;
  revealInFolder: boolean;
}

function systemOfBrowser(): HostSystem {
  const agent = typeof navigator === "undefined" ? "" : navigator.userAgent;
  if (/Mac OS X|Macintosh/.test(agent)) return "macos";
  return /Linux|X11/.test(agent) ? "linux" : "windows";
}

/** Asks the user for files through an input element (the browser's open dialog). */
function pickBrowserFiles(filters: readonly DialogFilter[], multiple: boolean): Promise<LoadedFile[]> {
  return new Promise((resolve) => {
    const input = document.createElement("input");
    input.type = "file";
    input.multiple = multiple;
    input.accept = filters.flatMap((f) => f.extensions.map((e) => `.${e}`)).join(",");
    input.addEventListener("change", async () => {
      const files = Array.from(input.files ?? []);
      resolve(await Promise.all(files.map(async (f) => ({ name: f.name, bytes: new Uint8Array(await f.arrayBuffer()), path: "" }))));
    });
    input.addEventListener("cancel", () => resolve([]));
    input.click();
  });
}

function downloadInBrowser(name: string, bytes: Uint8Array): void {
  const url = URL.createObjectURL(new Blob([bytes as BlobPart]));
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(url), 0);
}

export class PlatformBridge {
  readonly appId = APP_ID;
  system: HostSystem = "windows";
  isMac = false;
  /** The settings layer's remembered folders; without it dialogs start in the documents folder. */
  folderMemory: FolderMemory | null = null;
  /** The settings layer's file-name rules for suggested names. */
  sanitizeFileName: (name: string) => string = (name) => name;
  private reloadingSettings = false;
  private readonly settingsListeners = new Set<() => void | Promise<void>>();

  /** Whether the page runs under the desktop host. */
  get isDesktop(): boolean {
    return hostInterface() !== undefined;
  }

  async initialize(): Promise<void> {
    const host = hostInterface();
    console.log(host ? "quarn5: desktop platform bridge installed" : "quarn5: browser platform bridge installed (no desktop host)");
    if (typeof host?.event?.listen === "function") {
      await host.event.listen(SETTINGS_CHANGED_EVENT, (event) => void this.onSettingsChanged(eventPayload(event)));
    }
    let system: string = systemOfBrowser();
    if (typeof host?.os?.platform === "function") {
      try {
        system = await host.os.platform();
      } catch (error) {
        console.warn("Could not ask the host for its platform:", error);
      }
    }
    if (system !== "windows" && system !== "linux" && system !== "macos") {
      console.warn("Unsupported platform:", system);
      system = "windows";
    }
    this.system = system as HostSystem;
    this.isMac = system === "macos";
    document.documentElement.dataset.platform = this.isMac ? "mac" : "other";
    console.log("quarn5: platform", this.system);
  }

  private async onSettingsChanged(payload: unknown): Promise<void> {
    const from = (payload as { from?: unknown } | null)?.from;
    if (from === currentWindowLabel()) return;
    this.reloadingSettings = true;
    try {
      for (const listener of this.settingsListeners) await listener();
    } catch (error) {
      console.error("Reloading the settings saved in another window failed:", error);
    } finally {
      this.reloadingSettings = false;
    }
  }

  /** Runs `listener` when another window saved the settings; the broadcast is suppressed meanwhile. */
  onSettingsChangedElsewhere(listener: () => void | Promise<void>): () => void {
    this.settingsListeners.add(listener);
    return () => this.settingsListeners.delete(listener);
  }

  /** After the settings were stored: tells the other windows, unless this window is itself reloading. */
  async announceSettingsChanged(): Promise<void> {
    const events = hostInterface()?.event;
    if (this.reloadingSettings || typeof events?.emit !== "function") return;
    try {
      await events.emit(SETTINGS_CHANGED_EVENT, { from: currentWindowLabel() ?? "" });
    } catch {
      console.warn("Could not announce the settings change to the other windows");
    }
  }

  get fileApi(): FileApi | null {
    return fileApi();
  }

  async configFolder(): Promise<string | null> {
    return (await this.fileApi?.configFolder()) ?? null;
  }

  async userFilesFolder(collection: string): Promise<string | null> {
    if (!USER_FILE_COLLECTION.test(collection)) throw new Error(`Invalid user-file collection: ${collection}`);
    const files = this.fileApi;
    return files ? files.join(await files.dataFolder(), "user-files", collection) : null;
  }

  /** Asks for files to open and reads them; [] when the user cancels or anything fails. */
  async loadFile(filters: DialogFilter[], multiple: boolean): Promise<LoadedFile[]> {
    const dialog = hostInterface()?.dialog;
    const files = this.fileApi;
    if (!dialog || !files) return pickBrowserFiles(filters, multiple);
    try {
      const key = filters[0]?.extensions[0] ?? "";
      const defaultPath = (await this.folderMemory?.lookup(key)) ?? (await files.documentsFolder().catch(() => undefined));
      const answer = await dialog.open({ multiple, filters, ...(defaultPath ? { defaultPath } : {}) });
      if (answer === null) return [];
      const paths = Array.isArray(answer) ? answer : [answer];
      if (paths.length === 0) return [];
      await this.folderMemory?.remember(key, paths[0]!);
      const loaded: LoadedFile[] = [];
      for (const path of paths) {
        try {
          loaded.push({ name: baseName(path), bytes: await files.readBytes(path), path });
        } catch (error) {
          console.error(`Error reading file ${path}:`, error);
        }
      }
      return loaded;
    } catch (error) {
      console.error("Error in loadFile:", error);
      return [];
    }
  }

  /** Asks where to save, writes the bytes and tells the user; null when the user cancels. */
  async saveFileAs(extension: string, suggestedPath: string, bytes: Uint8Array): Promise<SavedFile | null> {
    const dialog = hostInterface()?.dialog;
    const files = this.fileApi;
    const name = this.sanitizeFileName(baseName(suggestedPath));
    if (!dialog || !files) {
      downloadInBrowser(name, bytes);
      return null;
    }
    const folder = folderPart(suggestedPath) || ((await this.folderMemory?.lookup(extension)) ?? "");
    const path = await dialog.save({ defaultPath: folder + name, filters: [{ name: "all", extensions: [extension] }] });
    if (path === null) return null;
    await files.writeBytes(path, bytes);
    await this.folderMemory?.remember(extension, path);
    notify("info", `${baseName(path)} ${bytes.length} bytes written`);
    return { serviceId: "localfs", path, name: baseName(path) };
  }

  /** Writes to a known path (saving a local plan in place). */
  async writeFileAt(path: string, bytes: Uint8Array): Promise<void> {
    const files = this.fileApi;
    if (!files) throw new Error(`Cannot write ${path}: no file access in this window`);
    await files.writeBytes(path, bytes);
  }

  /** False when `to` exists already; else renames and answers true. */
  async renameFile(from: string, to: string): Promise<boolean> {
    const files = this.fileApi;
    if (!files) throw new Error(`Cannot rename ${from}: no file access in this window`);
    if (await files.exists(to)) return false;
    await files.rename(from, to);
    return true;
  }

  async revealInFileManager(path: string): Promise<void> {
    const opener = hostInterface()?.opener;
    if (!opener) throw new Error(`Cannot show ${path}: no file manager in this window`);
    await opener.revealItemInDir(path);
  }

  writeClipboard(parts: ClipboardParts): Promise<void> {
    return writeClipboard(parts);
  }

  readClipboard(): Promise<ClipboardContent> {
    return readClipboard();
  }

  /** Opens the address in the system browser: the opener, else the shell plugin, else a browser window. */
  openUrlInBrowser(url: string): void {
    const host = hostInterface();
    const inBrowser = () => void window.open(url, "_blank");
    if (!host?.opener) {
      if (host?.shell) host.shell.open(url).catch(inBrowser);
      else inBrowser();
      return;
    }
    host.opener.openUrl(url).catch(() => (host.shell ? host.shell.open(url).catch(inBrowser) : inBrowser()));
  }

  /** All web-service traffic: the host's HTTP plugin, else the browser's fetch. */
  fetch(url: string, init?: HostFetchInit): Promise<HostResponse> {
    const http = hostInterface()?.http;
    if (http) return http.fetch(url, init);
    return fetch(url, init as RequestInit);
  }

  grabScreenshot(): Promise<Uint8Array | null> {
    return grabScreenshot();
  }

  guardClose(isModified: () => boolean, message?: string): Promise<UnlistenFn> {
    return guardClose(isModified, message);
  }

  printHtml(html: string): Promise<void> {
    return printHtml(html);
  }

  printViaBrowser(html: string): Promise<void> {
    return printViaBrowser(html);
  }

  printPdf(pdf: Uint8Array, title: string, size: PdfPageSize): Promise<void> {
    return printPdf(pdf, title, size);
  }

  newInstance(hash: string): void {
    newInstance(hash);
  }

  capabilities(): PlatformCapabilities {
    const host = hostInterface();
    const desktop = host !== undefined;
    return {
      richClipboard: desktop ? this.system !== "linux" : typeof ClipboardItem === "function",
      printsThroughPdf: desktop && this.system === "linux",
      printViaSystemBrowser: desktop,
      saveInPlace: desktop && host?.fs !== undefined,
      renameLocalFiles: typeof host?.fs?.rename === "function" && typeof host.fs.exists === "function",
      revealInFolder: typeof host?.opener?.revealItemInDir === "function",
    };
  }
}

let installed: PlatformBridge | null = null;

/** Installs the page's bridge (once); start-up calls this first. */
export function installPlatformBridge(): PlatformBridge {
  installed ??= new PlatformBridge();
  return installed;
}

/** The page's bridge, installed on first use. */
export function platformBridge(): PlatformBridge {
  return installPlatformBridge();
}
