// A fake desktop shell in memory: windows with their channels of events, the
// shell's commands, and every plugin of the host interface. Each page gets its
// own host interface through `page(label)`. Used by the unit tests and by the
// host contract suite; failures reject with error texts, as the real shell does.
import {
  BaseDirectory,
  WINDOW_CREATED_EVENT,
  WINDOW_DESTROYED_EVENT,
  WINDOW_ERROR_EVENT,
  type CloseRequestedEvent,
  type EventHandler,
  type HostCheckMenuItem,
  type HostClipboard,
  type HostDialog,
  type HostFetchInit,
  type HostInterface,
  type HostMenu,
  type HostMenuItem,
  type HostMenuPart,
  type HostMenus,
  type HostResponse,
  type HostSubmenu,
  type HostTheme,
  type HostWindow,
  type HostWindowRef,
  type HostWindows,
  type InvokeArgs,
  type JsonValue,
  type MenuIcon,
  type NewWindowOptions,
  type PredefinedMenuItemName,
  type UnlistenFn,
} from "../host_interface";
import { MemoryFileSystem, normalizePath, parentOf } from "./memory_fs";

export type CommandHandler = (args: InvokeArgs | undefined, caller: string) => unknown;

export interface FakeWindow {
  label: string;
  url: string;
  title: string;
  width: number;
  height: number;
  theme: HostTheme;
  focused: number;
  closeHandlers: ((event: CloseRequestedEvent) => void | Promise<void>)[];
  themeHandlers: ((theme: HostTheme) => void)[];
}

interface Listener {
  owner: string;
  channel: string;
  name: string;
  handler: EventHandler;
}

export interface EmittedEvent {
  from: string;
  /** The window the event was sent to; null for a global emit. */
  target: string | null;
  name: string;
  payload: JsonValue;
}

export interface FakeMenuNode {
  kind: "menu" | "submenu" | "item" | "icon" | "check" | "predefined";
  id?: string;
  text?: string;
  enabled?: boolean;
  checked?: boolean;
  accelerator?: string | null;
  item?: PredefinedMenuItemName;
  icon?: MenuIcon;
  children: FakeMenuNode[];
}

export interface FakeClipboard {
  text: string;
  html?: string;
  svg?: string;
  png?: Uint8Array;
  image?: { rgba: Uint8Array; width: number; height: number };
}

export type HostPiece = Exclude<keyof HostInterface, "core" | "event" | "window">;

/** A response with the browser's fetch shape. */
export function fakeResponse(status: number, body: string | Uint8Array, headers: Record<string, string> = {}): HostResponse {
  const bytes = typeof body === "string" ? new TextEncoder().encode(body) : body;
  const lower = new Map(Object.entries(headers).map(([k, v]) => [k.toLowerCase(), v]));
  return {
    ok: status >= 200 && status < 300,
    status,
    headers: { get: (name) => lower.get(name.toLowerCase()) ?? null },
    json: async () => JSON.parse(new TextDecoder().decode(bytes)),
    text: async () => new TextDecoder().decode(bytes),
    arrayBuffer: async () => bytes.slice().buffer,
  };
}

function isRaw(args: InvokeArgs | undefined): args is Uint8Array | ArrayBuffer {
  return args instanceof Uint8Array || args instanceof ArrayBuffer;
}

function rawBytes(args: Uint8Array | ArrayBuffer): Uint8Array {
  return args instanceof Uint8Array ? args : new Uint8Array(args);
}

function named(args: InvokeArgs | undefined): Record<string, JsonValue | undefined> {
  return args === undefined || isRaw(args) ? {} : args;
}

function errorText(error: unknown): string {
  return typeof error === "string" ? error : error instanceof Error ? error.message : String(error);
}

const tick = () => Promise.resolve();

