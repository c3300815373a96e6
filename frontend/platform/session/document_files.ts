// The file flows of a window's document session for local files: open, the
// choice between loading here and in a new window, loading with its reset,
// save (in place through the host's file writes), save as, rename and new
// plan. Failures reach the user as toasts and leave the document as it was.
import { folderPart, replaceExtension } from "../core/paths";
import type { DocumentLoaderDeps, PlanFormat } from "../document_loader";
import { tr } from "../i18n/page_translator";
import { openInNewTab } from "../new_tab";
import { notify } from "../notices";
import { platformBridge, type LoadedFile, type PlatformBridge } from "../platform_bridge";
import { isValidFileName } from "../settings/file_names";
import type { SettingsRegistry } from "../settings/settings_registry";
import { confirmDialog, promptText } from "../ui/message_dialogs";
import type { DocumentSession } from "./document_session";
import { completedPlanName, handleFromPath, PLAN_EXTENSION, withoutPlanExtension, type FileHandle } from "./file_handle";

export const LOAD_IN_NEW_TAB_SETTING = "loadInNewTabBehavior";
export type LoadInNewTab = "always" | "if-modified" | "ask-if-modified";
export type RenameResult = "ok" | "target_exists" | "failed" | "unchanged";

/** The window's plan as the session's flows need it. */
export interface WindowDocument {
  /** The plan as saved (UTF-8 bytes of the plan writer). */
  serialize(): Uint8Array;
  /**
   * Reads and checks the bytes without touching the window's plan and answers
   * the step that puts the plan read into the window; fails with a text saying
   * why the file cannot be opened.
   */
  prepare(bytes: Uint8Array, name: string, format: PlanFormat): Promise<() => Promise<void>>;
  /** A step that puts the window's plan back as it is now (after a reading that failed halfway). */
  keep(): () => Promise<void>;
  /** Empties the window before a new or loaded document. */
  reset(): void;
}

export interface DocumentFilesOptions {
  session: DocumentSession;
  document: WindowDocument;
  settings: SettingsRegistry;
  bridge?: PlatformBridge;
  /** The backup rescue check after a saved plan was loaded. */
  checkBackupRescue?: () => void;
}

/** The setting of the frame that decides where opened plans go. */
export function registerLoadInNewTabSetting(registry: SettingsRegistry): void {
  registry.registerSingleSelect(
    LOAD_IN_NEW_TAB_SETTING,
    [
      { id: "always", title: "Always" },
      { id: "if-modified", title: "If modified" },
      { id: "ask-if-modified", title: "Ask if modified" },
    ],
    "general",
    "Load in new tab",
    "Control whether files are loaded in a new browser tab.",
    "ask-if-modified",
  );
}

function formatOf(name: string): PlanFormat {
  return name.toLowerCase().endsWith(".qln") ? "legacy" : "layout";
}

const errorText = (error: unknown) => (error instanceof Error ? error.message : String(error));

export class DocumentFiles {
  readonly session: DocumentSession;
  private readonly document: WindowDocument;
  private readonly settings: SettingsRegistry;
  private readonly bridge: PlatformBridge;
  private readonly checkBackupRescue: () => void;
  private loading = false;
  /** Saves a plan whose handle is on the web service (installed with the web-service session); answers whether it saved. */
  serverSave: ((handle: FileHandle) => Promise<boolean>) | null = null;
  /** Renames a plan on the web service to `name` in its folder (installed with the web-service session). */
  serverRename: ((handle: FileHandle, name: string) => Promise<RenameResult>) | null = null;

  constructor(options: DocumentFilesOptions) {
    this.session = options.session;
    this.document = options.document;
    this.settings = options.settings;
    this.bridge = options.bridge ?? platformBridge();
    this.checkBackupRescue = options.checkBackupRescue ?? (() => {});
  }

  get isLoading(): boolean {
    return this.loading;
  }

