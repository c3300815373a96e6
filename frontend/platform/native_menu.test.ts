// The native menu: platform shaping, build generations, the
// theme rebuild and the state refresh that calls the host only for changes.
import { describe, expect, it } from "vitest";
import type { HostCheckMenuItem, HostMenu, HostMenuItem, HostMenuPart, HostMenus, HostPredefinedMenuItem, HostTheme, MenuIcon, PredefinedMenuItemName } from "./host_interface";
import { NativeMenu, renderMenuIcon, shapeMenuTree, type NativeMenuEntry, type NativeMenuSystem } from "./native_menu";

/** The accelerator form as far as these cases need it (the editor's own form is tested with the main menu). */
const acceleratorOf = (shortcut: string) => shortcut.split("+").map((part) => (part === "mod" ? "CommandOrControl" : part[0]!.toUpperCase() + part.slice(1))).join("+");

interface Recorded {
  kind: string;
  id?: string;
  text?: string;
  enabled?: boolean;
  checked?: boolean;
  accelerator?: string;
  item?: string;
  icon?: MenuIcon;
  children?: Recorded[];
}

/** A host menu interface that records what is built and counts the state calls. */
class RecordingMenus implements HostMenus {
  appMenus: Recorded[][] = [];
  stateCalls: string[] = [];

  private item(record: Recorded): HostMenuItem & HostCheckMenuItem & { record: Recorded } {
    return {
      id: record.id ?? "",
      record,
      setEnabled: async (enabled) => void this.stateCalls.push(`enabled ${record.id} ${enabled}`),
      setAccelerator: async () => undefined,
      setChecked: async (checked) => void this.stateCalls.push(`checked ${record.id} ${checked}`),
      isChecked: async () => record.checked ?? false,
    };
  }

  private static recordOf(part: HostMenuPart): Recorded {
    return (part as unknown as { record: Recorded }).record;
  }

  async newMenu(): Promise<HostMenu> {
    const children: Recorded[] = [];
    return {
      append: async (items) => void children.push(...(Array.isArray(items) ? items : [items]).map(RecordingMenus.recordOf)),
      setAsAppMenu: async () => void this.appMenus.push(children),
    };
  }
  async newSubmenu(options: { id: string; text: string; enabled?: boolean; icon?: MenuIcon }) {
    const record: Recorded = { kind: "submenu", ...options, children: [] };
    return { ...this.item(record), append: async (items: HostMenuPart | HostMenuPart[]) => void record.children!.push(...(Array.isArray(items) ? items : [items]).map(RecordingMenus.recordOf)) };
  }
  async newItem(options: { id: string; text: string; enabled?: boolean; accelerator?: string }) {
    return this.item({ kind: "item", ...options });
  }
  async newIconItem(options: { id: string; text: string; icon: MenuIcon }) {
    return this.item({ kind: "icon", ...options });
  }
  async newCheckItem(options: { id: string; text: string; checked: boolean }) {
    return this.item({ kind: "check", ...options });
  }
  async newPredefinedItem(options: { item: PredefinedMenuItemName; text?: string }): Promise<HostPredefinedMenuItem> {
    const record: Recorded = { kind: "predefined", ...options };
    return { item: options.item, record } as HostPredefinedMenuItem;
  }
}

const silent = { log: () => undefined, warn: () => undefined };

function tree(): NativeMenuEntry[] {
  return [
    { id: "quarn", title: "", children: [{ id: "about", title: "About…" }, { id: "settings", title: "Settings…", shortcutKey: "mod+," }] },
    {
      id: "file",
      title: "File",
      children: [
        { id: "saveCurrent", title: "Save", shortcutKey: "mod+s" },
        { id: "-a", title: "-" },
        { id: "loadFromServer", title: "Open from Server…" },
        { id: "saveToServer", title: "Save to Server…" },
        { id: "-b", title: "-" },
        { id: "print", title: "Print…" },
      ],
    },
    { id: "edit", title: "Edit", children: [{ id: "copy", title: "Copy", shortcutKey: "mod+c" }] },
    { id: "help", title: "Help", children: [{ id: "manual", title: "Manual" }] },
  ];
}