export class FakeShell {
  readonly windows = new Map<string, FakeWindow>();
  readonly folders = {
    config: "/home/user/.config/quarn5",
    data: "/home/user/.local/share/quarn5",
    temp: "/tmp",
    documents: "/home/user/Documents",
  };
  readonly files = new MemoryFileSystem({ [BaseDirectory.AppConfig]: this.folders.config, [BaseDirectory.AppData]: this.folders.data });
  pendingOpens: string[] = [];
  frontendReady = false;
  readonly tabPayloads = new Map<string, JsonValue>();
  serverOverride: string | null = null;
  /** The desktop's secret store, by name. */
  readonly secrets = new Map<string, string>();
  platform = "linux";
  installKind = "";
  screenshot: Uint8Array | null = null;
  /** When set, every window creation fails with this text. */
  windowCreationError: string | null = null;
  quitting = false;
  readonly invocations: { from: string; command: string; args: InvokeArgs | undefined }[] = [];
  readonly emitted: EmittedEvent[] = [];
  readonly dialogAnswers = { open: [] as (string | string[] | null)[], save: [] as (string | null)[], confirm: [] as (boolean | Error)[] };
  readonly dialogCalls: { kind: "open" | "save" | "confirm"; options: unknown }[] = [];
  readonly opened = { urls: [] as string[], paths: [] as string[], revealed: [] as string[], shell: [] as string[] };
  readonly printedPdfs: Uint8Array[] = [];
  clipboard: FakeClipboard = { text: "" };
  appMenu: FakeMenuNode | null = null;
  http: (url: string, init?: HostFetchInit) => HostResponse | Promise<HostResponse> = (url) => {
    throw `http fetch: no answer for ${url}`;
  };
  private readonly listeners = new Set<Listener>();
  private readonly overrides = new Map<string, CommandHandler>();
  private readonly failures = new Map<string, string>();
  private lastTabTime = 0;
  private focusCounter = 0;

  constructor() {
    for (const folder of Object.values(this.folders)) this.files.addFolder(folder);
    this.addWindow("main", { url: "index.html", title: "Quarn 5", width: 1280, height: 860 });
  }

  /** Replaces a command's answer. */
  setCommand(name: string, handler: CommandHandler): void {
    this.overrides.set(name, handler);
  }

  /** Makes a command reject with `text`. */
  failCommand(name: string, text: string): void {
    this.overrides.set(name, () => {
      throw text;
    });
  }

  /** Makes a plugin operation ("opener.openUrl", "os.platform", …) reject with `text`. */
  failOperation(key: string, text: string): void {
    this.failures.set(key, text);
  }

  commandsCalled(name: string): { from: string; args: InvokeArgs | undefined }[] {
    return this.invocations.filter((i) => i.command === name);
  }

  eventsNamed(name: string): EmittedEvent[] {
    return this.emitted.filter((e) => e.name === name);
  }

  /** The host interface of the page in window `label` (the window is added when missing). */
  page(label: string, options: { without?: HostPiece[] } = {}): HostInterface {
    if (!this.windows.has(label)) this.addWindow(label, { url: "index.html" });
    const pieces: Omit<HostInterface, "core" | "event" | "window"> = {
      windows: this.windowsPlugin(label),
      path: this.pathPlugin(),
      fs: this.guardAll("fs", this.files.plugin()),
      dialog: this.dialogPlugin(),
      opener: this.guardAll("opener", {
        openUrl: async (url: string) => void this.opened.urls.push(url),
        openPath: async (path: string) => void this.opened.paths.push(path),
        revealItemInDir: async (path: string) => void this.opened.revealed.push(path),
      }),
      shell: this.guardAll("shell", { open: async (url: string) => void this.opened.shell.push(url) }),
      os: this.guardAll("os", { platform: async () => this.platform }),
      http: this.guardAll("http", { fetch: async (url: string, init?: HostFetchInit) => this.http(url, init) }),
      clipboardManager: this.clipboardPlugin(),
      menu: this.menuPlugin(),
    };
    for (const piece of options.without ?? []) delete (pieces as Record<string, unknown>)[piece];
    return {
      core: { invoke: (command, args) => this.invoke(label, command, args) },
      event: {
        listen: async (name, handler) => this.listen(label, label, name, handler),
        emit: async (name, payload) => this.emit(label, null, name, payload),
        emitTo: async (target, name, payload) => this.emit(label, target, name, payload),
      },
      window: this.currentWindow(label),
      ...pieces,
    };
  }