  /** Unknown values read "ask-if-modified". */
  loadInNewTabBehavior(): LoadInNewTab {
    const value = this.settings.isRegisteredAs(LOAD_IN_NEW_TAB_SETTING, "SINGLESELECT") ? this.settings.getSingleSelect(LOAD_IN_NEW_TAB_SETTING) : "";
    return value === "always" || value === "if-modified" ? value : "ask-if-modified";
  }

  /** Empties the window: the document, a new transient session, unmodified. */
  reset(): void {
    this.document.reset();
    this.session.startTransient();
    this.session.markUnmodified();
  }

  /**
   * Reads the plan first and replaces the window's plan only when that worked: a
   * file that cannot be read leaves the plan, its file and its modified flag as
   * they were, and the failure is passed on.
   */
  async loadHere(bytes: Uint8Array, name: string, format: PlanFormat): Promise<void> {
    this.loading = true;
    try {
      const readIn = await this.document.prepare(bytes, name, format);
      const before = { restore: this.document.keep(), handle: this.session.handle, transient: this.session.transientHandle, modified: this.session.isModified };
      this.reset();
      try {
        await readIn();
      } catch (error) {
        this.document.reset();
        await before.restore().catch((restoreError: unknown) => console.error("Failed to put the previous plan back:", restoreError));
        this.session.setHandle(before.handle ?? before.transient);
        if (before.modified) this.session.markModified();
        else this.session.markUnmodified();
        throw error;
      }
    } finally {
      this.loading = false;
    }
  }

  /** Loads the bytes into this window and takes the file as the document's handle. */
  private async loadLocal(file: LoadedFile): Promise<void> {
    await this.loadHere(file.bytes, file.name, formatOf(file.name));
    this.session.setHandle(handleFromPath(file.path || file.name));
    this.session.markUnmodified();
    this.checkBackupRescue();
  }

  /** Where an opened plan goes, as `loadInNewTabBehavior` says (asking when the plan is modified): true a new window, null cancelled. */
  async wantsNewWindow(): Promise<boolean | null> {
    const behavior = this.loadInNewTabBehavior();
    if (behavior !== "ask-if-modified" || !this.session.isModified) return behavior === "always" || (behavior === "if-modified" && this.session.isModified);
    const answer = await confirmDialog(
      tr("session/new-tab/message", "The current plan has unsaved changes. Open the new plan in a new tab to keep them?"),
      {
        title: tr("session/new-tab/title", "Open in new tab?"),
        secondLine: tr("session/new-tab/recommended", "Recommended: open in a new tab to keep current changes."),
        secondLineIcon: "warning",
        warning: true,
        okText: tr("session/new-tab/open", "Open in new tab"),
        noText: tr("session/new-tab/load-here", "Load here"),
        cancelText: tr("session/new-tab/cancel", "Cancel"),
      },
    );
    return answer === "CLOSE" ? null : answer === "OK";
  }

  /** Opens the file here or in a new window, as `loadInNewTabBehavior` says; answers where it went. */
  async loadHereOrInNewWindow(file: LoadedFile, loadHere: () => Promise<void>): Promise<"here" | "new-window" | "cancelled"> {
    const newWindow = await this.wantsNewWindow();
    if (newWindow === null) return "cancelled";
    if (newWindow) {
      await openInNewTab({ name: file.name, data: file.bytes, path: file.path });
      return "new-window";
    }
    await loadHere();
    return "here";
  }

  /** The command "Open plan". */
  async openPlan(): Promise<void> {
    const filter = { name: tr("menu/file-filter-quarn", "Quarn files"), extensions: ["qzf", "qln"] };
    const [file] = await this.bridge.loadFile([filter], false);
    if (file === undefined) return;
    try {
      await this.loadHereOrInNewWindow(file, () => this.loadLocal(file));
    } catch (error) {
      console.error("Failed to open the plan:", error);
      notify("error", "Could not open the plan", { key: "loader/plan-load-failed", detail: `${file.path || file.name}: ${errorText(error)}` });
    }
  }

