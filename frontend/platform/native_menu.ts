// The native application menu: the page's menu tree shaped for the host's
// platform, rendered through the host's menu interface, and kept in step with
// the page. Only the newest build becomes the application menu; items whose
// entries have enabled or checked predicates are remembered, and a refresh
// calls the host only for the states that changed.
import { translateMenuTitles } from "./i18n/translate_tree";
import type { HostCheckMenuItem, HostMenuItem, HostMenuPart, HostMenus, HostTheme, MenuIcon } from "./host_interface";
import { rasterizeIcon } from "./ui/icon_raster";
import { isEntryEnabled, SEPARATOR, tidySeparators, type MenuTreeEntry } from "./ui/menu_tree";

export type NativeMenuSystem = "windows" | "linux" | "macos";

/** A tree entry as the native menu reads it: the raw shortcut ("mod+s") for the accelerator. */
export interface NativeMenuEntry extends MenuTreeEntry {
  readonly shortcutKey?: string;
  children?: NativeMenuEntry[];
}

export interface ShapeOptions {
  system: NativeMenuSystem;
  loggedIn: boolean;
  /** Closes the current window (Exit on Windows and Linux). */
  exitWindow(): void;
  /** Quits the program (the macOS application menu). */
  quitApp(): void;
}

const APP_MENU = "quarn";

function submenu(id: string, title: string): NativeMenuEntry {
  return { id, title, namespace: "app", prefix: "menu", key: id, children: [] };
}

/** "Exit" of the file menu on Windows and Linux: closes the current window. */
export function exitEntry(shortcutKey: string | undefined, exitWindow: () => void): NativeMenuEntry {
  return {
    id: "exitApplication",
    title: "Exit",
    namespace: "app",
    prefix: "menu",
    key: "file-exit",
    ...(shortcutKey === undefined ? {} : { shortcutKey }),
    action: () => exitWindow(),
  };
}

/** Shapes the tree for the platform; the given tree is left as it is. */
export function shapeMenuTree(tree: readonly NativeMenuEntry[], options: ShapeOptions): NativeMenuEntry[] {
  // Shallow copies of the top-level menus: the shaping moves entries between them.
  const menus = tree.map((menu) => (menu.children ? { ...menu, children: [...menu.children] } : menu));
  const find = (id: string) => menus.find((menu) => menu.id === id);
  const target = (id: string): NativeMenuEntry => {
    let menu = find(id);
    if (menu === undefined) {
      menu = submenu(id, id === "tools" ? "Tools" : id);
      menus.push(menu);
    }
    return menu;
  };
  const moveTo = (id: string, entries: NativeMenuEntry[]) => {
    if (entries.length === 0) return;
    const menu = target(id);
    menu.children = [...(menu.children!.length > 0 ? [...menu.children!, { id: `${id}-moved-separator`, title: SEPARATOR }] : []), ...entries];
  };
  const app = find(APP_MENU);
  const file = find("file");
  if (options.system === "macos") {
    const own = app?.children ?? [];
    const pick = (id: string) => own.filter((entry) => entry.id === id);
    const shaped: NativeMenuEntry = {
      ...(app ?? submenu(APP_MENU, "Quarn")),
      title: "Quarn",
      children: [
        ...pick("about"),
        ...pick("settings"),
        { id: "mac-separator-services", title: SEPARATOR },
        { id: "mac-services", title: "Services", predefined: "Services" },
        { id: "mac-separator-hide", title: SEPARATOR },
        { id: "mac-hide", title: "Hide", predefined: "Hide" },
        { id: "mac-hide-others", title: "HideOthers", predefined: "HideOthers" },
        { id: "mac-show-all", title: "ShowAll", predefined: "ShowAll" },
        { id: "mac-separator-quit", title: SEPARATOR },
        { id: "quit", title: "Quit Quarn", namespace: "app", prefix: "menu", key: "app-quit", shortcutKey: "meta+q", action: () => options.quitApp() },
      ],
    };
    const rest = own.filter((entry) => entry.id !== "about" && entry.id !== "settings" && entry.title !== SEPARATOR);
    if (app === undefined) menus.unshift(shaped);
    else menus[menus.indexOf(app)] = shaped;
    moveTo("tools", rest);
    if (file) {
      const closeWindow = findEntry(tree, "closeWindow");
      file.children!.push({ id: "file-separator-close", title: SEPARATOR }, closeWindow ?? { id: "close-window", title: "Close Window", predefined: "CloseWindow" });
    }
  } else {
    if (app !== undefined) {
      menus.splice(menus.indexOf(app), 1);
      const own = app.children ?? [];
      moveTo(options.system === "linux" ? "edit" : "tools", own.filter((entry) => entry.id === "settings"));
      moveTo("help", own.filter((entry) => entry.id === "about"));
      moveTo("tools", own.filter((entry) => entry.id !== "settings" && entry.id !== "about"));
    }
    if (file && findEntry(tree, "exitApplication") === undefined) {
      file.children!.push({ id: "file-separator-exit", title: SEPARATOR }, exitEntry(options.system === "linux" ? "ctrl+q" : "alt+f4", options.exitWindow));
    }
  }
  if (!options.loggedIn && file) file.children = file.children!.filter((entry) => entry.id !== "loadFromServer" && entry.id !== "saveToServer");
  for (const menu of menus) if (menu.children) menu.children = tidySeparators(menu.children);
  return menus;
}