  /** Sends an event from the shell: to every window, or to one. */
  emitFromShell(name: string, payload: JsonValue, target: string | null = null): void {
    this.emit("shell", target, name, payload);
  }

  /** A native menu click: "quarn-menu-click" to every window with the target of the shell's rule. */
  clickMenu(id: string, target?: string): void {
    const focused = [...this.windows.values()]
      .filter((w) => w.label === "main" || w.label.startsWith("tab-") || w.label.startsWith("win-"))
      .sort((a, b) => b.focused - a.focused)[0];
    const label = target ?? focused?.label ?? "main";
    this.emitFromShell("quarn-menu-click", { id, target_window_label: label });
  }

  focus(label: string): void {
    const win = this.windows.get(label);
    if (win) win.focused = ++this.focusCounter;
  }

  setTheme(label: string, theme: HostTheme): void {
    const win = this.windows.get(label);
    if (!win) return;
    win.theme = theme;
    for (const handler of [...win.themeHandlers]) handler(theme);
  }

  /** Asks a window to close as the user would; answers whether it closed. */
  async requestClose(label: string): Promise<boolean> {
    const win = this.windows.get(label);
    if (!win) return false;
    let prevented = false;
    const event: CloseRequestedEvent = { preventDefault: () => void (prevented = true) };
    for (const handler of [...win.closeHandlers]) await handler(event);
    if (prevented) return false;
    this.destroyWindow(label);
    return true;
  }

  destroyWindow(label: string): void {
    if (!this.windows.delete(label)) return;
    this.deliver(label, WINDOW_DESTROYED_EVENT, null);
    for (const listener of [...this.listeners]) if (listener.owner === label) this.listeners.delete(listener);
  }

  private addWindow(label: string, options: NewWindowOptions): FakeWindow {
    const win: FakeWindow = {
      label,
      url: options.url,
      title: options.title ?? "Quarn 5",
      width: options.width ?? 800,
      height: options.height ?? 600,
      theme: "light",
      focused: ++this.focusCounter,
      closeHandlers: [],
      themeHandlers: [],
    };
    this.windows.set(label, win);
    return win;
  }

  /** Builds a window after the current task, reporting the outcome on its channel. */
  private scheduleWindow(label: string, options: NewWindowOptions): void {
    void tick().then(() => {
      const error = this.windowCreationError ?? (this.windows.has(label) ? `a window labelled ${label} exists already` : null);
      if (error !== null) {
        this.deliver(label, WINDOW_ERROR_EVENT, error);
        return;
      }
      this.addWindow(label, options);
      this.deliver(label, WINDOW_CREATED_EVENT, null);
    });
  }

  private newTabLabel(): string {
    this.lastTabTime = Math.max(Date.now(), this.lastTabTime + 1);
    return `tab-${this.lastTabTime}`;
  }

  private listen(owner: string, channel: string, name: string, handler: EventHandler): UnlistenFn {
    const listener: Listener = { owner, channel, name, handler };
    this.listeners.add(listener);
    return () => void this.listeners.delete(listener);
  }

  private deliver(target: string | null, name: string, payload: JsonValue): void {
    const copy: JsonValue = payload === undefined ? null : structuredClone(payload);
    for (const listener of [...this.listeners]) {
      if (listener.name !== name || (target !== null && listener.channel !== target)) continue;
      void tick().then(() => {
        if (this.listeners.has(listener)) listener.handler({ event: name, payload: copy });
      });
    }
  }

  private emit(from: string, target: string | null, name: string, payload: JsonValue | undefined): void {
    const value = payload === undefined ? null : payload;
    this.emitted.push({ from, target, name, payload: value });
    if (name === "close-cancelled") this.quitting = false;
    this.deliver(target, name, value);
  }