  /** The document loader of the window's tab payloads and pending files. */
  documentLoaderDeps(): DocumentLoaderDeps {
    return {
      openPlan: async (bytes, name, format) => {
        try {
          await this.loadHere(bytes, name, format);
          return true;
        } catch (error) {
          console.error("Failed to open the plan:", error);
          notify("error", "Could not open the plan", { key: "loader/plan-load-failed", detail: `${name}: ${errorText(error)}` });
          return false;
        }
      },
      setFileHandle: (handle) => this.session.setHandle(handle),
      setModified: (modified) => (modified ? this.session.markModified() : this.session.markUnmodified()),
      checkBackupRescue: () => this.checkBackupRescue(),
    };
  }

  /** The command "Save": in place for a local or server file, else Save as. Answers whether the plan was saved. */
  async save(): Promise<boolean> {
    const handle = this.session.handle;
    if (handle?.serviceId === "server" && this.serverSave !== null) {
      const version = this.session.contentVersion();
      if (!(await this.serverSave(handle))) return false;
      this.session.markSaved(version);
      return true;
    }
    if (handle?.serviceId !== "localfs" || !this.bridge.capabilities().saveInPlace) return this.saveAs();
    const version = this.session.contentVersion();
    const bytes = this.document.serialize();
    try {
      await this.bridge.writeFileAt(handle.path, bytes);
    } catch (error) {
      console.error("Failed to save plan to", handle.path, error);
      notify("error", tr("session/save-failed", "Could not save the file."));
      return false;
    }
    this.session.markSaved(version);
    return true;
  }

  /** The suggested path of Save as: the local file's path, else the file's name, as ".qzf"; "plan.qzf" without either. */
  suggestedPath(): string {
    const handle = this.session.handle;
    const current = handle?.serviceId === "localfs" ? handle.path : handle?.name || "";
    return current === "" ? `plan.${PLAN_EXTENSION}` : replaceExtension(current, PLAN_EXTENSION);
  }

  /** The command "Save as". Answers whether the plan was saved. */
  async saveAs(): Promise<boolean> {
    const version = this.session.contentVersion();
    const bytes = this.document.serialize();
    let saved: FileHandle | null;
    try {
      saved = await this.bridge.saveFileAs(PLAN_EXTENSION, this.suggestedPath(), bytes);
    } catch (error) {
      console.error("Failed to save plan as", error);
      notify("error", tr("session/save-failed", "Could not save the file."));
      return false;
    }
    if (saved === null) return false;
    this.session.setHandle(saved);
    this.session.markSaved(version);
    return true;
  }

  /** Renames the plan to `wanted` (trimmed and completed to a plan file name). */
  async renameTo(wanted: string): Promise<RenameResult> {
    const name = completedPlanName(wanted);
    const handle = this.session.handle;
    if (name === this.session.nameShown) return "unchanged";
    if (handle?.serviceId === "server" && this.serverRename !== null) return this.serverRename(handle, name);
    if (handle?.serviceId === "localfs") {
      const target = folderPart(handle.path) + name;
      try {
        if (!(await this.bridge.renameFile(handle.path, target))) return "target_exists";
      } catch (error) {
        console.error("Failed to rename the plan on disk", error);
        return "failed";
      }
      this.session.setHandle(handleFromPath(target));
      return "ok";
    }
    this.session.setDisplayName(name);
    return "ok";
  }

  /** Rename from the status bar: asks for the new name and reports a failure. */
  async rename(): Promise<RenameResult> {
    if (!this.session.canRename) return "unchanged";
    const answer = await promptText(
      tr("statusbar/rename/prompt", "Name of the plan (.qzf)"),
      withoutPlanExtension(this.session.nameShown),
      tr("statusbar/rename/title", "Rename plan"),
      { validator: (text) => text !== "" && isValidFileName(completedPlanName(text)) },
    );
    if (answer === null) return "unchanged";
    const result = await this.renameTo(answer);
    if (result === "target_exists") notify("error", tr("statusbar/rename/target-exists", "A plan of that name already exists here"));
    else if (result === "failed") notify("error", tr("statusbar/rename/failed", "The plan could not be renamed"));
    return result;
  }

  /** The command "New Plan": a new window. */
  newPlan(): void {
    this.bridge.newInstance("new");
  }
}
