// The script interface that the desktop shell injects into every page of its
// own scheme, as `window.__QUARN_HOST__`. In a plain browser it is absent and
// the page falls back to browser behaviour. Any piece beyond `core`, `event`
// and `window` may be missing; the page checks for the piece at each use.
//
// Every operation that fails rejects with the shell's error text (a string).
//
// Events travel on channels named by window labels. A global emit reaches every
// channel; an emit to a window (event.emitTo, or the emit of a window object)
// reaches only that window's channel. The page of a window listens on its own
// channel through `event.listen` and `window.listen`; any page may listen on the
// channel of another window through that window's object.

export type JsonValue = null | boolean | number | string | JsonValue[] | { [key: string]: JsonValue };

/** Named JSON arguments, or one raw byte buffer as the whole request body. */
export type InvokeArgs = { [key: string]: JsonValue | undefined } | Uint8Array | ArrayBuffer;

export interface HostEvent {
  event: string;
  payload: JsonValue;
}

export type UnlistenFn = () => void;

export type EventHandler = (event: HostEvent) => void;

export interface HostCore {
  /** Answers the command's JSON value (an ArrayBuffer for raw replies); rejects with the shell's error text. */
  invoke(command: string, args?: InvokeArgs): Promise<JsonValue | ArrayBuffer>;
}

export interface HostEvents {
  /** Listens to an event sent to every window or to this window. */
  listen(name: string, handler: EventHandler): Promise<UnlistenFn>;
  /** Emits to every window and to the shell. */
  emit(name: string, payload?: JsonValue): Promise<void>;
  /** Emits to the window with the given label only. */
  emitTo(target: string, name: string, payload?: JsonValue): Promise<void>;
}

/** The shell reports a window's life on that window's channel with these events. */
export const WINDOW_CREATED_EVENT = "window-created";
/** Payload: the error text. */
export const WINDOW_ERROR_EVENT = "window-error";
export const WINDOW_DESTROYED_EVENT = "window-destroyed";

export type HostTheme = "light" | "dark";

/** The event handed to close-requested handlers; the host awaits the handlers before it closes. */
export interface CloseRequestedEvent {
  preventDefault(): void;
}

export interface WindowSize {
  width: number;
  height: number;
}

/** One application window with its web view, as seen from any page. */
export interface HostWindowRef {
  readonly label: string;
  /** Emits to this window only. */
  emit(name: string, payload?: JsonValue): Promise<void>;
  /** Listens on this window's channel. */
  listen(name: string, handler: EventHandler): Promise<UnlistenFn>;
  once(name: string, handler: EventHandler): Promise<UnlistenFn>;
  setTitle(title: string): Promise<void>;
  title(): Promise<string>;
  /** Asks the window to close; its page may refuse through its close-requested handlers. */
  close(): Promise<void>;
  /** Closes without asking the page. */
  destroy(): Promise<void>;
  show(): Promise<void>;
  setFocus(): Promise<void>;
  unminimize(): Promise<void>;
  innerSize(): Promise<WindowSize>;
}

/** The window this page runs in. */
export interface HostWindow extends Partial<HostWindowRef> {
  /** Label of the window this page runs in ("main", "tab-…", "preview", …). */
  readonly label: string;
  /** Runs `handler` when the user or the shell asks this window to close. */
  onCloseRequested?(handler: (event: CloseRequestedEvent) => void | Promise<void>): Promise<UnlistenFn>;
  theme?(): Promise<HostTheme>;
  onThemeChanged?(handler: (theme: HostTheme) => void): Promise<UnlistenFn>;
}

export interface NewWindowOptions {
  /** A page of the application, relative to the page ("index.html#loadfromparent"). */
  url: string;
  title?: string;
  /** Inner size in logical pixels. */
  width?: number;
  height?: number;
  decorations?: boolean;
}