function findEntry(entries: readonly NativeMenuEntry[], id: string): NativeMenuEntry | undefined {
  for (const entry of entries) {
    if (entry.id === id) return entry;
    const found = entry.children ? findEntry(entry.children, id) : undefined;
    if (found) return found;
  }
  return undefined;
}

/**
 * The accelerator of a shortcut text: the context prefix dropped, then the
 * accelerator form; on Linux none for a shortcut without modifiers other than
 * Shift (such keys are typed into text fields).
 */
export function nativeAccelerator(shortcut: string, system: NativeMenuSystem, acceleratorOf: (shortcut: string) => string): string | undefined {
  const text = shortcut.slice(shortcut.indexOf(":") + 1).trim().toLowerCase();
  if (text === "") return undefined;
  const accelerator = acceleratorOf(text);
  const parts = accelerator.split("+").filter((part) => part !== "");
  const modifiers = parts.slice(0, -1);
  if (system === "linux" && modifiers.every((m) => m === "Shift")) return undefined;
  return accelerator;
}

/** Icon colour and size of a native menu on this platform and theme. */
export function menuIconStyle(system: NativeMenuSystem, theme: HostTheme): { colour: string; size: number; oversampling: number } {
  return { colour: theme === "dark" ? "#ddd" : "#222", ...(system === "windows" ? { size: 24, oversampling: 2 } : { size: 32, oversampling: 1 }) };
}

/** Renders an icon path of the 100 x 100 view box to RGBA (stroke width 5, round caps and joins); undefined where the page cannot draw. */
export function renderMenuIcon(path: string, colour: string, size: number, oversampling: number): MenuIcon | undefined {
  const pixels = size * oversampling;
  try {
    const rgba = rasterizeIcon(path, pixels, { color: colour, strokeWidth: 5, round: true });
    return { rgba: new Uint8Array(rgba.buffer.slice(0)), width: pixels, height: pixels };
  } catch {
    return undefined;
  }
}

interface RememberedItem {
  item: HostMenuItem;
  entry: NativeMenuEntry;
  enabled: boolean;
  checked: boolean | undefined;
}

export interface NativeMenuOptions {
  menus: HostMenus | undefined;
  system: NativeMenuSystem;
  theme(): Promise<HostTheme>;
  acceleratorOf(shortcut: string): string;
  renderIcon?: (path: string, colour: string, size: number, oversampling: number) => MenuIcon | undefined;
  log?: Pick<Console, "log" | "warn">;
}

export class NativeMenu {
  private generation = 0;
  private remembered: RememberedItem[] = [];
  private lastTree: NativeMenuEntry[] | undefined;
  private readonly log: Pick<Console, "log" | "warn">;

  constructor(private readonly options: NativeMenuOptions) {
    this.log = options.log ?? console;
  }

  /** The items whose states the refresh follows (for tests and the benchmark). */
  get rememberedCount(): number {
    return this.remembered.length;
  }