  private async invoke(caller: string, command: string, args: InvokeArgs | undefined): Promise<JsonValue | ArrayBuffer> {
    this.invocations.push({ from: caller, command, args });
    await tick();
    const handler = this.overrides.get(command) ?? this.defaultCommands[command];
    if (!handler) throw `command ${command} not found`;
    try {
      const answer = await handler(args, caller);
      if (answer instanceof ArrayBuffer) return answer;
      return answer === undefined ? null : (structuredClone(answer) as JsonValue);
    } catch (error) {
      throw errorText(error);
    }
  }

  private readonly defaultCommands: Record<string, CommandHandler> = {
    take_pending_open_files: () => {
      this.frontendReady = true;
      const paths = this.pendingOpens;
      this.pendingOpens = [];
      return paths;
    },
    take_new_tab_payload_for_current_window: (_, caller) => {
      const payload = this.tabPayloads.get(caller) ?? null;
      this.tabPayloads.delete(caller);
      return payload;
    },
    open_new_tab_with_payload: (args) => {
      const { payload = null, title = "Quarn 5", width = 800, height = 600 } = named(args);
      const label = this.newTabLabel();
      this.tabPayloads.set(label, payload);
      this.scheduleWindow(label, { url: "index.html#loadfromparent", title: String(title), width: Number(width), height: Number(height) });
      return label;
    },
    open_help_window: (args) => {
      const { url, title, width, height, label } = named(args);
      if (typeof label !== "string" || typeof url !== "string") throw "open_help_window: missing argument";
      if (this.windows.has(label)) this.focus(label);
      else this.scheduleWindow(label, { url, title: String(title), width: Number(width), height: Number(height) });
      return null;
    },
    get_server_url_override: () => this.serverOverride,
    // The desktop's secret store: the main and tab windows only, as the shell's access rules allow.
    secret_get: (args, caller) => {
      this.secretCaller(caller);
      return this.secrets.get(String(named(args).name)) ?? null;
    },
    secret_set: (args, caller) => {
      this.secretCaller(caller);
      const { name, value } = named(args);
      if (typeof name !== "string" || typeof value !== "string") throw "secret_set: name and value must be texts";
      this.secrets.set(name, value);
      return { stored: "secret-service" };
    },
    secret_delete: (args, caller) => {
      this.secretCaller(caller);
      this.secrets.delete(String(named(args).name));
      return null;
    },
    ux_bridge_port: () => null,
    install_kind: () => this.installKind,
    quit_app: () => {
      this.quitting = true;
      void (async () => {
        for (const label of [...this.windows.keys()].filter((l) => l !== "main")) await this.requestClose(label);
        if (this.quitting && [...this.windows.keys()].every((l) => l === "main")) await this.requestClose("main");
      })();
      return null;
    },
    capture_screenshot: () => {
      if (!this.screenshot) throw "capture_screenshot: there is no window to capture";
      return Array.from(this.screenshot);
    },
    clipboard_write: (args) => {
      if (!isRaw(args)) throw "clipboard_write expects a raw byte payload";
      this.clipboard = this.decodeClipboard(rawBytes(args));
      return null;
    },
    mesh_op: (args) => {
      if (!isRaw(args)) throw "mesh_op expects a raw byte payload";
      throw "mesh_op: the fake host has no mesh service";
    },
    print_pdf: (args) => {
      if (!isRaw(args)) throw "print_pdf expects a raw byte payload";
      this.printedPdfs.push(rawBytes(args).slice());
      return null;
    },
  };

  private secretCaller(caller: string): void {
    if (caller !== "main" && !caller.startsWith("tab-")) throw `secret store: window ${caller} may not use it`;
  }