export interface HostWindows {
  /**
   * Starts building a window and answers its object at once. The outcome is
   * reported on the window's channel after the current task: WINDOW_CREATED_EVENT,
   * or WINDOW_ERROR_EVENT with the error text (a label in use is an error).
   */
  create(label: string, options: NewWindowOptions): HostWindowRef;
  getByLabel(label: string): Promise<HostWindowRef | null>;
  getAll(): Promise<HostWindowRef[]>;
}

export interface HostPaths {
  appConfigDir(): Promise<string>;
  appDataDir(): Promise<string>;
  tempDir(): Promise<string>;
  documentDir(): Promise<string>;
  join(...parts: string[]): Promise<string>;
  dirname(path: string): Promise<string>;
  /** The path separator of the system ("/" or "\\"). */
  sep(): string;
}

/** Base folders for relative paths of the file operations. */
export const BaseDirectory = { AppConfig: 13, AppData: 14 } as const;
export type BaseDirectoryValue = (typeof BaseDirectory)[keyof typeof BaseDirectory];

export interface FsOptions {
  /** A relative path is resolved inside this folder. */
  baseDir?: BaseDirectoryValue;
}

export interface WriteFileOptions extends FsOptions {
  /** Creates the file exclusively: the write fails when anything is already at the path. */
  createNew?: boolean;
  /** The new file's permissions with `createNew` (0o600 when not given). */
  mode?: number;
}

export interface DirEntry {
  name: string;
  isFile: boolean;
  isDirectory: boolean;
}

export interface FileInfo {
  size: number;
  isFile: boolean;
  isDirectory: boolean;
}

export interface HostFs {
  exists(path: string, options?: FsOptions): Promise<boolean>;
  readFile(path: string, options?: FsOptions): Promise<Uint8Array>;
  writeFile(path: string, data: Uint8Array, options?: WriteFileOptions): Promise<void>;
  readTextFile(path: string, options?: FsOptions): Promise<string>;
  writeTextFile(path: string, text: string, options?: WriteFileOptions): Promise<void>;
  mkdir(path: string, options?: FsOptions & { recursive?: boolean }): Promise<void>;
  remove(path: string, options?: FsOptions & { recursive?: boolean }): Promise<void>;
  readDir(path: string, options?: FsOptions): Promise<DirEntry[]>;
  rename(from: string, to: string, options?: { oldPathBaseDir?: BaseDirectoryValue; newPathBaseDir?: BaseDirectoryValue }): Promise<void>;
  stat(path: string, options?: FsOptions): Promise<FileInfo>;
}

export interface DialogFilter {
  name: string;
  /** Without leading dot. */
  extensions: string[];
}

export interface HostDialog {
  /** A path, a list of paths when `multiple`, or null when the user cancelled. */
  open(options: { multiple?: boolean; defaultPath?: string; filters?: DialogFilter[] }): Promise<string | string[] | null>;
  save(options: { defaultPath?: string; filters?: DialogFilter[] }): Promise<string | null>;
  /** A message box with Ok and Cancel; true for Ok. */
  confirm(message: string, options?: { title?: string }): Promise<boolean>;
}

export interface HostOpener {
  openUrl(url: string): Promise<void>;
  /** Opens a file with its default program. */
  openPath(path: string): Promise<void>;
  revealItemInDir(path: string): Promise<void>;
}

export interface HostShell {
  open(url: string): Promise<void>;
}

export interface HostOs {
  /** "windows", "linux" or "macos". */
  platform(): Promise<string>;
}

export interface HostResponse {
  readonly ok: boolean;
  readonly status: number;
  readonly headers: { get(name: string): string | null };
  /** The final address after redirects, where the transport tells it. */
  readonly url?: string;
  readonly redirected?: boolean;
  json(): Promise<unknown>;
  text(): Promise<string>;
  arrayBuffer(): Promise<ArrayBuffer>;
}

export interface HostFetchInit {
  method?: string;
  headers?: Record<string, string>;
  body?: string | Uint8Array;
  signal?: AbortSignal;
  credentials?: "omit" | "same-origin" | "include";
}

