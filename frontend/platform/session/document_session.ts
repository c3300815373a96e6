// `DocumentSession`: what a window knows about its plan outside the content:
// the file handle, the display name, whether it has unsaved changes and when
// it was last saved. Setting the handle sets the window title; the status
// elements and the backups follow the session through its listeners.
import { newDisplayName, transientHandle, type FileHandle } from "./file_handle";

export const TITLE_PREFIX = "Quarn";

/**
 * When present, its changes count as modifications of the session and it is
 * marked unmodified with it (the plan model). The session's own flag still
 * counts, for a document handed over as unsaved.
 */
export interface ModifiedSource {
  isModified(): boolean;
  markUnmodified(): void;
}

/** What the session tells the backups. */
export interface SessionBackups {
  /** The reference of the current document: the handle, else the transient handle. */
  setCurrentReference(reference: FileHandle): void;
  noteChange(): void;
  /** The current document is stored; its backup can go. */
  markStored(): void;
}

export interface SessionOptions {
  modifiedSource?: ModifiedSource;
  /** The model's content version; a save marks unmodified only when it is still the version that was written. */
  contentVersion?: () => number;
  backups?: SessionBackups;
  /** Whether the document's handle can be renamed (the host and the login decide). */
  canRename?: (handle: FileHandle | null) => boolean;
  now?: () => Date;
}

export type SessionListener = (session: DocumentSession) => void;

export class DocumentSession {
  private currentHandle: FileHandle | null = null;
  private transient: FileHandle;
  private display: string;
  private modifiedFlag = false;
  lastSaveTime = 0;
  private titlePrefix = TITLE_PREFIX;
  private readonly listeners = new Set<SessionListener>();

  constructor(private readonly options: SessionOptions = {}) {
    this.display = newDisplayName(this.now());
    this.transient = transientHandle(this.display, this.now().getTime());
    this.showHandle();
  }

  private now(): Date {
    return this.options.now?.() ?? new Date();
  }

  get handle(): FileHandle | null {
    return this.currentHandle;
  }

  get transientHandle(): FileHandle {
    return this.transient;
  }

  get displayName(): string {
    return this.display;
  }

  /** The handle's name, else the display name, else "untitled". */
  get nameShown(): string {
    return this.currentHandle?.name || this.display || "untitled";
  }

  /** The reference for backups: the handle, else the transient handle. */
  get currentReference(): FileHandle {
    return this.currentHandle ?? this.transient;
  }

  get canRename(): boolean {
    return this.options.canRename?.(this.currentHandle) ?? true;
  }

  onChange(listener: SessionListener): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  private changed(): void {
    for (const listener of [...this.listeners]) listener(this);
  }

  private showHandle(): void {
    document.title = `${this.titlePrefix} - ${this.nameShown}`;
    this.options.backups?.setCurrentReference(this.currentReference);
    this.changed();
  }

  /** A "transient" handle becomes the transient handle (and the handle none); the display name follows the handle's name. */
  setHandle(handle: FileHandle | null, titlePrefix = TITLE_PREFIX): void {
    this.titlePrefix = titlePrefix;
    if (handle?.serviceId === "transient") {
      this.transient = { ...handle };
      this.currentHandle = null;
    } else {
      this.currentHandle = handle === null ? null : { ...handle };
    }
    if (handle !== null) this.display = handle.name;
    this.showHandle();
  }

  /** Changes only the display name (and the transient handle's name); for documents without a file. */
  setDisplayName(name: string): void {
    this.display = name;
    this.transient = { ...this.transient, name };
    if (this.currentHandle !== null) this.currentHandle = { ...this.currentHandle, name };
    this.showHandle();
  }

  /** Starts a new, never-saved document: a new display name and transient handle. */
  startTransient(): void {
    this.display = newDisplayName(this.now());
    this.transient = transientHandle(this.display, this.now().getTime());
    this.currentHandle = null;
    this.showHandle();
  }

  get isModified(): boolean {
    return this.modifiedFlag || (this.options.modifiedSource?.isModified() ?? false);
  }

  markModified(): void {
    this.modifiedFlag = true;
    this.options.backups?.noteChange();
    this.changed();
  }

  /** The outer modified source changed: the status follows and the backups note it. */
  contentChanged(): void {
    this.options.backups?.noteChange();
    this.changed();
  }

  /** Clears the flag unless the content changed since `version` was written. */
  markSaved(version?: number): void {
    this.lastSaveTime = this.now().getTime();
    const current = this.options.contentVersion?.();
    if (version === undefined || current === undefined || version === current) this.markUnmodified();
    else this.changed();
    if (!this.isModified) this.options.backups?.markStored();
  }

  markUnmodified(): void {
    this.modifiedFlag = false;
    this.options.modifiedSource?.markUnmodified();
    this.changed();
  }

  /** The content version now, to hand to `markSaved` after writing. */
  contentVersion(): number | undefined {
    return this.options.contentVersion?.();
  }
}