const shapeOptions = (system: NativeMenuSystem, loggedIn = false) => ({ system, loggedIn, exitWindow: () => undefined, quitApp: () => undefined });
const ids = (entries: readonly NativeMenuEntry[] | undefined) => (entries ?? []).map((e) => e.id);

describe("the platform shaping of the menu tree", () => {
  it("on Linux puts Settings in Edit, About in Help and Exit with ctrl+q at the end of File; logged out drops the server entries", () => {
    const shaped = shapeMenuTree(tree(), shapeOptions("linux"));
    expect(ids(shaped)).toEqual(["file", "edit", "help"]);
    expect(ids(shaped[0]!.children)).toEqual(["saveCurrent", "-a", "print", "file-separator-exit", "exitApplication"]);
    expect(ids(shaped[1]!.children)).toEqual(["copy", "edit-moved-separator", "settings"]);
    expect(ids(shaped[2]!.children)).toEqual(["manual", "help-moved-separator", "about"]);
    expect(shaped[0]!.children!.at(-1)!.shortcutKey).toBe("ctrl+q");
  });

  it("on Windows puts Settings into a new Tools menu and Exit on alt+f4; logged in keeps the server entries", () => {
    const shaped = shapeMenuTree(tree(), shapeOptions("windows", true));
    const tools = shaped.find((m) => m.id === "tools");
    expect(tools?.title).toBe("Tools");
    expect(ids(tools?.children)).toEqual(["settings"]);
    expect(ids(shaped[0]!.children)).toContain("loadFromServer");
    expect(shaped[0]!.children!.at(-1)!.shortcutKey).toBe("alt+f4");
  });

  it("on macOS makes the application menu first with Services, Hide and Quit Quarn, and closes windows from File", () => {
    const shaped = shapeMenuTree(tree(), shapeOptions("macos"));
    expect(shaped[0]!.title).toBe("Quarn");
    expect(ids(shaped[0]!.children)).toEqual([
      "about", "settings", "mac-separator-services", "mac-services", "mac-separator-hide", "mac-hide", "mac-hide-others", "mac-show-all", "mac-separator-quit", "quit",
    ]);
    expect(shaped[1]!.children!.at(-1)!.predefined).toBe("CloseWindow");
  });

  it("leaves the given tree as it was", () => {
    const given = tree();
    shapeMenuTree(given, shapeOptions("linux"));
    expect(ids(given)).toEqual(["quarn", "file", "edit", "help"]);
    expect(given[1]!.children!.length).toBe(6);
  });
});