  /** Builds the shaped tree; answers whether this build became the application menu. */
  async build(tree: NativeMenuEntry[]): Promise<boolean> {
    const menus = this.options.menus;
    if (menus === undefined) {
      this.log.log("[Menu] Menu API not available");
      return false;
    }
    if (tree.length === 0) {
      this.log.log("[Menu] menu entries are empty or undefined");
      return false;
    }
    this.lastTree = tree;
    const generation = ++this.generation;
    translateMenuTitles(tree);
    const style = menuIconStyle(this.options.system, await this.options.theme().catch((): HostTheme => "light"));
    const remembered: RememberedItem[] = [];
    const parts = await this.parts(menus, tree, style, remembered);
    const root = await menus.newMenu();
    await root.append(parts);
    if (generation !== this.generation) return false;
    this.remembered = remembered;
    await root.setAsAppMenu();
    return true;
  }

  /** Rebuilds from the last tree (the window's theme changed). */
  rebuild(): Promise<boolean> {
    return this.lastTree === undefined ? Promise.resolve(false) : this.build(this.lastTree);
  }

  private async parts(menus: HostMenus, entries: readonly NativeMenuEntry[], style: ReturnType<typeof menuIconStyle>, remembered: RememberedItem[]): Promise<HostMenuPart[]> {
    const out: HostMenuPart[] = [];
    for (const entry of entries) out.push(await this.part(menus, entry, style, remembered));
    return out;
  }

  private async part(menus: HostMenus, entry: NativeMenuEntry, style: ReturnType<typeof menuIconStyle>, remembered: RememberedItem[]): Promise<HostMenuPart> {
    const text = entry.title ?? "";
    const enabled = isEntryEnabled(entry);
    const icon = entry.icon === undefined ? undefined : (this.options.renderIcon ?? renderMenuIcon)(entry.icon, style.colour, style.size, style.oversampling);
    if (entry.children !== undefined) {
      const sub = await menus.newSubmenu({ id: entry.id, text, enabled, ...(icon ? { icon } : {}) });
      await sub.append(await this.parts(menus, entry.children, style, remembered));
      return sub;
    }
    if (entry.predefined !== undefined) return menus.newPredefinedItem({ item: entry.predefined, ...(entry.title ? { text } : {}) });
    if (entry.id === "copy" || entry.id === "cut" || entry.id === "paste") {
      const item = entry.id === "copy" ? "Copy" : entry.id === "cut" ? "Cut" : "Paste";
      return menus.newPredefinedItem({ item, text });
    }
    if (text === SEPARATOR) return menus.newPredefinedItem({ item: "Separator" });
    const shortcut = entry.shortcutKey;
    const accelerator = shortcut === undefined ? undefined : nativeAccelerator(shortcut, this.options.system, this.options.acceleratorOf);
    const base = { id: entry.id, text, enabled, ...(accelerator ? { accelerator } : {}) };
    const checked = entry.isChecked?.();
    const create = (options: typeof base): Promise<HostMenuItem> =>
      checked !== undefined ? menus.newCheckItem({ ...options, checked }) : icon !== undefined ? menus.newIconItem({ ...options, icon }) : menus.newItem(options);
    let item: HostMenuItem;
    try {
      item = await create(base);
    } catch (error) {
      // A shortcut the host cannot take as an accelerator leaves the item without one.
      if (accelerator === undefined) throw error;
      this.log.warn("[Menu] accelerator refused, item built without it:", entry.id, accelerator, error);
      item = await create({ id: entry.id, text, enabled });
    }
    if (entry.isEnabled !== undefined || entry.isChecked !== undefined) remembered.push({ item, entry, enabled, checked });
    return item;
  }

  /** Brings the remembered items up to date; answers the number of host calls made. */
  refresh(): number {
    let calls = 0;
    for (const record of this.remembered) {
      const enabled = isEntryEnabled(record.entry);
      if (enabled !== record.enabled) {
        record.enabled = enabled;
        calls++;
        void record.item.setEnabled(enabled).catch((error) => this.log.warn("[Menu] set_enabled failed:", error));
      }
      if (record.checked === undefined) continue;
      const checked = record.entry.isChecked?.() ?? false;
      if (checked !== record.checked) {
        record.checked = checked;
        calls++;
        void (record.item as HostCheckMenuItem).setChecked(checked).catch((error) => this.log.warn("[Menu] set_checked failed:", error));
      }
    }
    return calls;
  }

  /** A native click on a check item flips it natively; the remembered state follows before the action runs. */
  toggleChecked(entry: MenuTreeEntry): void {
    const record = this.remembered.find((r) => r.entry === entry || r.entry.id === entry.id);
    if (record?.checked !== undefined) record.checked = !record.checked;
  }
}