  private decodeClipboard(bytes: Uint8Array): FakeClipboard {
    const out: FakeClipboard = { text: "" };
    const decoder = new TextDecoder();
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    for (let at = 0; at < bytes.length; ) {
      if (at + 5 > bytes.length) throw "clipboard part header is truncated";
      const kind = bytes[at]!;
      const length = view.getUint32(at + 1, true);
      at += 5;
      if (at + length > bytes.length) throw "clipboard part is truncated";
      const part = bytes.slice(at, at + length);
      at += length;
      if (kind === 0) out.text = decoder.decode(part);
      else if (kind === 1) out.html = decoder.decode(part);
      else if (kind === 2) out.svg = decoder.decode(part);
      else if (kind === 3) out.png = part;
      else throw `unknown clipboard part ${kind}`;
    }
    return out;
  }

  private guardAll<T extends object>(plugin: string, methods: T): T {
    const guarded = {} as Record<string, unknown>;
    for (const [name, method] of Object.entries(methods)) {
      guarded[name] = async (...args: unknown[]) => {
        const failure = this.failures.get(`${plugin}.${name}`);
        if (failure !== undefined) throw failure;
        return (method as (...a: unknown[]) => unknown)(...args);
      };
    }
    return guarded as T;
  }

  private windowRef(caller: string, label: string): HostWindowRef {
    const existing = () => {
      const win = this.windows.get(label);
      if (!win) throw `window ${label} not found`;
      return win;
    };
    const listenHere = (name: string, handler: EventHandler) => this.listen(caller, label, name, handler);
    return {
      label,
      emit: async (name, payload) => this.emit(caller, label, name, payload),
      listen: async (name, handler) => listenHere(name, handler),
      once: async (name, handler) => {
        const unlisten = listenHere(name, (event) => {
          unlisten();
          handler(event);
        });
        return unlisten;
      },
      setTitle: async (title) => void (existing().title = title),
      title: async () => existing().title,
      close: async () => {
        existing();
        await this.requestClose(label);
      },
      destroy: async () => {
        existing();
        this.destroyWindow(label);
      },
      show: async () => void existing(),
      setFocus: async () => {
        existing();
        this.focus(label);
      },
      unminimize: async () => void existing(),
      innerSize: async () => ({ width: existing().width, height: existing().height }),
    };
  }

  private currentWindow(label: string): HostWindow {
    return {
      ...this.windowRef(label, label),
      onCloseRequested: async (handler) => {
        const win = this.windows.get(label);
        win?.closeHandlers.push(handler);
        return () => win && (win.closeHandlers = win.closeHandlers.filter((h) => h !== handler));
      },
      theme: async () => this.windows.get(label)?.theme ?? "light",
      onThemeChanged: async (handler) => {
        const win = this.windows.get(label);
        win?.themeHandlers.push(handler);
        return () => win && (win.themeHandlers = win.themeHandlers.filter((h) => h !== handler));
      },
    };
  }

  private windowsPlugin(caller: string): HostWindows {
    return {
      create: (label, options) => {
        this.scheduleWindow(label, options);
        return this.windowRef(caller, label);
      },
      getByLabel: async (label) => (this.windows.has(label) ? this.windowRef(caller, label) : null),
      getAll: async () => [...this.windows.keys()].map((label) => this.windowRef(caller, label)),
    };
  }

  private pathPlugin() {
    return {
      appConfigDir: async () => this.folders.config,
      appDataDir: async () => this.folders.data,
      tempDir: async () => this.folders.temp,
      documentDir: async () => this.folders.documents,
      join: async (...parts: string[]) => normalizePath(parts.join("/")),
      dirname: async (path: string) => parentOf(path),
      sep: () => "/",
    };
  }

  private dialogPlugin(): HostDialog {
    return this.guardAll("dialog", {
      open: async (options: Parameters<HostDialog["open"]>[0]) => {
        this.dialogCalls.push({ kind: "open", options });
        return this.dialogAnswers.open.shift() ?? null;
      },
      save: async (options: Parameters<HostDialog["save"]>[0]) => {
        this.dialogCalls.push({ kind: "save", options });
        return this.dialogAnswers.save.shift() ?? null;
      },
      confirm: async (message: string) => {
        this.dialogCalls.push({ kind: "confirm", options: message });
        const answer = this.dialogAnswers.confirm.shift() ?? true;
        if (answer instanceof Error) throw answer;
        return answer;
      },
    });
  }