function deferred<T>(): { promise: Promise<T>; resolve: (value: T) => void } {
  let resolve: (value: T) => void = () => undefined;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

describe("building the native menu", () => {
  it("renders submenus, predefined clipboard items, separators, check items and accelerators", async () => {
    const menus = new RecordingMenus();
    const native = new NativeMenu({ menus, system: "linux", theme: async () => "light", acceleratorOf, log: silent });
    const entries: NativeMenuEntry[] = [
      {
        id: "edit",
        title: "Edit",
        children: [
          { id: "copy", title: "Copy", shortcutKey: "mod+c" },
          { id: "-", title: "-" },
          { id: "toggle", title: "Rulers", isChecked: () => true },
          { id: "save", title: "Save", shortcutKey: "mod+s", isEnabled: () => false },
        ],
      },
    ];
    expect(await native.build(entries)).toBe(true);
    const edit = menus.appMenus[0]![0]!;
    expect(edit.kind).toBe("submenu");
    expect(edit.children!.map((c) => [c.kind, c.item ?? c.id])).toEqual([["predefined", "Copy"], ["predefined", "Separator"], ["check", "toggle"], ["item", "save"]]);
    expect(edit.children![2]!.checked).toBe(true);
    expect(edit.children![3]).toMatchObject({ enabled: false, accelerator: "CommandOrControl+S" });
    expect(native.rememberedCount).toBe(2);
  });

  it("drops a build that a later one overtook", async () => {
    const menus = new RecordingMenus();
    const firstTheme = deferred<HostTheme>();
    let calls = 0;
    const native = new NativeMenu({ menus, system: "linux", theme: () => (++calls === 1 ? firstTheme.promise : Promise.resolve("light")), acceleratorOf, log: silent });
    const stale = native.build([{ id: "file", title: "Old", children: [{ id: "a", title: "A" }] }]);
    expect(await native.build([{ id: "file", title: "New", children: [{ id: "b", title: "B" }] }])).toBe(true);
    firstTheme.resolve("light");
    expect(await stale).toBe(false);
    expect(menus.appMenus.map((menu) => menu[0]!.text)).toEqual(["New"]);
  });

  it("renders no icon where the page cannot draw, so the entry is built without one", () => {
    expect(renderMenuIcon("M0 0 L100 100", "#222", 32, 1)).toBeUndefined();
  });

  it("rebuilds with the other icon colour when the theme changes", async () => {
    const menus = new RecordingMenus();
    let theme: HostTheme = "light";
    const colours: string[] = [];
    const native = new NativeMenu({
      menus,
      system: "linux",
      theme: async () => theme,
      acceleratorOf,
      renderIcon: (_path, colour, size) => {
        colours.push(`${colour} ${size}`);
        return { rgba: new Uint8Array(size * size * 4), width: size, height: size };
      },
      log: silent,
    });
    await native.build([{ id: "insert", title: "Insert", children: [{ id: "tree", title: "Tree", icon: "M0 0L100 100" }] }]);
    theme = "dark";
    await native.rebuild();
    expect(colours).toEqual(["#222 32", "#ddd 32"]);
    expect(menus.appMenus[1]![0]!.children![0]!.kind).toBe("icon");
  });

  it("builds an item whose accelerator the host refuses without the accelerator", async () => {
    const menus = new RecordingMenus();
    const plain = menus.newItem.bind(menus);
    menus.newItem = async (options) => {
      if (options.accelerator === "CommandOrControl+Ä") throw "new: CommandOrControl+Ä is not an accelerator";
      return plain(options);
    };
    const native = new NativeMenu({ menus, system: "linux", theme: async () => "light", acceleratorOf, log: silent });
    expect(await native.build([{ id: "file", title: "File", children: [{ id: "save", title: "Save", shortcutKey: "mod+ä" }] }])).toBe(true);
    expect(menus.appMenus[0]![0]!.children![0]).toMatchObject({ id: "save", kind: "item" });
    expect(menus.appMenus[0]![0]!.children![0]!.accelerator).toBeUndefined();
  });

  it("logs and builds nothing without a menu interface or without entries", async () => {
    const lines: string[] = [];
    const log = { log: (text: string) => void lines.push(text), warn: () => undefined };
    expect(await new NativeMenu({ menus: undefined, system: "linux", theme: async () => "light", acceleratorOf, log }).build(tree())).toBe(false);
    expect(await new NativeMenu({ menus: new RecordingMenus(), system: "linux", theme: async () => "light", acceleratorOf, log }).build([])).toBe(false);
    expect(lines).toEqual(["[Menu] Menu API not available", "[Menu] menu entries are empty or undefined"]);
  });
});

describe("the state refresh", () => {
  it("calls the host only for states that changed, and a native check toggle needs no call", async () => {
    const menus = new RecordingMenus();
    const native = new NativeMenu({ menus, system: "linux", theme: async () => "light", acceleratorOf, log: silent });
    let selection = 0;
    let rulers = true;
    const toggle: NativeMenuEntry = { id: "toggleRulers2d", title: "Rulers", isChecked: () => rulers, action: () => void (rulers = !rulers) };
    await native.build([
      { id: "edit", title: "Edit", children: [{ id: "group", title: "Group", isEnabled: () => selection > 1 }, toggle] },
    ]);
    expect(native.refresh()).toBe(0);
    expect(native.refresh()).toBe(0);
    selection = 2;
    expect(native.refresh()).toBe(1);
    expect(menus.stateCalls).toEqual(["enabled group true"]);
    // The native item flipped itself; the remembered state follows, then the action runs.
    native.toggleChecked(toggle);
    toggle.action!("toggleRulers2d");
    expect(native.refresh()).toBe(0);
    rulers = true;
    expect(native.refresh()).toBe(1);
    expect(menus.stateCalls.at(-1)).toBe("checked toggleRulers2d true");
  });
});