export interface HostHttp {
  /** The browser's fetch semantics, performed by the shell. */
  fetch(url: string, init?: HostFetchInit): Promise<HostResponse>;
}

export interface HostImage {
  rgba(): Promise<Uint8Array>;
  size(): Promise<WindowSize>;
}

export interface HostClipboard {
  readText(): Promise<string>;
  writeText(text: string): Promise<void>;
  writeHtml(html: string, altText?: string): Promise<void>;
  writeImage(png: Uint8Array): Promise<void>;
  readImage(): Promise<HostImage>;
  /** The clipboard's HTML; null when it offers none. */
  readHtml(): Promise<string | null>;
  /** The clipboard's SVG ("image/svg+xml"); null when it offers none. */
  readSvg(): Promise<string | null>;
}

/** RGBA bytes, row by row. */
export interface MenuIcon {
  rgba: number[] | Uint8Array;
  width: number;
  height: number;
}

export type PredefinedMenuItemName =
  | "Separator" | "Copy" | "Cut" | "Paste" | "SelectAll" | "Undo" | "Redo"
  | "Minimize" | "Maximize" | "Fullscreen" | "Hide" | "HideOthers" | "ShowAll"
  | "CloseWindow" | "Quit" | "Services" | "About";

export interface HostMenuItem {
  readonly id: string;
  setEnabled(enabled: boolean): Promise<void>;
  /** An accelerator such as "CommandOrControl+Shift+S"; null removes it. */
  setAccelerator(accelerator: string | null): Promise<void>;
}

export interface HostCheckMenuItem extends HostMenuItem {
  setChecked(checked: boolean): Promise<void>;
  isChecked(): Promise<boolean>;
}

export interface HostPredefinedMenuItem {
  readonly item: PredefinedMenuItemName;
}

export type HostMenuPart = HostMenuItem | HostCheckMenuItem | HostPredefinedMenuItem | HostSubmenu;

export interface HostSubmenu extends HostMenuItem {
  append(items: HostMenuPart | HostMenuPart[]): Promise<void>;
}

export interface HostMenu {
  append(items: HostMenuPart | HostMenuPart[]): Promise<void>;
  /** Makes this menu the application menu; clicks arrive as "quarn-menu-click" events. */
  setAsAppMenu(): Promise<void>;
}

export interface MenuItemOptions {
  id: string;
  text: string;
  enabled?: boolean;
  accelerator?: string;
}

export interface HostMenus {
  newMenu(): Promise<HostMenu>;
  newSubmenu(options: { id: string; text: string; enabled?: boolean; icon?: MenuIcon }): Promise<HostSubmenu>;
  newItem(options: MenuItemOptions): Promise<HostMenuItem>;
  newIconItem(options: MenuItemOptions & { icon: MenuIcon }): Promise<HostMenuItem>;
  newCheckItem(options: MenuItemOptions & { checked: boolean }): Promise<HostCheckMenuItem>;
  newPredefinedItem(options: { item: PredefinedMenuItemName; text?: string }): Promise<HostPredefinedMenuItem>;
}

export interface HostInterface {
  readonly core: HostCore;
  readonly event: HostEvents;
  readonly window: HostWindow;
  readonly windows?: HostWindows;
  readonly path?: HostPaths;
  readonly fs?: HostFs;
  readonly dialog?: HostDialog;
  readonly opener?: HostOpener;
  readonly shell?: HostShell;
  readonly os?: HostOs;
  readonly http?: HostHttp;
  readonly clipboardManager?: HostClipboard;
  readonly menu?: HostMenus;
}

declare global {
  interface Window {
    __QUARN_HOST__?: HostInterface;
  }
}

/** The injected host interface, or undefined when the page runs in a plain browser. */
export function hostInterface(): HostInterface | undefined {
  return typeof window === "undefined" ? undefined : window.__QUARN_HOST__;
}