  private clipboardPlugin(): HostClipboard {
    return this.guardAll("clipboardManager", {
      readText: async () => this.clipboard.text,
      writeText: async (text: string) => void (this.clipboard = { text }),
      writeHtml: async (html: string, altText?: string) => void (this.clipboard = { text: altText ?? "", html }),
      writeImage: async (png: Uint8Array) => void (this.clipboard = { text: "", png: png.slice() }),
      readHtml: async () => this.clipboard.html ?? null,
      readSvg: async () => this.clipboard.svg ?? null,
      readImage: async () => {
        const image = this.clipboard.image;
        if (!image) throw "read_image: the clipboard holds no image";
        return { rgba: async () => image.rgba.slice(), size: async () => ({ width: image.width, height: image.height }) };
      },
    });
  }

  private menuPlugin(): HostMenus {
    const node = (kind: FakeMenuNode["kind"], fields: Partial<FakeMenuNode>): FakeMenuNode => ({ kind, children: [], ...fields });
    const nodes = new WeakMap<object, FakeMenuNode>();
    const item = (n: FakeMenuNode): HostMenuItem => {
      const handle: HostMenuItem = {
        id: n.id ?? "",
        setEnabled: async (enabled) => void (n.enabled = enabled),
        setAccelerator: async (accelerator) => void (n.accelerator = accelerator),
      };
      nodes.set(handle, n);
      return handle;
    };
    const append = (parent: FakeMenuNode) => async (parts: HostMenuPart | HostMenuPart[]) => {
      for (const part of Array.isArray(parts) ? parts : [parts]) {
        const child = nodes.get(part);
        if (!child) throw "menu append: not an item of this host";
        parent.children.push(child);
      }
    };
    return {
      newMenu: async (): Promise<HostMenu> => {
        const menu = node("menu", {});
        return { append: append(menu), setAsAppMenu: async () => void (this.appMenu = menu) };
      },
      newSubmenu: async ({ id, text, enabled = true, icon }): Promise<HostSubmenu> => {
        const n = node("submenu", { id, text, enabled, ...(icon ? { icon } : {}) });
        const handle = { ...item(n), append: append(n) };
        nodes.set(handle, n);
        return handle;
      },
      newItem: async ({ id, text, enabled = true, accelerator }) => item(node("item", { id, text, enabled, accelerator: accelerator ?? null })),
      newIconItem: async ({ id, text, enabled = true, accelerator, icon }) =>
        item(node("icon", { id, text, enabled, icon, accelerator: accelerator ?? null })),
      newCheckItem: async ({ id, text, enabled = true, accelerator, checked }): Promise<HostCheckMenuItem> => {
        const n = node("check", { id, text, enabled, checked, accelerator: accelerator ?? null });
        const handle = { ...item(n), setChecked: async (value: boolean) => void (n.checked = value), isChecked: async () => n.checked === true };
        nodes.set(handle, n);
        return handle;
      },
      newPredefinedItem: async ({ item: name, text }) => {
        const handle = { item: name };
        nodes.set(handle, node("predefined", { item: name, ...(text !== undefined ? { text } : {}) }));
        return handle;
      },
    };
  }
}

/** Puts a page's host interface in place as `window.__QUARN_HOST__`; the answer removes it again. */
export function installFakeHost(host: HostInterface | undefined): () => void {
  const previous = window.__QUARN_HOST__;
  if (host) window.__QUARN_HOST__ = host;
  else delete window.__QUARN_HOST__;
  return () => {
    if (previous) window.__QUARN_HOST__ = previous;
    else delete window.__QUARN_HOST__;
  };
}
